/*
 * Checks the helpers that pull amounts, accounts, dates, lines, words and transaction blocks out
 * of Czech account text. Many tests are tables: a row pairs an input with the expected result, and
 * SCOPED_TRACE names the row so that a failure inside the loop can be placed. Account search and
 * block cutting depend on a shared mode that holds while an OcrTextReading object lives, so the
 * scope of that object decides what a check expects. Matches, split lines and block details are
 * views into the searched text, which therefore has to outlive them.
 */
#include "core/tokens.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/errors.h"
#include "support/test_support.h"

namespace vyp {
namespace {

using test::conversion_message;

// The result is compared as text, so the number of decimals counts as well as the value: "-12,30"
// must give "-12.30" and "7" must stay "7". Dot and comma can each group thousands or mark
// decimals: "1.234.567,89" and "1,234.56" are both read.
TEST(Money, ReadsPrintedAmountsExactly) {
    const struct {
        const char* printed;
        const char* value;
    } cases[] = {
        {"1 234,56", "1234.56"},
        {"1\u00A0234,56", "1234.56"},  // no-break space as thousands separator
        {"-12,30", "-12.30"},
        {"+1 234.56", "1234.56"},
        {"1.234.567,89", "1234567.89"},
        {"1,234.56", "1234.56"},
        {"0,00", "0.00"},
        {"1234,50", "1234.50"},
        {"7", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(_money(c.printed).to_string(), c.value);
    }
}

TEST(Money, RejectsWhatIsNoNumber) {
    // Each entry breaks one rule: a second decimal comma, no digits at all, letters, a doubled
    // sign, no digit before the comma. "1e5" is refused although general number parsers accept an
    // exponent.
    for (const char* printed : {"12,3,4", "", "abc", "1,2a", "--1,00", ",50", "1e5"}) {
        SCOPED_TRACE(printed);
        // The message must end with the input exactly as given, so for the empty string it ends
        // right after the colon and blank.
        EXPECT_EQ(conversion_message([&] { _money(printed); }),
                  std::string("Neplatná částka: ") + printed);
    }
}

// What a token finds when searched on its own in a text.
std::string first_found(std::string_view fragment, std::string_view text) {
    // The added parentheses open first, so group 1 is the whole token even if the fragment has
    // groups of its own. The result is returned as an own string because the pattern dies with
    // this call.
    const Regex pattern("(" + std::string(fragment) + ")");
    auto m = pattern.search(text);
    return m ? m->str(1) : "<none>";
}

// These are searches, not whole matches, so a token that cannot take the full amount may still
// find its tail. MONEY_RE does not group by dots and finds "234,56" in "1.234,56"; UCB_MONEY_RE
// groups by dots only and finds the same in "1 234,56". A tail in a result therefore shows which
// separator the token does not know.
TEST(AmountTokens, FindTheirForms) {
    const struct {
        std::string_view token;
        const char* text;
        const char* found;
    } cases[] = {
        {MONEY_RE, "1 234,56", "1 234,56"},
        {MONEY_RE, "1234,56", "1234,56"},
        {MONEY_RE, "-0,50", "-0,50"},
        {MONEY_RE, "1.234,56", "234,56"},
        {MONEY_RE, "1 234,5", "<none>"},
        {MONEY_RE, "12.30", "<none>"},
        {MONEY_RE, "1\u00A0234,56", "234,56"},
        {FLEX_MONEY_RE, "1\u00A0234,56", "1\u00A0234,56"},
        {FLEX_MONEY_RE, "+1 234.56", "+1 234.56"},
        {FLEX_MONEY_RE, "-12.30", "-12.30"},
        {FLEX_MONEY_RE, "12,3", "<none>"},
        {UCB_MONEY_RE, "1.234,56", "1.234,56"},
        {UCB_MONEY_RE, "-1.234.567,00", "-1.234.567,00"},
        {UCB_MONEY_RE, "234,56", "234,56"},
        {UCB_MONEY_RE, "1 234,56", "234,56"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.token) + " in " + c.text);
        EXPECT_EQ(first_found(c.token, c.text), c.found);
    }
}

// A run of digits that is too long gives no match instead of a shortened one: the 11 digits of
// "12345678901/0800" do not yield their last 10, and "123/08001" does not yield the code 0800.
TEST(AccountToken, FindsWholeAccountsOnly) {
    const struct {
        const char* text;
        const char* found;
    } cases[] = {
        {"19-2000145399/0800", "19-2000145399/0800"},
        {"2000145399 / 0800", "2000145399 / 0800"},
        {"účet 123456789/0600 VS 1", "123456789/0600"},
        {"12345678901/0800", "<none>"},
        {"123/08001", "<none>"},
        {"1234567-123/0100", "123/0100"},  // a 7-digit prefix is no prefix
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto m = ACCOUNT_RE().search(c.text);
        EXPECT_EQ(m ? m->str() : "<none>", c.found);
    }
}

TEST(AccountToken, TakesASpacedPrefixOnlyInRecognisedText) {
    const struct {
        const char* text;
        const char* printed;
        const char* recognised;
    } cases[] = {
        {"670100 -2201234567/6210", "2201234567/6210", "670100 -2201234567/6210"},
        {"35- 9876543210/0300 10124", "9876543210/0300", "35- 9876543210/0300"},
        {"35 - 9876543210/0300", "9876543210/0300", "35 - 9876543210/0300"},
        {"35  -9876543210/0300", "9876543210/0300", "9876543210/0300"},  // a column gap
        {"35.9876543210/2010", "9876543210/2010", "35.9876543210/2010"},
        {"15.01.2024/0100", "2024/0100", "2024/0100"},  // a date's year is no account
        {"19-2000145399/0800", "19-2000145399/0800", "19-2000145399/0800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto printed = ACCOUNT_RE().search(c.text);
        EXPECT_EQ(printed ? printed->str() : "<none>", c.printed);
        // The mode ends with the loop body, so the next row's printed search runs without it
        // again. Declared before the loop, it would make the printed column fail, for example "35-
        // 9876543210/0300" instead of "9876543210/0300".
        const OcrTextReading ocr(true);
        // ACCOUNT_RE() is called again here, so that both the call and the search happen while the
        // mode is on.
        auto recognised = ACCOUNT_RE().search(c.text);
        EXPECT_EQ(recognised ? recognised->str() : "<none>", c.recognised);
    }
    // No OcrTextReading lives here any more: splitting a token already found joins a spaced or
    // dotted prefix with a plain hyphen in either mode, and leaves the bank code out of the
    // account.
    EXPECT_EQ(split_account_token("670100 -2201234567/6210").account, "670100-2201234567");
    EXPECT_EQ(split_account_token("35.9876543210 / 2010").account, "35-9876543210");
    EXPECT_EQ(with_plain_prefix("35- 9876543210 "), "35-9876543210 ");
    // Without digits on both sides of the separator there is no prefix to join, so the text comes
    // back unchanged.
    for (const char* left : {"9876543210", "-9876543210", "35- ", "35."}) {
        EXPECT_EQ(with_plain_prefix(left), left);
    }
}

// The parts come back as printed, so "01" keeps its zero. The gap between parts may be a no-break
// space or a line end, but a date may not begin or end inside a longer run of digits:
// "101.02.2024" does not give "01.02.2024".
TEST(FullDateToken, FindsDatesWithTheirParts) {
    const struct {
        const char* text;
        const char* found;
    } cases[] = {
        {"1. 2. 2024", "1|2|2024"},
        {"01.02.2024", "01|02|2024"},
        {"od 31.\u00A012.\n2023", "31|12|2023"},
        {"101.02.2024", "<none>"},
        {"1.2.20245", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto m = FULL_DATE_RE().search(c.text);
        EXPECT_EQ(m ? m->str(1) + "|" + m->str(2) + "|" + m->str(3) : "<none>", c.found);
    }
}

TEST(Find, SearchesLineWiseAndNamesTheMissingField) {
    // Multiline lets ^ and $ match at inner lines, which the second line of the text needs.
    const Regex currency("^" + std::string(WS) + "*Měna:" + std::string(WS) + "*([A-Z]{3})$",
                         Regex::Multiline);
    const std::string text = "Účet: 1/0100\n  Měna: CZK\nx";
    EXPECT_EQ(_find(text, currency, "měna").str(1), "CZK");
    // CR is no line end for the anchors.
    EXPECT_EQ(conversion_message([&] { _find("Měna: CZK\r\n", currency, "měna"); }),
              "V PDF chybí údaj: měna");
    // The search respects case. The third argument does not take part in it; it only names the
    // field in the message.
    EXPECT_EQ(conversion_message([&] { _find("měna: CZK", currency, "měna"); }),
              "V PDF chybí údaj: měna");
}

// A pattern is interpreted at first and JIT-compiled once it has done enough work: every
// way of matching gives the same result before and after the switch, also while several
// threads share the pattern as it switches.
TEST(Regex, MatchesTheSameBeforeAndAfterItIsJitCompiled) {
    // The lookbehind keeps a match from starting inside a number. In "x1234,56 Kč" a start at 1
    // takes at most "123" and then meets 4 instead of a comma, and a start at 2 has a digit before
    // it, so nothing is found.
    const Regex amount("(?<![0-9])([0-9]{1,3}(?: [0-9]{3})*),([0-9]{2}) Kč");
    const struct {
        std::string_view subject;
        const char* searched;  // group 1|group 2 of search, or <none>
        bool matches_at_start;
        bool matches_whole;
    } cases[] = {
        {"Nájem 12 500,00 Kč", "12 500|00", false, false}, {"1 234,56 Kč", "1 234|56", true, true},
        {"1 234,56 Kč zbývá", "1 234|56", true, false},    {"x1234,56 Kč", "<none>", false, false},
        {"\xC3(bad UTF-8) 7,00 Kč", "7|00", false, false},
    };
    const auto check_all = [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.subject);
            const auto found = amount.search(c.subject);
            EXPECT_EQ(found ? found->str(1) + "|" + found->str(2) : "<none>", c.searched);
            EXPECT_EQ(amount.match(c.subject).has_value(), c.matches_at_start);
            EXPECT_EQ(amount.fullmatch(c.subject).has_value(), c.matches_whole);
        }
    };
    // The pattern has not been used before the threads start, so its early matches already happen
    // while it is shared. Four threads with 20 rounds of five rows and three calls make 1200
    // matches.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                check_all();
            }
        });
    }
    // The threads use locals of this test by reference, and destroying a std::thread that was not
    // joined ends the program.
    for (std::thread& thread : threads) {
        thread.join();
    }
    check_all();
}

TEST(Find, RefusesAPatternThatIsNotLineWise) {
    // The pattern would match "x", yet it is refused for lacking Multiline. The error is an
    // InternalError, which marks a mistake in the calling code and not a field missing from the
    // PDF.
    const Regex plain("x");
    EXPECT_THROW(_find("x", plain, "x"), InternalError);
}

// A match points into its subject: matching a temporary string must not compile,
// while strings that outlive the call, views and literals still do.
template <typename Subject>
constexpr bool can_keep_match_of = requires(const Regex& r, Subject s) {
    // Inside the requires expression s is an lvalue; std::forward restores the temporary for
    // std::string&&. The value is true only if all four calls compile.
    r.search(std::forward<Subject>(s));
    r.match(std::forward<Subject>(s));
    r.fullmatch(std::forward<Subject>(s));
    r.find_all(std::forward<Subject>(s));
};
static_assert(!can_keep_match_of<std::string&&>);
static_assert(can_keep_match_of<std::string&>);
static_assert(can_keep_match_of<const std::string&>);
static_assert(can_keep_match_of<std::string_view>);
static_assert(can_keep_match_of<const char*>);

TEST(Lines, SplitAtEveryLineBoundary) {
    // "\r\n" counts as one boundary, so no empty line stands between c and d. The final line end
    // opens no further line, and \x1f is no boundary.
    const std::string text = "a\nb\rc\r\nd\ve\ff\x1cg\x1dh\x1ei\u0085j\u2028k\u2029l\x1fm\n";
    const std::vector<std::string_view> expected = {"a", "b", "c", "d", "e", "f",
                                                    "g", "h", "i", "j", "k", "l\x1fm"};
    EXPECT_EQ(split_lines(text), expected);
    // An empty line in the middle is kept, while an empty text has no lines at all.
    EXPECT_EQ(split_lines("a\n\nb"), (std::vector<std::string_view>{"a", "", "b"}));
    EXPECT_TRUE(split_lines("").empty());
}

TEST(Text, TrimsUnicodeWhiteSpace) {
    EXPECT_EQ(trim("\u00A0\t x y \u3000\n"), "x y");
    EXPECT_EQ(trim("\u00A0"), "");
    EXPECT_EQ(trim("čš"), "čš");
    EXPECT_EQ(collapse_white_space("  a \u00A0 b\n\nc "), "a b c");
    // Letters are counted, not bytes: in UTF-8 the word takes nine bytes, as ř, í and š need two
    // each.
    EXPECT_EQ(code_point_count("Příliš"), 6u);
}

TEST(Text, CapitalsAndEditDistance) {
    EXPECT_EQ(ascii_upper("ss: 0 kč"), "SS: 0 Kč");  // ASCII letters only
    EXPECT_EQ(edit_distance(U"odvoddanezurokhu", U"odvoddanezuroku"), 1u);
    // Working on UTF-32 makes i against ü one replacement; on UTF-8 bytes it would cost two edits.
    EXPECT_EQ(edit_distance(U"miller", U"müller"), 1u);
    EXPECT_EQ(edit_distance(U"", U"abc"), 3u);
    EXPECT_EQ(edit_distance(U"abc", U"abc"), 0u);
}

// Chosen words of a text put otherwise; its blanks and other words stay as they are.
TEST(Text, WordsReplaced) {
    const std::string text = "STAVBY  HORAK s.r.o.";
    // The words are views into text, and they are also what names the places to replace below.
    const std::vector<std::string_view> words = split_words(text);
    EXPECT_EQ(with_words_replaced(text, {{words[1], "HORÁK"}}), "STAVBY  HORÁK s.r.o.");
    // Replacing the first word by a shorter one must not shift the place where the third is
    // replaced.
    EXPECT_EQ(with_words_replaced(text, {{words[0], "A"}, {words[2], "a.s."}}), "A  HORAK a.s.");
    EXPECT_EQ(with_words_replaced(text, {}), text);
}

// The marked letters OCR reads as letters of another shape, each in its case.
TEST(Text, MarkedLettersReadAsOthers) {
    EXPECT_EQ(marked_letter_read_as(U'é'), U'č');
    EXPECT_EQ(marked_letter_read_as(U'É'), U'Č');
    EXPECT_EQ(marked_letter_read_as(U'f'), U'ř');
    EXPECT_EQ(marked_letter_read_as(U'F'), U'Ř');
    // The reading goes one way: its results č and ř are not themselves read as anything else.
    for (const char32_t other : {U'e', U'č', U'r', U'ř', U'a'}) {
        EXPECT_FALSE(marked_letter_read_as(other).has_value());
    }
}

// A speck goes together with the wide gap beside it, at either end of the line. One row shows both
// sides of the rule: the leading ";" is dropped, while "ld)" after three blanks stays.
TEST(OcrSpecks, FarBesideALineOfOneColumn) {
    const struct {
        const char* line;
        const char* bare;
    } cases[] = {
        {"okamžitá                        ;   Ps", "okamžitá"},
        {"4.3.2025                                 4      Re", "4.3.2025"},
        {"ass                  27104390022 VS: 20250047", "27104390022 VS: 20250047"},
        {"  ;       20.3.2025 Penzion   ld)", "20.3.2025 Penzion   ld)"},
        // Words after a narrow gap, or more than specks after a wide one, stay.
        {"KOVO a.s.  ld)", "KOVO a.s.  ld)"},
        {"FV 1          Nájem za byt", "FV 1          Nájem za byt"},
        {"Platba       kartou", "Platba       kartou"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(without_far_ocr_specks(c.line), c.bare);
    }
}

TEST(TransactionBlocks, CutTheTextAtStartLines) {
    const Regex start("^([0-9]{2})\\. ");
    // What stands before the first start line belongs to no block, so "header" is dropped. The
    // blank line stays as an empty detail, and "05x" lacks the dot the pattern asks for.
    const std::string text = "header\n01. first\n detail a\n\n02. second\n05x not a start\n";
    const auto blocks = transaction_blocks(text, start, StartLineMatch::AtLineStart);
    // ASSERT ends the test on a wrong count, since the lines below index into blocks.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].start_line, "01. first");
    EXPECT_EQ(blocks[0].start.str(1), "01");
    EXPECT_EQ(blocks[0].details, (std::vector<std::string_view>{" detail a", ""}));
    EXPECT_EQ(blocks[1].details, (std::vector<std::string_view>{"05x not a start"}));
}

TEST(TransactionBlocks, FirstLineStartOwnsEverythingAfterIt) {
    // The pattern has no ^ of its own; AtLineStart ties it to the beginning of a line.
    const Regex start("START");
    const auto blocks = transaction_blocks("START\nx\ny\nz", start, StartLineMatch::AtLineStart);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].details, (std::vector<std::string_view>{"x", "y", "z"}));
}

TEST(TransactionBlocks, SearchAnywhereAndExtraCondition) {
    const Regex start("([0-9]+) Kč");
    // A matching line that fails the condition is a detail line of the block before it.
    const auto blocks = transaction_blocks(
        "a 10 Kč\nb 99 Kč\nc 20 Kč", start, StartLineMatch::Anywhere,
        [](const Regex::Match& m, std::string_view) { return m.view(1) != "99"; });
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].details, (std::vector<std::string_view>{"b 99 Kč"}));
    EXPECT_EQ(blocks[1].start.str(1), "20");
    // The same pattern finds no block here, because the line begins with "a" and the amount comes
    // later.
    EXPECT_TRUE(transaction_blocks("a 10 Kč", start, StartLineMatch::AtLineStart).empty());
}

TEST(TransactionBlocks, InOcrTextWordsRunIntoAStartLineBelongToTheRowAbove) {
    // In "splatnost 5.3.2.3. Platba" neither "5.3." nor "3.2." is followed by " Platba", so the
    // match begins at "2.3." and leaves "splatnost 5.3." to the row above.
    const Regex start("(?<![0-9])([0-9]+)\\.([0-9]+)\\. Platba");
    // OCR ran the last detail line into the next start line; a speck before a start line
    // is no detail line.
    const std::string text = "1.3. Platba\nFaktura 12\nsplatnost 5.3.2.3. Platba\n: 3.3. Platba\n";
    {
        // The braces end the mode before the same text is cut a second time below.
        const OcrTextReading recognised;
        const auto blocks = transaction_blocks(text, start, StartLineMatch::Anywhere);
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_EQ(blocks[0].details,
                  (std::vector<std::string_view>{"Faktura 12", "splatnost 5.3."}));
        EXPECT_EQ(blocks[1].start.str(1), "2");
        EXPECT_TRUE(blocks[1].details.empty());
    }
    // A text layer never runs lines together: what stands before a start line is not
    // taken.
    const auto blocks = transaction_blocks(text, start, StartLineMatch::Anywhere);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].details, (std::vector<std::string_view>{"Faktura 12"}));
}

}  // namespace
}  // namespace vyp
