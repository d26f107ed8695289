#pragma once

#include <string_view>

#include "core/regex.h"

namespace vyp {

// The UniCredit start line: booking date, optional value date, transaction text and
// the amount with "." thousands groups.
const Regex& UCB_TX_RE();

// Page headers and footers, table headings, OCR page markers and closing-balance lines,
// tested on a detail line whose white space is already collapsed.
bool _is_unicredit_page_noise(std::string_view line);

}  // namespace vyp
