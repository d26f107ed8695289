#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "core/pipeline.h"
#include "core/statement.h"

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
// else throws ConversionError "Neplatná částka: {text}".
Decimal _parse_decimal(std::string_view text);
// Reads "1.2.2024", "01.02.24" or "2024-02-01"; anything else, an impossible day included,
// throws ConversionError "Neplatné datum: {text}".
Date _parse_date(std::string_view text);
// "DD.MM.YYYY".
std::string date_text(const Date& date);

// The number of OCR pages: the largest {m} of the "--- OCR STRANA {n}/{m} ---" marker
// lines, or 1 when the text has none.
std::size_t ocr_page_count(std::string_view text);

// The eleven header entries of the editor, in grid order.
struct HeaderField {
    std::string_view key;
    std::string_view label;
    int width_chars;
};
inline constexpr std::array<HeaderField, 11> HEADER_FIELDS = {{
    {"account", "Účet", 14},
    {"bank_code", "Kód banky", 14},
    {"number", "Číslo výpisu", 14},
    {"currency", "Měna", 14},
    {"period_start", "Od", 14},
    {"period_end", "Do", 14},
    {"owner", "Majitel", 24},
    {"opening_balance", "Počáteční zůstatek", 14},
    {"closing_balance", "Konečný zůstatek", 14},
    {"debit_total", "Výdaje", 14},
    {"credit_total", "Příjmy", 14},
}};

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

// The columns of the transaction table.
struct TableColumn {
    std::string_view key;
    std::string_view heading;
    int width;
    bool right_aligned;
};
inline constexpr std::array<TableColumn, 13> TABLE_COLUMNS = {{
    {"date", "Datum", 85, false},
    {"value_date", "Valuta", 85, false},
    {"label", "Typ transakce", 175, false},
    {"counterparty", "Protistrana", 165, false},
    {"counter_account", "Protiúčet", 125, false},
    {"bank", "Banka", 60, false},
    {"vs", "VS", 90, false},
    {"ks", "KS", 65, false},
    {"ss", "SS", 90, false},
    {"amount", "Částka", 105, true},
    {"balance", "Zůstatek", 105, true},
    {"identifier", "Identifikace", 90, false},
    {"message", "Zpráva", 270, false},
}};
// The cells of one table row, in column order.
std::vector<std::string> table_cells(const Transaction& transaction);

// The fields of the transaction dialog, top to bottom.
struct TransactionField {
    std::string_view key;
    std::string_view label;
};
inline constexpr std::array<TransactionField, 13> TRANSACTION_FIELDS = {{
    {"date", "Datum"},
    {"value_date", "Valuta"},
    {"label", "Typ transakce"},
    {"counterparty", "Protistrana"},
    {"counter_account", "Protiúčet"},
    {"bank_code", "Kód banky"},
    {"variable_symbol", "VS"},
    {"constant_symbol", "KS"},
    {"specific_symbol", "SS"},
    {"amount", "Částka"},
    {"balance", "Zůstatek"},
    {"identifier", "Identifikace"},
    {"message", "Zpráva"},
}};
// The text a dialog entry starts with.
std::string transaction_field_text(const Transaction& transaction, std::string_view key);
// Reads the dialog's texts (in TRANSACTION_FIELDS order) into the transaction: dates and
// amounts first, then the texts. Every value is read before any is stored, so a failure
// (ConversionError with the Czech message) leaves the transaction as it was.
void store_transaction_fields(Transaction& transaction,
                              const std::array<std::string, TRANSACTION_FIELDS.size()>& texts);
// A transaction to add: dated at the period end, amount 0, the closing balance as balance.
Transaction new_transaction(const Statement& statement);

}  // namespace vyp::editor
