#pragma once

// Plausibility checks of a parsed statement. OCR can misread one digit of an account,
// bank code, date or symbol while every total still agrees; these checks find such
// fields so that a scan can be read again and the user sees which fields to verify.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bank_codes.h"
#include "core/statement.h"

namespace vyp {

// A Czech account number, "prefix-number" or "number": a prefix of up to 6 digits, a
// number of 2 to 10 digits that are not all zeros, each part passing the mod-11 check
// (weights 1, 2, 4, 8, 5, 10, 9, 7, 3, 6 from the right). Nothing else may appear, not
// even white space.
bool valid_czech_account(std::string_view account);

// One field that reads as a valid value but is unlikely to be right.
struct DoubtfulField {
    std::optional<std::size_t> transaction;  // index into Statement::transactions; none: header
    std::string field;                       // the field's JSON key, e.g. "counter_account"
    std::string reason;                      // one Czech sentence for the user

    bool operator==(const DoubtfulField&) const = default;
};

// The doubtful fields of `statement`: header fields first, then the transactions in
// order. Checked are the own account and bank code, each Czech counter account and its
// bank code (foreign accounts are left alone), the transaction dates against the
// statement period (value dates with 31 days of slack), a date that alone breaks the
// order of the rows by date, a value date missing where other rows have one (see
// fill_unread_value_dates), and the symbols. Blanks around
// a value are ignored, as the writers keep only its digits.
std::vector<DoubtfulField> check_plausibility(const Statement& statement);

// Why a row's value date is in doubt where OCR could not read it; the booking date stands
// for it, as the writers put it for a row without one.
inline constexpr std::string_view VALUE_DATE_UNREAD =
    "Datum valuty se ve skenu nepodařilo přečíst: převzato je datum zaúčtování. Ověřte ho "
    "podle stránky PDF.";

// Each row without a value date in a statement whose other rows have one (a layout that
// prints value dates leaves out one that OCR misread) takes its booking date. Returns a
// doubt for each, as check_plausibility names them before.
std::vector<DoubtfulField> fill_unread_value_dates(Statement& statement);

// Why an own bank code that settle_own_bank_code put right is in doubt.
inline constexpr std::string_view OWN_BANK_CODE_MISREAD =
    "Kód banky výpisu přečetlo OCR jako kód, který v seznamu českých bank není: převzat je "
    "kód banky, která výpis vydala. Ověřte ho podle stránky PDF.";

// A statement's own bank code that is no Czech bank's and one digit apart from
// `issuer_code`, the code of the bank whose layout the statement follows ("2018" on a Fio
// banka statement, "2010"), is that code misread: it is put right, and the doubts the
// checks raised over it in `doubtful` give way to one that says so. Returns whether it was.
bool settle_own_bank_code(Statement& statement, std::string_view issuer_code,
                          std::vector<DoubtfulField>& doubtful);

// Whether two years of four digits differ in one digit alone ("2624" and "2024").
bool years_one_digit_apart(int a, int b);

// OCR misreads a digit of a year ("2624" for "2024", as a fax reads zeros), and the date
// falls outside the statement period. Where the period's year in its place makes a
// booking date inside the period, and a value date within 31 days of its booking date,
// that is the date printed: it is put right, and the doubts the checks raised over the
// misread date leave `doubtful`. Dates OCR read with another day or month, or with a year
// two digits off, stay for the checks to name.
void mend_misread_years(Statement& statement, std::vector<DoubtfulField>& doubtful);

// Statements list their movements by date. A date that breaks that order was most likely
// misread ("19.6." for "10.6."): the rows on either side of the one place where the order
// breaks, whichever is out of place. When its neighbours keep the order without one of
// the two, that one; when they would without either (or there are no others), both, as
// either may be the misread one. None when the rows are in order or out of order in more
// places than one (a statement not listed by this date).
std::vector<std::size_t> misordered_rows(const std::vector<Transaction>& transactions);

}  // namespace vyp
