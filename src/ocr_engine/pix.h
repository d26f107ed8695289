#pragma once

// Leptonica images and boxes owned by the engine module's code.

#include <leptonica/allheaders.h>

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

struct BoxDeleter {
    void operator()(Box* box) const { boxDestroy(&box); }
};
using OwnedBox = std::unique_ptr<Box, BoxDeleter>;

}  // namespace vyp
