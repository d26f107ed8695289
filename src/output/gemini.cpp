#include "output/gemini.h"

#include "core/errors.h"

namespace vyp {

std::string statement_to_gemini(const Statement&) {
    throw ConversionError("Formát UniCredit Bank Gemini zatím není k dispozici.");
}

}  // namespace vyp
