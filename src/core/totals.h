#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "core/statement.h"

namespace vyp {

// What the totals functions throw (as ConversionError) when a sum leaves the range of
// exact amounts.
inline constexpr std::string_view STATEMENT_SUM_TOO_LARGE =
    "Součet částek výpisu je příliš velký, program s ním neumí počítat.";

// The sums of the movements: debits as a positive amount, credits, zero amounts in neither.
struct MovementTotals {
    Decimal debit;
    Decimal credit;
};
MovementTotals movement_totals(const std::vector<Transaction>& transactions);

struct CalculatedTotals {
    Decimal debit;
    Decimal credit;
    Decimal closing_balance;
};
CalculatedTotals statement_calculated_totals(const Statement& statement);
std::vector<std::string> statement_validation_errors(const Statement& statement);
void validate_statement(const Statement& statement);

}  // namespace vyp
