/*
 * Turns statements and transactions into the Czech texts an editor shows, and typed texts back
 * into values. Two constant tables tie each field key to a pair of functions, one that shows the
 * value and one that reads it; both rest on the shared money and date helpers at the top. Typed
 * text that cannot be read raises ConversionError before the field is assigned, so the old value
 * stays. Further functions build the totals report, the hints about doubtful values and the
 * placing of added or removed transactions, where identifiers made from a row's place are kept in
 * step with the rows.
 */
#include "app/editor_format.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/errors.h"
#include "core/reading_agreement.h"
#include "core/regex.h"
#include "core/text.h"
#include "core/totals.h"

namespace vyp::editor {
namespace {

// More than one byte in UTF-8, so it is handled as a string and not as a char. _money puts it
// between groups of digits and _parse_decimal turns it back into a plain space.
constexpr std::string_view NO_BREAK_SPACE = "\u00A0";

// The digits of a rounded amount split into the whole part and the two decimals.
struct Figures {
    // Sign of the rounded amount; the two texts hold digits only.
    bool negative = false;
    std::string whole;
    std::string cents;
};

// Brings the amount to a scale of at least two after rounding, so that the last two digits of the
// unscaled number are the decimals: 5 becomes 500 and splits into "5" and "00". An amount too
// large for this raises DecimalOverflow, which _parse_decimal relies on to refuse it.
Figures figures(const Decimal& amount) {
    // Ties go to the even digit: 0.125 gives 0.12 and 0.135 gives 0.14.
    const Decimal rounded = amount.round_half_even(2).with_scale_at_least(2);
    std::string digits = int128_to_string(rounded.abs().unscaled());
    // At least three digits are needed for a whole part to exist: 0.05 has the unscaled digits
    // "5", padded to "005" and split into "0" and "05".
    if (digits.size() < 3) {
        digits.insert(0, 3 - digits.size(), '0');
    }
    return {rounded.is_negative(), digits.substr(0, digits.size() - 2),
            digits.substr(digits.size() - 2)};
}

std::string trimmed(std::string_view text) {
    return std::string(trim(text));
}

// A whole text of one or more ASCII digits as a number, within `limit`.
std::optional<int> small_number(std::string_view digits, int limit) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is not a digit without reporting an error, so
    // the end is compared too: "12a" is refused. An empty text or a number too big for int comes
    // back as an error code.
    if (error != std::errc() || end != digits.data() + digits.size() || value > limit) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string _money(const Decimal& amount) {
    const Figures f = figures(amount);
    std::string grouped;
    for (std::size_t i = 0; i < f.whole.size(); ++i) {
        // A separator goes in where the number of digits still to come is a multiple of three.
        // Without the test for i > 0, "123" would begin with one.
        if (i > 0 && (f.whole.size() - i) % 3 == 0) {
            grouped += NO_BREAK_SPACE;
        }
        grouped += f.whole[i];
    }
    return (f.negative ? "-" : "") + grouped + "," + f.cents + " Kč";
}

// Adds a plus to positive amounts; the minus comes from _money. The sign is taken after rounding,
// so a difference of 0.004 shows as "0,00 Kč" and not as "+0,00 Kč".
std::string _signed_money(const Decimal& amount) {
    const bool positive = amount.round_half_even(2).sign() > 0;
    return (positive ? "+" : "") + _money(amount);
}

// The form for entry fields, without grouping or currency: 1234.5 gives "1234,50", which
// _parse_decimal reads back as 1234.50.
std::string _plain_money(const Decimal& amount) {
    const Figures f = figures(amount);
    return (f.negative ? "-" : "") + f.whole + "," + f.cents;
}

// Accepts what _money and _plain_money write as well as common typed forms: "1 234,50 Kč" loses
// its currency and spaces, then becomes "1234.50". Throws ConversionError with the text as it was
// typed, not the cleaned one.
Decimal _parse_decimal(std::string_view text) {
    std::string cleaned = replace_all(text, NO_BREAK_SPACE, " ");
    cleaned = replace_all(cleaned, "Kč", "");
    cleaned = replace_all(cleaned, "CZK", "");
    cleaned = replace_all(trim(cleaned), " ", "");
    // Only a comma makes dots count as thousands separators: "1.234,50" becomes "1234.50", while
    // "1.234" keeps its dot as the decimal point. The dots must go before the comma is replaced,
    // otherwise the new decimal point would be removed with them.
    if (cleaned.find(',') != std::string::npos) {
        cleaned = replace_all(replace_all(cleaned, ".", ""), ",", ".");
    }
    std::optional<Decimal> value = Decimal::parse(cleaned);
    if (!value) {
        throw ConversionError("Neplatná částka: " + std::string(text));
    }
    // Every amount is shown with two decimals; one that cannot be is refused here, not
    // later by the table that shows it.
    try {
        (void)figures(*value);
    } catch (const DecimalOverflow&) {
        throw ConversionError("Částka je příliš velká: " + std::string(text));
    }
    // The value keeps all the decimals that were typed; the rounding above only tested whether it
    // can be shown.
    return *value;
}

// Reads "5.3.2024", "5.3.24" and "2024-3-5", with white space allowed around the date but not
// inside it. An empty text matches no form and throws like any other unreadable one, so a date
// cannot be cleared through this function.
Date _parse_date(std::string_view text) {
    static const Regex DAY_MONTH_YEAR("([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})");
    static const Regex DAY_MONTH_SHORT_YEAR("([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{2})");
    static const Regex ISO("([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})");
    const std::string_view value = trim(text);
    std::optional<Date> date;
    // Sets the date only when day and month exist in the calendar: for 31.2.2024 the exception is
    // caught and the date stays empty, so the user gets the same ConversionError as for a text of
    // the wrong form.
    auto read = [&](int year, std::string_view month, std::string_view day) {
        const auto m = small_number(month, 99);
        const auto d = small_number(day, 99);
        if (m && d) {
            try {
                date = make_date(year, *m, *d);
            } catch (const std::invalid_argument&) {
                date.reset();
            }
        }
    };
    // The patterns must cover the whole text, so a two-digit year cannot match the start of a
    // four-digit one. They also let through only two or four ASCII digits for the year, which is
    // why small_number always has a value to dereference here.
    if (const auto m = DAY_MONTH_YEAR.fullmatch(value)) {
        read(*small_number(m->view(3), 9999), m->view(2), m->view(1));
    } else if (const auto s = DAY_MONTH_SHORT_YEAR.fullmatch(value)) {
        // Two-digit years turn at 68: 68 means 2068 and 69 means 1969.
        const int yy = *small_number(s->view(3), 99);
        read(yy <= 68 ? 2000 + yy : 1900 + yy, s->view(2), s->view(1));
    } else if (const auto i = ISO.fullmatch(value)) {
        read(*small_number(i->view(1), 9999), i->view(2), i->view(3));
    }
    if (!date) {
        throw ConversionError("Neplatné datum: " + std::string(text));
    }
    return *date;
}

// Day and month get two digits and the year at least four, as in "05.03.2024", the form
// _parse_date reads back.
std::string date_text(const Date& date) {
    if (!date.ok()) {
        return {};  // a date the reading could not read
    }
    const auto two = [](unsigned value) {
        return std::string(value < 10 ? "0" : "") + std::to_string(value);
    };
    std::string year = std::to_string(static_cast<int>(date.year()));
    if (year.size() < 4) {
        year.insert(0, 4 - year.size(), '0');
    }
    return two(static_cast<unsigned>(date.day())) + "." + two(static_cast<unsigned>(date.month())) +
           "." + year;
}

// Takes the highest total named after the slash in the page markers, not the number of markers:
// "1/5" and "2/5" give 5. A text without a marker counts as one page.
std::size_t ocr_page_count(std::string_view text) {
    static const Regex MARKER("--- OCR STRANA [0-9]+/([0-9]+) ---" + std::string(WS) + "*");
    std::size_t pages = 0;
    for (const std::string_view line : split_lines(text)) {
        if (const auto m = MARKER.fullmatch(line)) {
            std::size_t count = 0;
            const std::string_view digits = m->view(1);
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), count);
            // A total too long for the type is skipped, and a total of zero never replaces the
            // count.
            if (error == std::errc() && count > pages) {
                pages = count;
            }
        }
    }
    return pages == 0 ? 1 : pages;
}

namespace {

// Removes white space anywhere in the text, so "19-123 456" is stored as "19-123456". The prefix
// with its dash is optional; a bank code after a slash is refused. The number stays text, which
// keeps leading zeros.
void read_account(Statement& statement, std::string_view text) {
    static const Regex ACCOUNT("(?:[0-9]{1,6}-)?[0-9]{1,10}");
    static const Regex WHITE_SPACE(WS);
    const std::string account = WHITE_SPACE.replace_all(text, [](const auto&) { return ""; });
    if (!ACCOUNT.fullmatch(account)) {
        throw ConversionError("Neplatné číslo účtu: " + std::string(text));
    }
    statement.account = account;
}

// Keeps the ASCII digits and drops the rest, so "/ 01 23" gives "0123". It never refuses a text:
// one without digits empties the code.
void read_bank_code(Statement& statement, std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    statement.bank_code = digits;
}

void read_number(Statement& statement, std::string_view text) {
    static const Regex NUMBER("[+-]?[0-9]+");
    std::string value = trimmed(text);
    int number = 0;
    // from_chars does not accept a leading plus, so it is stepped over. The pattern below is still
    // needed: without it "+-5" would be read as -5.
    const char* first = value.data() + (value.starts_with('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(first, value.data() + value.size(), number);
    if (!NUMBER.fullmatch(value) || error != std::errc() || end != value.data() + value.size()) {
        throw ConversionError("Neplatné číslo výpisu: " + std::string(text));
    }
    statement.number = number;
}

// Any text is taken, without a check against known currencies; "czk" becomes "CZK".
void read_currency(Statement& statement, std::string_view text) {
    statement.currency = ascii_upper(trim(text));
}

// The row of `key`, or the internal error naming the kind of field ("výpisu", "transakce").
template <typename Row, std::size_t N>
const Row& row_of(const std::array<Row, N>& table, std::string_view key, std::string_view kind) {
    // The result refers into one of the constant tables, so callers may use it after this function
    // returns.
    for (const Row& row : table) {
        if (row.key == key) {
            return row;
        }
    }
    throw InternalError("Interní chyba: neznámé pole " + std::string(kind) + " " +
                        std::string(key));
}

}  // namespace

// One row for each header field; adding a field here makes it known to header_field_text,
// apply_header_field and missing_fields_report. The order of rows is the order in which missing
// fields are named. Balances keep the sign that was typed.
constexpr std::array<HeaderField, 11> HEADER_FIELDS = {{
    {"account", "Účet", 14, [](const Statement& s) { return s.account; }, read_account},
    {"bank_code", "Kód banky", 14, [](const Statement& s) { return s.bank_code; }, read_bank_code},
    {"number", "Číslo výpisu", 14, [](const Statement& s) { return std::to_string(s.number); },
     read_number},
    {"currency", "Měna", 14, [](const Statement& s) { return s.currency; }, read_currency},
    {"period_start", "Od", 14, [](const Statement& s) { return date_text(s.period_start); },
     [](Statement& s, std::string_view text) { s.period_start = _parse_date(text); }},
    {"period_end", "Do", 14, [](const Statement& s) { return date_text(s.period_end); },
     [](Statement& s, std::string_view text) { s.period_end = _parse_date(text); }},
    {"owner", "Majitel", 24, [](const Statement& s) { return s.owner; },
     [](Statement& s, std::string_view text) { s.owner = trimmed(text); }},
    {"opening_balance", "Počáteční zůstatek", 14,
     [](const Statement& s) { return _plain_money(s.opening_balance); },
     [](Statement& s, std::string_view text) { s.opening_balance = _parse_decimal(text); }},
    {"closing_balance", "Konečný zůstatek", 14,
     [](const Statement& s) { return _plain_money(s.closing_balance); },
     [](Statement& s, std::string_view text) { s.closing_balance = _parse_decimal(text); }},
    // The totals are stored without a sign, whichever way they were typed.
    {"debit_total", "Výdaje", 14, [](const Statement& s) { return _plain_money(s.debit_total); },
     [](Statement& s, std::string_view text) { s.debit_total = _parse_decimal(text).abs(); }},
    {"credit_total", "Příjmy", 14, [](const Statement& s) { return _plain_money(s.credit_total); },
     [](Statement& s, std::string_view text) { s.credit_total = _parse_decimal(text).abs(); }},
}};

std::string header_field_text(const Statement& statement, std::string_view key) {
    return row_of(HEADER_FIELDS, key, "výpisu").show(statement);
}

// Each reader assigns only after its text has been read, so a ConversionError leaves the statement
// as it was.
void apply_header_field(Statement& statement, std::string_view key, std::string_view text) {
    row_of(HEADER_FIELDS, key, "výpisu").read(statement, text);
}

// Sets the sums of the items against the totals printed on the statement. The returned flag and
// the first line come from the same validation, so they cannot disagree.
TotalsReport totals_report(const Statement& statement, std::size_t page_count) {
    const CalculatedTotals totals = statement_calculated_totals(statement);
    // The verdict follows the validation errors, not the differences printed below, which are
    // rounded for display.
    const bool ok = statement_validation_errors(statement).empty();
    const std::string gap = "    ";
    std::string text;
    text += ok ? "VÝPIS SEDÍ – výstup lze vytvořit" : "SOUČTY NESOUHLASÍ – opravte údaje v tabulce";
    text += "\nÚčet: " + statement.account + "/" + statement.bank_code + gap +
            "Období: " + date_text(statement.period_start) + "–" + date_text(statement.period_end);
    text += "\nNačtených stran OCR: " + std::to_string(page_count) + gap +
            "Transakcí v tabulce: " + std::to_string(statement.transactions.size());
    // Differences are calculated minus stated: items of 150 against 100 on the statement show
    // "+50,00 Kč", a shortfall shows a minus.
    text += "\nPříjmy z položek: " + _money(totals.credit) + gap +
            "Na výpisu: " + _money(statement.credit_total) + gap +
            "Rozdíl: " + _signed_money(totals.credit - statement.credit_total);
    text += "\nVýdaje z položek: " + _money(totals.debit) + gap +
            "Na výpisu: " + _money(statement.debit_total) + gap +
            "Rozdíl: " + _signed_money(totals.debit - statement.debit_total);
    text += "\nVýpočet zůstatku: " + _money(statement.opening_balance) + " + " +
            _money(totals.credit) + " − " + _money(totals.debit) + " = " +
            _money(totals.closing_balance);
    text += "\nKonečný zůstatek na výpisu: " + _money(statement.closing_balance) + gap +
            "Rozdíl: " + _signed_money(totals.closing_balance - statement.closing_balance);
    return {ok, text};
}

// Walks the table and not `missing`, so the labels come in table order, a key given twice is named
// once and an unknown key is left out: "number" and "account" give "Účet, Číslo výpisu".
std::string missing_fields_report(const std::vector<std::string>& missing) {
    std::string labels;
    for (const HeaderField& field : HEADER_FIELDS) {
        if (std::find(missing.begin(), missing.end(), field.key) != missing.end()) {
            labels += (labels.empty() ? "" : ", ") + std::string(field.label);
        }
    }
    return "CHYBÍ ÚDAJE VÝPISU – doplňte je podle stránky PDF\n"
           "Ve výpisu se nepodařilo najít: " +
           labels +
           ".\nVýstup lze vytvořit, až budou vyplněny a součty budou sedět.\n"
           "Nesedí-li ani ostatní údaje, zvolte v poli Banka banku, která výpis vydala.";
}

// Rows are counted from one for the user, so index 4 is shown as row 5. A proposal whose index is
// past the end of the list makes at() throw std::out_of_range.
std::string proposal_text(const Statement& statement, const AmountProposal& proposal) {
    const Transaction& t = statement.transactions.at(proposal.transaction);
    return "Řádek " + std::to_string(proposal.transaction + 1) + " (" + date_text(t.date) +
           "): částka " + _money(proposal.amount) + " místo " + _money(t.amount) + ".";
}

std::string explanation_line(const Statement& statement, const AmountProposal& proposal) {
    const Transaction& t = statement.transactions.at(proposal.transaction);
    return "Rozdíly vysvětluje řádek " + std::to_string(proposal.transaction + 1) + " (" +
           date_text(t.date) + "): " + _money(proposal.amount) + " místo " + _money(t.amount) + ".";
}

// Gives one sentence for each line, parted by line breaks.
std::string unread_movements_text(const std::vector<UnreadMovementLine>& lines) {
    // OCR may have joined a whole row or more to the line; the start tells it on the page.
    constexpr std::size_t kShownCodePoints = 90;
    std::vector<std::string> texts;
    for (const UnreadMovementLine& unread : lines) {
        // Cut by code points, since cutting UTF-8 by bytes could split an accented letter.
        std::u32string shown = to_u32(unread.line);
        // A line of 90 code points stays whole; one of 120 keeps its first 89 and gets the
        // ellipsis as the 90th.
        if (shown.size() > kShownCodePoints) {
            shown = shown.substr(0, kShownCodePoints - 1) + U"…";
        }
        // A page number that is not above zero is left out of the sentence.
        const std::string where =
            unread.page > 0 ? " na straně " + std::to_string(unread.page) : std::string();
        texts.push_back("Řádek" + where + " vypadá jako pohyb, který chybí mezi transakcemi: „" +
                        to_utf8(shown) + "“. Pokud na výpisu je, přidejte jej.");
    }
    return join(texts, "\n");
}

// Proposals are added only to a doubt about the amount of a particular transaction; other doubts
// show their reason alone.
std::string doubt_tooltip(const Statement& statement, const DoubtfulField& doubt,
                          const std::vector<AmountProposal>& proposals) {
    std::string text = doubt.reason;
    if (doubt.field != "amount" || !doubt.transaction) {
        return text;
    }
    // A proposal pointing past the end of the list is passed over, unlike in proposal_text, which
    // would throw.
    for (const AmountProposal& proposal : proposals) {
        if (proposal.transaction == *doubt.transaction &&
            proposal.transaction < statement.transactions.size()) {
            text += "\nNavržená částka: " + _money(proposal.amount) + " (tlačítko „Použít návrh“).";
        }
    }
    return text;
}

// The order of rows is a contract: table_cells returns its cells in it, and
// store_transaction_fields pairs its texts with the rows by index. Dates and amounts refuse
// unreadable text, while the other fields take any text, even an empty one. The amount keeps its
// sign, unlike the header totals.
constexpr std::array<TransactionField, 13> TRANSACTION_FIELDS = {{
    // Wide enough for the date beside the sign of a row with doubtful cells.
    {"date", "Datum", "Datum", 110, false, [](const Transaction& t) { return date_text(t.date); },
     [](Transaction& t, std::string_view text) { t.date = _parse_date(text); }},
    // Without a value date the entry offers the booking date, and saving stores it.
    {"value_date", "Valuta", "Valuta", 85, false,
     [](const Transaction& t) { return date_text(t.value_date.value_or(t.date)); },
     [](Transaction& t, std::string_view text) { t.value_date = _parse_date(text); }},
    {"label", "Typ transakce", "Typ transakce", 175, false,
     [](const Transaction& t) { return t.label; },
     [](Transaction& t, std::string_view text) { t.label = trimmed(text); }},
    {"counterparty", "Protistrana", "Protistrana", 165, false,
     [](const Transaction& t) { return t.counterparty; },
     [](Transaction& t, std::string_view text) { t.counterparty = trimmed(text); }},
    {"counter_account", "Protiúčet", "Protiúčet", 125, false,
     [](const Transaction& t) { return t.counter_account; },
     [](Transaction& t, std::string_view text) { t.counter_account = trimmed(text); }},
    {"bank_code", "Kód banky", "Banka", 60, false, [](const Transaction& t) { return t.bank_code; },
     [](Transaction& t, std::string_view text) { t.bank_code = trimmed(text); }},
    {"variable_symbol", "VS", "VS", 90, false,
     [](const Transaction& t) { return t.variable_symbol; },
     [](Transaction& t, std::string_view text) { t.variable_symbol = trimmed(text); }},
    {"constant_symbol", "KS", "KS", 65, false,
     [](const Transaction& t) { return t.constant_symbol; },
     [](Transaction& t, std::string_view text) { t.constant_symbol = trimmed(text); }},
    {"specific_symbol", "SS", "SS", 90, false,
     [](const Transaction& t) { return t.specific_symbol; },
     [](Transaction& t, std::string_view text) { t.specific_symbol = trimmed(text); }},
    {"amount", "Částka", "Částka", 105, true,
     [](const Transaction& t) { return _plain_money(t.amount); },
     [](Transaction& t, std::string_view text) { t.amount = _parse_decimal(text); }},
    {"balance", "Zůstatek", "Zůstatek", 105, true,
     [](const Transaction& t) { return _plain_money(t.balance); },
     [](Transaction& t, std::string_view text) { t.balance = _parse_decimal(text); }},
    {"identifier", "Identifikace", "Identifikace", 90, false,
     [](const Transaction& t) { return t.identifier; },
     [](Transaction& t, std::string_view text) { t.identifier = trimmed(text); }},
    {"message", "Zpráva", "Zpráva", 270, false, [](const Transaction& t) { return t.message; },
     [](Transaction& t, std::string_view text) { t.message = trimmed(text); }},
}};

std::vector<std::string> table_cells(const Transaction& transaction) {
    std::vector<std::string> cells;
    cells.reserve(TRANSACTION_FIELDS.size());
    for (const TransactionField& field : TRANSACTION_FIELDS) {
        cells.push_back(field.show(transaction));
    }
    return cells;
}

std::string transaction_field_text(const Transaction& transaction, std::string_view key) {
    return row_of(TRANSACTION_FIELDS, key, "transakce").show(transaction);
}

// `texts` must follow the order of TRANSACTION_FIELDS. When both the date and the amount are
// unreadable, the date is reported, because its row comes first.
void store_transaction_fields(Transaction& transaction,
                              const std::array<std::string, TRANSACTION_FIELDS.size()>& texts) {
    // Read into a copy from the top down: the first unreadable value is the one reported,
    // and a failure stores nothing.
    Transaction changed = transaction;
    for (std::size_t i = 0; i < TRANSACTION_FIELDS.size(); ++i) {
        TRANSACTION_FIELDS[i].read(changed, texts[i]);
    }
    transaction = std::move(changed);
}

// Only prepares the values an added row starts with; insert_transaction puts it into the
// statement. The empty identifier lets that function assign a number. If the end of the period is
// not a valid date, the row goes to the end of the list unless it gets another date first.
Transaction new_transaction(const Statement& statement) {
    Transaction transaction{
        .date = statement.period_end,
        .label = "",
        .identifier = "",
        .amount = Decimal(0),
        .balance = statement.closing_balance,
    };
    return transaction;
}

// Names the headings in column order, each at most once however many doubts concern the field. A
// row without doubts gives an empty text.
std::string row_doubts_line(const std::vector<DoubtfulField>& doubts, std::size_t transaction) {
    std::vector<std::string> headings;
    for (const TransactionField& field : TRANSACTION_FIELDS) {
        if (names_field(doubts, transaction, field.key)) {
            headings.emplace_back(field.heading);
        }
    }
    return headings.empty() ? std::string() : "Sporné údaje řádku: " + join(headings, ", ") + ".";
}

namespace {

// Renumbers the place-numbered identifiers of the transactions from `first` on, which stood
// `shift` places further back before.
void renumber_places(Statement& statement, std::size_t first, std::ptrdiff_t shift) {
    for (std::size_t i = first; i < statement.transactions.size(); ++i) {
        Transaction& t = statement.transactions[i];
        // The identifier must be compared with the old index. After an insertion (shift 1) a row
        // now at index 3 stood at 2, so its "3" becomes "4"; after a removal (shift -1) a row now
        // at 2 stood at 3, so its "4" becomes "3". Identifiers not made from the place stay as
        // they are. The arithmetic is signed because the shift can be negative.
        const auto before = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) - shift);
        if (made_from_place(t, before)) {
            t.identifier = std::to_string(i + 1);
        }
    }
}

}  // namespace

// Returns the index at which the transaction ended up. With days 1, 3, 3 and 5 in the list, one of
// day 3 goes to index 3, after its equals. One earlier than all others goes to the front, one
// without a valid date to the end.
std::size_t insert_transaction(Statement& statement, Transaction transaction) {
    auto& transactions = statement.transactions;
    std::size_t position = transactions.size();
    if (transaction.date.ok()) {
        // After the last transaction of the same day or before; one whose date OCR lost
        // tells nothing.
        position = 0;
        // Runs through the whole list without stopping at the first later date, so in an unsorted
        // list the last fitting row decides.
        for (std::size_t i = 0; i < transactions.size(); ++i) {
            if (transactions[i].date.ok() && transactions[i].date <= transaction.date) {
                position = i + 1;
            }
        }
    }
    const auto numbered_by_place = [&](std::size_t i) {
        return i < transactions.size() && made_from_place(transactions[i], i);
    };
    // One neighbour numbered by its place is enough for the new row to be numbered as well. This
    // has to be found out before the insertion, which moves the following rows away from the
    // indexes their identifiers were made from. In an empty list there is no neighbour, so an
    // empty identifier stays empty.
    const bool by_place =
        numbered_by_place(position) || (position > 0 && numbered_by_place(position - 1));
    transactions.insert(transactions.begin() + static_cast<std::ptrdiff_t>(position),
                        std::move(transaction));
    // Starts behind the new row, whose identifier is dealt with separately below.
    renumber_places(statement, position + 1, 1);
    // Taken only after the insertion, which may move the vector's storage and would leave an
    // earlier reference dangling.
    Transaction& added = transactions[position];
    // An identifier the transaction already carries is kept.
    if (added.identifier.empty() && by_place) {
        added.identifier = std::to_string(position + 1);
    }
    return position;
}

// `position` must be the index of an existing row; it is not checked here.
void remove_transaction(Statement& statement, std::size_t position) {
    auto& transactions = statement.transactions;
    transactions.erase(transactions.begin() + static_cast<std::ptrdiff_t>(position));
    // The row after the removed one now stands at `position`, so renumbering starts there: taking
    // the second out of "1", "2", "3" leaves "1", "2". When the last row was removed, nothing is
    // left to renumber.
    renumber_places(statement, position, -1);
}

}  // namespace vyp::editor
