// What a user types into the editor's amount and date entries either reads as a value
// or fails with one of the documented errors, never anything else.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "app/editor_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        vyp::editor::_parse_decimal(text);
    } catch (const std::invalid_argument&) {
    }
    try {
        vyp::editor::_parse_date(text);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
