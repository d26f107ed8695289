#pragma once

// Leptonica images and boxes owned by the engine module's code.

#include <leptonica/allheaders.h>

#include <memory>

namespace vyp {

struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using OwnedPix = std::unique_ptr<Pix, PixDeleter>;

struct BoxDeleter {
    void operator()(Box* box) const { boxDestroy(&box); }
};
using OwnedBox = std::unique_ptr<Box, BoxDeleter>;

}  // namespace vyp
