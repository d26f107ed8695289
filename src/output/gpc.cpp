#include "output/gpc.h"

#include "core/errors.h"

namespace vyp {

std::string statement_to_gpc(const Statement&, std::string_view) {
    throw ConversionError("Zápis výstupních souborů zatím není k dispozici.");
}

}  // namespace vyp
