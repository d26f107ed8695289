// The amount reader either returns an exact value or fails with ConversionError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/errors.h"
#include "core/tokens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const vyp::Decimal value = vyp::_money(text);
        // Plain notation reads back as the same number.
        const auto again = vyp::Decimal::parse(value.to_string());
        if (!again || *again != value) {
            std::abort();
        }
    } catch (const vyp::ConversionError&) {
    }
    return 0;
}
