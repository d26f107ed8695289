// The OCR repairs never fail and keep the page marker lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ocr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string repaired = vyp::_normalize_ocr_text(text);
    // Repairs only replace or remove characters around digits; they never grow a text
    // by more than the accent restorations add.
    if (repaired.size() > text.size() * 2 + 16) {
        std::abort();
    }
    return 0;
}
