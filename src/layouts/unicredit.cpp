#include "core/errors.h"
#include "layouts/layouts.h"

namespace vyp {

// Recognised by the detection table; the parser itself comes with its own layout work.
Statement _parse_unicredit_statement_text(const std::filesystem::path&, std::string_view) {
    throw ConversionError("Výpisy banky UniCredit Bank zatím nejsou podporovány.");
}

}  // namespace vyp
