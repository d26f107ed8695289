#pragma once

// Leptonica images and boxes owned by the engine module's code.

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstddef>
#include <memory>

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

struct BoxDeleter {
    void operator()(Box* box) const { boxDestroy(&box); }
};
using OwnedBox = std::unique_ptr<Box, BoxDeleter>;

}  // namespace vyp
