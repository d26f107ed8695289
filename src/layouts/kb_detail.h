#pragma once

#include <array>
#include <cstddef>
#include <optional>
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

// Where the column heading of OCR text places the payment symbols ("VS          SS
// KS"): the distances in characters from the start of one heading to the next.
struct KbSymbolColumns {
    std::size_t variable_to_specific = 0;
    std::size_t specific_to_constant = 0;
};
std::optional<KbSymbolColumns> _kb_symbol_columns(std::string_view text);

// The rest of a value-date line: the transaction type and the three payment symbols
// in printed order (variable, specific, constant), missing ones empty. In OCR text,
// `columns` tells where a symbol stands when one was lost.
using KbDetailFields = std::pair<std::string, std::array<std::string, 3>>;
KbDetailFields _kb_detail_fields(std::string_view text,
                                 const std::optional<KbSymbolColumns>& columns = std::nullopt);

// Page headers, footers and page counters inside a transaction block.
bool _is_kb_page_noise(std::string_view line);

}  // namespace vyp
