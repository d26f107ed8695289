// Raiffeisenbank statements. They mostly arrive as scans, so the text usually comes from
// OCR: start lines are searched anywhere in a line (a table border or row number may
// stand in front of the date) and detail lines are read through independent tests.
#include <cctype>
#include <map>

#include "core/errors.h"
#include "core/text.h"
#include "core/tokens.h"
#include "layouts/layouts.h"
#include "layouts/rb_detail.h"

namespace vyp {

namespace {

// Patterns append quantifiers straight to this, as in W + "*", so it has to stay a single regex
// atom; with two, just the last would repeat.
const std::string W = std::string(WS);
// Adds exactly one capture group. The start line counts on that: amount is group 5 and currency
// group 6, so a further group inside would shift the currency.
const std::string FLEX_MONEY = "(" + std::string(FLEX_MONEY_RE) + ")";
// A d. m. yyyy date; day, month and year captured.
const std::string SPACED_DATE = "([0-9]{1,2})\\." + W + "*([0-9]{1,2})\\." + W + "*([0-9]{4})";
// Used in lookarounds as a word boundary that also knows accented letters.
const std::string WORD_CHAR = "[\\p{L}\\p{N}_]";

// Footer and explanation texts after the last movement of a page or of the statement.
// clang-format off
const std::vector<std::string_view> DETAIL_END_MARKERS = {
    "V rámci souhrnné položky",
    "Zpráva pro klienta",
    "Vklad na tomto účtu",
    "Vysvětlení k vybraným položkám",
    "/vypisy-",
};

// Letterhead and column headings that every page repeats, and the OCR page marker.
const std::vector<std::string_view> PAGE_NOISE_MARKERS = {
    "--- OCR STRANA",
    "Strana ",
    "Raiffeisenbank a.s.",
    "Raiffeisen ",
    "Bank ",
    "Datum ",
    "Valuta ",
    "Výpis z běžného účtu",
    "Pořadové č. výpisu:",
};
// clang-format on

// Whether two texts are equal when case is ignored (Unicode case folding).
bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    // `a` becomes a pattern that matches itself: ASCII punctuation is escaped, so "a.s." turns
    // into "a\.s\.". Letters and digits stay bare, because a backslash would give some of them a
    // special meaning, and bytes from 0x80 up are parts of UTF-8 characters.
    std::string literal;
    for (char c : a) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && !std::isalnum(byte)) {
            literal.push_back('\\');
        }
        literal.push_back(c);
    }
    return Regex(literal, Regex::Caseless).fullmatch(b).has_value();
}

// What one block has read so far; starts anew at every start line.
struct RbBlock {
    Date booking_date;
    std::string label;
    Decimal amount;
    std::map<std::string, std::string> symbols;  // "VS", "KS", "SS"
    Date value_date;
    // Set by the first account number found; later ones in the same block are then ignored.
    bool counter_taken = false;
    std::string counter_account;
    std::string bank_code;
    // Starts as the movement's position in the statement and is replaced when an identifier line
    // is read.
    std::string identifier;
    std::string counterparty;
    std::vector<std::string> messages;
};

// The start line: the body loses its first word (a transaction kind), and a number
// closing the rest is the variable symbol.
RbBlock rb_block_start(const Regex::Match& m, std::size_t position) {
    static const Regex trailing_symbol("^(.+) ([0-9]{1,10})$");
    RbBlock block;
    block.booking_date = date_from_groups(m, 1);
    block.value_date = block.booking_date;
    block.amount = _money(m.view(5));
    block.identifier = std::to_string(position);

    std::string_view body_text = m.view(4);
    if (reading_ocr_text()) {
        // A speck read as a dash between the date and the kind ("10.4.2025 - Převod") is
        // no kind: the kind follows it.
        static const Regex speck_dash("^[ \\t]*[-\\x{2013}\\x{2014}](?=[ \\t])");
        if (auto speck = speck_dash.search(body_text)) {
            body_text.remove_prefix(speck->end());
        }
    }
    const std::string body = collapse_white_space(body_text);
    const std::size_t space = body.find(' ');
    block.label = space == std::string::npos ? body : body.substr(space + 1);
    if (auto symbol = trailing_symbol.match(block.label)) {
        block.symbols["VS"] = symbol->str(2);
        block.label = symbol->str(1);
    }
    return block;
}

// The description columns of an identifier line: counterparty first, then messages.
void read_rb_description(RbBlock& block, std::string_view description) {
    static const Regex column_gap(W + "*\\|" + W + "*|" + W + "{2,}");
    std::vector<std::string> parts;
    std::size_t last = 0;
    const auto keep = [&](std::string_view part) {
        part = trim(part);
        if (!part.empty()) {
            parts.emplace_back(part);
        }
    };
    for (const Regex::Match& gap : column_gap.find_all(description)) {
        keep(description.substr(last, gap.start() - last));
        last = gap.end();
    }
    keep(description.substr(last));
    if (parts.empty()) {
        return;
    }
    block.counterparty = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // OCR may read the marks of one of the two names and lose those of the other
        // ("JAN DVORAK", "Jan Dvořák").
        const bool same_name =
            same_ignoring_case(parts[i], block.counterparty) ||
            (reading_ocr_text() && lower_unmarked(parts[i]) == lower_unmarked(block.counterparty));
        if (!same_name) {
            block.messages.push_back(parts[i]);
        }
    }
}

// Applies every test to one detail line; false when the line ends the block's reading.
bool read_rb_detail(RbBlock& block, std::string_view raw) {
    static const Regex value_date_re("([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})(?:" + W + "|$)");
    static const Regex symbol_re("(?<!" + WORD_CHAR + ")(VS|KS|SS):" + W + "*([0-9]{1,10})");
    // The number needs a dot, pipe or blank after it. The pattern is therefore run on the
    // untrimmed line, where a blank closing the line can still serve as that separator.
    static const Regex identifier_re(W + "*([0-9]{6,12})(?:[.|]|" + W + ")+(.*?)" + W + "*");

    const std::string_view line = trim(raw);
    if (line.empty()) {
        return true;
    }
    // The tests from here on see the trimmed line, which the prefix comparison needs. A footer
    // ends the block, while page furniture is just skipped, since a movement's details may go on
    // after a page break.
    if (_is_rb_detail_end(line)) {
        return false;
    }
    if (_is_rb_page_noise(line)) {
        return true;
    }
    // The tests do not exclude one another: one line may give a value date, an account, symbols
    // and an identifier together.
    if (auto date = value_date_re.match(line)) {
        block.value_date = date_from_groups(*date, 1);
    }
    if (!block.counter_taken) {
        if (auto token = ACCOUNT_RE().search(line)) {
            auto [account, bank_code] = split_account_token(token->view());
            block.counter_account = std::move(account);
            block.bank_code = std::move(bank_code);
            block.counter_taken = true;
        }
    }
    for (const Regex::Match& symbol : symbol_re.find_all(line)) {
        // A later symbol replaces an earlier one of the same kind, also the variable symbol taken
        // from the start line.
        block.symbols[symbol.str(1)] = symbol.str(2);
    }
    if (auto identifier = identifier_re.fullmatch(raw)) {
        block.identifier = identifier->str(1);
        read_rb_description(block, identifier->view(2));
    }
    return true;
}

// Takes the block by value to move its texts out. A symbol that was not read becomes an empty
// string, because operator[] creates the missing entry. The balance is set to zero, as no running
// balance is read from the block.
Transaction rb_transaction(RbBlock block) {
    return Transaction{
        .date = block.booking_date,
        .label = std::move(block.label),
        .identifier = std::move(block.identifier),
        .amount = block.amount,
        .balance = Decimal(0),
        .counter_account = std::move(block.counter_account),
        .bank_code = std::move(block.bank_code),
        .variable_symbol = std::move(block.symbols["VS"]),
        .constant_symbol = std::move(block.symbols["KS"]),
        .specific_symbol = std::move(block.symbols["SS"]),
        .counterparty = std::move(block.counterparty),
        .message = join(block.messages, " "),
        .value_date = block.value_date,
    };
}

}  // namespace

const Regex& RB_TX_RE() {
    // The lookbehind keeps a date from starting inside a longer number: "112.3.2024" does not
    // yield 12.3.2024. The lazy body stops at the first blank after which the rest of the line
    // fits an amount and a currency, so leading digit groups go to the amount wherever
    // FLEX_MONEY_RE accepts them.
    static const Regex pattern("(?<![0-9])" + SPACED_DATE + W + "+(.+?)" + W + "+" + FLEX_MONEY +
                               W + "+([A-Z]{3})" + W + "*$");
    return pattern;
}

bool _is_rb_detail_end(std::string_view line) {
    return starts_with_any(line, DETAIL_END_MARKERS);
}

bool _is_rb_page_noise(std::string_view line) {
    // Some markers close with a blank: "Bank " covers a line opening with that word, but not one
    // opening with "Banka".
    return starts_with_any(line, PAGE_NOISE_MARKERS);
}

Statement _parse_rb_statement_text(const std::filesystem::path& pdf, std::string_view text) {
    static const Regex period_re("Pořadové" + W + "+č\\." + W + "*výpisu:" + W + "*([0-9]{1,3})" +
                                     W + "+za období:" + W + "*" + SPACED_DATE + W + "*-" + W +
                                     "*" + SPACED_DATE,
                                 Regex::Multiline);
    static const Regex account_re("^" + W + "*Číslo účtu:" + W + "*([0-9-]+)" + W + "*/" + W +
                                      "*([0-9]{4})" + W + "+([A-Z]{3})(?!" + WORD_CHAR + ")",
                                  Regex::Multiline);
    static const Regex owner_re("^" + W + "*Název účtu:" + W + "*([^\\n]+?)" + W + "*$",
                                Regex::Multiline);
    // OCR may read a speck as a word of a small letter or two on the label's line, where
    // the statement printed the name on the next one ("Název účtu:      ve"); a next line
    // with a label of its own is no name.
    static const Regex owner_after_speck(
        "^" + W + "*Název účtu:[ \\t]+\\p{Ll}{1,2}[ \\t]*\\n" + W + "*([^\\n]+?)" + W + "*$",
        Regex::Multiline);
    static const Regex opening_re("Počáteční zůstatek:" + W + "*" + FLEX_MONEY, Regex::Multiline);
    static const Regex closing_re("Konečný zůstatek:" + W + "*" + FLEX_MONEY, Regex::Multiline);
    static const Regex credit_re("Příjmy celkem:" + W + "*" + FLEX_MONEY, Regex::Multiline);
    static const Regex debit_re("Výdaje celkem:" + W + "*" + FLEX_MONEY, Regex::Multiline);

    const auto period = _find(text, period_re, "období");
    const Date period_start = date_from_groups(period, 2);
    const Date period_end = date_from_groups(period, 5);
    const auto account = _find(text, account_re, "číslo účtu");
    const std::optional<Regex::Match> owner_past_speck =
        reading_ocr_text() ? owner_after_speck.search(text) : std::nullopt;
    const auto owner =
        owner_past_speck && owner_past_speck->view(1).find(':') == std::string_view::npos
            ? *owner_past_speck
            : _find(text, owner_re, "název účtu");
    const Decimal opening = _money(_find(text, opening_re, "počáteční zůstatek").view(1));
    const Decimal closing = _money(_find(text, closing_re, "konečný zůstatek").view(1));
    const Decimal credit = _money(_find(text, credit_re, "celkové příjmy").view(1)).abs();
    const Decimal debit = _money(_find(text, debit_re, "celkové výdaje").view(1)).abs();

    std::vector<Transaction> transactions;
    for (const TransactionBlock& lines :
         transaction_blocks(text, RB_TX_RE(), StartLineMatch::Anywhere)) {
        RbBlock block = rb_block_start(lines.start, transactions.size() + 1);
        for (std::string_view detail : lines.details) {
            if (!read_rb_detail(block, detail)) {
                break;
            }
        }
        transactions.push_back(rb_transaction(std::move(block)));
    }
    if (transactions.empty() && !reading_leniently()) {
        throw ConversionError("Ve výpisu nebyly rozpoznány žádné transakce.");
    }

    return Statement{
        .source = pdf,
        .year = static_cast<int>(period_end.year()),
        .number = to_int(period.view(1)),
        .period_start = period_start,
        .period_end = period_end,
        .account = account.str(1),
        .bank_code = account.str(2),
        .owner = std::string(trim(owner.view(1))),
        .currency = account.str(3),
        .opening_balance = opening,
        .closing_balance = closing,
        .debit_total = debit,
        .credit_total = credit,
        .transactions = std::move(transactions),
    };
}

}  // namespace vyp
