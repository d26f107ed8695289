#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "core/statement.h"
#include "core/statement_doubts.h"
#include "core/totals.h"

// What the OCR correction editor shows and reads back, free of any widget: the amount and
// date texts, the header entries and the totals report.
namespace vyp::editor {

// "1 234 567,50 Kč": two decimals (half to even), groups of three apart by a no-break space.
std::string _money(const Decimal& amount);
// _money with "+" before a positive amount; zero has no sign.
std::string _signed_money(const Decimal& amount);
// "1234,50": two decimals (half to even), no grouping; what entries and cells show.
std::string _plain_money(const Decimal& amount);
// Reads an amount as a person types it ("12 345,00 Kč", "1.234,56", "1234.56"); anything
// else throws ConversionError "Neplatná částka: {text}", an amount too large to show with
// two decimals "Částka je příliš velká: {text}".
Decimal _parse_decimal(std::string_view text);
// Reads "1.2.2024", "01.02.24" or "2024-02-01"; anything else, an impossible day included,
// throws ConversionError "Neplatné datum: {text}".
Date _parse_date(std::string_view text);
// "DD.MM.YYYY"; empty for no date.
std::string date_text(const Date& date);

// The number of OCR pages: the largest {m} of the "--- OCR STRANA {n}/{m} ---" marker
// lines, or 1 when the text has none.
std::size_t ocr_page_count(std::string_view text);

// One entry of the editor's header: how it shows the statement's field and how it reads a
// typed text back into the statement.
struct HeaderField {
    std::string_view key;
    std::string_view label;
    int width_chars;
    std::string (*show)(const Statement&);
    // Throws ConversionError with the Czech message when the text cannot be read, leaving
    // the field unchanged.
    void (*read)(Statement&, std::string_view text);
};
// The eleven header entries of the editor, in grid order.
extern const std::array<HeaderField, 11> HEADER_FIELDS;

// The text a header entry shows for the statement.
std::string header_field_text(const Statement& statement, std::string_view key);
// Takes one entry's text over into the statement; throws ConversionError with the Czech
// message when the text cannot be read, leaving that field unchanged.
void apply_header_field(Statement& statement, std::string_view key, std::string_view text);

// The seven lines of the totals report and whether the statement agrees.
struct TotalsReport {
    bool ok = false;
    std::string text;
};
TotalsReport totals_report(const Statement& statement, std::size_t page_count);

// What the status view says while header fields the reading did not find (JSON keys, in
// header order) are still empty.
std::string missing_fields_report(const std::vector<std::string>& missing);

// "Řádek 2 (09.04.2024): částka -3 480,20 Kč místo -3 408,20 Kč." Rows count from 1.
std::string proposal_text(const Statement& statement, const AmountProposal& proposal);
// "Rozdíly vysvětluje řádek 2 (09.04.2024): -3 480,20 Kč místo -3 408,20 Kč.", the status
// line naming the one amount that explains every difference of the totals.
std::string explanation_line(const Statement& statement, const AmountProposal& proposal);
// The status lines for lines of the scan that read like movements but that no row was read
// from, one each: "Řádek na straně 2 vypadá jako pohyb, který chybí mezi transakcemi:
// „5.3.2025 Výběr z bankomatu -5 000,00“. Pokud na výpisu je, přidejte jej." A long line
// is cut short. Empty for none.
std::string unread_movements_text(const std::vector<UnreadMovementLine>& lines);
// The line that tells which cells of a transaction's row are in doubt, by their column
// headings in table order ("Sporné údaje řádku: Zpráva, Identifikace."); empty when none
// is. The table shows it at the row's start, since a marked cell may be out of sight.
std::string row_doubts_line(const std::vector<DoubtfulField>& doubts, std::size_t transaction);

// A doubtful cell's tooltip: the reason, and the proposed amount where there is one.
std::string doubt_tooltip(const Statement& statement, const DoubtfulField& doubt,
                          const std::vector<AmountProposal>& proposals);

// One field of a transaction: an entry of the transaction dialog and a column of the
// editor's table, both showing the same text.
struct TransactionField {
    std::string_view key;
    std::string_view label;    // beside the dialog entry
    std::string_view heading;  // of the table column
    int column_width;
    bool right_aligned;  // in the table
    std::string (*show)(const Transaction&);
    // Throws ConversionError with the Czech message when the text cannot be read, leaving
    // the field unchanged.
    void (*read)(Transaction&, std::string_view text);
};
// The dialog's entries top to bottom, which are also the table's columns left to right.
extern const std::array<TransactionField, 13> TRANSACTION_FIELDS;

// The cells of one table row, in column order.
std::vector<std::string> table_cells(const Transaction& transaction);
// The text a dialog entry starts with.
std::string transaction_field_text(const Transaction& transaction, std::string_view key);
// Reads the dialog's texts (in TRANSACTION_FIELDS order) into the transaction. Every value
// is read before any is stored, so a failure (ConversionError with the Czech message of the
// first unreadable value from the top) leaves the transaction as it was.
void store_transaction_fields(Transaction& transaction,
                              const std::array<std::string, TRANSACTION_FIELDS.size()>& texts);
// A transaction to add: dated at the period end, amount 0, the closing balance as balance.
Transaction new_transaction(const Statement& statement);

// Inserts a transaction the user added in date order (after the transactions of the same
// day) and returns its position. A layout numbers a movement by its place when the bank
// prints no reference: such numbers of the transactions after it move on by one, and the
// added one, without an identifier of its own, gets its place where the statement numbers
// its movements so.
std::size_t insert_transaction(Statement& statement, Transaction transaction);
// Removes the transaction at `position`; the place numbers after it move back by one.
void remove_transaction(Statement& statement, std::size_t position);

}  // namespace vyp::editor
