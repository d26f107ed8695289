// ČSOB statements: the fallback layout for every text that no other layout claims.
#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/errors.h"
#include "core/tokens.h"
#include "layouts/csob_detail.h"
#include "layouts/layouts.h"

namespace vyp {

namespace {

const std::string W = std::string(WS);
const std::string MONEY = "(" + std::string(MONEY_RE) + ")";

// The lines a later page's heading takes at most, from the page's marker in OCR text to the
// last line of its column heading (OCR reads a blank line between most of them).
constexpr std::size_t CSOB_MOST_HEADING_LINES = 24;

// Prefixes of detail lines that are page furniture, compared with the trimmed line.
const std::vector<std::string_view> FOOTER_MARKERS = {
    "Prosíme Vás",
    "Pokud při zúčtování",
    "Vklad na tomto účtu",
    "Československá obchodní",
    "zapsaná v obchodním",
    "Datum Označení platby",
    "Valuta Protiúčet",
    "VÝPIS  Z  ÚČTU",
    "Období:",
    "Účet:",
    "Název účtu:",
    "Strana:",
    "Rok/č. výpisu:",
    "Souhrnné informace",
    "Přehled pohybů",
    "BIC:",
    "IBAN:",
    "Typ účtu:",
    "Měna:",
    "Frekvence:",
    "Pobočka:",
    "Kontakt:",
    "E-mail:",
    "Poč. úr.",
    "Kon. úr.",
    "--- OCR STRANA",
};

constexpr std::array<std::string_view, 5> KNOWN_LABELS = {
    "Příchozí úhrada",
    "Odchozí úhrada",
    "Trvalý příkaz elektronicky",
    "Vklad hotovosti na účet",
    "Za vedení účtu, výpisy a transakce",
};

struct CounterAccount {
    std::string account;
    std::string bank_code;
    std::vector<std::string> symbols;
};

// The counter account token of a detail line and the symbols printed beside it.
CounterAccount read_counter_account(std::string_view line, const Regex::Match& token) {
    static const Regex symbol("(?<![0-9])[0-9]{1,10}(?![0-9])");
    const std::string_view text = token.view();
    const std::size_t slash = text.rfind('/');
    // The account keeps the white space printed around its slash.
    CounterAccount result{
        with_plain_prefix(text.substr(0, slash)), std::string(text.substr(slash + 1)), {}};
    const std::string remainder = std::string(trim(std::string(line.substr(0, token.start())) +
                                                   " " + std::string(line.substr(token.end()))));
    for (const Regex::Match& m : symbol.find_all(remainder)) {
        result.symbols.push_back(m.str());
    }
    return result;
}

Transaction csob_transaction(const TransactionBlock& block, const Date& period_start,
                             const Date& period_end) {
    const Regex::Match& m = block.start;
    const std::string_view day_month = m.view(1);
    const int day = to_int(day_month.substr(0, 2));
    const int month = to_int(day_month.substr(3, 2));

    CounterAccount counter;
    bool counter_taken = false;
    std::vector<std::string> message_lines;
    for (std::string_view raw : block.details) {
        const std::string_view line = trim(raw);
        if (line.empty() || starts_with_any(line, FOOTER_MARKERS)) {
            continue;
        }
        if (!counter_taken) {
            if (auto token = ACCOUNT_RE().search(line)) {
                counter = read_counter_account(line, *token);
                counter_taken = true;
                continue;
            }
        }
        message_lines.emplace_back(line);
    }
    counter.symbols.resize(3);

    std::string label(trim(m.view(2)));
    std::string counterparty;
    for (std::string_view known : KNOWN_LABELS) {
        if (std::string_view(label).starts_with(known)) {
            std::string_view rest = trim(std::string_view(label).substr(known.size()));
            // OCR reads a speck stuck to the label's last word ("Odchozí úhrada: Finanční
            // úřad"); no name opens with it.
            if (reading_ocr_text() && rest.size() > 1 &&
                std::string_view(":;.,").find(rest.front()) != std::string_view::npos &&
                rest[1] == ' ') {
                rest = trim(rest.substr(1));
            }
            counterparty = std::string(rest);
            label = std::string(known);
            break;
        }
    }

    return Transaction{
        .date = csob_movement_date(day, month, period_start, period_end),
        .label = label,
        .identifier = m.str(3),
        .amount = _money(m.view(4)),
        .balance = _money(m.view(5)),
        .counter_account = counter.account,
        .bank_code = counter.bank_code,
        .variable_symbol = counter.symbols[0],
        .constant_symbol = counter.symbols[1],
        .specific_symbol = counter.symbols[2],
        .counterparty = counterparty,
        .message = join(message_lines, " "),
    };
}

// OCR misreads the end of a row now and then: it drops the decimal comma of the amount or
// the balance ("13311210" for "133 112,10"), reads the gap between them as a dot or a
// speck ("-4 318,40.133 112,10"), puts a speck before the amount ("5023 .-  0,00"; never
// a lone dash, which may be the amount's sign), or loses the gap before the row's number
// ("s.r.o.5013"). Such a row would be read as no movement at all. Every row prints its
// balance, so the row is read when its balance follows from the previous balance and its
// amount, a run of digits taken with its last two digits as hellers. A row that does not
// follow stays unread: the split of a misread row is a guess that only the balances can
// confirm. Only such rows are rewritten.
std::string restore_ocr_rows(std::string_view text, Decimal balance) {
    // Marks OCR makes of specks and table rules; a dot, a comma or a dash may be one too,
    // except at the end of a label ("s.r.o.").
    static const std::string marks = "'\"“”„*|©·•";
    static const std::string value =
        "(" + std::string(MONEY_RE) + "|-?[0-9](?:[0-9]| (?=[0-9])){0,14}[0-9]{2})";
    static const Regex misread_row(
        "^" + W + "*(?:[-.,:;" + marks + "]" + W + "*)?([0-9]{2}\\.[0-9]{2}\\.)" + W +
        "+(.+?)(?:" + W + "+|(?<=[^\\p{L}\\p{N}]))([0-9]+)" + W + "+(?:[.,:;" + marks + "][-.,:;" +
        marks + "]?" + W + "+)?" + value + W + "*[-.,:;" + marks + "]?" + W + "*" + value +
        "(?:" + W + "*[-.,:;" + marks + "])?" + W + "*$");
    static const Regex label_end("(?:" + W + "|[" + marks + "])+$");
    // A row is a line of a page, a few hundred bytes at most; the work of the pattern on a
    // line that is no row grows with the square of its length.
    constexpr std::size_t MAX_ROW_BYTES = 400;
    const auto with_comma = [](std::string_view printed) {
        std::string digits;
        for (const char c : printed) {
            if (c != ' ') {
                digits.push_back(c);
            }
        }
        if (printed.find(',') == std::string_view::npos) {
            digits.insert(digits.size() - 2, ",");
        }
        return digits;
    };
    std::string restored;
    restored.reserve(text.size() + 8);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        std::optional<std::string> rewritten;
        try {
            if (const auto row = TX_RE().match(line)) {
                balance = _money(row->view(5));
            } else if (const auto m =
                           line.size() <= MAX_ROW_BYTES ? misread_row.match(line) : std::nullopt) {
                const std::string amount = with_comma(m->view(4));
                const std::string printed_balance = with_comma(m->view(5));
                const Decimal row_balance = _money(printed_balance);
                if (balance + _money(amount) == row_balance) {
                    // Marks before the date or the number are no part of the row.
                    std::string_view label = m->view(2);
                    if (const auto marked = label_end.search(label)) {
                        label = label.substr(0, marked->start());
                    }
                    std::string mended = m->str(1) + " " + std::string(label) + " " + m->str(3) +
                                         "  " + amount + "  " + printed_balance;
                    if (TX_RE().match(mended)) {
                        rewritten = std::move(mended);
                    }
                }
                balance = row_balance;
            }
        } catch (const DecimalOverflow&) {
            rewritten.reset();  // digits beyond any balance: the row stays unread
        }
        restored += rewritten ? std::string_view(*rewritten) : line;
        if (end < text.size()) {
            restored.push_back('\n');
        }
        start = end + 1;
    }
    return restored;
}

}  // namespace

const Regex& TX_RE() {
    static const Regex pattern("^" + W + "*([0-9]{2}\\.[0-9]{2}\\.)" + W + "+(.+?)" + W +
                               "+([0-9]+)" + W + "+" + MONEY + W + "+" + MONEY + W + "*$");
    return pattern;
}

Date csob_movement_date(int day, int month, const Date& period_start, const Date& period_end) {
    try {
        // Dated with the period's end year; a day that would then lie after the period
        // belongs to the start year (a statement across a year end).
        const Date date = make_date(static_cast<int>(period_end.year()), month, day);
        if (date > period_end) {
            return make_date(static_cast<int>(period_start.year()), month, day);
        }
        return date;
    } catch (const std::invalid_argument&) {
        if (!reading_leniently()) {
            throw;
        }
        return Date{};  // misread into a day that does not exist: for the person to type
    }
}

Statement _parse_csob_statement_text(const std::filesystem::path& pdf, std::string_view text) {
    static const std::string date = "([0-9]{1,2})\\." + W + "*([0-9]{1,2})\\." + W + "*([0-9]{4})";
    static const Regex period_re("Období:" + W + "*" + date + W + "*-" + W + "*" + date,
                                 Regex::Multiline);
    static const Regex account_re("^" + W + "*Účet:" + W + "*([0-9-]+)/([0-9]{4})" + W + "*$",
                                  Regex::Multiline);
    static const Regex owner_re("^" + W + "*Název účtu:" + W + "*([^\\n]+?)" + W + "*$",
                                Regex::Multiline);
    static const Regex number_re("Rok/č\\. výpisu:" + W + "*([0-9]{4})/([0-9]{1,3})",
                                 Regex::Multiline);
    static const Regex currency_re("^" + W + "*Měna:" + W + "*([A-Z]{3})" + W + "*$",
                                   Regex::Multiline);
    static const Regex opening_re("Počáteční zůstatek:" + W + "*" + MONEY, Regex::Multiline);
    static const Regex closing_re("Konečný zůstatek:" + W + "*" + MONEY, Regex::Multiline);
    static const Regex credit_re("Celkové příjmy:" + W + "*" + MONEY, Regex::Multiline);
    static const Regex debit_re("Celkové výdaje:" + W + "*" + MONEY, Regex::Multiline);

    const auto period = _find(text, period_re, "období");
    const Date period_start = date_from_groups(period, 1);
    const Date period_end = date_from_groups(period, 4);
    const auto account = _find(text, account_re, "číslo účtu");
    const auto owner = _find(text, owner_re, "název účtu");
    const auto number = _find(text, number_re, "číslo výpisu");
    const auto currency = _find(text, currency_re, "měna");
    const Decimal opening = _money(_find(text, opening_re, "počáteční zůstatek").view(1));
    const Decimal closing = _money(_find(text, closing_re, "konečný zůstatek").view(1));
    const Decimal credit = _money(_find(text, credit_re, "celkové příjmy").view(1));
    const Decimal debit = _money(_find(text, debit_re, "celkové výdaje").view(1));

    // Movements print no year. A lenient reading that misses the period dates them within
    // the year of the statement's number instead.
    Date movements_from = period_start;
    Date movements_to = period_end;
    if (const int year = to_int(number.view(1));
        !period_end.ok() && reading_leniently() && year >= 1 && year <= 9999) {
        movements_from = make_date(year, 1, 1);
        movements_to = make_date(year, 12, 31);
    }
    // The text layer prints every comma; only a recognised text is mended.
    std::string restored;
    if (reading_ocr_text()) {
        // A later page's heading misread beyond its labels ("Období 191320245- 31. 1- 2024
        // Strana: 2/2") would end the last movement of the page before.
        restored = blank_later_ocr_page_headings(restore_ocr_rows(text, opening),
                                                 "Valuta Protiúčet", CSOB_MOST_HEADING_LINES);
        text = restored;
    }
    std::vector<Transaction> transactions;
    for (const TransactionBlock& block :
         transaction_blocks(text, TX_RE(), StartLineMatch::AtLineStart)) {
        transactions.push_back(csob_transaction(block, movements_from, movements_to));
    }
    if (transactions.empty() && !reading_leniently()) {
        throw ConversionError("Ve výpisu nebyly rozpoznány žádné transakce.");
    }

    return Statement{
        .source = pdf,
        .year = to_int(number.view(1)),
        .number = to_int(number.view(2)),
        .period_start = period_start,
        .period_end = period_end,
        .account = account.str(1),
        .bank_code = account.str(2),
        .owner = std::string(trim(owner.view(1))),
        .currency = currency.str(1),
        .opening_balance = opening,
        .closing_balance = closing,
        .debit_total = debit,
        .credit_total = credit,
        .transactions = std::move(transactions),
    };
}

}  // namespace vyp
