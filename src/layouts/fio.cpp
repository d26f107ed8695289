// Fio banka statements from the text layer: rows that begin with a d.m.yyyy booking
// date and end with the amount, under each row a value-date line, a line with the
// operation number and the symbols, and free text.
#include <algorithm>
#include <array>
#include <map>

#include "core/errors.h"
#include "core/ocr_labels.h"
#include "core/text.h"
#include "core/tokens.h"
#include "layouts/fio_detail.h"
#include "layouts/layouts.h"

namespace vyp {

namespace {

const std::string W = std::string(WS);
const std::string FLEX = "(" + std::string(FLEX_MONEY_RE) + ")";
// d.m.yyyy without white space inside; day, month and year groups.
const std::string COMPACT_DATE = "([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})";

constexpr std::string_view OCR_PAGE_MARKER_START = "--- OCR STRANA";
// The last line of the page footer.
constexpr std::string_view FOOTER_END = "vložka 2704";

// Prefixes of trimmed detail lines that are page furniture, compared case-sensitively;
// the OCR page marker is one, so it never joins a message.
const std::vector<std::string_view> PAGE_NOISE_MARKERS = {
    "Číslo účtu:",
    "Spisová značka:",
    "Výpis operací",
    "Datum účtování",
    "Datum transakce",
    "ID operace",
    "Zpráva pro příjemce",
    "Uživatelský symbol",
    "Fio banka, a.s.",
    FOOTER_END,
    "===== konec sestavy =====",
    OCR_PAGE_MARKER_START,
};

// A line of the page footer: the bank's name with its company number, or the register
// entry that ends the footer.
bool is_footer(std::string_view line) {
    return (line.starts_with("Fio banka") && line.find("61858374") != std::string_view::npos) ||
           line.starts_with(FOOTER_END);
}

// The line that ends the report as OCR may read its rules ("=s==== konec sestavy ==-==").
bool is_misread_end_of_report(std::string_view line) {
    constexpr std::size_t LEAST_RULE_CHARACTERS = 4;
    return line.find("konec sestavy") != std::string_view::npos &&
           static_cast<std::size_t>(std::count(line.begin(), line.end(), '=')) >=
               LEAST_RULE_CHARACTERS;
}

// The lines of a page's heading, down to the last column heading.
constexpr std::size_t FIO_MOST_HEADING_LINES = 16;

// "Bezhotovostní vklad" in code points: a date line names the depositor after it.
constexpr std::size_t DEPOSIT_PREFIX_LENGTH = 19;

std::string_view skip_code_points(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count && pos < text.size(); ++i) {
        decode_utf8(text, pos);
    }
    return text.substr(pos);
}

// What the lines under a row add to its movement.
struct FioDetails {
    Date value_date;
    std::string identifier;
    std::map<std::string, std::string> symbols;  // "VS", "KS", "SS"
    std::string counterparty;
    std::vector<std::string> message;
};

// A date line: the value date, maybe followed by the counterparty or a card note.
void read_date_line(const Regex::Match& m, bool has_counter_account, FioDetails& details) {
    static const Regex deposit("Bezhotovostní vklad", Regex::Caseless);
    static const Regex card_or_cash("nákup:|výběr z bankomatu:", Regex::Caseless);
    details.value_date = date_from_groups(m, 1);
    const std::string_view rest = trim(m.view(4));
    if (rest.empty()) {
        return;
    }
    if (deposit.match(rest)) {
        details.counterparty = std::string(trim(skip_code_points(rest, DEPOSIT_PREFIX_LENGTH)));
    } else if (has_counter_account && !card_or_cash.match(rest)) {
        details.counterparty = std::string(rest);
    }
}

// An identifier line: the operation number, then "VS:", "KS:" and "SS:" values.
void read_identifier_line(const Regex::Match& m, FioDetails& details) {
    static const Regex symbol("\\b(VS|KS|SS):" + W + "*([0-9]{1,10})", Regex::Caseless);
    details.identifier = m.str(1);
    const std::string_view rest = m.view(2);
    for (const Regex::Match& s : symbol.find_all(rest)) {
        details.symbols[ascii_upper(s.view(1))] = s.str(2);
    }
}

Transaction fio_transaction(const TransactionBlock& block, std::size_t position) {
    static const Regex date_line(COMPACT_DATE + "(?:" + W + "+(.*))?");
    static const Regex identifier_line("([0-9]{8,13})(?:" + W + "+(.*))?");
    const Regex::Match& m = block.start;
    const Date booking_date = date_from_groups(m, 1);

    const std::string body = collapse_white_space(m.view(4));
    std::string label = body;
    std::string counter_account;
    std::string bank_code;
    if (auto token = ACCOUNT_RE().search(body)) {
        auto [account, bank] = split_account_token(token->view());
        counter_account = std::move(account);
        bank_code = std::move(bank);
        label = collapse_white_space(body.substr(0, token->start()) + body.substr(token->end()));
    }
    // The label is one of the bank's few kinds of movement: a letter OCR misread in it
    // cannot make another.
    if (reading_ocr_text()) {
        if (const auto kind = misread_ocr_label(label, fio_movement_kinds())) {
            label = std::string(*kind);
        }
    }
    const bool has_counter_account = !counter_account.empty();

    FioDetails details{booking_date, std::to_string(position), {}, {}, {}};
    bool identifier_seen = false;
    // From its footer on, a page has only the footer and its counter ("2 z 3"), which OCR
    // may read as anything ("2243", "a.S." for "a.s."), and specks: in OCR text nothing from
    // there to the next page's marker is a detail line.
    bool under_footer = false;
    for (std::string_view raw : block.details) {
        const std::string_view line = trim(raw);
        if (reading_ocr_text()) {
            if (line.starts_with(OCR_PAGE_MARKER_START)) {
                under_footer = false;
            } else if (under_footer) {
                continue;
            } else if (is_footer(line)) {
                under_footer = true;
                continue;
            } else if (is_misread_end_of_report(line)) {
                continue;
            }
        }
        if (line.empty() || _is_fio_page_noise(line)) {
            continue;
        }
        if (auto date = date_line.fullmatch(line)) {
            read_date_line(*date, has_counter_account, details);
            continue;
        }
        if (auto id = identifier_line.fullmatch(line)) {
            read_identifier_line(*id, details);
            identifier_seen = true;
            continue;
        }
        // OCR reads specks far beside a line of one column as short words ("ass    27104390022
        // VS: 1"); without them it may still be the date or the identifier line.
        const std::string_view bare = reading_ocr_text() ? without_far_ocr_specks(line) : line;
        if (auto bare_date = bare != line ? date_line.fullmatch(bare) : std::nullopt) {
            read_date_line(*bare_date, has_counter_account, details);
        } else if (auto bare_id = bare != line ? identifier_line.fullmatch(bare) : std::nullopt) {
            read_identifier_line(*bare_id, details);
            identifier_seen = true;
        } else if (identifier_seen && has_counter_account && details.counterparty.empty()) {
            details.counterparty = std::string(line);
        } else {
            details.message.emplace_back(line);
        }
    }

    return Transaction{
        .date = booking_date,
        .label = label,
        .identifier = details.identifier,
        .amount = _money(m.view(5)),
        .balance = Decimal(),
        .counter_account = counter_account,
        .bank_code = bank_code,
        .variable_symbol = details.symbols["VS"],
        .constant_symbol = details.symbols["KS"],
        .specific_symbol = details.symbols["SS"],
        .counterparty = details.counterparty,
        .message = join(details.message, " "),
        .value_date = details.value_date,
    };
}

}  // namespace

std::span<const std::string_view> fio_movement_kinds() {
    static constexpr std::array<std::string_view, 13> kinds = {
        "Bezhotovostní platba",    "Bezhotovostní příjem",
        "Okamžitá odchozí platba", "Okamžitá příchozí platba",
        "Příjem převodem",         "Platba převodem",
        "Platba kartou",           "Výběr z bankomatu",
        "Vklad pokladnou",         "Výběr pokladnou",
        "Trvalý příkaz",           "Připsaný úrok",
        "Odvod daně z úroků"};
    return kinds;
}

const Regex& FIO_TX_RE() {
    static const Regex pattern("^" + W + "*" + COMPACT_DATE + W + "+(.+?)" + W + "+" + FLEX + W +
                               "*$");
    return pattern;
}

bool _is_fio_page_noise(std::string_view detail) {
    static const Regex page_count("[0-9]+" + W + "+z" + W + "+[0-9]+");
    return page_count.fullmatch(detail).has_value() ||
           starts_with_any(detail, PAGE_NOISE_MARKERS) ||
           (reading_ocr_text() &&
            starts_with_any(without_ocr_speck_before(detail), PAGE_NOISE_MARKERS));
}

Statement _parse_fio_statement_text(const std::filesystem::path& pdf, std::string_view text) {
    static const Regex period_re("Výpis" + W + "+za" + W + "+období" + W + "+" + COMPACT_DATE + W +
                                     "*-" + W + "*" + COMPACT_DATE,
                                 Regex::Multiline);
    static const Regex number_re(
        "Spisová" + W + "+značka:" + W + "*([0-9]{1,3})" + W + "*/" + W + "*([0-9]{4})",
        Regex::Multiline);
    static const Regex account_re("Číslo" + W + "+účtu:" + W + "*((?:[0-9]{1,6}-)?[0-9]{1,10})" +
                                      W + "*/" + W + "*([0-9]{4})",
                                  Regex::Multiline);
    static const Regex owner_re("^" + W + "*Majitel" + W + "+účtu:" + W + "*([^\\n]+?)" + W + "*$",
                                Regex::Multiline);
    static const Regex opening_re("Starý" + W + "+zůstatek" + W + "+" + FLEX, Regex::Multiline);
    static const Regex closing_re("Nový" + W + "+zůstatek" + W + "+" + FLEX, Regex::Multiline);
    // A total's sign is its column's: OCR may read a speck between label and total ("Suma
    // příjmů <      +16 050,42").
    const auto total = [](const std::string& label) {
        return TextPattern{
            Regex(label + W + "+" + FLEX, Regex::Multiline),
            Regex(label + W + "+(?:[-<>.,'`~©_|]{1,2}" + W + "{2,})?" + FLEX, Regex::Multiline)};
    };
    static const TextPattern credit_re = total("Suma" + W + "+příjmů");
    static const TextPattern debit_re = total("Suma" + W + "+výdajů");

    const auto period = _find(text, period_re, "období");
    const Date period_start = date_from_groups(period, 1);
    const Date period_end = date_from_groups(period, 4);
    const auto number = _find(text, number_re, "číslo výpisu");
    const auto account = _find(text, account_re, "číslo účtu");
    const auto owner = _find(text, owner_re, "majitel účtu");
    const Decimal opening = _money(_find(text, opening_re, "starý zůstatek").view(1));
    const Decimal closing = _money(_find(text, closing_re, "nový zůstatek").view(1));
    const Decimal credit = _money(_find(text, credit_re.of_text(), "suma příjmů").view(1)).abs();
    const Decimal debit = _money(_find(text, debit_re.of_text(), "suma výdajů").view(1)).abs();

    // In OCR text, a later page's heading misread ("Fio banka, a.5.", "Vyp1ls operaci") would
    // end the last movement of the page before.
    const std::string movements_text =
        reading_ocr_text()
            ? blank_later_ocr_page_headings(text, "Zpráva pro příjemce", FIO_MOST_HEADING_LINES)
            : std::string(text);
    std::vector<Transaction> transactions;
    for (const TransactionBlock& block :
         transaction_blocks(movements_text, FIO_TX_RE(), StartLineMatch::AtLineStart)) {
        transactions.push_back(fio_transaction(block, transactions.size() + 1));
    }
    if (transactions.empty() && !reading_leniently()) {
        throw ConversionError("Ve výpisu Fio banka nebyly rozpoznány žádné transakce.");
    }

    return Statement{
        .source = pdf,
        .year = to_int(number.view(2)),
        .number = to_int(number.view(1)),
        .period_start = period_start,
        .period_end = period_end,
        .account = account.str(1),
        .bank_code = account.str(2),
        .owner = std::string(trim(owner.view(1))),
        .currency = "CZK",
        .opening_balance = opening,
        .closing_balance = closing,
        .debit_total = debit,
        .credit_total = credit,
        .transactions = std::move(transactions),
    };
}

}  // namespace vyp
