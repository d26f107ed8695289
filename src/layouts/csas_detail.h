#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/regex.h"

namespace vyp {

// The Česká spořitelna start line: a d. m. yyyy date anywhere in the line (day, month,
// year), the body and the amount that ends the line.
const Regex& CSAS_TX_RE();

// The own account (prefix-number or number alone) and bank code: from the IBAN line
// when it holds a complete Czech IBAN, else from "Číslo účtu/kód banky:".
std::pair<std::string, std::string> _find_csas_own_account(std::string_view text);

// True when a cleaned detail line is page furniture: a lone date or a known heading.
bool _is_csas_non_detail(std::string_view detail);

}  // namespace vyp
