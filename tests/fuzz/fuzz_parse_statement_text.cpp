// Any text must either parse or fail with one of the core's documented errors.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "layouts/pipeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        vyp::parse_statement_text("fuzz.pdf", text, true);
    } catch (const std::invalid_argument&) {
        // ConversionError or an impossible date: both are expected outcomes.
    }
    return 0;
}
