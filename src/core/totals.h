#pragma once

#include <string>
#include <vector>

#include "core/decimal.h"
#include "core/statement.h"

namespace vyp {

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
