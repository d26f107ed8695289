#pragma once

// Leptonica images and boxes owned by the engine module's code.

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>

namespace vyp {

struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using OwnedPix = std::unique_ptr<Pix, PixDeleter>;

// The grey level of a pixel of an 8-bit image.
inline int grey_at(Pix* grey, int x, int y) {
    const l_uint32* line = pixGetData(grey) + static_cast<std::ptrdiff_t>(y) * pixGetWpl(grey);
    return static_cast<int>(GET_DATA_BYTE(line, x));
}

// An 8-bit grey image of `pix` without a colour map (the same image when it is one); none
// when none can be made.
inline OwnedPix grey_view(Pix* pix) {
    OwnedPix grey(pixGetDepth(pix) == 8 ? pixClone(pix) : pixConvertTo8(pix, 0));
    if (!grey || pixGetDepth(grey.get()) != 8 || pixGetColormap(grey.get()) != nullptr) {
        return nullptr;
    }
    return grey;
}

// The darkest and the lightest grey levels within a box of an 8-bit image.
struct GreyRange {
    int darkest = 255;
    int lightest = 0;
};

inline GreyRange grey_range(Pix* grey, int left, int top, int right, int bottom) {
    GreyRange range;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            range.darkest = std::min(range.darkest, grey_at(grey, x, y));
            range.lightest = std::max(range.lightest, grey_at(grey, x, y));
        }
    }
    return range;
}

// A box on a page image, in pixels: `right` and `bottom` are past its last column and row.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The box the engine gave a symbol, one pixel wider on each side (its edges may fall on
// the ink) and cut to the page; none for one whose sides are not `fewest` to `most`
// pixels, which holds no one printed character.
inline std::optional<PixelBox> symbol_box_on_page(Pix* page, int left, int top, int right,
                                                  int bottom, int fewest, int most) {
    const PixelBox box{std::max(0, left - 1), std::max(0, top - 1),
                       std::min(static_cast<int>(pixGetWidth(page)), right + 1),
                       std::min(static_cast<int>(pixGetHeight(page)), bottom + 1)};
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    if (width < fewest || height < fewest || width > most || height > most) {
        return std::nullopt;
    }
    return box;
}

struct BoxDeleter {
    void operator()(Box* box) const { boxDestroy(&box); }
};
using OwnedBox = std::unique_ptr<Box, BoxDeleter>;

}  // namespace vyp
