#pragma once

// Building blocks of the GPC records, shared with the Gemini writer and the tests.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/decimal.h"
#include "core/statement.h"

namespace vyp {

// The ASCII digits of `value`, the last `length` of them, left-padded with "0".
std::string _digits(std::string_view value, std::size_t length);

// The absolute value in whole hundredths (truncated), without sign, left-padded with
// "0" to `length`; a value with more digits throws ConversionError.
std::string _amount(const Decimal& value, std::size_t length);

// White space collapsed, the first `length` characters, padded with spaces on the right.
// Widths count Unicode code points.
std::string _safe_text(std::string_view value, std::size_t length);

// The standard 16-digit account field: prefix (6 digits) and number (10 digits), split
// at the first "-".
std::string _gpc_account(std::string_view value);

// The Komerční banka order of the 16 account digits.
std::string _kb_internal_account(std::string_view value);

// One record: the parts joined; anything but 128 characters throws InternalError.
std::string _line(std::initializer_list<std::string_view> parts);

// Day, month and year modulo 100, two digits each.
std::string _ddmmyy(const Date& date);

// "1102" for deposits and direct debits, "1101" otherwise.
std::string _standard_data_code(const Transaction& transaction);

// "1", the origin ("7" another bank, "0" own bank) and the operation ("02" direct
// debit, "01" otherwise).
std::string _kb_data_code(const Transaction& transaction);

}  // namespace vyp
