// Česká spořitelna statements, as a rule read from a scan: rows that begin with a
// d. m. yyyy booking date and end with the amount, detail lines under each row, and a
// section of service fees at the end of the movements.
#include <algorithm>
#include <optional>

#include "core/errors.h"
#include "core/ocr_labels.h"
#include "core/plausibility.h"
#include "core/tokens.h"
#include "layouts/csas_detail.h"
#include "layouts/layouts.h"

namespace vyp {

namespace {

const std::string W = std::string(WS);
const std::string FLEX = "(" + std::string(FLEX_MONEY_RE) + ")";
// d. m. yyyy with optional white space after the dots; day, month and year groups.
const std::string SPACED_DATE = "([0-9]{1,2})\\." + W + "*([0-9]{1,2})\\." + W + "*([0-9]{4})";

// The lines a later page's heading takes at most, from the page's marker in OCR text to the
// last line of its column heading (OCR reads a blank line between most of them).
constexpr std::size_t CSAS_MOST_HEADING_LINES = 24;

// Prefixes of cleaned detail lines that are page furniture, compared case-sensitively.
const std::vector<std::string_view> NON_DETAIL_MARKERS = {
    "Česká spořitelna",
    "Pokračování",
    "strana",
    "SBV",
    "Výpis z účtu",
    "Podnikatelský účet",
    "Období:",
    "Číslo účtu/kód banky:",
    "Číslo výpisu:",
    "Zaúčtováno",
    "Provedeno",
    "Popis",
    "Ceny za služby",
    "Konečný zůstatek:",
    "SHRNUTÍ POHYBŮ",
    "Typ ",
    "Obraty za období",
    "Obraty od začátku roku",
    "Počet položek",
    "Počet čekajících",
    "Vklad na tomto účtu",
    "SLUŽBY K ÚČTU",
    "Pokud nebudete",
    "Tip:",
    "Vážíme si",
    "zapsaná v obchodním",
    "--- OCR STRANA",
};

std::string_view strip_zeros(std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// Collapses the white space and strips the table borders that recognition leaves at
// both ends of a line (spaces, "_", "=", "|" and "©" in any combination).
std::string clean_detail(std::string_view line) {
    static const std::vector<std::string_view> borders = {" ", "_", "=", "|", "\u00A9"};
    const std::string collapsed = collapse_white_space(line);
    std::string_view rest = collapsed;
    for (bool stripped = true; stripped && !rest.empty();) {
        stripped = false;
        for (std::string_view border : borders) {
            if (rest.starts_with(border)) {
                rest.remove_prefix(border.size());
                stripped = true;
            }
            if (rest.ends_with(border)) {
                rest.remove_suffix(border.size());
                stripped = true;
            }
        }
    }
    return std::string(rest);
}

// The service-fee section: its header (a date and "Ceny za služby") and the lines up
// to the next "Konečný zůstatek:". Offsets are byte offsets into the statement text.
struct FeeSection {
    Regex::Match header;
    std::size_t lines_start = 0;  // end of the header: the fee lines follow
    std::size_t end = 0;          // the "Konečný zůstatek:" that closes it, or the end

    // Whether a line of the text lies in the section, from the line on which the header
    // begins on. Such a line is a fee line, never a detail line of a movement.
    bool holds(std::string_view text, std::string_view line) const {
        const auto line_start = static_cast<std::size_t>(line.data() - text.data());
        return line_start + line.size() > header.start() && line_start < end;
    }
};

std::optional<FeeSection> find_fee_section(std::string_view text) {
    static const Regex header("(?<![0-9])" + SPACED_DATE + W + "+Ceny za služby" + W + "*$",
                              Regex::Multiline);
    static const Regex closing("Konečný zůstatek:");
    auto match = header.search(text);
    if (!match) {
        return std::nullopt;
    }
    FeeSection section{*match, match->end(), text.size()};
    if (auto end = closing.search(text, section.lines_start)) {
        section.end = end->start();
    }
    return section;
}

std::vector<Transaction> fee_transactions(std::string_view text, const FeeSection& section,
                                          std::size_t first_position) {
    // The lookahead only rules out, at once, a line that cannot end in an amount: the
    // pattern itself backtracks through every split of a blank line (cubic in its length).
    static const Regex fee_line("^(?=.*[0-9]{2}" + W + "*$)" + W + "*(.+?)" + W + "+" + FLEX + W +
                                "*$");
    const Date date = date_from_groups(section.header, 1);
    std::vector<Transaction> fees;
    const std::string_view lines =
        text.substr(section.lines_start, section.end - section.lines_start);
    for (std::string_view line : split_lines(lines)) {
        if (auto m = fee_line.match(line)) {
            fees.push_back(Transaction{
                .date = date,
                .label = collapse_white_space(m->view(1)),
                .identifier = std::to_string(first_position + fees.size()),
                .amount = _money(m->view(2)),
                .balance = Decimal(),
            });
        }
    }
    return fees;
}

// Under each row the statement repeats a date on a line of its own ("12. 3. 2025"). OCR
// may misread it into something no date reads ("12 3502025", "Bis 2025"), which would then
// be taken for the counterparty. In OCR text, such a line has the row's year (or the year
// before, for a payment made before the turn of the year) at its end, few letters and
// nothing else a name has ("26 :) 3.) 2025", "14\=3e 2025"; a few more, "Suse 2025", where a
// name and a message follow it), or that year misread in one digit after the day and month
// ("21:73, 2625"); or it is the date with specks after it read as short words of small
// letters ("26. 3. 2025 ae sae"); or it lost its dots and more, and holds nothing but digits
// within two misread ones of the row's date ("53029" under 5. 3. 2025: the dates of a
// movement lie days apart at most), or nothing but marks and digits with the year among
// them.
bool misread_date_line(std::string_view detail, const Date& row_date, std::size_t lines_after) {
    static const Regex shape("[0-9A-Za-z .,:;'()=\\\\|-]{0,10}([0-9]{4})");
    static const Regex date_and_specks(SPACED_DATE + "(?: [a-z.,:;'|-]{1,4}){1,3}");
    static const Regex digits_alone("[0-9][0-9 .,:;]{2,10}[0-9]");
    static const Regex marks_and_digits("[^\\p{L}]{5,20}");
    const int year = static_cast<int>(row_date.year());
    const auto a_year_of_the_row = [&](int printed) {
        return printed == year || printed == year - 1;
    };
    if (const auto m = date_and_specks.fullmatch(detail);
        m && a_year_of_the_row(to_int(m->view(3)))) {
        return true;
    }
    std::u32string digits;
    for (const char c : detail) {
        if (c >= '0' && c <= '9') {
            digits.push_back(static_cast<char32_t>(c));
        }
    }
    const std::u32string day_and_month =
        to_u32(std::to_string(static_cast<unsigned>(row_date.day())) +
               std::to_string(static_cast<unsigned>(row_date.month())));
    if (digits_alone.fullmatch(detail) &&
        edit_distance(digits, day_and_month + to_u32(std::to_string(year))) <= 2) {
        return true;
    }
    if (marks_and_digits.fullmatch(detail)) {
        // The year read whole, a misread day and month before it and at most two specks
        // after ("61:3, 202575", "£2:482025").
        for (const int printed : {year, year - 1}) {
            const std::u32string year_digits = to_u32(std::to_string(printed));
            const std::size_t at = digits.rfind(year_digits);
            if (at != std::u32string::npos && digits.size() - at - year_digits.size() <= 2 &&
                edit_distance(std::u32string_view(digits).substr(0, at), day_and_month) <= 1) {
                return true;
            }
        }
    }
    const auto m = shape.fullmatch(detail);
    if (!m) {
        return false;
    }
    const auto letters = std::count_if(detail.begin(), detail.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (a_year_of_the_row(to_int(m->view(1)))) {
        // A name and a message under it leave it no other place: a word more ("Suse 2025").
        constexpr std::size_t kLinesOfNameAndMessage = 2;
        return letters <= (lines_after >= kLinesOfNameAndMessage ? 5 : 3);
    }
    // The year misread in one digit too ("21:73, 2625", "125332 2625"): then the day and
    // month stand before it as digits, and a letter at most.
    const auto digits_before = std::count_if(detail.begin(), detail.begin() + m->start(1),
                                             [](char c) { return c >= '0' && c <= '9'; });
    return years_one_digit_apart(to_int(m->view(1)), year) && digits_before >= 2 && letters <= 1;
}

Transaction csas_transaction(std::string_view text, const TransactionBlock& block,
                             const std::optional<FeeSection>& fees, std::size_t position) {
    static const Regex digit_run("(?<![0-9])[0-9]{1,10}(?![0-9])");
    // OCR may read the word without its marks.
    static const TextPattern okamzita{Regex("okamžitá", Regex::Caseless),
                                      Regex(ocr_label_pattern("okamžitá"), Regex::Caseless)};
    const Regex::Match& m = block.start;
    const std::string_view body = m.view(4);
    // A start line always holds a token: the block scheme only takes such lines.
    const Regex::Match token = *ACCOUNT_RE().search(body);
    const AccountToken counter = split_account_token(token.view());

    std::string label = collapse_white_space(body.substr(0, token.start()));
    std::vector<std::string> symbols;
    for (const Regex::Match& run : digit_run.find_all(body.substr(token.end()))) {
        symbols.push_back(run.str());
    }
    symbols.resize(3);

    // Each detail line as read, and without the specks far right of it.
    struct Detail {
        std::string text;
        std::string bare;
    };
    std::vector<Detail> details;
    bool date_line_read = false;
    for (std::string_view line : block.details) {
        if (fees && fees->holds(text, line)) {
            continue;
        }
        std::string detail = clean_detail(line);
        // A detail line prints one column of text: specks far beside it keep no line from
        // being what it is; in the fields, the OCR noise words go with what they tell of
        // the page.
        std::string bare = reading_ocr_text() ? clean_detail(without_far_ocr_specks(line)) : detail;
        date_line_read = date_line_read || FULL_DATE_RE().fullmatch(bare).has_value();
        if (!bare.empty() && !_is_csas_non_detail(bare)) {
            details.push_back({std::move(detail), std::move(bare)});
        }
    }
    // An instant payment prints "okamžitá" on the line under its label. Collapsing again
    // keeps a label that was empty from starting with the space.
    if (!details.empty() && okamzita.of_text().fullmatch(details.front().bare)) {
        label = collapse_white_space(label + " okamžitá");
        details.erase(details.begin());
    }
    const Date date = date_from_groups(m, 1);
    if (reading_ocr_text() && !date_line_read && !details.empty() && date != Date{} &&
        misread_date_line(details.front().bare, date, details.size() - 1)) {
        details.erase(details.begin());
    }
    std::vector<std::string> kept;
    for (Detail& detail : details) {
        kept.push_back(std::move(detail.text));
    }
    std::string counterparty;
    if (!kept.empty()) {
        counterparty = std::move(kept.front());
        kept.erase(kept.begin());
    }

    return Transaction{
        .date = date,
        .label = label,
        .identifier = std::to_string(position),
        .amount = _money(m.view(5)),
        .balance = Decimal(),
        .counter_account = counter.account,
        .bank_code = counter.bank_code,
        .variable_symbol = symbols[0],
        .constant_symbol = symbols[1],
        .specific_symbol = symbols[2],
        .counterparty = counterparty,
        .message = join(kept, " "),
    };
}

}  // namespace

const Regex& CSAS_TX_RE() {
    static const Regex pattern("(?<![0-9])" + SPACED_DATE + W + "+(.+?)" + W + "+" + FLEX + W +
                               "*$");
    return pattern;
}

std::pair<std::string, std::string> _find_csas_own_account(std::string_view text) {
    static const Regex iban_re("IBAN\\):" + W + "*(CZ[0-9 ]+)", Regex::Multiline);
    static const Regex label_re("Číslo" + W + "+účtu" + W + "*/" + W + "*kód" + W + "+banky:" + W +
                                "*((?:[0-9-]|" + W + "){1,24})" + W + "*/" + W +
                                "*([0-9]{4})(?![0-9])");
    if (auto iban = iban_re.search(text)) {
        std::string digits;
        for (char c : iban->view(1)) {
            if (c >= '0' && c <= '9') {
                digits.push_back(c);
            }
        }
        if (digits.size() == 22) {
            const std::string_view national = std::string_view(digits).substr(6);
            const std::string_view prefix = strip_zeros(national.substr(0, 6));
            std::string number(strip_zeros(national.substr(6)));
            if (number.empty()) {
                number = "0";
            }
            std::string account = prefix.empty() ? number : std::string(prefix) + "-" + number;
            return {std::move(account), digits.substr(2, 4)};
        }
    }
    if (auto label = label_re.search(text)) {
        return {without_white_space(label->view(1)), label->str(2)};
    }
    if (!note_missing_field("číslo účtu")) {
        throw ConversionError("V PDF chybí údaj: číslo účtu");
    }
    return {};
}

bool _is_csas_non_detail(std::string_view detail) {
    // The page heading's "Období:" line, its label misread beyond finding ("Oodobi:"): a
    // word of its length opened by its "O", a colon, then the period alone.
    static const Regex period_heading("[O0Q][^ :]{4,6}: ?" + SPACED_DATE + " ?- ?" + SPACED_DATE);
    return FULL_DATE_RE().fullmatch(detail).has_value() ||
           starts_with_any(detail, NON_DETAIL_MARKERS) ||
           (reading_ocr_text() &&
            (starts_with_any(without_ocr_speck_before(detail), NON_DETAIL_MARKERS) ||
             period_heading.fullmatch(detail).has_value()));
}

Statement _parse_csas_statement_text(const std::filesystem::path& pdf, std::string_view text) {
    static const Regex period_re(
        "Období:" + W + "*" + SPACED_DATE + W + "*-" + W + "*" + SPACED_DATE, Regex::Multiline);
    static const Regex owner_re("^" + W + "*Název účtu:" + W + "*([^\\n]+?)" + W + "*$",
                                Regex::Multiline);
    static const Regex number_re("Číslo výpisu:" + W + "*([0-9]{1,3})", Regex::Multiline);
    static const Regex currency_re("^" + W + "*Měna účtu:" + W + "*([A-Z]{3})(?![\\p{L}\\p{N}_])",
                                   Regex::Multiline);
    static const Regex opening_re("Počáteční zůstatek:" + W + "*" + FLEX, Regex::Multiline);
    static const Regex closing_re("Konečný zůstatek:" + W + "*" + FLEX, Regex::Multiline);
    static const Regex credit_re("Celkem přišlo:" + W + "*" + FLEX, Regex::Multiline);
    static const Regex debit_re("Celkem odešlo:" + W + "*" + FLEX, Regex::Multiline);

    const auto period = _find(text, period_re, "období");
    const Date period_start = date_from_groups(period, 1);
    const Date period_end = date_from_groups(period, 4);
    auto [account, bank_code] = _find_csas_own_account(text);
    const auto owner = _find(text, owner_re, "název účtu");
    const auto number = _find(text, number_re, "číslo výpisu");
    const auto currency = _find(text, currency_re, "měna");
    const Decimal opening = _money(_find(text, opening_re, "počáteční zůstatek").view(1));
    const Decimal closing = _money(_find(text, closing_re, "konečný zůstatek").view(1));
    const Decimal credit = _money(_find(text, credit_re, "celkové příjmy").view(1)).abs();
    const Decimal debit = _money(_find(text, debit_re, "celkové výdaje").view(1)).abs();

    // A row is a movement only when its body names the counter account.
    const auto has_account = [](const Regex::Match& m, std::string_view) {
        return ACCOUNT_RE().contains(m.view(4));
    };
    // In OCR text, a later page's heading misread beyond its labels ("Období 1.3. 2025-31-
    // 3. 2025") would end the last movement of the page before.
    const std::string movements_text =
        reading_ocr_text()
            ? blank_later_ocr_page_headings(text, "Provedeno", CSAS_MOST_HEADING_LINES)
            : std::string(text);
    const std::string_view movements = movements_text;
    // The fee section usually sits under the last row; its lines are fees, not details.
    const std::optional<FeeSection> fees = find_fee_section(movements);
    std::vector<Transaction> transactions;
    for (const TransactionBlock& block :
         transaction_blocks(movements, CSAS_TX_RE(), StartLineMatch::Anywhere, has_account)) {
        transactions.push_back(csas_transaction(movements, block, fees, transactions.size() + 1));
    }
    if (fees) {
        for (Transaction& fee : fee_transactions(movements, *fees, transactions.size() + 1)) {
            transactions.push_back(std::move(fee));
        }
    }
    if (transactions.empty() && !reading_leniently()) {
        throw ConversionError("Ve výpisu nebyly rozpoznány žádné transakce.");
    }

    std::string owner_name(owner.view(1));
    const std::size_t first = owner_name.find_first_not_of(" ;");
    const std::size_t last = owner_name.find_last_not_of(" ;");
    owner_name = first == std::string::npos ? "" : owner_name.substr(first, last - first + 1);

    return Statement{
        .source = pdf,
        .year = static_cast<int>(period_end.year()),
        .number = to_int(number.view(1)),
        .period_start = period_start,
        .period_end = period_end,
        .account = std::move(account),
        .bank_code = std::move(bank_code),
        .owner = std::move(owner_name),
        .currency = currency.str(1),
        .opening_balance = opening,
        .closing_balance = closing,
        .debit_total = debit,
        .credit_total = credit,
        .transactions = std::move(transactions),
    };
}

}  // namespace vyp
