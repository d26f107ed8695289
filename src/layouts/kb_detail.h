#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "core/regex.h"
#include "core/statement.h"

namespace vyp {

// The Komerční banka start line: booking date, counterparty text, amount in "Kč".
const Regex& KB_TX_RE();

// A d. m. yyyy date with any white space inside it.
Date _kb_date(std::string_view text);

// The rest of a value-date line: the transaction type and the three payment symbols
// in printed order (variable, specific, constant), missing ones empty.
using KbDetailFields = std::pair<std::string, std::array<std::string, 3>>;
KbDetailFields _kb_detail_fields(std::string_view text);

// Page headers, footers and page counters inside a transaction block.
bool _is_kb_page_noise(std::string_view line);

}  // namespace vyp
