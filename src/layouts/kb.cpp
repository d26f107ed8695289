// Komerční banka statements: a start line with the booking date, the counterparty and
// the amount in "Kč", then a value-date line with the identifier, the transaction type
// and the payment symbols. The totals are not printed; the transaction count is.
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/errors.h"
#include "core/ocr_labels.h"
#include "core/text.h"
#include "core/tokens.h"
#include "core/totals.h"
#include "layouts/kb_detail.h"
#include "layouts/layouts.h"

namespace vyp {

namespace {

// The patterns below are concatenated from W and NW when the program starts, in the order they are
// declared, so these two must stay above every constant that uses them.
const std::string W = std::string(WS);
const std::string NW = std::string(NON_WS);
// The added parentheses make the amount one capture group, and the readers below fetch it by
// number: group 3 of the start line, groups 1 and 2 of the balances line.
const std::string FLEX_MONEY = "(" + std::string(FLEX_MONEY_RE) + ")";
// d. m. yyyy: white space may follow each dot.
const std::string DATE = "[0-9]{1,2}\\." + W + "*[0-9]{1,2}\\." + W + "*[0-9]{4}";
// The same date as DATE, but with day, month and year as three groups for date_from_groups. DATE
// has no groups, so a pattern can wrap it whole without shifting its later group numbers.
const std::string DATE_PARTS = "([0-9]{1,2})\\." + W + "*([0-9]{1,2})\\." + W + "*([0-9]{4})";

// Tried in this order; the first type the text begins with wins.
constexpr std::array<std::string_view, 8> KNOWN_TYPES = {
    "Mobilní platba na", "Výběr hotovosti z", "Poplatek za tarif", "Příchozí úhrada",
    "Odchozí úhrada",    "Trvalý příkaz",     "Nákup na",          "Nákup u",
};

// Prefixes of the page header, the column headings, the page footer and the OCR page
// marker.
const std::vector<std::string_view> PAGE_NOISE_MARKERS = {
    "Datum provedení",         "Výpis z účtu", "Komerční banka,", "Zapsaná v obchodním",
    "Celkový počet transakcí", "Transakce",    "--- OCR STRANA",
};

// A payment symbol as the value-date line prints it: a lone "-" or 1 to 10 digits.
bool is_symbol(std::string_view word) {
    // The whole word must fit, so "12a" or a number of 11 digits is not a symbol. The lone "-"
    // counts as one because it holds the place of its column.
    static const Regex symbol("(?:-|[0-9]{1,10})");
    return symbol.fullmatch(word).has_value();
}

// The marks OCR reads for specks beside the words of a value-date line.
constexpr std::array<std::string_view, 11> SPECKS = {"'", "’", "‘",  "`", ".", ",",
                                                     ":", ";", "\"", "„", "“"};

// A word of the symbol columns without the specks OCR read stuck to it ("'-", "0138'").
std::string_view without_specks(std::string_view word) {
    for (bool cut = true; cut;) {
        cut = false;
        for (const std::string_view speck : SPECKS) {
            if (word.size() > 1 && word.starts_with(speck)) {
                word.remove_prefix(speck.size());
                cut = true;
            }
            if (word.size() > 1 && word.ends_with(speck)) {
                word.remove_suffix(speck.size());
                cut = true;
            }
        }
    }
    return word;
}

// A word of the symbol columns: in OCR text without specks or a table rule stuck to it
// ("0138'", "|-"), and a lone colon read for the dash of an empty symbol.
std::string_view symbol_word(std::string_view word) {
    if (!reading_ocr_text()) {
        return word;
    }
    if (word == ":") {
        return "-";
    }
    if (const std::string_view unspecked = without_specks(word);
        unspecked.size() < word.size() && is_symbol(unspecked)) {
        return unspecked;
    }
    const auto rule = [](std::string_view w, bool front) {
        for (const std::string_view mark : {"|", "¦"}) {
            if (front ? w.starts_with(mark) : w.ends_with(mark)) {
                return mark.size();
            }
        }
        return std::size_t{0};
    };
    for (std::size_t cut = rule(word, true); cut > 0 && cut < word.size(); cut = rule(word, true)) {
        word.remove_prefix(cut);
    }
    for (std::size_t cut = rule(word, false); cut > 0 && cut < word.size();
         cut = rule(word, false)) {
        word.remove_suffix(cut);
    }
    return word;
}

// Joins the first `count` words with single blanks; `count` must not exceed the number of words,
// and 0 gives an empty string.
std::string join_words(const std::vector<std::string_view>& words, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            out.push_back(' ');
        }
        out.append(words[i]);
    }
    return out;
}

// The account and the bank code are both empty when the body has no account token.
struct StartLine {
    std::string counter_account;
    std::string bank_code;
    std::string counterparty;
};

// OCR text without the masked card numbers that OCR misread beyond what
// restore_ocr_card_masks puts right: a digit of the six read as a letter or a mark, or read
// twice ("51684d******1234", "5§16844******1234", "5168447***=**1234"), specks among the
// asterisks ("516844°*¢°***1234"), a last digit read as a bracket ("425125******778]"), a
// bracket before ("(516844******1234"). Three asterisks and four digits of the six at least
// tell a mask; the number is no part of the counterparty.
std::string without_misread_card_numbers(std::string_view text) {
    static const Regex misread_card(
        "(?<![\\p{L}\\p{N}])[(\\[]?([0-9S§][0-9A-Za-z§]{4,7})([^\\s\\p{L}\\p{N}]{3,9})"
        "[0-9][0-9\\]|lI]{2,4}(?:" +
        W + "+VISA(?![\\p{L}\\p{N}_])|(?!" + NW + "))");
    return misread_card.replace_all(text, [](const Regex::Match& m) {
        const std::string_view six = m.view(1);
        const std::string_view mask = m.view(2);
        const auto digits =
            std::count_if(six.begin(), six.end(), [](char c) { return c >= '0' && c <= '9'; });
        return digits >= 4 && std::count(mask.begin(), mask.end(), '*') >= 3 ? std::string()
                                                                             : m.str(0);
    });
}

// The counter account printed in the body, or else the body without masked card numbers.
StartLine read_start_line_body(std::string_view printed_body) {
    // A following "VISA" goes with the card number unless it begins a longer word; so
    // "123456**1234 VISA,Plzeň" leaves ",Plzeň".
    static const Regex card_number("(?<!" + NW + ")[0-9]{6}\\*+[0-9]{4}(?:" + W +
                                   "+VISA(?![\\p{L}\\p{N}_])|(?!" + NW + "))");
    // OCR text as read may hold a mask with specks among its asterisks.
    const std::string body = collapse_white_space(
        reading_ocr_text() ? restore_ocr_card_masks(printed_body) : std::string(printed_body));
    StartLine result;
    if (auto token = ACCOUNT_RE().search(body)) {
        auto [account, bank_code] = split_account_token(token->view());
        result.counter_account = std::move(account);
        result.bank_code = std::move(bank_code);
        result.counterparty = collapse_white_space(std::string(body.substr(0, token->start())) +
                                                   " " + std::string(body.substr(token->end())));
        return result;
    }
    std::string without_cards =
        card_number.replace_all(body, [](const Regex::Match&) { return std::string(); });
    if (reading_ocr_text()) {
        without_cards = collapse_white_space(without_misread_card_numbers(without_cards));
    }
    result.counterparty = std::string(trim(without_cards));
    return result;
}

// The line under a start line: the value date, the identifier and the rest.
struct ValueDateLine {
    // The date and the rest are views, so the line they were read from must outlive this struct.
    // The identifier is a string of its own because it may be put together from two groups.
    std::string_view date;
    std::string identifier;
    std::string_view rest;
};

std::optional<ValueDateLine> read_value_date_line(std::string_view line) {
    static const Regex value_date_line("(" + DATE + ")" + W + "+(" + NW + "+)" + W + "+(.+)");
    // OCR may space the hyphen of the identifier ("240605 - 0000212"), and read a speck
    // alone before it ("28.6.2024   P 240628-0000311"): the bank prints nothing there.
    static const Regex spaced_identifier_line("(" + DATE + ")" + W + "+([0-9]+)" + W +
                                              "*[-\\x{2013}]" + W + "*([0-9]+)" + W + "+(.+)");
    static const Regex speck_before_identifier("(" + DATE + ")" + W + "+[^\\s\\p{N}]" + W +
                                               "+([0-9].*)");
    if (reading_ocr_text()) {
        if (auto m = speck_before_identifier.fullmatch(line)) {
            const std::string unspecked = m->str(1) + " " + m->str(2);
            if (auto read = read_value_date_line(unspecked)) {
                // The rest ends the line as it ends the line without the speck.
                const std::size_t rest_at = line.size() - read->rest.size();
                return ValueDateLine{m->view(1), read->identifier, line.substr(rest_at)};
            }
        }
        if (auto m = spaced_identifier_line.fullmatch(line)) {
            return ValueDateLine{m->view(1), m->str(2) + "-" + m->str(3), m->view(4)};
        }
    }
    if (auto m = value_date_line.fullmatch(line)) {
        return ValueDateLine{m->view(1), m->str(2), m->view(3)};
    }
    return std::nullopt;
}

// The end of `printed` that holds the words of `words`, a tail of its collapsed copy, with
// its blanks as printed.
std::string_view printed_tail(std::string_view printed, std::string_view words) {
    const std::vector<std::string_view> all = split_words(printed);
    const std::size_t count = split_words(words).size();
    if (count == 0 || count > all.size()) {
        return words;
    }
    const std::string_view first = all[all.size() - count];
    return printed.substr(static_cast<std::size_t>(first.data() - printed.data()));
}

// The words as alternatives of a pattern, each a group of its own (the first is group 1),
// each as `pattern` makes it: the text itself, or as OCR may read it (ocr_label_pattern).
std::string grouped_alternatives(std::span<const std::string_view> words,
                                 std::string (*pattern)(std::string_view)) {
    std::string alternatives;
    for (const std::string_view word : words) {
        alternatives += (alternatives.empty() ? "(" : "|(") + pattern(word) + ")";
    }
    return "(?:" + alternatives + ")";
}

std::string as_written(std::string_view text) {
    return std::string(text);
}

// A value-date line of OCR text whose date OCR misread ("34 32025 000412200017 Nákup u",
// "5139: 2025 900505100003 Trvalý příkaz 2127 - 0308"): a few words of digits and marks,
// then the identifier and a transaction type. The date is read where only its marks were
// misread ("12, 3. 2025", "3. 3. 2025.-") and it falls in the week up to the booking;
// otherwise it stays unread.
struct MisreadValueDateLine {
    std::optional<Date> date;
    std::string identifier;
    std::string_view rest;
};

std::optional<MisreadValueDateLine> read_misread_value_date_line(std::string_view line,
                                                                 const Date& booking_date) {
    // Words of digits and marks, or of a letter or two that OCR made of a digit.
    static const std::string date_word = R"((?:[\p{N}.,:;'’"\-]+|\p{L}{1,2}))";
    static const Regex misread_line("(" + date_word + "(?: " + date_word +
                                    "){0,3}) ([0-9][0-9-]{6,}[0-9]) (" +
                                    grouped_alternatives(KNOWN_TYPES, ocr_label_pattern) + ".*)");
    static const Regex marks_misread(
        R"(([0-9]{1,2}) ?[.,:;]+ ?([0-9]{1,2}) ?[.,:;]+ ?([0-9]{4})[.,:;'’\-]*)");
    constexpr std::size_t kLongestDate = 16;
    constexpr int kDaysBeforeBooking = 7;
    const std::optional<Regex::Match> m = misread_line.fullmatch(line);
    if (!m || m->view(1).size() > kLongestDate ||
        std::count_if(m->view(1).begin(), m->view(1).end(),
                      [](char c) { return c >= '0' && c <= '9'; }) < 3) {
        return std::nullopt;
    }
    MisreadValueDateLine read{.date = std::nullopt, .identifier = m->str(2), .rest = m->view(3)};
    if (const auto date = marks_misread.fullmatch(m->view(1))) {
        try {
            const Date value_date = date_from_groups(*date, 1);
            const std::chrono::sys_days days = value_date;
            const std::chrono::sys_days booking = booking_date;
            if (days <= booking && booking - days <= std::chrono::days(kDaysBeforeBooking)) {
                read.date = value_date;
            }
        } catch (const std::invalid_argument&) {
            // A day or month out of range: the date stays unread.
        }
    }
    return read;
}

// The type column's words that wrap onto a line of their own.
constexpr std::array<std::string_view, 3> COMPLETION_WORDS = {"obchodníka", "internetu",
                                                              "bankomatu"};

// A word of the type column on a line of its own that OCR read with a mark lost or a
// letter misread ("obchodnika"), or with a speck after it ("internetu -"): alone there, it
// can be nothing else.
std::optional<std::string_view> misread_completion_word(std::string_view line) {
    static const Regex misread(grouped_alternatives(COMPLETION_WORDS, ocr_label_pattern) +
                                   "(?: +[^\\s\\p{L}\\p{N}]{1,2})*",
                               Regex::Caseless);
    if (const auto m = misread.fullmatch(line)) {
        for (std::size_t i = 0; i < COMPLETION_WORDS.size(); ++i) {
            if (m->has(static_cast<int>(i) + 1)) {
                return COMPLETION_WORDS[i];
            }
        }
    }
    return std::nullopt;
}

Transaction kb_transaction(const TransactionBlock& block, std::size_t position,
                           const std::optional<KbSymbolColumns>& columns) {
    static const Regex recipient_message("zpráva pro příjemce:", Regex::Caseless);
    // OCR text may read the label with its marks lost ("ZPRAVA PRO PRIJEMCE:").
    static const Regex misread_recipient_message(ocr_label_pattern("zpráva pro příjemce:"),
                                                 Regex::Caseless);
    static const Regex completion_word(grouped_alternatives(COMPLETION_WORDS, as_written),
                                       Regex::Caseless);

    StartLine start = read_start_line_body(block.start.view(2));
    const Date booking_date = _kb_date(block.start.view(1));
    std::optional<Date> value_date = booking_date;
    std::string identifier = std::to_string(position);
    std::string label;
    std::array<std::string, 3> symbols;
    std::vector<std::string> message_parts;
    bool detail_seen = false;

    for (std::string_view raw : block.details) {
        const std::string line = collapse_white_space(raw);
        if (line.empty() || _is_kb_page_noise(line)) {
            continue;
        }
        // The value-date line: its date, its identifier and what follows them.
        const auto take_value_date_line = [&](std::optional<Date> date, std::string id,
                                              std::string_view rest) {
            value_date = date;
            identifier = std::move(id);
            std::tie(label, symbols) = _kb_detail_fields(printed_tail(raw, rest), columns);
            detail_seen = true;
        };
        if (auto read = read_value_date_line(line)) {
            take_value_date_line(_kb_date(read->date), std::move(read->identifier), read->rest);
            continue;
        }
        if (std::optional<MisreadValueDateLine> misread =
                reading_ocr_text() && !detail_seen
                    ? read_misread_value_date_line(line, booking_date)
                    : std::nullopt) {
            // An unread value date is left out: a reading that read it may be taken, and the
            // conversion names it otherwise.
            take_value_date_line(misread->date, std::move(misread->identifier), misread->rest);
            continue;
        }
        if (!detail_seen) {
            start.counterparty =
                start.counterparty.empty() ? line : start.counterparty + " " + line;
        } else if (const std::optional<Regex::Match> message_label =
                       reading_ocr_text() ? misread_recipient_message.match(line)
                                          : recipient_message.match(line)) {
            message_parts.emplace_back(trim(std::string_view(line).substr(message_label->end())));
        } else if (const std::optional<std::string_view> word =
                       reading_ocr_text() ? misread_completion_word(line) : std::nullopt) {
            // As printed: OCR may read its small first letter as a capital ("Internetu").
            label = label.empty() ? std::string(*word) : label + " " + std::string(*word);
        } else if (completion_word.fullmatch(line)) {
            // The type column wraps its last word onto the next line.
            label = label.empty() ? line : label + " " + line;
        } else {
            message_parts.push_back(line);
        }
    }

    std::string shown_label = label;
    if (shown_label.empty()) {
        shown_label = start.counterparty.empty() ? "Transakce" : start.counterparty;
    }
    return Transaction{
        .date = booking_date,
        .label = shown_label,
        .identifier = identifier,
        .amount = _money(block.start.view(3)),
        .balance = Decimal(0),
        .counter_account = start.counter_account,
        .bank_code = start.bank_code,
        .variable_symbol = symbols[0],
        .constant_symbol = symbols[2],
        .specific_symbol = symbols[1],
        .counterparty = start.counterparty,
        .message = join(message_parts, " "),
        .value_date = value_date,
    };
}

// The number of transactions the statement prints, empty when it prints none.
std::optional<std::string> printed_transaction_count(std::string_view text) {
    static const Regex count("Celkový" + W + "+počet" + W + "+transakcí" + W + "+([0-9]+)");
    if (auto m = count.search(text)) {
        return m->str(1);
    }
    return std::nullopt;
}

// Compares as text, so a printed number of any length cannot overflow. Leading zeros are dropped
// first: "007" equals 7, and "000" becomes "0".
bool same_count(std::string_view printed, std::size_t found) {
    const std::size_t first = printed.find_first_not_of('0');
    const std::string_view significant =
        first == std::string_view::npos ? std::string_view("0") : printed.substr(first);
    return significant == std::to_string(found);
}

}  // namespace

const Regex& KB_TX_RE() {
    // The body is matched lazily, so the amount starts at the earliest point that still lets the
    // line match; a greedy body would swallow the leading digits of the amount. kb_transaction
    // reads the groups by number: 1 date, 2 body, 3 amount.
    static const Regex pattern("^" + W + "*(" + DATE + ")" + W + "+(.+?)" + W + "+" + FLEX_MONEY +
                               W + "+Kč" + W + "*$");
    return pattern;
}

Date _kb_date(std::string_view text) {
    static const Regex date("([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})");
    // With the white space gone, "5. 6. 2024" and "5.6.2024" are read by the same strict pattern.
    const std::string compact = without_white_space(text);
    const auto m = date.fullmatch(compact);
    if (!m) {
        throw std::invalid_argument("Neplatné datum: " + std::string(text));
    }
    return date_from_groups(*m, 1);
}

namespace {

// OCR reads a speck beside the transaction type as a dash ("Odchozí úhrada -    8501011234
// -    1148"), which looks like an empty symbol and pushes the others out of their columns.
// When more symbols follow the type than the columns hold, a dash one blank from the
// type's last word is that speck: the symbol columns stand further apart.
void drop_speck_dash_after_type(std::string_view type_end,
                                std::vector<std::string_view>& candidates) {
    const std::string_view first = candidates.front();
    if (first == "-" && first.data() - (type_end.data() + type_end.size()) == 1) {
        candidates.erase(candidates.begin());
    }
}

// OCR loses the dash of an empty specific symbol, or reads it as a speck that is blanked
// out ("032025      =        9138"); the two symbols left would read as the variable and
// the specific one. Their distance on the line tells whether the second stands in the
// constant symbol's column, as the heading places the columns; the specific one then
// printed its dash.
bool place_two_symbols_by_columns(std::string_view printed, std::span<const std::string_view> two,
                                  const KbSymbolColumns& columns,
                                  std::array<std::string, 3>& symbols) {
    if (two[0] == "-") {
        return false;
    }
    const auto offset = [&](std::string_view word) {
        return code_point_count(
            printed.substr(0, static_cast<std::size_t>(word.data() - printed.data())));
    };
    const std::size_t distance = offset(two[1]) - offset(two[0]);
    const std::size_t to_specific = columns.variable_to_specific;
    const std::size_t to_constant = columns.variable_to_specific + columns.specific_to_constant;
    const auto away = [&](std::size_t column) {
        return distance > column ? distance - column : column - distance;
    };
    if (away(to_constant) >= away(to_specific)) {
        return false;
    }
    symbols = {std::string(two[0]), "-", std::string(two[1])};
    return true;
}

// The same for the two symbols that end a line of a type the reader does not know, read
// from the right (`from_right` the last first).
bool place_last_two_symbols_by_columns(std::string_view printed,
                                       std::span<const std::string> from_right,
                                       const KbSymbolColumns& columns,
                                       std::array<std::string, 3>& symbols) {
    const std::vector<std::string_view> words = split_words(printed);
    if (words.size() < 2) {
        return false;
    }
    const std::array<std::string_view, 2> two = {symbol_word(words[words.size() - 2]),
                                                 symbol_word(words.back())};
    return two[0] == from_right[1] && two[1] == from_right[0] &&
           place_two_symbols_by_columns(printed, two, columns, symbols);
}

// The statement prints one symbol or all three, a dash for an empty one: where two were
// read from OCR text, the second a dash, OCR lost a third, most likely a thin dash too.
void add_lost_dash(std::size_t read, std::array<std::string, 3>& symbols) {
    if (read == 2 && symbols[1] == "-") {
        symbols[2] = "-";
    }
}

}  // namespace

KbDetailFields _kb_detail_fields(std::string_view text,
                                 const std::optional<KbSymbolColumns>& columns) {
    static const Regex known_type(grouped_alternatives(KNOWN_TYPES, as_written), Regex::Caseless);
    // OCR text may read a type with its marks lost or a letter misread ("PRICHOZI UHRADA");
    // one pattern for all of them would be too large.
    static const std::vector<std::unique_ptr<const Regex>> misread_types = [] {
        std::vector<std::unique_ptr<const Regex>> patterns;
        for (const std::string_view type : KNOWN_TYPES) {
            patterns.push_back(
                std::make_unique<const Regex>(ocr_label_pattern(type), Regex::Caseless));
        }
        return patterns;
    }();

    // OCR reads an empty symbol's dash with a speck, or twice over ("-   -   =").
    const std::string dashed =
        reading_ocr_text() ? restore_ocr_symbol_dashes(text) : std::string(text);
    text = dashed;
    std::string rest = collapse_white_space(text);
    // OCR reads a speck before the type as a quote ("„Odchozí úhrada").
    static const Regex quote_before_type("[„“”\"'‘’`´]+(?=\\p{L})");
    if (const auto quote = reading_ocr_text() ? quote_before_type.match(rest) : std::nullopt) {
        rest.erase(0, quote->end());
    }
    KbDetailFields result;
    auto& [label, symbols] = result;

    std::optional<Regex::Match> m = known_type.match(rest);
    for (std::size_t i = 0; m && i < KNOWN_TYPES.size(); ++i) {
        if (m->has(static_cast<int>(i) + 1)) {
            label = std::string(KNOWN_TYPES[i]);
        }
    }
    for (std::size_t i = 0; !m && reading_ocr_text() && i < KNOWN_TYPES.size(); ++i) {
        if ((m = misread_types[i]->match(rest))) {
            label = std::string(KNOWN_TYPES[i]);
        }
    }
    if (m) {
        // The words after the type: as printed when the type ends a word, so that their
        // blanks tell the columns apart.
        const bool type_ends_a_word = m->end() == rest.size() || rest[m->end()] == ' ';
        const std::vector<std::string_view> printed = split_words(text);
        const std::size_t type_words = split_words(m->view()).size();
        const bool as_printed = reading_ocr_text() && type_ends_a_word && type_words > 0 &&
                                printed.size() >= type_words;
        std::vector<std::string_view> candidates;
        for (std::string_view word :
             as_printed ? std::vector<std::string_view>(printed.begin() + type_words, printed.end())
                        : split_words(std::string_view(rest).substr(m->end()))) {
            const std::string_view symbol = symbol_word(word);
            if (is_symbol(symbol)) {
                candidates.push_back(symbol);
            } else if (as_printed && symbol.size() > 1 && symbol.back() == '-' &&
                       is_symbol(symbol.substr(0, symbol.size() - 1))) {
                // OCR joined the next column's dash to a symbol ("1234-").
                candidates.push_back(symbol.substr(0, symbol.size() - 1));
                candidates.push_back(symbol.substr(symbol.size() - 1));
            } else if (as_printed && symbol.size() > 1 && symbol.front() == '-' &&
                       is_symbol(symbol.substr(1))) {
                // The column's dash before it ("-0138"), or a speck ("-1234 - -"): the
                // speck goes where the symbols are too many for the columns.
                candidates.push_back(symbol.substr(0, 1));
                candidates.push_back(symbol.substr(1));
            }
        }
        if (as_printed && candidates.size() > symbols.size()) {
            drop_speck_dash_after_type(printed[type_words - 1], candidates);
        }
        for (auto dash = candidates.begin();
             as_printed && candidates.size() > symbols.size() && dash + 1 != candidates.end();) {
            const bool stuck_to_the_next = *dash == "-" && dash->data() + 1 == (dash + 1)->data();
            dash = stuck_to_the_next ? candidates.erase(dash) : dash + 1;
        }
        if (as_printed && columns && candidates.size() == 2 &&
            place_two_symbols_by_columns(text, candidates, *columns, symbols)) {
            return result;
        }
        for (std::size_t i = 0; i < symbols.size() && i < candidates.size(); ++i) {
            symbols[i] = std::string(candidates[i]);
        }
        if (as_printed) {
            add_lost_dash(candidates.size(), symbols);
        }
        return result;
    }

    // Unknown type: up to three symbols are read from the right end, in OCR text past a
    // speck that ends the line ("- - .").
    const std::vector<std::string_view> words = split_words(rest);
    std::size_t kept = words.size();
    const auto speck = [](std::string_view word) {
        return word != ":" && word != ";" &&
               std::find(SPECKS.begin(), SPECKS.end(), word) != SPECKS.end();
    };
    while (reading_ocr_text() && kept > 0 && speck(words[kept - 1])) {
        --kept;
    }
    std::vector<std::string> from_right;
    while (kept > 0 && from_right.size() < symbols.size() &&
           is_symbol(symbol_word(words[kept - 1]))) {
        from_right.emplace_back(symbol_word(words[--kept]));
    }
    label = join_words(words, kept);
    if (reading_ocr_text() && columns && from_right.size() == 2 &&
        place_last_two_symbols_by_columns(text, from_right, *columns, symbols)) {
        return result;
    }
    for (std::size_t i = 0; i < from_right.size(); ++i) {
        symbols[i] = from_right[from_right.size() - 1 - i];
    }
    if (reading_ocr_text()) {
        add_lost_dash(from_right.size(), symbols);
    }
    return result;
}

std::optional<KbSymbolColumns> _kb_symbol_columns(std::string_view text) {
    static const Regex heading("transakce[ \\t]+(VS)[ \\t]+([Ss]{2})[ \\t]+(KS)[ \\t]*$",
                               Regex::Multiline);
    const auto m = heading.search(text);
    if (!m) {
        return std::nullopt;
    }
    const auto between = [&](int from, int to) {
        return code_point_count(text.substr(m->start(from), m->start(to) - m->start(from)));
    };
    return KbSymbolColumns{.variable_to_specific = between(1, 2),
                           .specific_to_constant = between(2, 3)};
}

bool _is_kb_page_noise(std::string_view line) {
    static const Regex page_counter("[0-9]+" + W + "*/" + W + "*[0-9]+");
    // OCR loses the slash of a page counter ("22" for "2 / 2"): a page number and a page
    // count of one digit each, the first no greater.
    static const Regex counter_without_slash("([1-9])" + W + "*([1-9])");
    if (reading_ocr_text()) {
        if (auto m = counter_without_slash.fullmatch(line); m && m->view(1) <= m->view(2)) {
            return true;
        }
    }
    return page_counter.fullmatch(line).has_value() || starts_with_any(line, PAGE_NOISE_MARKERS);
}

// A page of a statement prints a handful of heading lines above its column headings.
constexpr std::size_t KB_MOST_HEADING_LINES = 12;

Statement _parse_kb_statement_text(const std::filesystem::path& pdf, std::string_view text) {
    static const Regex period_re("Výpis" + W + "+z" + W + "+účtu" + W + "+" + DATE_PARTS + W +
                                     "*[-\\x{2013}]" + W + "*" + DATE_PARTS,
                                 Regex::Multiline);
    static const Regex account_re("Číslo" + W + "+účtu" + W + "+((?:[0-9]{1,6}-)?[0-9]{1,10})" + W +
                                      "*/" + W + "*([0-9]{4})" + W + "+IBAN" + W + "+(CZ[0-9]{22})",
                                  Regex::Multiline);
    // The nearest non-blank line above the first line opened by "Trvalý pobyt:".
    static const Regex owner_re(
        "^(?=[^\\n]*" + NW + ")([^\\n]*)\\n" + W + "*Trvalý" + W + "+pobyt:", Regex::Multiline);
    static const Regex balances_re("Česká" + W + "+koruna" + W + "+" + FLEX_MONEY + W + "+Kč" + W +
                                       "+" + FLEX_MONEY + W + "+Kč",
                                   Regex::Multiline);

    const auto period = _find(text, period_re, "období");
    const Date period_start = date_from_groups(period, 1);
    const Date period_end = date_from_groups(period, 4);
    const auto account = _find(text, account_re, "číslo účtu a IBAN");
    const auto owner = _find(text, owner_re, "majitel účtu");
    const auto balances = _find(text, balances_re, "počáteční a konečný zůstatek");
    const Decimal opening = _money(balances.view(1));
    const Decimal closing = _money(balances.view(2));

    const std::optional<KbSymbolColumns> columns =
        reading_ocr_text() ? _kb_symbol_columns(text) : std::nullopt;
    // In OCR text, a stain or fold above a later page's column headings reads as words
    // that would end the last movement of the page before.
    const std::string movements_text =
        reading_ocr_text()
            ? blank_later_ocr_page_headings(text, "Datum provedení", KB_MOST_HEADING_LINES)
            : std::string(text);
    std::vector<Transaction> transactions;
    for (const TransactionBlock& block :
         transaction_blocks(movements_text, KB_TX_RE(), StartLineMatch::AtLineStart)) {
        transactions.push_back(kb_transaction(block, transactions.size() + 1, columns));
    }
    if (transactions.empty() && !reading_leniently()) {
        throw ConversionError("Ve výpisu Komerční banky nebyly rozpoznány žádné transakce.");
    }
    if (auto expected = printed_transaction_count(text);
        expected && !same_count(*expected, transactions.size()) && !reading_leniently()) {
        throw ConversionError("Výpis uvádí " + *expected + " transakcí, rozpoznáno bylo " +
                              std::to_string(transactions.size()) + ".");
    }

    // The statement prints no totals: both come from the movements.
    const MovementTotals totals = movement_totals(transactions);

    return Statement{
        .source = pdf,
        .year = static_cast<int>(period_end.year()),
        .number = static_cast<int>(static_cast<unsigned>(period_end.month())),
        .period_start = period_start,
        .period_end = period_end,
        .account = account.str(1),
        .bank_code = account.str(2),
        .owner = std::string(trim(owner.view(1))),
        .currency = "CZK",
        .opening_balance = opening,
        .closing_balance = closing,
        .debit_total = totals.debit,
        .credit_total = totals.credit,
        .transactions = std::move(transactions),
        .iban_prefix = account.str(3).substr(0, 8),
    };
}

}  // namespace vyp
