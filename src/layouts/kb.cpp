#include "core/errors.h"
#include "layouts/layouts.h"

namespace vyp {

// Recognised by the detection table; the parser itself comes with its own layout work.
Statement _parse_kb_statement_text(const std::filesystem::path&, std::string_view) {
    throw ConversionError("Výpisy banky Komerční banka zatím nejsou podporovány.");
}

}  // namespace vyp
