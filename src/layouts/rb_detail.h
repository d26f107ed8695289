#pragma once

#include <string_view>

#include "core/regex.h"

namespace vyp {

// The Raiffeisenbank start line, searched anywhere in a line: d. m. yyyy date (groups 1
// to 3: day, month, year), body (4), amount (5) and the movement's currency (6).
const Regex& RB_TX_RE();
// A trimmed detail line that closes the reading of its block (footer, explanations).
bool _is_rb_detail_end(std::string_view line);
// A trimmed detail line that is page furniture repeated on every page.
bool _is_rb_page_noise(std::string_view line);

}  // namespace vyp
