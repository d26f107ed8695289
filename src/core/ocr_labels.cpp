#include "core/ocr_labels.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/plausibility.h"
#include "core/regex.h"
#include "core/text.h"
#include "core/tokens.h"

namespace vyp {

namespace {

// What OCR may read for a letter of a label: the letter with or without its diacritics,
// and the shapes it is confused with (a háček is often read as an acute). A small letter
// whose capital has the same shape may be read as that capital ("Česká Spořitelna"), an s
// as "$" or "5" ("Vážíme $1", "Vážíme 51"); never the first letter of a label, as labels
// of two layouts may differ in its case alone ("Zapsaná v obchodním", "zapsaná v
// obchodním").
struct LetterShapes {
    std::string_view letters;   // every letter of the family, first the plain one
    std::string_view pattern;   // a character class
    std::string_view capitals;  // a character class, past a label's first letter; or none
};

// clang-format off
constexpr std::array<LetterShapes, 29> LETTER_SHAPES = {{
    {"aáäà", "[aáäà]", ""},       {"AÁÄ", "[AÁÄ]", ""},
    {"cčć", "[cčćé]", "[CČ]"},    {"CČ", "[CČ]", ""},
    {"dď", "[dď]", ""},           {"DĎ", "[DĎ0]", ""},
    {"eéěëè", "[eéěëè]", ""},     {"EÉĚË", "[EÉĚË]", ""},
    {"iíì", "[iíìl1!|]", ""},     {"IÍ", "[IÍl1!|]", ""},
    {"l", "[l1I|!í]", ""},        {"L", "[L]", ""},
    {"nň", "[nň]", ""},           {"NŇ", "[NŇ]", ""},
    {"oóôö", "[oóôö0]", "[OÓ]"},  {"OÓÔÖ", "[OÓÔÖ0]", ""},
    {"rř", "[rř]", ""},           {"RŘ", "[RŘ]", ""},
    {"sš", "[sš]", "[SŠ$5]"},     {"SŠ", "[SŠ5]", ""},
    {"tť", "[tť]", ""},           {"TŤ", "[TŤ]", ""},
    {"uúůü", "[uúůü]", "[UÚŮ]"},  {"UÚŮÜ", "[UÚŮÜ]", ""},
    {"yý", "[yý]", ""},           {"YÝ", "[YÝ]", ""},
    {"zž", "[zž]", "[ZŽ]"},       {"ZŽ", "[ZŽ]", ""},
    {"B", "[B8]", ""},
}};
// clang-format on

// Labels of this many letters at least are found with one letter misread into any other.
constexpr std::size_t LEAST_LETTERS_FOR_A_MISREAD_ONE = 10;

// Blanks within one line, and the rule a table heading may print between its words, a
// hyphen read for a blank ("Číslo-účtu") or a speck read as a dot or comma beside one
// ("Počet. položek").
constexpr std::string_view GAP = "(?:[ \\t\\x{A0}]*[|¦!.,-][ \\t\\x{A0}]*|[ \\t\\x{A0}]*)";
constexpr std::string_view BLANKS = "[ \\t\\x{A0}]*";

bool is_word_character(std::string_view character) {
    static const Regex word("[\\p{L}\\p{N}]");
    return word.fullmatch(character).has_value();
}

// `first`: the label's first letter.
std::string shapes_of(std::string_view character, bool first) {
    for (const LetterShapes& shapes : LETTER_SHAPES) {
        if (shapes.letters.find(character) != std::string_view::npos) {
            return first || shapes.capitals.empty() ? std::string(shapes.pattern)
                                                    : "(?:" + std::string(shapes.pattern) + "|" +
                                                          std::string(shapes.capitals) + ")";
        }
    }
    if (character == ":") {
        // Its two dots read as an "í" before the value ("VSí12").
        return std::string(BLANKS) + "(?:[:;]|í(?=[ \\t0-9]))";
    }
    if (character == ".") {
        return "[.,]";
    }
    if (character == "/") {
        return std::string(BLANKS) + "[/|lI1]" + std::string(BLANKS);
    }
    // The few labels with digits ("Ref1:") may have them misread as letters ("Refl:",
    // "Refi:"), a 1 even as two strokes ("Ref1l:").
    if (character == "1") {
        return "[1lIií|!]{1,2}";
    }
    if (character == "0") {
        return "[0OoD]";
    }
    if (character == "_") {
        return "[_ \\t\\x{A0}]?";
    }
    if (character == "-") {
        return "[-\\x{2013}]";
    }
    std::string escaped;
    for (const char byte : character) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80 && !std::isalnum(c)) {
            escaped.push_back('\\');
        }
        escaped.push_back(byte);
    }
    return escaped;
}

// The label's characters one by one (UTF-8 sequences kept whole).
std::vector<std::string_view> characters_of(std::string_view text) {
    std::vector<std::string_view> characters;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        decode_utf8(text, pos);
        characters.push_back(text.substr(start, pos - start));
    }
    return characters;
}

// What OCR may read for a letter of a long label: another letter, a digit of a like
// shape ("Obraty 7a období"), or a speck of a broken stroke ("Prichoz. úhrada").
constexpr std::string_view MISREAD_LETTER = "[\\p{L}\\p{N}.,:;'’`]";

}  // namespace

std::string ocr_label_pattern(std::string_view label) {
    const std::vector<std::string_view> characters = characters_of(label);
    if (characters.empty()) {
        return {};
    }
    // The label's pieces in order, each a gap or a character's shapes, and which of them
    // are letters that may stand misread.
    std::vector<std::string> pieces;
    std::vector<std::size_t> letters;
    bool in_gap = false;
    for (const std::string_view character : characters) {
        if (character == " ") {
            in_gap = true;
            continue;
        }
        if (in_gap) {
            pieces.emplace_back(GAP);
            in_gap = false;
        }
        const bool first = character.data() == characters.front().data();
        if (!first && is_word_character(character) &&
            !std::isdigit(static_cast<unsigned char>(character.front()))) {
            letters.push_back(pieces.size());
        }
        pieces.push_back(shapes_of(character, first));
    }
    const auto joined = [&](std::optional<std::size_t> misread) {
        std::string body;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            body += i == misread ? std::string(MISREAD_LETTER) : pieces[i];
        }
        return body;
    };
    std::string body = joined(std::nullopt);
    // A long label may stand with any one letter but its first misread beyond its shapes
    // ("Suma vydajt", "Příjmy celken"): no two labels are that close.
    if (letters.size() + 1 >= LEAST_LETTERS_FOR_A_MISREAD_ONE) {
        body = "(?:" + body;
        for (const std::size_t letter : letters) {
            body += "|" + joined(letter);
        }
        body += ")";
    }
    std::string pattern;
    if (is_word_character(characters.front())) {
        pattern += "(?<![\\p{L}\\p{N}])";
    }
    pattern += body;
    if (is_word_character(characters.back())) {
        pattern += "(?![\\p{L}\\p{N}])";
    }
    return pattern;
}

namespace {

// A speck stuck to the front of a label that follows a blank ("-Měna CZK"), or two with a
// blank ("-- Měna CZK"), taken out with the label (group 1).
constexpr std::string_view SPECK_BEFORE_LABEL =
    "(?:(?<=[ \\t])([-'\"`´‘’“”„~]{1,2}|[-'\"`´‘’“”„~]{2}[ \\t]))?";

// The compiled pattern of a label, compiled once per process: every OCR reading of every
// scan restores the same labels.
const Regex& label_regex(std::string_view label) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const Regex>, std::less<>> compiled;
    const std::lock_guard lock(mutex);
    auto found = compiled.find(label);
    if (found == compiled.end()) {
        found = compiled
                    .emplace(std::string(label),
                             std::make_unique<const Regex>(std::string(SPECK_BEFORE_LABEL) +
                                                           ocr_label_pattern(label)))
                    .first;
    }
    return *found->second;
}

}  // namespace

std::string restore_ocr_labels(std::string_view text, std::span<const std::string_view> labels) {
    std::vector<std::string_view> longest_first(labels.begin(), labels.end());
    std::stable_sort(longest_first.begin(), longest_first.end(),
                     [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    std::string restored(text);
    for (const std::string_view label : longest_first) {
        restored = label_regex(label).replace_all(restored, [&](const Regex::Match& m) {
            // A blank for each character of the speck keeps the columns where they are.
            return std::string(characters_of(m.view(1)).size(), ' ') + std::string(label);
        });
    }
    return restored;
}

std::string restore_ocr_symbol_dashes(std::string_view text) {
    static const Regex colon_for_dash(
        "(?<=[ \\t])[:;=](?=(?:[ \\t]+-)+[ \\t]*$)|(?<=[ \\t])-(?:[ \\t]+-)*[ \\t]+\\K=(?=[ "
        "\\t]*$)",
        Regex::Multiline);
    return colon_for_dash.replace_all(text, [](const Regex::Match&) { return std::string("-"); });
}

std::string blank_ocr_specks(std::string_view text) {
    // Alone between blanks; a table rule stuck to the dash printed for an empty symbol
    // ("|-"); a quote stuck to an amount ("\"12 450,80 EUR", "»-35.000,00", "„+97 680,00"),
    // a speck to it or its sign (".3 337,50", "_-2 300,00", ".+97 680,00"), or a second
    // minus ("--35.000,00"); stuck to the first word of a line ("\"Název účtu:"), where a
    // label is looked for; read as a lone character before the date that opens a line ("7
    // 31.12.2024"), or as marks stuck to it ("„07.3.2025", "-5.3.2025", "(5.6.2024"), where
    // a movement begins; a letter far from any other text, where no column prints one alone
    // ("Česká koruna   s -1 250,40", "internetu           a"); stuck to the currency code
    // that ends a line after an amount ("20 000,00 CZK-", "3,10 CZK. ©", the other speck
    // going too; a letter stuck to a code: "12,35 CZKŽ") or a dash past it ("-1,85 CZK
    // -"), or stuck to a group of a card number ("Karta 5169. XXXX XXXX 1234"); or a dash
    // or plus, alone or with a speck, before the words that open a line or follow its
    // opening date ("- Ověření karty", "-© Komerční banka", "3.4.2025 - Odchozí úhrada", "+
    // Zpráva pro příjemce", or stuck to the word after the dates: "5.3.2025 -TRVALÝ"), or
    // between the booking and value dates of a line that goes on with words and an amount
    // ("5.3.2025 - 5.3.2025   TRVALÝ PŘÍKAZ 0005   -35.000,00"; a period has no amount), or
    // before a reference that opens a line ("-© 8123456709 | Karetní transakce"), where no
    // layout prints one, as none prints a small letter far before it ("i   27001299002");
    // or a mark with a wide gap after it between a label's colon and its value ("Počáteční
    // zůstatek: *'    85 420,15", "zůstatek: - 85 420,15", "přišlo: *'     .     +24
    // 000,00", a lone speck in the gap too, or a small letter with a mark: "zůstatek:
    // m-     12 450,80"), where a sign stands against its digits; or a colon stuck to the
    // kind of movement on the line a date opens, with a wide gap before the account
    // ("3.4.2025 Odchozí úhrada: 3707634174/0300"), where no layout prints a label; or
    // stuck to a label's colon ("Příjmy celkem:,   24 153,10").
    static const Regex speck(
        "(?:^|(?<=[ \\t]))[:;.,'\"`´‘’“”„«»~|¦!©®°•·_=]{1,2}(?=[ \\t]|$)"
        "|(?:^|(?<=[ \\t]))[|¦](?=-(?:[ \\t]|$))"
        "|(?<=[ \\t])(?:['\"`´‘’“”„«»]{1,2}|[._,~]{1,2})"
        "(?=[-+]?[0-9]{1,3}(?:[ .][0-9]{3})*,[0-9]{2}(?![0-9]))"
        "|(?<=[ \\t])-(?=-[0-9]{1,3}(?:[ .][0-9]{3})*,[0-9]{2}(?![0-9]))"
        "|^[ \\t]*\\K['\"`´‘’](?=\\p{L})"
        "|^[ \\t]*\\K[\\p{L}\\p{N}](?=[ \\t]+[0-9]{1,2}\\. ?[0-9]{1,2}\\. ?[0-9]{4}(?![0-9]))"
        "|^[ \\t]*\\K[-'\"`´‘’“”„«»~_*(]{1,2}(?=[ \\t]*[0-9]{1,2}\\. ?[0-9]{1,2}\\. "
        "?[0-9]{4}(?![0-9]))"
        "|(?<=[ \\t]{3})\\p{L}(?=[ \\t]{3}|[ \\t]*$)"
        "|[0-9],[0-9]{2}[ \\t]+[A-Z]{3}\\K[-'\"`´‘’.,:;~_]{1,2}"
        "(?=[ \\t]*(?:[ \\t][©®°•·¦!~_=*|][ \\t]*)?$)"
        "|[0-9],[0-9]{2}[ \\t]+[A-Z]{3}[ \\t]+\\K[-–](?=[ \\t]*$)"
        "|[0-9],[0-9]{2}[ \\t]+(?:CZK|EUR(?!O))\\K\\p{L}(?=[ \\t]*$)"
        "|(?<![0-9])[0-9]{4}\\K[.,](?=(?:[ \\t][0-9X*]{4}){3}(?![0-9X*]))"
        "|^[ \\t]*(?:[0-9]{1,2}\\. ?[0-9]{1,2}\\.(?: ?[0-9]{4})?[ \\t]+)?\\K[-–+]"
        "[:;.,'\"`´‘’“”„«»~|¦!©®°•·_=*]?(?=[ \\t]+\\p{L}{2})"
        "|^[ \\t]*(?:[0-9]{1,2}\\. ?[0-9]{1,2}\\.(?: ?[0-9]{4})?[ .\\t]+){1,2}\\K-(?=\\p{L}{2})"
        "|^[ \\t]*[0-9]{1,2}\\. ?[0-9]{1,2}\\. ?[0-9]{4}[ \\t]+\\K[-–](?=[ \\t]+[0-9]{1,2}\\. "
        "?[0-9]{1,2}\\. ?[0-9]{4}[ \\t]+\\p{L}{2}[^\\n]*[0-9],[0-9]{2}[ \\t]*(?:[A-Z]{3}|Kč)?[ "
        "\\t]*$)"
        "|^[ \\t]*\\K(?:[-–+][©®°•·|¦!~_=*]?|[©®°•·¦!~_=*])(?=[ \\t]+[0-9]{6,}(?![0-9]|[,.][0-9]))"
        "|^[ \\t]*\\K\\p{Ll}(?=[ \\t]{3,}[0-9]{6,}(?![0-9]|[,.][0-9]))"
        "|(?<=\\p{L}:)[ \\t]+\\K[-–*'\"`´‘’.,;~_°•·|]{1,2}"
        "(?=(?:[ \\t]{2,}[.,'`´‘’~_°•·]{1,2})?[ \\t]{2,}[-+]?[0-9])"
        "|(?<=\\p{L}:)[.,;'`´‘’]{1,2}(?=[ \\t])"
        "|(?<=\\p{L}:)[ \\t]{3,}\\K\\p{Ll}[-–*'\"`´‘’.,;~_°•·|]{1,2}(?=[ \\t]{3,}[-+]?[0-9])",
        Regex::Multiline);
    const std::string dashed = restore_ocr_symbol_dashes(text);
    const auto blank = [](const Regex::Match& match) {
        return std::string(characters_of(match.view()).size(), ' ');
    };
    // Apart, as it spans the line up to the colon.
    static const Regex colon_after_kind(
        "^[ \\t]*[0-9]{1,2}\\. ?[0-9]{1,2}\\. ?[0-9]{4}[ \\t]+[^\\n]*?\\p{L}\\K[:;]"
        "(?=[ \\t]{3,}[0-9])",
        Regex::Multiline);
    // A speck read as a minus between the groups of a label's value ("zůstatek:   125
    // -430,50"): no minus stands there. It goes, lest a blank split the amount.
    static const Regex minus_between_groups(
        "(?<=\\p{L}:)[ \\t]+-?[0-9]{1,3} \\K-(?=[0-9]{3}(?:[ .][0-9]{3})*,[0-9]{2}(?![0-9]))");
    return minus_between_groups.replace_all(
        colon_after_kind.replace_all(speck.replace_all(dashed, blank), blank),
        [](const Regex::Match&) { return std::string(); });
}

std::string restore_ocr_legal_forms(std::string_view text) {
    // Each letter of a form with its misreadings; a form stands as a word of its own.
    static const std::string before = "(?<![\\p{L}\\p{N}.])";
    static const std::string after = "(?![\\p{L}\\p{N}])";
    // A speck beside the closing dot reads as a second one ("ALZA.CZ A.S.."); an
    // ellipsis stays.
    static const std::string doubled_dot = "(?:(?<=\\.)\\.(?!\\.))?";
    // A dot read as a colon or semicolon (the closing one where it ends the field), or the
    // first one with a speck above it as an "i" ("sir.o.").
    static const Regex sro(before +
                           "([sS5$])(?:[.,:;]|i(?=[rR][.,:;][oO0]))([rR])[.,:;]([oO0])"
                           "([:;](?=\\s*$)|[.,]?)" +
                           doubled_dot + after);
    static const Regex spol_sro(before + "spol[.,] ([sS5]) ([rR])[.,]([oO0])([.,]?)" + doubled_dot +
                                after);
    // A comma that ends the field was its closing dot ("KOVO MORAVA a.s,").
    static const Regex as(before + "([aA])[.,]([sS5])(?:\\." + doubled_dot + "|,$)" + after);
    // The capitals of the r decide: "S.R.O." stays in capitals.
    const auto form = [](const Regex::Match& m, std::string_view lower, std::string_view upper) {
        std::string restored(m.view(2) == "R" ? upper : lower);
        if (!m.view(4).empty()) {
            restored += '.';
        }
        return restored;
    };
    std::string restored = spol_sro.replace_all(
        text, [&](const Regex::Match& m) { return form(m, "spol. s r.o", "spol. S R.O"); });
    restored =
        sro.replace_all(restored, [&](const Regex::Match& m) { return form(m, "s.r.o", "S.R.O"); });
    restored = as.replace_all(restored, [](const Regex::Match& m) {
        return m.view(1) == "A" ? std::string("A.S.") : std::string("a.s.");
    });
    // A speck read as a dot after a name in capitals, just before its form ("ELEKTRO PLUS.
    // s.r.o."): no such name ends in a dot.
    static const Regex dot_before_form(
        "(?<![\\p{L}\\p{N}.])\\p{Lu}{3,}\\K\\.(?= (?:s\\.r\\.o|S\\.R\\.O|a\\.s\\.|A\\.S\\.)" +
        after + ")");
    return dot_before_form.replace_all(restored, [](const Regex::Match&) { return std::string(); });
}

std::string restore_ocr_capitals(std::string_view text) {
    // A word of capitals never opens with a zero; a number, code or date has more digits.
    static const Regex zero("(?<![\\p{L}\\p{N}])0(?=\\p{Lu}{2,}(?![\\p{L}\\p{N}]))");
    // Nor holds a five between its capitals, in a word of four at least (a zero there may be
    // a code's: "A0SSZ").
    static const Regex within("(?<![\\p{L}\\p{N}])\\p{Lu}+\\K5(?=\\p{Lu}+(?![\\p{L}\\p{N}]))");
    // Nor opens with a bracket that no closing one follows.
    static const Regex bracket("(?<![\\p{L}\\p{N}])\\((?=\\p{Lu}+(?![\\p{L}\\p{N}])[^)]*$)");
    std::string restored =
        zero.replace_all(text, [](const Regex::Match&) { return std::string("O"); });
    restored = within.replace_all(restored, [&](const Regex::Match& m) {
        const std::size_t word_start = restored.rfind(' ', m.start());
        const std::size_t start = word_start == std::string::npos ? 0 : word_start + 1;
        const std::size_t end = std::min(restored.find(' ', m.start()), restored.size());
        constexpr std::size_t SHORTEST_WORD = 4;
        if (code_point_count(std::string_view(restored).substr(start, end - start)) <
            SHORTEST_WORD) {
            return m.str(0);
        }
        return std::string("S");
    });
    return bracket.replace_all(restored, [](const Regex::Match&) { return std::string("C"); });
}

std::string restore_ocr_abbreviations(std::string_view text) {
    // A web address ("CEZ.CZ") keeps its plain letters.
    static const Regex abbreviation(
        "(?<![\\p{L}\\p{N}.])(?:(FU)(?= pro )|(CSSZ|CEZ|CSOB|CNB)|([O0]PH))"
        "(?![\\p{L}\\p{N}]|\\.\\p{L})");
    return abbreviation.replace_all(text, [](const Regex::Match& m) {
        // "FÚ" has its mark on the second letter; the others open with a "Č".
        if (m.has(1)) {
            return std::string("FÚ");
        }
        return m.has(2) ? "Č" + std::string(m.view(2).substr(1)) : std::string("DPH");
    });
}

std::string restore_ocr_month_case(std::string_view text) {
    // A capital and small letters only, after a small letter, a digit or a comma.
    static const Regex capital_month(R"((?<=[\p{Ll}\d,] )(?=\p{Lu}\p{Ll}+(?!\p{L}))(?i:)" +
                                     std::string(CZECH_MONTH_NAMES_RE) + R"()(?!\p{L}))");
    return capital_month.replace_all(text, [](const Regex::Match& m) {
        std::u32string month = to_u32(m.view());
        month[0] = lower_letter(month[0]);
        return to_utf8(month);
    });
}

std::string restore_ocr_years_after_months(std::string_view text, int year) {
    constexpr int EARLIEST_YEAR_MEANT = 1900;
    constexpr int LATEST_YEAR_MEANT = 2099;
    static const Regex month_name_year(month_name_year_pattern(), Regex::Caseless);
    return month_name_year.replace_all(text, [&](const Regex::Match& m) {
        // The month's name and the blanks before the year, kept as read.
        const std::string month = m.str(0).substr(0, m.start(1) - m.start());
        // A year of this century or the last may be meant ("splatnost únor 2035").
        const int read = to_int(m.view(1));
        if (read >= EARLIEST_YEAR_MEANT && read <= LATEST_YEAR_MEANT) {
            return m.str(0);
        }
        std::optional<int> meant;
        for (const int candidate : {year - 1, year, year + 1}) {
            if (candidate == read) {
                return m.str(0);
            }
            if (years_one_digit_apart(candidate, read)) {
                if (meant) {
                    return m.str(0);
                }
                meant = candidate;
            }
        }
        return meant ? month + std::to_string(*meant) : m.str(0);
    });
}

namespace {

// A text's letters and digits in lower case without their marks.
std::u32string folded_letters_and_digits(std::string_view text) {
    std::u32string folded;
    for (const char32_t c : to_u32(text)) {
        const char32_t lower = lower_letter(c);
        if (lower != upper_letter(c) || (c >= U'0' && c <= U'9')) {
            folded.push_back(unmarked_letter(lower));
        }
    }
    return folded;
}

}  // namespace

std::string restore_statement_word_marks(std::string_view text) {
    // The forms statements print of "účet", "úrok", "úvěr" and "územní".
    static const std::vector<std::u32string> words = {
        U"účet", U"účtu",  U"účtem",  U"účty",  U"účtů",  U"účtům",  U"účtech",
        U"úrok", U"úroku", U"úrokem", U"úroky", U"úroků", U"úrokům", U"úrocích",
        U"úvěr", U"úvěru", U"úvěrem", U"úvěry", U"úvěrů", U"územní"};
    static const Regex word(R"((?<![\p{L}\p{N}])\p{L}{3,8}(?![\p{L}\p{N}]))");
    return word.replace_all(text, [](const Regex::Match& m) {
        const std::u32string read = to_u32(m.view());
        std::u32string lower;
        for (const char32_t c : read) {
            lower.push_back(lower_letter(c));
        }
        // Each opens with a "ú", which OCR reads as a "u" most of all; a word read with it
        // stays ("úcty" is a word of its own).
        if (lower.front() != U'u' || std::find(words.begin(), words.end(), lower) != words.end()) {
            return m.str(0);
        }
        const std::u32string* best = nullptr;
        std::size_t best_added = 0;
        bool tie = false;
        for (const std::u32string& candidate : words) {
            if (candidate.size() != lower.size()) {
                continue;
            }
            std::size_t added = 0;
            bool fits = true;
            for (std::size_t i = 0; i < lower.size() && fits; ++i) {
                if (lower[i] == candidate[i]) {
                    continue;
                }
                // OCR dropped a mark here, or read a caron as an acute ("Uvér"); any other
                // mark it read must be the word's.
                fits = lower[i] == unmarked_letter(candidate[i]) ||
                       (lower[i] == U'é' && candidate[i] == U'ě');
                ++added;
            }
            if (!fits) {
                continue;
            }
            if (best == nullptr || added < best_added) {
                best = &candidate;
                best_added = added;
                tie = false;
            } else if (added == best_added) {
                tie = true;
            }
        }
        if (best == nullptr || tie) {
            return m.str(0);
        }
        std::u32string restored = *best;
        for (std::size_t i = 0; i < read.size(); ++i) {
            if (read[i] != lower[i]) {
                restored[i] = upper_letter(restored[i]);
            }
        }
        return to_utf8(restored);
    });
}

std::optional<std::string_view> misread_ocr_label(std::string_view text,
                                                  std::span<const std::string_view> labels) {
    constexpr std::size_t LETTERS_PER_MISREADING = 8;
    const std::u32string read = folded_letters_and_digits(text);
    std::optional<std::string_view> closest;
    std::size_t closest_distance = 0;
    bool tie = false;
    for (const std::string_view label : labels) {
        if (trim(text) == label) {
            return std::nullopt;
        }
        const std::u32string letters = folded_letters_and_digits(label);
        const std::size_t distance = edit_distance(read, letters);
        if (distance > letters.size() / LETTERS_PER_MISREADING) {
            continue;
        }
        if (!closest || distance < closest_distance) {
            closest = label;
            closest_distance = distance;
            tie = false;
        } else if (distance == closest_distance) {
            tie = true;
        }
    }
    return tie ? std::nullopt : closest;
}

MarkedSpellings marked_spellings(std::string_view text,
                                 const std::optional<std::filesystem::path>& dictionary) {
    static const Regex word(R"((?<!\p{L})\p{L}{3,24}(?!\p{L}))");
    MarkedSpellings spellings;
    if (!dictionary) {
        return spellings;
    }
    std::map<std::string_view, bool> known;
    for (const Regex::Match& m : word.find_all(text)) {
        std::u32string lower;
        std::u32string plain;
        for (const char32_t c : to_u32(m.view())) {
            lower.push_back(lower_letter(c));
            plain.push_back(unmarked_letter(lower.back()));
        }
        if (lower == plain) {
            continue;
        }
        const auto [at, first_seen] = known.try_emplace(m.view(), false);
        if (first_seen) {
            at->second = dictionary_knows_word(m.view(), dictionary);
        }
        if (at->second) {
            ++spellings[plain][lower];
        }
    }
    return spellings;
}

std::string restore_marks_seen_elsewhere(std::string_view text, const MarkedSpellings& spellings) {
    static const Regex word(R"((?<![\p{L}\p{N}.@])\p{L}{3,24}(?![\p{L}\p{N}@]|\.\p{L}))");
    return word.replace_all(text, [&](const Regex::Match& m) {
        const std::u32string read = to_u32(m.view());
        const auto found = spellings.find(lower_unmarked(m.view()));
        if (found == spellings.end()) {
            return m.str();
        }
        const std::u32string* most_seen = nullptr;
        std::size_t most = 0;
        std::size_t next = 0;
        for (const auto& [spelling, times] : found->second) {
            if (times > most) {
                next = most;
                most = times;
                most_seen = &spelling;
            } else {
                next = std::max(next, times);
            }
        }
        if (most < 2 * next) {
            return m.str();
        }
        const std::u32string& marked = *most_seen;
        // A word read with marks takes the spelling only where each mark it shows stands
        // where the spelling has one too (a caron read as an acute: "Naméšť" for "Náměšť"),
        // never one the spelling lacks ("dráha" is no "drahá").
        for (std::size_t i = 0; i < read.size(); ++i) {
            const char32_t letter = lower_letter(read[i]);
            if (unmarked_letter(letter) != letter && unmarked_letter(marked[i]) == marked[i]) {
                return m.str();
            }
        }
        std::u32string restored;
        for (std::size_t i = 0; i < read.size(); ++i) {
            restored.push_back(lower_letter(read[i]) != read[i] ? upper_letter(marked[i])
                                                                : marked[i]);
        }
        return to_utf8(restored);
    });
}

std::string restore_blanks_after_dots(std::string_view text, std::span<const OcrPage> pages) {
    // Dates and numbers are short; a longer run is left as it is, which bounds the work.
    constexpr std::size_t kLongestDottedRun = 32;
    static const Regex joined_at_dot(R"(\d\.\d)");
    static const Regex run(R"(\S+)");
    if (!joined_at_dot.contains(text)) {
        return std::string(text);
    }
    std::vector<std::string_view> read;
    for (const OcrPage& page : pages) {
        for (const OcrWord& word : page.words) {
            read.push_back(word.text);
        }
    }
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The words OCR read for `token`, when it read it as more than one and nowhere as one:
    // each after the first opens with a digit and follows a digit and a dot.
    const auto read_apart = [&](std::string_view token) -> std::optional<std::string> {
        if (token.size() > kLongestDottedRun ||
            std::find(read.begin(), read.end(), token) != read.end()) {
            return std::nullopt;
        }
        for (std::size_t first = 0; first < read.size(); ++first) {
            std::size_t at = 0;
            std::string spaced;
            for (std::size_t next = first; next < read.size() && at < token.size(); ++next) {
                const std::string_view word = read[next];
                const bool after_dot =
                    at >= 2 && token[at - 1] == '.' && digit(token[at - 2]) && digit(token[at]);
                if (word.empty() || token.substr(at, word.size()) != word ||
                    (at > 0 && !after_dot)) {
                    break;
                }
                spaced += (at > 0 ? " " : "") + std::string(word);
                at += word.size();
            }
            if (at == token.size() && spaced.size() > token.size()) {
                return spaced;
            }
        }
        return std::nullopt;
    };
    return run.replace_all(text, [&](const Regex::Match& m) {
        if (!joined_at_dot.contains(m.view())) {
            return m.str();
        }
        return read_apart(m.view()).value_or(m.str());
    });
}

std::string mark_unreadable_dates(std::string_view text) {
    static const Regex run(
        "^([ \\t]*)(([0-9][0-9.,:;']{0,5}(199[0-9]|20[0-9]{2}))[.,:;'\"“”]?)"
        "(?=[ \\t]+[\\p{L}0-9])",
        Regex::Multiline);
    static const Regex readable("[0-9]{1,2}[.,][0-9]{1,2}[.,][0-9]{4}");
    return run.replace_all(text, [](const Regex::Match& m) {
        const std::string_view printed = m.view(2);
        const std::string_view date = m.view(3);
        const auto digits =
            std::count_if(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits < 5 || readable.fullmatch(date)) {
            return std::string(m.view(0));
        }
        std::string marked = "0.0." + m.str(4);
        // Padded to the printed run's width in characters, so that columns stay.
        const std::size_t width = code_point_count(printed);
        if (marked.size() < width) {
            marked.append(width - marked.size(), ' ');
        }
        return std::string(m.view(1)) + marked;
    });
}

std::string restore_ocr_date_separators(std::string_view text) {
    static const Regex date(
        "(?<![\\p{L}\\p{N}.,])([0-9]{1,2})([.,][.:;'`´’°]?)( ?)([0-9]{1,2})([.,][.:;'`´’°]?)"
        "( ?)((?:19|20)[0-9]{2})(?![0-9]|[.,][0-9])");
    static const std::string DATE = "[0-9]{1,2}\\.[0-9]{1,2}\\.(?:19|20)[0-9]{2}";
    static const Regex joined_dates("^([ \\t]*" + DATE + ")\\.(" + DATE + ")\\.?(?=[ \\t])",
                                    Regex::Multiline);
    const std::string separated = date.replace_all(text, [](const Regex::Match& m) {
        if (m.view(2) == "," && m.view(5) == ",") {
            return std::string(m.view(0));
        }
        // A speck read as a second dot or a mark after one ("1..4.2025", "15.:12.2023")
        // goes too; the line keeps its length.
        const std::size_t specks =
            characters_of(m.view(2)).size() + characters_of(m.view(5)).size() - 2;
        return m.str(1) + "." + m.str(3) + m.str(4) + "." + m.str(6) + m.str(7) +
               std::string(specks, ' ');
    });
    const std::string joined_apart = joined_dates.replace_all(separated, [](const Regex::Match& m) {
        return m.str(1) + " " + m.str(2) + std::string(m.end() - m.end(2), ' ');
    });
    // A speck read as a dot after the date that opens a movement's line ("31.3.2025. Úrok").
    static const Regex dot_after_date("^([ \\t]*" + DATE + ")\\.(?=[ \\t]+\\p{L})",
                                      Regex::Multiline);
    const std::string split = dot_after_date.replace_all(
        joined_apart, [](const Regex::Match& m) { return m.str(1) + " "; });
    // A slash read for the dot after the month of a date that opens a line ("22. 3/ 2025").
    static const Regex slash_after_month(
        "^([ \\t]*[0-9]{1,2}\\. ?[0-9]{1,2})/( ?(?:19|20)[0-9]{2})(?![0-9])", Regex::Multiline);
    const std::string slash_mended = slash_after_month.replace_all(
        split, [](const Regex::Match& m) { return m.str(1) + "." + m.str(2); });
    // A speck read as a digit before the first of two dates that open a line, where that
    // date is the second with a day no month has ("75.3.2025 5.3.2025").
    static const Regex speck_before_date(
        "^([ \\t]*)([0-9])(([0-9]{1,2})\\.[0-9]{1,2}\\.(?:19|20)[0-9]{2})(?=[ \\t]+\\3(?![0-9]))",
        Regex::Multiline);
    const std::string unspecked =
        speck_before_date.replace_all(slash_mended, [](const Regex::Match& m) {
            if (std::stoi(m.str(2) + m.str(4)) <= 31) {
                return m.str(0);
            }
            return m.str(1) + " " + m.str(3);
        });
    // A date alone on its line (a value date under a movement) with specks stuck to it
    // ("3.) 2.) 2025", "25.3.2025.", "(5. 3. 2025") or one speck after it ("11.4.2025
    // -"); the line keeps its length.
    static const Regex lone_date(
        "^([ \\t]*)([(„\"'`´]?)([0-9]{1,2}\\.)[)'’`´]?( ?[0-9]{1,2}\\.)[)'’`´]?"
        "( ?(?:19|20)[0-9]{2})[.,:;'’`´)|]?[ \\t]*(?:[-~|'’`´.,:;][ \\t]*)?$",
        Regex::Multiline);
    return lone_date.replace_all(unspecked, [](const Regex::Match& m) {
        std::string cleaned =
            m.str(1) + (m.view(2).empty() ? "" : " ") + m.str(3) + m.str(4) + m.str(5);
        return cleaned + std::string(characters_of(m.view()).size() - cleaned.size(), ' ');
    });
}

namespace {

// Whether "CZ" and `digits` (22 of them, blanks left out) make an IBAN that passes its check
// digits: moved to the end, the country's letters as numbers (C = 12, Z = 35), the whole is
// 1 modulo 97.
bool czech_iban_checks(std::string_view digits) {
    const std::string rearranged =
        std::string(digits.substr(2)) + "1235" + std::string(digits.substr(0, 2));
    int remainder = 0;
    for (const char c : rearranged) {
        remainder = (remainder * 10 + (c - '0')) % 97;
    }
    return remainder == 1;
}

}  // namespace

std::string restore_ocr_iban_country(std::string_view text) {
    static const Regex iban("(IBAN\\)?:?[ \\t]+)(\\S{1,3}?) ?([0-9]{2}(?: ?[0-9]{4}){5})(?![0-9])");
    // A speck stuck to the check digits ("CZ72? 2700 0000 ...").
    static const Regex speck_in_iban("(?<=IBAN[ \\t]CZ[0-9]{2})[?'\"`´‘’~:;.,](?= ?[0-9]{4})");
    // A zero of the digits read as a round letter ("CZ722700000OO01020304057").
    static const Regex letters_in_iban(
        "(?<=IBAN[ \\t]CZ)[0-9OoDQ]{2}(?: ?[0-9OoDQ]{4}){5}(?![\\p{L}\\p{N}])");
    const std::string cleaned = letters_in_iban.replace_all(
        speck_in_iban.replace_all(text, [](const Regex::Match&) { return std::string(); }),
        [](const Regex::Match& m) {
            std::string zeros = m.str(0);
            std::string digits;
            for (char& c : zeros) {
                if (c != ' ') {
                    c = std::isdigit(static_cast<unsigned char>(c)) ? c : '0';
                    digits.push_back(c);
                }
            }
            return czech_iban_checks(digits) ? zeros : m.str(0);
        });
    return iban.replace_all(cleaned, [](const Regex::Match& m) {
        std::string digits;
        for (const char c : m.view(3)) {
            if (c != ' ') {
                digits.push_back(c);
            }
        }
        if (m.view(2) == "CZ" || !czech_iban_checks(digits)) {
            return m.str(0);
        }
        return m.str(1) + "CZ" + m.str(3);
    });
}

std::string restore_ocr_account_dashes(std::string_view text) {
    static const Regex split_account(
        "\\p{L}[ \\t]{2,}\\K([0-9]{1,6}) (?=([0-9]{2,10})/[0-9]{4}(?![0-9]))");
    return split_account.replace_all(text, [](const Regex::Match& m) {
        return valid_czech_account(m.str(1) + "-" + m.str(2)) ? m.str(1) + "-" : m.str(0);
    });
}

std::string restore_ocr_currency_codes(std::string_view text) {
    // Only a code of three characters right after an amount, where a layout prints the
    // currency; a code read right, or read as anything else, stays as it is.
    // So does "Kč" read with its "č" as a letter like it, or its "K" small ("45 200,00 Ké",
    // "-99,00 KÓ", "71 548,85 kč"); "Ke" and "ke" are words.
    static const Regex code(
        "[0-9],[0-9]{2}[ \\t]+\\K(?:[C(G€][Z2]K|(€)UR|(K[éěcÓóČ]|k[čéěc]))(?=[ \\t]|$)",
        Regex::Multiline);
    const std::string codes = code.replace_all(text, [](const Regex::Match& m) {
        if (m.has(2)) {
            return std::string("Kč");
        }
        return std::string(m.has(1) ? "EUR" : "CZK");
    });
    // A dot read for the decimal comma of the amount before a code, a speck stuck to the
    // code perhaps ("12.35-CZK"): a group of thousands has three digits, not two.
    static const Regex decimal_dot(
        "(?<=[ \\t])(-?[0-9]{1,3}(?:[ .][0-9]{3})*)\\.([0-9]{2})([-–.]?)(?=[ "
        "\\t]*(?:CZK|EUR)(?![\\p{L}\\p{N}]))");
    return decimal_dot.replace_all(codes, [](const Regex::Match& m) {
        return m.str(1) + "," + m.str(2) + (m.view(3).empty() ? "" : " ");
    });
}

std::string restore_ocr_card_masks(std::string_view text) {
    // Six digits, the mask (mostly asterisks) and four digits: a card number as banks print
    // it. A speck read for an asterisk ("516844"*****1234", "516844°*****1234"), or one
    // with a stroke across it ("516844**+**+*1234"), hides it; so does an "S" read for a
    // five of the first six ("S16844******1234"). One asterisk among the marks is enough
    // for that shape ("516844°°°'*°1234", "516844***:**1234").
    static const Regex mask(
        "(?<![\\p{L}\\p{N}])([0-9S][0-9]{5})([*\"'`´’”°^•·+:]{4,8})(?=[0-9]{4}(?![0-9]))");
    const std::string masked = mask.replace_all(text, [&](const Regex::Match& m) {
        if (m.view(2).find('*') == std::string_view::npos) {
            return m.str(0);
        }
        const std::size_t marks = characters_of(m.view(2)).size();
        std::string digits = m.str(1);
        digits.front() = digits.front() == 'S' ? '5' : digits.front();
        return digits + std::string(marks, '*');
    });
    // A mask printed in groups of four ("4125 **** **** 3318"): four marks, two of them
    // asterisks at least, are four asterisks, the others read from specks or as an "x"
    // ("4125 **+* +*** 3318", "**** ***x"). A group of letters alone ("XXXX") stays.
    static const Regex grouped(
        "(?<![\\p{L}\\p{N}])[0-9]{4}\\K((?: [*\"'`´’”°^•·+:xX]{4}){2})(?= [0-9]{4}(?![0-9]))");
    // A semicolon after the word before a card number is its label's colon ("Karta;
    // 415512XXXXXX9876"): no text runs on into a card number.
    static const Regex label_semicolon(
        "(?<=\\p{L});(?=[ \\t]+[0-9]{4,6}[X*]{4,8}[0-9]{4}(?![0-9]))");
    const std::string labelled =
        label_semicolon.replace_all(masked, [](const Regex::Match&) { return std::string(":"); });
    return grouped.replace_all(labelled, [&](const Regex::Match& m) {
        for (const std::string_view group : split_words(m.view(1))) {
            if (std::count(group.begin(), group.end(), '*') < 2) {
                return m.str(0);
            }
        }
        return std::string(" **** ****");
    });
}

std::string restore_ocr_zero_symbols(std::string_view text) {
    static const Regex zero("(?<![\\p{L}\\p{N}])((?i:VS|KS|SS):[ \\t]*)[©®Oo](?=[ \\t]|$)",
                            Regex::Multiline);
    return zero.replace_all(text, [](const Regex::Match& m) { return m.str(1) + "0"; });
}

std::string tidy_ocr_text(std::string_view text, std::span<const std::string_view> labels) {
    return restore_ocr_labels(
        restore_ocr_card_masks(
            restore_ocr_currency_codes(restore_ocr_account_dashes(restore_ocr_iban_country(
                restore_ocr_date_separators(blank_ocr_specks(restore_ocr_zero_symbols(text))))))),
        labels);
}

}  // namespace vyp
