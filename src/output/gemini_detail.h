#pragma once

// Building blocks of the Gemini writer, exposed for the tests.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/decimal.h"
#include "core/statement.h"

namespace vyp {

// The separator between the subfields of field 86 of a transfer.
inline constexpr std::string_view GEMINI_SEPARATOR = "\x04";

// U+0004 turned into a space, white space collapsed, then the first `width`
// characters; never filled up.
std::string _gemini_text(std::string_view value, std::size_t width);

// The absolute value with exactly two decimals (half-even), "," as decimal point.
// Longer than 15 characters raises ConversionError.
std::string _gemini_amount(const Decimal& amount);

// "C" (zero or positive) or "D" (negative), then the amount text.
std::string _gemini_balance(const Decimal& amount);

// The standard 16-digit account field: prefix in 6 digits, number in 10.
std::string _gemini_account(std::string_view account);

// The last 16 digits of the identifier, or "NONREF" when it has none.
std::string _gemini_reference(std::string_view identifier);

// Field 86 of one transaction, without its tag.
std::string _gemini_field_86(const Statement& statement, const Transaction& transaction);

}  // namespace vyp
