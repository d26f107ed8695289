#include "core/tokens.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "core/errors.h"
#include "core/text.h"

namespace vyp {

std::string account_pattern(bool misread_prefix) {
    const std::string ws(WS);
    const std::string prefix =
        misread_prefix ? "(?:[0-9]{1,6} ?- ?|(?<![0-9.])[0-9]{1,6}\\.)?" : "(?:[0-9]{1,6}-)?";
    return "(?<![0-9])" + prefix + "[0-9]{1,10}" + ws + "*/" + ws + "*[0-9]{4}(?![0-9])";
}

std::string full_date_pattern() {
    const std::string ws(WS);
    // Checks the shape alone, so "99. 99. 2025" matches as well; whether the date exists is
    // decided in date_from_groups.
    return "(?<![0-9])([0-9]{1,2})\\." + ws + "*([0-9]{1,2})\\." + ws + "*([0-9]{4})(?![0-9])";
}

const Regex& ACCOUNT_RE() {
    static const Regex printed(account_pattern(false));
    // OCR often reads a gap on one side of the prefix's hyphen ("670100 -2201234567/6210")
    // or the hyphen as a dot ("35.9876543210/2010"); the parts stay one account.
    static const Regex recognised(account_pattern(true));
    return reading_ocr_text() ? recognised : printed;
}

const Regex& FULL_DATE_RE() {
    static const Regex pattern(full_date_pattern());
    return pattern;
}

int to_int(std::string_view digits) {
    int value = 0;
    // from_chars leaves `value` untouched when it fails, which gives the 0 for empty or
    // overflowing input. It stops at the first character that is no digit.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

namespace {

// Points to the innermost LenientReading of this thread, null on the strict road. The object
// belongs to its scope, not to this pointer.
thread_local LenientReading* lenient_reading = nullptr;
thread_local bool ocr_text_reading = false;

}  // namespace

OcrTextReading::OcrTextReading(bool recognised) : previous_(ocr_text_reading) {
    // A scope for a text layer opened inside an OCR scope leaves the setting on; it cannot switch
    // it off for the outer one.
    ocr_text_reading = ocr_text_reading || recognised;
}

OcrTextReading::~OcrTextReading() {
    ocr_text_reading = previous_;
}

bool reading_ocr_text() {
    return ocr_text_reading;
}

LenientReading::LenientReading() : previous_(lenient_reading) {
    // While an inner reading lives, missing and found fields go to it alone; the outer one takes
    // over again when it ends. Scopes must therefore end in the reverse order of their start.
    lenient_reading = this;
}

LenientReading::~LenientReading() {
    lenient_reading = previous_;
}

bool reading_leniently() {
    return lenient_reading != nullptr;
}

bool note_missing_field(std::string_view name) {
    if (lenient_reading == nullptr) {
        return false;
    }
    std::vector<std::string>& missing = lenient_reading->missing_;
    if (std::find(missing.begin(), missing.end(), name) == missing.end()) {
        missing.emplace_back(name);
    }
    return true;
}

Date date_from_groups(const Regex::Match& m, int first_group) {
    try {
        // The groups run day, month, year, while make_date takes the year first.
        return make_date(to_int(m.view(first_group + 2)), to_int(m.view(first_group + 1)),
                         to_int(m.view(first_group)));
    } catch (const std::invalid_argument&) {
        if (!reading_leniently()) {
            throw;
        }
        // A field noted as missing, or a date misread into one that does not exist: no
        // date, for the person to type.
        return Date{};
    }
}

std::string without_white_space(std::string_view text) {
    std::string out;
    for (std::string_view word : split_words(text)) {
        out.append(word);
    }
    return out;
}

std::string with_plain_prefix(std::string_view account) {
    std::string out(account);
    const std::size_t separator = out.find_first_of("-.");
    const std::size_t end =
        separator == std::string::npos ? separator : out.find_first_not_of(' ', separator + 1);
    if (separator == 0 || end == std::string::npos) {
        return out;  // no prefix, or nothing after it
    }
    const std::size_t start = out.find_last_not_of(' ', separator - 1) + 1;
    return out.substr(0, start) + "-" + out.substr(end);
}

AccountToken split_account_token(std::string_view token) {
    // OCR and the text layer may print "123 / 0300"; the parts carry no white space.
    const std::string compact = without_white_space(token);
    const std::size_t slash = compact.rfind('/');
    return {with_plain_prefix(compact.substr(0, slash)), compact.substr(slash + 1)};
}

Decimal _money(std::string_view value) {
    if (value.empty() && reading_leniently()) {
        return Decimal();  // a field noted as missing
    }
    // Spaces and no-break spaces (C2 A0 in UTF-8) group the digits; drop them.
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == ' ') {
            continue;
        }
        // Both bytes of the no-break space are dropped together; a C2 left behind would make the
        // number unreadable.
        if (value[i] == '\xC2' && i + 1 < value.size() && value[i + 1] == '\xA0') {
            ++i;
            continue;
        }
        text.push_back(value[i]);
    }
    const std::size_t comma = text.rfind(',');
    const std::size_t dot = text.rfind('.');
    // With both separators present, the later one is the decimal point and the other groups
    // digits: "1.234,56" and "1,234.56" both become "1234.56". A comma alone is taken as the
    // decimal point, and a dot alone stays as it is.
    if (comma != std::string::npos && dot != std::string::npos) {
        const char decimal_point = comma > dot ? ',' : '.';
        const char other = comma > dot ? '.' : ',';
        std::erase(text, other);
        for (char& c : text) {
            if (c == decimal_point) {
                c = '.';
            }
        }
    } else if (comma != std::string::npos) {
        for (char& c : text) {
            if (c == ',') {
                c = '.';
            }
        }
    }
    auto parsed = Decimal::parse(text);
    if (!parsed) {
        throw ConversionError("Neplatná částka: " + std::string(value));
    }
    return *parsed;
}

Regex::Match _find(std::string_view text, const Regex& pattern, std::string_view name) {
    // Without Multiline, "^" and "$" would match at the ends of the whole text and not of its
    // lines, and a field that is there would be reported missing. The check comes before the
    // search, so a wrong pattern fails on any text.
    if (!(pattern.flags() & Regex::Multiline)) {
        throw InternalError("Interní chyba: vzor pro údaj " + std::string(name) +
                            " musí hledat po řádcích");
    }
    auto match = pattern.search(text);
    if (!match) {
        if (!note_missing_field(name)) {
            throw ConversionError("V PDF chybí údaj: " + std::string(name));
        }
        // Every group unset: each reads as empty text.
        Regex::Match empty;
        // The count covers all the slots, so a caller may ask for whichever group its pattern has.
        empty.spans.count = empty.spans.items.size();
        empty.spans.items.fill({std::string_view::npos, std::string_view::npos});
        return empty;
    }
    if (lenient_reading != nullptr) {
        // Counts successful searches, so a field looked for twice counts twice, unlike the missing
        // names.
        ++lenient_reading->found_;
    }
    return *match;
}

// The blocks hold views into `text`, which must outlive them. Lines before the first start line
// belong to no transaction and are dropped.
std::vector<TransactionBlock> transaction_blocks(std::string_view text, const Regex& start_line,
                                                 StartLineMatch how,
                                                 const StartLineCondition& condition) {
    // OCR may run the last detail line of a row into the next start line ("splatnost 25. 3.
    // 25. 3. 2025 Odchozí úhrada ..."): words before a start line found inside a line still
    // belong to the row above. A speck or two before it are no words.
    static const Regex words_before("\\p{L}{3}");
    std::vector<TransactionBlock> blocks;
    for (std::string_view line : split_lines(text)) {
        auto match =
            how == StartLineMatch::AtLineStart ? start_line.match(line) : start_line.search(line);
        // A line that matches but fails the condition is not lost: it becomes a detail line of the
        // block above, if there is one.
        if (match && (!condition || condition(*match, line))) {
            const std::string_view before = line.substr(0, match->start());
            // This has to come before the new block is added, while back() is still the row above.
            // For a match at the line start `before` is empty and nothing is added.
            if (reading_ocr_text() && !blocks.empty() && words_before.search(before)) {
                blocks.back().details.push_back(before);
            }
            blocks.push_back(TransactionBlock{line, std::move(*match), {}});
        } else if (!blocks.empty()) {
            blocks.back().details.push_back(line);
        }
    }
    return blocks;
}

std::string month_name_year_pattern() {
    return R"((?<!\p{L})(?:)" + std::string(CZECH_MONTH_NAMES_RE) + R"()\s+([0-9]{4})(?![\d/]))";
}

std::string_view without_ocr_speck_before(std::string_view line) {
    static const Regex speck_before("^[^\\p{L}\\p{N}\\s]{1,2}\\s*(?=[\\p{L}\\p{N}])");
    if (const std::optional<Regex::Match> speck = speck_before.match(line)) {
        line.remove_prefix(speck->end());
    }
    return line;
}

std::string_view without_far_ocr_specks(std::string_view line) {
    static const Regex at_end("^(.*?\\S)[ \\t]{6,}(\\S+(?:[ \\t]{1,5}\\S+)?)[ \\t]*$");
    static const Regex at_start("^[ \\t]*(\\S+)[ \\t]{6,}(?=\\S)");
    // No more than this many characters, blanks aside, are taken for specks: after the text,
    // and (a word alone, where a line's first words may be short) before it.
    constexpr std::size_t MOST_SPECK_CHARACTERS = 5;
    constexpr std::size_t MOST_SPECK_CHARACTERS_BEFORE = 3;
    // A line of a page, a few hundred bytes at most; the pattern's work grows with the
    // square of a line's length.
    constexpr std::size_t MOST_LINE_BYTES = 400;
    const auto specks = [&](std::string_view piece, std::size_t most) {
        return code_point_count(without_white_space(piece)) <= most;
    };
    while (line.size() <= MOST_LINE_BYTES) {
        if (const auto m = at_end.fullmatch(line); m && specks(m->view(2), MOST_SPECK_CHARACTERS)) {
            line = line.substr(0, m->end(1));
        } else if (const auto start = at_start.match(line);
                   start && specks(start->view(1), MOST_SPECK_CHARACTERS_BEFORE)) {
            line.remove_prefix(start->end());
        } else {
            break;
        }
    }
    return line;
}

std::string blank_later_ocr_page_headings(std::string_view text, std::string_view heading,
                                          std::size_t most_lines) {
    const std::string w(WS);
    static const Regex later_page("---" + w + "+OCR" + w + "+STRANA" + w + "+([0-9]+)/[0-9]+" + w +
                                  "+---");
    const std::vector<std::string_view> lines = split_lines(text);
    std::vector<bool> blanked(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto marker = later_page.fullmatch(trim(lines[i]));
        if (!marker || marker->view(1) == "1") {
            continue;
        }
        for (std::size_t j = i + 1; j < lines.size() && j <= i + most_lines; ++j) {
            if (trim(lines[j]).starts_with(heading)) {
                std::fill(blanked.begin() + static_cast<std::ptrdiff_t>(i + 1),
                          blanked.begin() + static_cast<std::ptrdiff_t>(j), true);
                break;
            }
        }
    }
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!blanked[i]) {
            kept.append(lines[i]);
        }
        kept += '\n';
    }
    return kept;
}

}  // namespace vyp
