/*
 * Adds up a statement's movements and checks the sums against the totals printed on it. Each
 * function builds on the one before: movement sums, then the closing balance, then a list of
 * mismatches, then one exception. An overflow on the way leaves as ConversionError.
 */
#include "core/totals.h"

#include <exception>

#include "core/errors.h"
#include "core/text.h"

namespace vyp {

namespace {

// Printed amounts fit the exact range on their own, but their sums need not: a statement
// with absurd amounts is refused with a sentence, not an arithmetic failure.
[[noreturn]] void throw_sum_too_large() {
    // Must run inside a catch handler, so that the caught DecimalOverflow travels nested in the
    // new error.
    std::throw_with_nested(ConversionError(std::string(STATEMENT_SUM_TOO_LARGE)));
}

}  // namespace

MovementTotals movement_totals(const std::vector<Transaction>& transactions) {
    MovementTotals totals;
    try {
        for (const Transaction& t : transactions) {
            if (t.amount.is_negative()) {
                totals.debit += -t.amount;
            } else if (!t.amount.is_zero()) {
                totals.credit += t.amount;
            }
        }
    } catch (const DecimalOverflow&) {
        throw_sum_too_large();
    }
    return totals;
}

CalculatedTotals statement_calculated_totals(const Statement& statement) {
    const MovementTotals movements = movement_totals(statement.transactions);
    try {
        // Opening 100 with movements -50 and 20 gives debit 50, credit 20, closing 70. Credit is
        // added first, so that intermediate sum must fit the range too.
        return {movements.debit, movements.credit,
                statement.opening_balance + movements.credit - movements.debit};
    } catch (const DecimalOverflow&) {
        throw_sum_too_large();
    }
}

std::vector<std::string> statement_validation_errors(const Statement& statement) {
    const CalculatedTotals totals = statement_calculated_totals(statement);
    std::vector<std::string> errors;
    // The comparison is exact, and the printed debit must be positive like the sum.
    if (totals.debit != statement.debit_total) {
        errors.push_back("výdaje " + totals.debit.to_string() +
                         " != " + statement.debit_total.to_string());
    }
    if (totals.credit != statement.credit_total) {
        errors.push_back("příjmy " + totals.credit.to_string() +
                         " != " + statement.credit_total.to_string());
    }
    // Also catches a wrong opening balance, which the two sums cannot show.
    if (totals.closing_balance != statement.closing_balance) {
        errors.push_back("konečný zůstatek " + totals.closing_balance.to_string() +
                         " != " + statement.closing_balance.to_string());
    }
    return errors;
}

void validate_statement(const Statement& statement) {
    const std::vector<std::string> errors = statement_validation_errors(statement);
    if (!errors.empty()) {
        throw ConversionError("Kontrola součtů selhala: " + join(errors, "; "));
    }
}

}  // namespace vyp
