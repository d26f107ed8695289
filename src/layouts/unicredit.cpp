// UniCredit Bank statements: amounts with "." thousands groups, the own account taken
// from the IBAN, a header of two columns side by side, and labelled detail lines
// ("Plátce:", "Příjemce:", "Ref1:", "VS:", "KS:", "SS:", "Popis:") under each start line.
#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/ocr_labels.h"
#include "core/text.h"
#include "core/tokens.h"
#include "layouts/layouts.h"
#include "layouts/unicredit_detail.h"

namespace vyp {

namespace {

// Turns the text of one statement into a Statement in two passes. The header fields are searched
// for one by one in the whole text, each by its own pattern. Then the text is cut into blocks, a
// start line matched by UCB_TX_RE with the detail lines under it, and each block becomes one
// Transaction. The string constants below are pieces of those patterns; they build on one another,
// so their order of definition matters, and the capture groups inside them shift the group numbers
// that the code reads.
const std::string W = std::string(WS);
const std::string NW = std::string(NON_WS);
// Brings one capture group of its own, so a pattern that ends with it has the amount as its last
// group.
const std::string UCB_MONEY = "(" + std::string(UCB_MONEY_RE) + ")";
// d.m.yyyy with nothing between the parts.
const std::string DATE = "[0-9]{1,2}\\.[0-9]{1,2}\\.[0-9]{4}";
// Same shape as DATE but with three groups, day, month and year, which date_from_groups reads from
// a given first group. DATE has none, so it can be wrapped in a single group.
const std::string DATE_PARTS = "([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})";

// The account's label and the blanks after it, opened by `first_letter`: OCR may read the
// small "č" for the capital.
std::string account_label(std::string_view first_letter) {
    return std::string(first_letter) + "íslo" + W + "+účtu" + W + "+";
}
const std::string PRINTED_ACCOUNT_LABEL = account_label("Č");
const std::string RECOGNISED_ACCOUNT_LABEL = account_label("[Čč]");

// Prefixes of page furniture; the trailing spaces belong to the markers.
const std::vector<std::string_view> PAGE_NOISE_MARKERS = {
    "Číslo účtu ",
    "Číslo výpisu / rok",
    "Strana ",
    "Datum Valuta Transakce",
    "UniCredit Bank Czech Republic",
    "Obchodní rejstřík/Commercial Register",
    "IČO/Identification number",
    "M_MODUL_",
    "--- OCR STRANA",
};

// A d.m.yyyy date as a start line prints it.
Date strict_date(std::string_view text) {
    // UCB_TX_RE captures its dates with the same shape, so a date taken from a start line gets
    // past this match.
    static const Regex date(DATE_PARTS);
    const auto m = date.fullmatch(text);
    if (!m) {
        throw std::invalid_argument("Neplatné datum: " + std::string(text));
    }
    return date_from_groups(*m, 1);
}

// The balance lines print a date and an amount too, but open no transaction.
bool is_transaction_start(const Regex::Match& m, std::string_view) {
    static const Regex balance_text("(?:konečný zůstatek|počáteční zůstatek)", Regex::Caseless);
    return !balance_text.match(trim(m.view(3)));
}

// OCR misreads page furniture beyond its markers ("IčČO/Identification number",
// "UniCredit. Bank Czech Republic", "UniCredit ‘Bank"). A page's footer opens with the
// bank's name and ends the page; the next page's heading opens with it too and runs to the
// column heading, a few lines below. So in OCR text the lines after the bank's name, up to
// the column heading and no further than the furniture reaches, are furniture.
class OcrFurniture {
  public:
    // Whether `line`, the next detail line of a block, is furniture.
    bool holds(std::string_view line) {
        static const Regex bank_name(
            "[^\\p{L}\\p{N}]{0,4}UniCredit[^\\p{L}\\p{N}]{0,3}Bank(?!\\p{L})");
        static const Regex column_heading("[^\\p{L}\\p{N}]{0,4}Datum" + W + "+Valuta(?!\\p{L})");
        if (line.starts_with("--- OCR STRANA") || bank_name.match(line)) {
            lines_left_ = MOST_LINES_AFTER_THE_NAME;
            return true;
        }
        if (lines_left_ == 0) {
            return false;
        }
        --lines_left_;
        if (column_heading.match(line)) {
            lines_left_ = 0;
        }
        return true;
    }

  private:
    // The footer prints two lines under the name, the heading two and the column heading.
    static constexpr int MOST_LINES_AFTER_THE_NAME = 3;
    int lines_left_ = 0;
};

// A reference as OCR read it, without the specks it read beside it: short words after it
// ("PAY0000112 p", "SEPA90031KLM E a ail") and marks stuck to it (".LOAN0004471"). A
// reference is one word of six letters and digits at least; where more follows it, or it
// is shorter, it stays as read.
std::string reference_without_specks(std::string_view read) {
    constexpr std::size_t kLongestSpeckWord = 3;
    constexpr std::size_t kShortestReference = 6;
    const std::vector<std::string_view> words = split_words(read);
    const bool specks_after =
        !words.empty() && std::all_of(words.begin() + 1, words.end(), [](std::string_view word) {
            return to_u32(word).size() <= kLongestSpeckWord;
        });
    if (!specks_after) {
        return std::string(trim(read));
    }
    std::string_view reference = words.front();
    constexpr std::string_view marks = ".,:;'`-";
    while (!reference.empty() && marks.find(reference.front()) != std::string_view::npos) {
        reference.remove_prefix(1);
    }
    while (!reference.empty() && marks.find(reference.back()) != std::string_view::npos) {
        reference.remove_suffix(1);
    }
    const bool letters_and_digits = std::all_of(reference.begin(), reference.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (reference.size() < kShortestReference || !letters_and_digits) {
        return std::string(trim(read));
    }
    return std::string(reference);
}

Transaction unicredit_transaction(const TransactionBlock& block, std::size_t position) {
    static const Regex party_line("(?:plátce|příjemce):" + W + "*(.+)", Regex::Caseless);
    // OCR text as read may show the reference label's digit as a letter ("Refl:"), as the
    // tidied text puts right.
    static const std::string reference = W + "*" + NW + "+" + W + "+(.+)";
    static const TextPattern reference_line{
        Regex("ref1:" + reference, Regex::Caseless),
        Regex(ocr_label_pattern("Ref1:") + reference, Regex::Caseless)};
    static const std::string symbol_pattern = "(?<!\\w)(VS|KS|SS):" + W + "*([0-9]{1,10})";
    static const std::string symbol_line_pattern = "(?:VS|KS|SS):";
    // OCR may read a label's capitals small ("ss: 0").
    static const TextPattern symbols_of_text{Regex(symbol_pattern),
                                             Regex(symbol_pattern, Regex::Caseless)};
    static const TextPattern symbol_lines_of_text{Regex(symbol_line_pattern),
                                                  Regex(symbol_line_pattern, Regex::Caseless)};
    const Regex& symbol = symbols_of_text.of_text();
    const Regex& symbol_line = symbol_lines_of_text.of_text();
    // OCR loses the colon of a symbol line's first label, reads a speck before it or a digit
    // for it ("VS 12", "VS5:12", "VS2 12"): a line of that symbol and printed ones alone.
    static const Regex misread_symbol_line("(VS|KS|SS)(?:[0-9$.,';]?[:;]|[0-9$.,';]? )" + W +
                                               "*([0-9]{1,10})(" + W + "+(?:(?:VS|KS|SS):" + W +
                                               "*[0-9]{1,10}" + W + "*)+)?",
                                           Regex::Caseless);
    static const Regex description_line("popis:" + W + "*(.*)", Regex::Caseless);
    static const Regex transaction_type_line(
        "(?:Příchozí úhrada|Odchozí úhrada|Trvalý příkaz|MO/TO transakce)", Regex::Caseless);

    std::string counter_account;
    std::string counter_bank_code;
    std::string counterparty;
    std::string identifier = std::to_string(position);
    std::map<std::string, std::string, std::less<>> symbols;
    std::vector<std::string> messages;
    bool active_message = false;

    OcrFurniture furniture;
    for (std::string_view raw : block.details) {
        // OCR text as read, untidied, may show a zero symbol as a round mark ("SS: ©"). A
        // detail line prints one column of text: specks OCR read far beside it ("i     Popis:
        // Fond oprav") are no part of it.
        const std::string line =
            reading_ocr_text()
                ? restore_ocr_zero_symbols(collapse_white_space(without_far_ocr_specks(raw)))
                : collapse_white_space(raw);
        if (line.empty() || (reading_ocr_text() && furniture.holds(line)) ||
            _is_unicredit_page_noise(line)) {
            continue;
        }
        if (counter_account.empty()) {
            if (auto token = ACCOUNT_RE().search(line)) {
                auto [account, bank_code] = split_account_token(token->view());
                counter_account = std::move(account);
                counter_bank_code = std::move(bank_code);
                active_message = false;
                continue;
            }
        }
        if (auto m = party_line.match(line)) {
            counterparty = std::string(trim(m->view(1)));
            active_message = false;
            continue;
        }
        if (auto m = reference_line.of_text().match(line)) {
            identifier = reading_ocr_text() ? reference_without_specks(m->view(1))
                                            : std::string(trim(m->view(1)));
            active_message = false;
            continue;
        }
        if (const auto m = reading_ocr_text() && !symbol_line.match(line)
                               ? misread_symbol_line.fullmatch(line)
                               : std::nullopt) {
            symbols[ascii_upper(m->view(1))] = m->str(2);
            for (const Regex::Match& printed : symbol.find_all(m->view(3))) {
                symbols[ascii_upper(printed.view(1))] = printed.str(2);
            }
            active_message = false;
            continue;
        }
        for (const Regex::Match& m : symbol.find_all(line)) {
            symbols[ascii_upper(m.view(1))] = m.str(2);
        }
        if (symbol_line.match(line)) {
            active_message = false;
            continue;
        }
        if (auto m = description_line.match(line)) {
            if (!m->view(1).empty()) {
                messages.push_back(m->str(1));
            }
            active_message = true;
            continue;
        }
        // Outside a description the bare transaction type repeats the start line.
        if (active_message || !transaction_type_line.fullmatch(line)) {
            messages.push_back(line);
        }
    }

    const auto symbol_of = [&](std::string_view name) {
        const auto found = symbols.find(name);
        return found == symbols.end() ? std::string() : found->second;
    };
    const Regex::Match& m = block.start;
    const Date booking_date = strict_date(m.view(1));
    return Transaction{
        .date = booking_date,
        .label = collapse_white_space(m.view(3)),
        .identifier = identifier,
        .amount = _money(m.view(4)),
        .balance = Decimal(0),
        .counter_account = counter_account,
        .bank_code = counter_bank_code,
        .variable_symbol = symbol_of("VS"),
        .constant_symbol = symbol_of("KS"),
        .specific_symbol = symbol_of("SS"),
        .counterparty = counterparty,
        .message = join(messages, " "),
        .value_date = m.has(2) ? strict_date(m.view(2)) : booking_date,
    };
}

// The first non-blank line below the IBAN line, as the header prints the holder there.
std::string account_owner(std::string_view text) {
    static const std::string line_below = "IBAN[^\\n]*\\n" + W + "*([^\\n]+)";
    static const TextPattern owner{Regex(PRINTED_ACCOUNT_LABEL + line_below),
                                   Regex(RECOGNISED_ACCOUNT_LABEL + line_below)};
    if (auto m = owner.of_text().search(text)) {
        return std::string(trim(m->view(1)));
    }
    return "Majitel účtu";
}

}  // namespace

// Groups: 1 booking date, 2 value date if present, 3 transaction text, 4 amount.
// is_transaction_start and unicredit_transaction read them by number.
const Regex& UCB_TX_RE() {
    // A value date is taken only when a transaction text still follows it.
    static const Regex pattern("^" + W + "*(" + DATE + ")" + W + "+(?:(" + DATE + ")" + W +
                               "*(?=" + NW + "))?(.+?)" + W + "+" + UCB_MONEY + W + "*$");
    return pattern;
}

bool _is_unicredit_page_noise(std::string_view line) {
    static const Regex closing_balance("(?:" + DATE + W + "+)?Konečný zůstatek(?!\\w)");
    // OCR reads the column heading's last words in many ways ("Datum Valuta (Transakce ot 2
    // $= Částka"); no message line opens with its first two.
    static const Regex misread_heading("Datum" + W + "+Valuta(?!\\w)");
    return closing_balance.match(line).has_value() || starts_with_any(line, PAGE_NOISE_MARKERS) ||
           (reading_ocr_text() && misread_heading.match(line).has_value());
}

Statement _parse_unicredit_statement_text(const std::filesystem::path& pdf, std::string_view text) {
    static const Regex period_re(
        "Období" + W + "+výpisu" + W + "+" + DATE_PARTS + W + "*-" + W + "*" + DATE_PARTS,
        Regex::Multiline);
    static const Regex number_re("Číslo" + W + "+výpisu" + W + "*/" + W + "*rok" + W +
                                     "+([0-9]{1,3})" + W + "*/" + W + "*([0-9]{4})",
                                 Regex::Multiline);
    static const std::string iban_after_label = "IBAN" + W + "+CZ((?:" + W + "*[0-9]){22})";
    // Specks OCR read past the account number ("1020304057 -   .   Měna CZK").
    static const std::string specks_after_number = "(?:" + W + "*[-.,:;'`~©_|]{1,2}(?=" + W + "))*";
    static const std::string currency_after_number = W + "+Měna" + W + "+([A-Z]{3})";
    static const TextPattern iban_re{
        Regex(PRINTED_ACCOUNT_LABEL + iban_after_label, Regex::Multiline),
        Regex(RECOGNISED_ACCOUNT_LABEL + iban_after_label, Regex::Multiline)};
    static const TextPattern currency_re{
        Regex(PRINTED_ACCOUNT_LABEL + "[0-9]+" + currency_after_number, Regex::Multiline),
        Regex(RECOGNISED_ACCOUNT_LABEL + "[0-9]+" + specks_after_number + currency_after_number,
              Regex::Multiline)};
    // The header prints two columns: each total stands on the line of a left-hand label.
    static const Regex opening_re(
        "Frekvence" + W + "+výpisu[^\\n]*?Počáteční" + W + "+zůstatek" + W + "+" + UCB_MONEY,
        Regex::Multiline);
    // A total's sign is its column's: OCR may read a speck between label and total
    // ("Výdaje -     -3.006,25").
    const auto total = [](const std::string& label) {
        return TextPattern{
            Regex(label + W + "+" + UCB_MONEY, Regex::Multiline),
            Regex(label + W + "+(?:[-.,'`~©_|]{1,2}" + W + "+)?" + UCB_MONEY, Regex::Multiline)};
    };
    static const TextPattern credit_re = total("Datum" + W + "+výpisu[^\\n]*?Příjmy");
    static const TextPattern debit_re = total("Typ" + W + "+účtu[^\\n]*?Výdaje");
    static const Regex closing_re("Konečný" + W + "+zůstatek" + W + "+" + UCB_MONEY,
                                  Regex::Multiline);

    const auto period = _find(text, period_re, "období");
    const Date period_start = date_from_groups(period, 1);
    const Date period_end = date_from_groups(period, 4);
    const auto number = _find(text, number_re, "číslo výpisu");
    const std::string iban_digits =
        without_white_space(_find(text, iban_re.of_text(), "IBAN").view(1));
    // An IBAN too short for a bank code and an account was noted as missing.
    const std::string bank_code = iban_digits.size() < 6 ? "" : iban_digits.substr(2, 4);
    std::string account = iban_digits.size() < 12 ? "" : iban_digits.substr(12);
    if (!account.empty()) {
        account.erase(0, std::min(account.find_first_not_of('0'), account.size() - 1));
    }
    const std::string owner = account_owner(text);
    const auto currency = _find(text, currency_re.of_text(), "měna");
    const Decimal opening = _money(_find(text, opening_re, "počáteční zůstatek").view(1));
    const Decimal credit = _money(_find(text, credit_re.of_text(), "celkové příjmy").view(1)).abs();
    const Decimal debit = _money(_find(text, debit_re.of_text(), "celkové výdaje").view(1)).abs();
    const Decimal closing = _money(_find(text, closing_re, "konečný zůstatek").view(1));

    std::vector<Transaction> transactions;
    for (const TransactionBlock& block :
         transaction_blocks(text, UCB_TX_RE(), StartLineMatch::AtLineStart, is_transaction_start)) {
        transactions.push_back(unicredit_transaction(block, transactions.size() + 1));
    }
    if (transactions.empty() && !reading_leniently()) {
        throw ConversionError("Ve výpisu UniCredit nebyly rozpoznány žádné transakce.");
    }

    return Statement{
        .source = pdf,
        .year = to_int(number.view(2)),
        .number = to_int(number.view(1)),
        .period_start = period_start,
        .period_end = period_end,
        .account = account,
        .bank_code = bank_code,
        .owner = owner,
        .currency = currency.str(1),
        .opening_balance = opening,
        .closing_balance = closing,
        .debit_total = debit,
        .credit_total = credit,
        .transactions = std::move(transactions),
    };
}

}  // namespace vyp
