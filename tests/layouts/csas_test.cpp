// Česká spořitelna statements: rule cases on texts, and the fixture statements
// through the whole road from PDF to Statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tokens.h"
#include "layouts/csas_detail.h"
#include "layouts/layout_checks.h"
#include "layouts/layouts.h"
#include "layouts/pipeline.h"
#include "support/test_support.h"

namespace vyp {
namespace {

// A complete header; the rows of a case follow it.
const std::string HEADER =
    "Česká spořitelna, a.s.                         Výpis z účtu\n"
    "Období: 1. 3. 2025 - 31. 3. 2025\n"
    "Číslo výpisu: 3\n"
    "Název účtu: STAVBY HORÁK s.r.o.\n"
    "Číslo účtu/kód banky: 1803729684/0800\n"
    "Měna účtu: CZK\n"
    "Počáteční zůstatek: 1 000,00\n"
    "Celkem přišlo: 0,00\n"
    "Celkem odešlo: 0,00\n"
    "Konečný zůstatek: 1 000,00\n"
    "Zaúčtováno   Popis                 Částka\n";

// Appends the rows to HEADER, so a case spells out just the table body. The header's totals stay
// 0,00 and its balances 1 000,00 whatever the rows add up to, so these cases rely on
// _parse_csas_statement_text leaving the totals uncompared; the ReadsEveryField test calls
// statement_validation_errors for that separately.
Statement parse(const std::string& rows) {
    return _parse_csas_statement_text("vypis.pdf", HEADER + rows);
}

// The fields a row case checks; the date is always 2 March 2025.
struct Expected {
    // Cases fill this struct by position, so the order of the fields is part of every table below.
    // The defaults let a case stop after the bank code; whatever it leaves out is then expected to
    // be empty, not ignored.
    std::string label;
    std::string amount;
    std::string counter_account;
    std::string bank_code;
    std::string variable_symbol = "";
    std::string constant_symbol = "";
    std::string specific_symbol = "";
    std::string counterparty = "";
    std::string message = "";
};

// Compares everything in a transaction that a row or a fee line can set, except the date and the
// identifier, which the callers check themselves because they depend on the case or on the
// position in the statement.
void expect_transaction(const Transaction& t, const Expected& e) {
    EXPECT_EQ(t.label, e.label);
    // Comparing the text and not the number pins the decimals too: 5,00 on the page has to come
    // out as 5.00, and -20.00 written with a dot as -20.00.
    EXPECT_EQ(t.amount.to_string(), e.amount);
    // A row of this layout carries one amount and no running balance, so the balance is expected
    // to stay at zero, printed without decimals.
    EXPECT_EQ(t.balance.to_string(), "0");
    EXPECT_EQ(t.counter_account, e.counter_account);
    EXPECT_EQ(t.bank_code, e.bank_code);
    EXPECT_EQ(t.variable_symbol, e.variable_symbol);
    EXPECT_EQ(t.constant_symbol, e.constant_symbol);
    EXPECT_EQ(t.specific_symbol, e.specific_symbol);
    EXPECT_EQ(t.counterparty, e.counterparty);
    EXPECT_EQ(t.message, e.message);
    // The rows print a single date, which goes to the date field; the value date has to stay unset
    // and not be filled with a copy of it.
    EXPECT_FALSE(t.value_date.has_value());
}

// Each case is one row with its detail lines and must give exactly one transaction. The rows go
// through the complete statement parser, so splitting into blocks, reading the start line and
// sorting the details are tested together.
TEST(CsasRows, EachRowRuleGivesItsFields) {
    struct Case {
        const char* name;
        std::string rows;
        Expected expected;
    };
    // The first two cases belong together. In "0308 7 1 250,00" the 7 cannot be a thousands group
    // before a lone 1, so the amount is 1250.00 and 7 is the specific symbol. In "0308 7 308
    // 234,56" the groups fit, so the amount takes the 7 and becomes 7308234.56, and the specific
    // symbol stays empty. Symbols are filled in the order they stand: when the run of eleven
    // digits is passed over, 0308 moves up to be the variable symbol.
    const std::vector<Case> cases = {
        {"symbols follow the account token",
         "2. 3. 2025 Příchozí úhrada 19-123457/0800 558812 0308 7 1 250,00\n",
         {"Příchozí úhrada", "1250.00", "19-123457", "0800", "558812", "0308", "7"}},
        {"the longest amount token ends the line",
         "2. 3. 2025 Příchozí úhrada 19-123457/0800 558812 0308 7 308 234,56\n",
         {"Příchozí úhrada", "7308234.56", "19-123457", "0800", "558812", "0308"}},
        {"white space around the slash is removed",
         "2. 3. 2025 Odchozí úhrada 123457 / 0800 -5,00\n",
         {"Odchozí úhrada", "-5.00", "123457", "0800"}},
        {"text before the date is ignored and dots may be followed by spaces",
         "| 2.  3.2025   Odchozí   úhrada   123457/0800   -1 500.00  \n",
         {"Odchozí úhrada", "-1500.00", "123457", "0800"}},
        {"a run of eleven digits gives no symbol",
         "2. 3. 2025 Příchozí úhrada 123457/0800 12345678901 0308 10,00\n",
         {"Příchozí úhrada", "10.00", "123457", "0800", "0308"}},
        {"digits of a second account token count as symbols",
         "2. 3. 2025 Příchozí úhrada 123457/0800 987/0100 +5,00\n",
         {"Příchozí úhrada", "5.00", "123457", "0800", "987", "0100"}},
        {"first kept detail line is the counterparty, the others the message",
         "2. 3. 2025 Příchozí úhrada 123457/0800 5,00\n"
         "   Firma   s.r.o.\n"
         "   Faktura 12\n"
         "15. 3. 2025\n"
         "   splatnost 20. 3.\n",
         {"Příchozí úhrada", "5.00", "123457", "0800", "", "", "", "Firma s.r.o.",
          "Faktura 12 splatnost 20. 3."}},
        {"table borders are stripped and okamžitá joins the label",
         "2. 3. 2025 Odchozí úhrada 123457/0800 -5,00\n"
         "| OKAMŽITÁ |\n"
         "|_ Jan Novák =©|\n",
         {"Odchozí úhrada okamžitá", "-5.00", "123457", "0800", "", "", "", "Jan Novák"}},
        {"okamžitá under an empty label becomes the label, without a leading space",
         "2. 3. 2025 123457/0800 -5,00\n"
         "okamžitá\n"
         "Jan Novák\n",
         {"okamžitá", "-5.00", "123457", "0800", "", "", "", "Jan Novák"}},
        {"an empty label without okamžitá stays empty",
         "2. 3. 2025 123457/0800 -5,00\n"
         "Jan Novák\n",
         {"", "-5.00", "123457", "0800", "", "", "", "Jan Novák"}},
        {"okamžitá on a later detail line stays there",
         "2. 3. 2025 Odchozí úhrada 123457/0800 -5,00\n"
         "Jan Novák\n"
         "okamžitá\n",
         {"Odchozí úhrada", "-5.00", "123457", "0800", "", "", "", "Jan Novák", "okamžitá"}},
        {"a date followed by text is a detail line",
         "2. 3. 2025 Příchozí úhrada 123457/0800 5,00\n"
         "15. 3. 2025 Jan Novák\n",
         {"Příchozí úhrada", "5.00", "123457", "0800", "", "", "", "15. 3. 2025 Jan Novák"}},
        {"page furniture inside a block is skipped, case-sensitively",
         "2. 3. 2025 Příchozí úhrada 123457/0800 5,00\n"
         "Pokračování na straně 2\n"
         "--- OCR STRANA 2/3 ---\n"
         "Česká spořitelna, a.s.                         Výpis z účtu\n"
         "Podnikatelský účet                             strana 2/3\n"
         "Období: 1. 3. 2025 - 31. 3. 2025\n"
         "Číslo účtu/kód banky: 1803729684/0800   Číslo výpisu: 3\n"
         "Zaúčtováno   Popis\n"
         "Provedeno    Název protiúčtu\n"
         "SBV 0325\n"
         "Jan Novák\n"
         "Strana 2/3\n",
         {"Příchozí úhrada", "5.00", "123457", "0800", "", "", "", "Jan Novák", "Strana 2/3"}},
        {"a row without an account token is a detail line of the row before",
         "2. 3. 2025 Odchozí úhrada 123457/0800 -100,00\n"
         "3. 3. 2025 Platba kartou 1 250,00\n",
         {"Odchozí úhrada", "-100.00", "123457", "0800", "", "", "",
          "3. 3. 2025 Platba kartou 1 250,00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Statement s = parse(c.rows);
        // Stops the test before the index below would reach into an empty list. The count is also
        // a check of its own: the case with "3. 3. 2025 Platba kartou 1 250,00" has a dated second
        // line with an amount, and it must not open a second transaction.
        ASSERT_EQ(s.transactions.size(), 1u);
        const Transaction& t = s.transactions[0];
        // The page prints the day first, so "2. 3. 2025" is 2 March. Cases with a later date such
        // as 15. 3. 2025 among the details show that the start line alone dates the movement.
        EXPECT_EQ(iso_date(t.date), "2025-03-02");
        // The identifier is not read from the page; it is the transaction's position in the
        // statement, counted from 1.
        EXPECT_EQ(t.identifier, "1");
        expect_transaction(t, c.expected);
    }
}

// The date line under a row, misread by OCR, is not taken for the counterparty; names,
// a date line that was read and the text layer stay as they are.
TEST(CsasRows, OcrTextSkipsAMisreadDateLine) {
    // The start line is the same for every case, so a difference between the results comes from
    // the detail lines and from the way of reading.
    const std::string start = "2. 3. 2025 Příchozí úhrada 123457/0800 5,00\n";
    // Both expectations belong to the same text, parsed twice. The part before the bar is the
    // counterparty and the part after it the message, so "Jan Novák|" means a counterparty with an
    // empty message.
    struct Case {
        const char* details;
        const char* from_ocr;  // counterparty | message, read from OCR text
        const char* from_text_layer;
    };
    // A line is judged by its place and its neighbours, not just its own letters. "12 3502025" is
    // dropped as the first detail but kept once "Jan Novák" stands before it. "Suse 2025" is
    // dropped above "KOVO MORAVA a.s." and "Faktura 12" but kept above a lone "Faktura". After a
    // joined okamžitá the next line is still a candidate, as 3.452025 shows, whereas after a date
    // line that was read properly "Auto 2025" stays the counterparty.
    const Case cases[] = {
        {"12 3502025\nKOVO MORAVA a.s.\nFaktura 12\n", "KOVO MORAVA a.s.|Faktura 12",
         "12 3502025|KOVO MORAVA a.s. Faktura 12"},
        {"Bis 2025\nKOVO MORAVA a.s.\n", "KOVO MORAVA a.s.|", "Bis 2025|KOVO MORAVA a.s."},
        {"Suse 2025\nKOVO MORAVA a.s.\nFaktura 12\n", "KOVO MORAVA a.s.|Faktura 12",
         "Suse 2025|KOVO MORAVA a.s. Faktura 12"},
        {"22:4.2025\nIng. Petr Dvořák\n", "Ing. Petr Dvořák|", "22:4.2025|Ing. Petr Dvořák"},
        {"31.12:2024\nJan Novák\n", "Jan Novák|", "31.12:2024|Jan Novák"},
        {"okamžitá\n3.452025\nJan Novák\n", "Jan Novák|", "3.452025|Jan Novák"},
        {"23025\nKOVO MORAVA a.s.\n", "KOVO MORAVA a.s.|", "23025|KOVO MORAVA a.s."},
        {"2 :) 3.) 2025\nJan Novák\n", "Jan Novák|", "2 :) 3.) 2025|Jan Novák"},
        {"Sse) 2025\nJan Novák\n", "Jan Novák|", "Sse) 2025|Jan Novák"},
        {"4.3 2025\nJan Novák\n", "Jan Novák|", "4.3 2025|Jan Novák"},
        {"2. 3. 2025 ae sae\nKOVO MORAVA a.s.\n", "KOVO MORAVA a.s.|",
         "2. 3. 2025 ae sae|KOVO MORAVA a.s."},
        {"21:3, 202575\nJan Novák\n", "Jan Novák|", "21:3, 202575|Jan Novák"},
        {"£2:382025\nJan Novák\n", "Jan Novák|", "£2:382025|Jan Novák"},
        {"2. 3,02025: -5\nJan Novák\n", "Jan Novák|", "2. 3,02025: -5|Jan Novák"},
        {"21:73, 2625\nJan Novák\n", "Jan Novák|", "21:73, 2625|Jan Novák"},
        {"125332 2625\nJan Novák\n", "Jan Novák|", "125332 2625|Jan Novák"},
        {"14\\=3e 2025\nJan Novák\n", "Jan Novák|", "14\\=3e 2025|Jan Novák"},
        // No misread date line: names and years of other rows stay.
        {"2. 3. 2025\nAuto 2025\nFaktura\n", "Auto 2025|Faktura", "Auto 2025|Faktura"},
        {"Auto 2025\nFaktura\n", "Auto 2025|Faktura", "Auto 2025|Faktura"},
        {"Suse 2025\nFaktura\n", "Suse 2025|Faktura", "Suse 2025|Faktura"},
        {"Stavby 2025\nKOVO MORAVA a.s.\nFaktura 12\n", "Stavby 2025|KOVO MORAVA a.s. Faktura 12",
         "Stavby 2025|KOVO MORAVA a.s. Faktura 12"},
        {"Bis 2019\nFaktura\n", "Bis 2019|Faktura", "Bis 2019|Faktura"},
        {"FV 2625\nFaktura\n", "FV 2625|Faktura", "FV 2625|Faktura"},
        {"Sklad 12 2625\nFaktura\n", "Sklad 12 2625|Faktura", "Sklad 12 2625|Faktura"},
        {"FV 12/2025\n", "FV 12/2025|", "FV 12/2025|"},
        {"Jan Novák\n12 3502025\n", "Jan Novák|12 3502025", "Jan Novák|12 3502025"},
        {"1250000\nFaktura\n", "1250000|Faktura", "1250000|Faktura"},
        {"20250130\nFaktura\n", "20250130|Faktura", "20250130|Faktura"},
        {"12/2025\nFaktura\n", "12/2025|Faktura", "12/2025|Faktura"},
        {"232025001\nFaktura\n", "232025001|Faktura", "232025001|Faktura"},
        {"2. 3. 2025 Jan Novák\n", "2. 3. 2025 Jan Novák|", "2. 3. 2025 Jan Novák|"},
        {"2. 3. 2019 ae\nFaktura\n", "2. 3. 2019 ae|Faktura", "2. 3. 2019 ae|Faktura"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.details);
        const auto fields = [](const Statement& s) {
            // Using at(0) turns a row that was not recognised into an exception, which fails the
            // test, where plain indexing of an empty list would be undefined.
            return s.transactions.at(0).counterparty + "|" + s.transactions.at(0).message;
        };
        // This check has to come before the OcrTextReading object below, because the parser takes
        // the way of reading from that object's existence and not from an argument.
        EXPECT_EQ(fields(parse(start + c.details)), c.from_text_layer);
        // The object is never used by name: while it lives, the parser applies its rules for
        // recognised text. It goes away at the end of the loop body, so the next case starts again
        // with the text layer rules. Moving it out of the loop would make the text layer checks of
        // the later cases fail.
        const OcrTextReading recognised_text;
        EXPECT_EQ(fields(parse(start + c.details)), c.from_ocr);
    }
}

// OCR may read the second line of an instant payment's label without its marks; it joins the
// label all the same. A text layer prints it as it is.
TEST(CsasRows, OcrTextJoinsTheInstantLineReadWithoutMarks) {
    // The three spellings lose different things: both marks, both marks in capitals, and just the
    // last accent. None of them equals the printed okamžitá, so the text layer rule does not take
    // them.
    for (const char* line : {"okamzita", "OKAMZITA", "okamžita"}) {
        SCOPED_TRACE(line);
        const std::string rows =
            std::string("2. 3. 2025 Odchozí úhrada 123457/0800 -5,00\n") + line + "\nJan Novák\n";
        const auto label_and_counterparty = [](const Statement& s) {
            return s.transactions.at(0).label + "|" + s.transactions.at(0).counterparty;
        };
        // Without the OCR rules the unmarked word is simply the first detail line and so becomes
        // the counterparty, which pushes Jan Novák into the message.
        EXPECT_EQ(label_and_counterparty(parse(rows)), std::string("Odchozí úhrada|") + line);
        const OcrTextReading recognised_text;
        // The label gets the proper spelling and not the one that was read, so OKAMZITA also ends
        // as "Odchozí úhrada okamžitá". With that line used up, Jan Novák moves up to be the
        // counterparty.
        EXPECT_EQ(label_and_counterparty(parse(rows)), "Odchozí úhrada okamžitá|Jan Novák");
    }
}

// OCR reads specks far right of a detail line as short words; they keep no line from
// being the label's second line or the date line. In the fields they stay for the OCR
// noise words to go with what the page tells of them.
TEST(CsasRows, OcrTextSeesPastSpecksFarRightOfADetail) {
    const std::string start = "2. 3. 2025 Odchozí úhrada 123457/0800 5,00\n";
    // In the first case the specks "Ps" and "4      Re" stand behind wide gaps. With the OCR rules
    // the first line still joins the label and the second is still a date line, so both vanish
    // from the details, while "č ld)" stays in the counterparty. In the second case "Nájem za byt"
    // also stands far to the right but consists of real words, and both ways of reading keep it.
    const struct {
        const char* details;
        const char* from_ocr;  // label | counterparty | message
        const char* from_text_layer;
    } cases[] = {
        {"okamžitá              Ps\n2. 3. 2025        4      Re\nKOVO a.s.         č ld)\nFV 1\n",
         "Odchozí úhrada okamžitá|KOVO a.s. č ld)|FV 1",
         "Odchozí úhrada|okamžitá Ps|2. 3. 2025 4 Re KOVO a.s. č ld) FV 1"},
        {"2. 3. 2025\nKOVO a.s.  ld)\nFV 1          Nájem za byt\n",
         "Odchozí úhrada|KOVO a.s. ld)|FV 1 Nájem za byt",
         "Odchozí úhrada|KOVO a.s. ld)|FV 1 Nájem za byt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.details);
        // The runs of spaces in the input come out as single ones, so "KOVO a.s.  ld)" is expected
        // as "KOVO a.s. ld)". The string is built before the parsed statement, a temporary bound
        // to s, is gone.
        const auto fields = [](const Statement& s) {
            const Transaction& t = s.transactions.at(0);
            return t.label + "|" + t.counterparty + "|" + t.message;
        };
        EXPECT_EQ(fields(parse(start + c.details)), c.from_text_layer);
        const OcrTextReading recognised_text;
        EXPECT_EQ(fields(parse(start + c.details)), c.from_ocr);
    }
}

// Tests the pattern on its own. That a row also needs an account token to open a movement is a
// matter of the whole parser and is covered by the cases that go through parse.
TEST(CsasRows, StartLinesNeedTheirOwnShape) {
    struct Case {
        const char* line;
        bool is_start_line;
    };
    // The second line shows what the pattern puts up with: text before the date, zeros in the day
    // and month, a dot in the amount and a space after it. Each rejected line lacks one thing: the
    // amount, its place at the end, a four-digit year, or any text between the date and the
    // amount.
    const std::vector<Case> cases = {
        {"2. 3. 2025 Příchozí úhrada 123457/0800 5,00", true},
        {"xx 02.03.2025 Příchozí úhrada 123457/0800 5.00 ", true},
        {"2. 3. 2025 Příchozí úhrada 123457/0800", false},           // no amount
        {"2. 3. 2025 Příchozí úhrada 123457/0800 5,00 CZK", false},  // amount does not end it
        {"12. 3. 25 Příchozí úhrada 123457/0800 5,00", false},       // two-digit year
        {"2. 3. 2025 5,00", false},                                  // no body
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // It is a search and not a match of the whole line, which is why the "xx" before the date
        // does no harm. The end is strict all the same: "CZK" after the amount makes the line
        // fail.
        EXPECT_EQ(CSAS_TX_RE().search(c.line).has_value(), c.is_start_line);
    }
}

// The first line has a date and an amount but no account token, so it opens no movement, and there
// is no earlier one it could be a detail of. It is dropped together with the name under it.
TEST(CsasRows, LinesBeforeTheFirstRowBelongToNoMovement) {
    const Statement s = parse(
        "1. 3. 2025 Platba kartou 1 250,00\n"
        "Jan Novák\n"
        "2. 3. 2025 Příchozí úhrada 123457/0800 5,00\n");
    ASSERT_EQ(s.transactions.size(), 1u);
    // If the lines above were kept for the next movement, Jan Novák would turn up here as its
    // counterparty.
    EXPECT_EQ(s.transactions[0].counterparty, "");
}

// A line called non-detail is left out of the counterparty and the message. A rule that is too
// wide loses the customer's text and one that is too narrow puts page furniture into it, so near
// misses stand next to the hits.
TEST(CsasRows, NonDetailLines) {
    struct Case {
        const char* line;
        bool non_detail;
    };
    // The pairs mark the limits: a date alone is furniture but a date with a name is not, "strana
    // 2/3" is but "Strana 2/3" is not, and "Typ účtu:" is but "Typický nákup", which starts with
    // the same three letters, is not.
    const std::vector<Case> cases = {
        {"15. 3. 2025", true},
        {"15.3.2025", true},
        {"15. 3. 2025 Jan Novák", false},
        {"strana 2/3", true},
        {"Strana 2/3", false},
        {"Typ účtu: Podnikatelský", true},
        {"Typický nákup", false},
        {"Ceny za služby", true},
        {"--- OCR STRANA 1/2 ---", true},
        {"Tip: výpisy elektronicky", true},
        {"Jan Novák", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(_is_csas_non_detail(c.line), c.non_detail);
    }
    // In OCR text, the page heading's period line with its label misread, and page lines
    // with a speck before them.
    for (const char* line : {"Oodobi: 1. 3. 2025 - 31. 3. 2025", "Obdobi:1.3.2025-31.3.2025",
                             "© zapsaná v obchodním rejstříku u Městského soudu v Praze",
                             "-zapsaná v obchodním rejstříku", "| Pokračování na straně 2"}) {
        // The plain rule is asked first and must say no, which proves that the yes below comes
        // from the OCR rules. The object made in between ends with each turn of the loop, so the
        // order holds for the next line too.
        EXPECT_FALSE(_is_csas_non_detail(line)) << line;
        const OcrTextReading recognised_text;
        EXPECT_TRUE(_is_csas_non_detail(line)) << line;
    }
    // From here to the end of the test the OCR rules apply, so the lines below are tested against
    // the more generous reading.
    const OcrTextReading recognised_text;
    // The counterpart to the misread headings: "Oodobi:" before a period is furniture, but
    // "Nájem:" before the very same period is a customer's text. A leading dash does not turn "-
    // Typický nákup" into a page line either.
    for (const char* line :
         {"Nájem: 1. 3. 2025 - 31. 3. 2025", "Oprava: 1. 3. 2025 - 31. 3. 2025 byt 2",
          "za 1. 3. 2025 - 31. 3. 2025", "Faktura za: 1. 3. 2025", "- Typický nákup",
          "a Popis zboží"}) {
        EXPECT_FALSE(_is_csas_non_detail(line)) << line;
    }
}

// The account can come from the IBAN or from the line with the account and bank code. In CZ12 0800
// 0000 1900 0012 3457 the digits after CZ12 are the bank code 0800, the prefix 000019 and the
// number 0000123457; without leading zeros this gives 19-123457. A prefix of zeros disappears with
// its dash, and a number of zeros leaves a single 0.
TEST(CsasOwnAccount, FromTheIbanOrTheAccountLabel) {
    struct Case {
        std::string text;
        std::string account;
        std::string bank_code;
    };
    // The value may stand on the line below its label, and spaces around the dash and the slash
    // are removed. In the last case the line starting with a bare "IBAN:" is passed over and the
    // account line decides, giving 2000145399 and 0300.
    const std::vector<Case> cases = {
        {"Číslo účtu (IBAN): CZ12 0800 0000 1900 0012 3457\n", "19-123457", "0800"},
        {"Číslo účtu (IBAN): CZ55 0800 0000 0000 0012 3457\n", "123457", "0800"},
        {"Číslo účtu (IBAN): CZ55 0800 0000 0000 0000 0000\n", "0", "0800"},
        {"Číslo účtu (IBAN):\n  CZ65 0800 0000 1920 0014 5399\n", "19-2000145399", "0800"},
        // Digits after the IBAN spoil the count; the account label decides.
        {"Číslo účtu (IBAN): CZ12 0800 0000 1900 0012 3457  12\n"
         "Číslo účtu/kód banky: 19-123457/0800\n",
         "19-123457", "0800"},
        {"Číslo účtu / kód banky:\n 19 - 123457 / 0800\n", "19-123457", "0800"},
        {"IBAN: CZ12 0800 0000 1900 0012 3457\nČíslo účtu/kód banky: 2000145399/0300\n",
         "2000145399", "0300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The pair holds the account first and the bank code second. Both are compared as text, so
        // exchanging the names would still compile.
        const auto [account, bank_code] = _find_csas_own_account(c.text);
        EXPECT_EQ(account, c.account);
        EXPECT_EQ(bank_code, c.bank_code);
    }
}

// Three ways to have no usable account: an IBAN with too few digits, a bank code of five digits,
// which must not be cut to 0800, and a label the reader does not know. They share one message.
TEST(CsasOwnAccount, MissingAccountIsReported) {
    for (const char* text : {"Číslo účtu (IBAN): CZ12 0800 0000\n",
                             "Číslo účtu/kód banky: 123457/08001\n", "Účet: 123457/0800\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(test::conversion_message([&] { _find_csas_own_account(text); }),
                  "V PDF chybí údaj: číslo účtu");
    }
}

// The header here is written out in full instead of using HEADER, so that values can stand on the
// next line, carry signs and cross the end of a year. The two rows agree with the totals, which
// the last check of the test needs.
TEST(CsasHeader, ReadsEveryField) {
    const Statement s =
        _parse_csas_statement_text("vypis.pdf",
                                   "Období: 15. 12. 2024 -\n 14. 1. 2025\n"
                                   "Číslo výpisu: 1234\n"
                                   "Název účtu:\n\n  ; Jan Novák ;  \n"
                                   "Číslo účtu (IBAN): CZ65 0800 0000 1920 0014 5399\n"
                                   "Měna účtu: EUR\n"
                                   "Počáteční zůstatek: 1 000,00\n"
                                   "Celkem přišlo: +5,00\n"
                                   "Celkem odešlo: -100,00\n"
                                   "Konečný zůstatek:\n905,00\n"
                                   "20. 12. 2024 Odchozí úhrada 123457/0800 -100,00\n"
                                   "2. 1. 2025 Příchozí úhrada 123457/0800 5,00\n");
    EXPECT_EQ(s.source, "vypis.pdf");
    // The period runs from December 2024 to January 2025, and the year of the statement is that of
    // its end.
    EXPECT_EQ(s.year, 2025);
    // The header says 1234; the first three digits are taken and the rest is ignored.
    EXPECT_EQ(s.number, 123);
    EXPECT_EQ(iso_date(s.period_start), "2024-12-15");
    EXPECT_EQ(iso_date(s.period_end), "2025-01-14");
    EXPECT_EQ(s.account, "19-2000145399");
    EXPECT_EQ(s.bank_code, "0800");
    // The name stands after an empty line and between semicolons; the spaces and semicolons around
    // it are stripped.
    EXPECT_EQ(s.owner, "Jan Novák");
    EXPECT_EQ(s.currency, "EUR");
    EXPECT_EQ(s.opening_balance.to_string(), "1000.00");
    EXPECT_EQ(s.closing_balance.to_string(), "905.00");
    // The header prints -100,00, but the debit total is kept without its sign; the rows themselves
    // keep theirs.
    EXPECT_EQ(s.debit_total.to_string(), "100.00");
    EXPECT_EQ(s.credit_total.to_string(), "5.00");
    ASSERT_EQ(s.transactions.size(), 2u);
    EXPECT_EQ(iso_date(s.transactions[0].date), "2024-12-20");
    EXPECT_EQ(iso_date(s.transactions[1].date), "2025-01-02");
    // The text parser does not mark a statement as recognised text. The scanned fixture further
    // down expects the mark after going through parse_statement.
    EXPECT_FALSE(s.used_ocr);
    EXPECT_EQ(s.iban_prefix, "");
    // The numbers have to add up for this: 1 000,00 + 5,00 - 100,00 = 905,00, and the rows -100,00
    // and 5,00 give the two totals. Changing one of them in the text above means changing the
    // others.
    EXPECT_TRUE(statement_validation_errors(s).empty());
}

// Each case spoils one field of an otherwise complete header and expects the message naming that
// field. Some break the label, others the value: the period with a long dash, a currency of four
// letters, or Kč in place of a code.
TEST(CsasHeader, FirstMissingFieldIsNamed) {
    struct Case {
        std::string label;        // spoilt in the header
        std::string replacement;  // what it becomes
        std::string message;
    };
    const std::vector<Case> cases = {
        {"Období:", "Obdobi:", "V PDF chybí údaj: období"},
        {"1. 3. 2025 - 31. 3. 2025", "1. 3. 2025 – 31. 3. 2025", "V PDF chybí údaj: období"},
        {"Číslo účtu/kód banky:", "Číslo účtu:", "V PDF chybí údaj: číslo účtu"},
        {"Název účtu:", "Název:", "V PDF chybí údaj: název účtu"},
        {"Číslo výpisu: 3", "Číslo výpisu: x", "V PDF chybí údaj: číslo výpisu"},
        {"Měna účtu: CZK", "Měna účtu: CZKK", "V PDF chybí údaj: měna"},
        {"Měna účtu: CZK", "Měna účtu: Kč", "V PDF chybí údaj: měna"},
        {"Počáteční zůstatek:", "Počáteční zůstatek", "V PDF chybí údaj: počáteční zůstatek"},
        {"Konečný zůstatek:", "Konečný stav:", "V PDF chybí údaj: konečný zůstatek"},
        {"Celkem přišlo:", "Přišlo:", "V PDF chybí údaj: celkové příjmy"},
        {"Celkem odešlo:", "Odešlo:", "V PDF chybí údaj: celkové výdaje"},
    };
    // A valid row keeps the spoilt field the sole reason to fail; without it the text would also
    // lack transactions, which has a message of its own.
    const std::string row = "2. 3. 2025 Příchozí úhrada 123457/0800 5,00\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replacement);
        std::string text = HEADER;
        // Replaces the first occurrence in a fresh copy of the header, so the cases do not add up.
        // A label that no longer occurs in HEADER makes find return npos and replace throw, so a
        // stale case cannot pass unnoticed.
        text.replace(text.find(c.label), c.label.size(), c.replacement);
        EXPECT_EQ(test::conversion_message(_parse_csas_statement_text, text + row), c.message);
    }
}

// Dates with the right shape that no calendar has. The field is present, so the error about
// missing data does not fit, and the failure must be of another kind than ConversionError.
TEST(CsasHeader, ImpossibleDatesAreNoConversionErrors) {
    std::string bad_period = HEADER;
    // The six characters "31. 3." occur first as the end of the period, so this makes the period
    // end on 31 April and leaves its start alone.
    bad_period.replace(bad_period.find("31. 3."), 6, "31. 4.");
    // The texts cover the places where a date is built: the period, a row with 31 April, a row
    // with the year 0000, and the heading of the fee section with day 0. The last text starts with
    // a good row, so it is the fee date that fails.
    test::expect_impossible_dates(_parse_csas_statement_text,
                                  {
                                      bad_period + "2. 3. 2025 Příchozí úhrada 123457/0800 5,00\n",
                                      HEADER + "31. 4. 2025 Příchozí úhrada 123457/0800 5,00\n",
                                      HEADER + "2. 3. 0000 Příchozí úhrada 123457/0800 5,00\n",
                                      HEADER + "2. 3. 2025 Příchozí úhrada 123457/0800 5,00\n"
                                               "0. 3. 2025 Ceny za služby\nVedení účtu -5,00\n",
                                  });
}

// Fee lines print a name and an amount but no date and no account. The date comes from the heading
// of the section, and the closing balance line ends it, so neither its own 1 000,00 nor the 12,00
// in the line after it is taken for a fee. "Souhrn poplatků" has no amount and gives nothing.
TEST(CsasFees, FeesFollowTheMovementsAsTheirOwnTransactions) {
    const Statement s = parse(
        "2. 3. 2025 Příchozí úhrada 123457/0800 100,00\n"
        "Jan Novák\n"
        "3. 3. 2025 Odchozí úhrada 123457/0800 -20,00\n"
        "4. 3. 2025 Odchozí úhrada 123457/0800 -30,00\n"
        "Firma s.r.o.\n"
        "Faktura 7\n"
        "31. 3. 2025   Ceny za služby\n"
        "   Vedení   účtu               -150,00\n"
        "   Výpis                        -20.00\n"
        "   Souhrn poplatků: viz ceník\n"
        "                Konečný zůstatek: 1 000,00\n"
        "Tip: 12,00\n");
    // Three movements and two fees. The fees come last, so the indexes 3 and 4 below are theirs.
    ASSERT_EQ(s.transactions.size(), 5u);
    // The section follows straight after this movement's details, so this is where its lines would
    // show up if they leaked.
    expect_transaction(s.transactions[2], {"Odchozí úhrada", "-30.00", "123457", "0800", "", "", "",
                                           "Firma s.r.o.", "Faktura 7"});
    const std::vector<std::pair<std::string, std::string>> fees = {{"Vedení účtu", "-150.00"},
                                                                   {"Výpis", "-20.00"}};
    for (std::size_t i = 0; i < fees.size(); ++i) {
        const Transaction& fee = s.transactions[3 + i];
        EXPECT_EQ(iso_date(fee.date), "2025-03-31");
        // The numbering runs on from the movements: after three of them the first fee is 4.
        EXPECT_EQ(fee.identifier, std::to_string(4 + i));
        expect_transaction(fee, {fees[i].first, fees[i].second, "", ""});
    }
}

// The fee section sits inside the last movement's block; none of its lines may become
// that movement's counterparty or message.
TEST(CsasFees, FeeSectionLinesAreNoDetailLines) {
    struct Case {
        const char* name;
        std::string fee_section;
        // The number of fees is given because a line without an amount, such as "Poznámka k
        // ceníku", belongs to the section without being a fee.
        std::size_t fee_count;
    };
    const std::vector<Case> cases = {
        {"closed by the closing balance",
         "31. 3. 2025 Ceny za služby\nVedení účtu -150,00\nVýpis -20,00\n"
         "Konečný zůstatek: 830,00\n",
         2},
        {"running to the end of the text",
         "31. 3. 2025 Ceny za služby\nVedení účtu -150,00\nPoznámka k ceníku\n", 1},
        {"date on the line before the heading",
         "| 31. 3. 2025\n   Ceny za služby  \nVedení účtu -150,00\nKonečný zůstatek: 830,00\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The closing sentence is added to every case. Where no closing balance stands before it,
        // the section reaches the end of the text and takes it in; in the other two cases it comes
        // after the section and still must not become the counterparty.
        const Statement s = parse("30. 3. 2025 Odchozí úhrada 123457/0800 -1 000,00\n" +
                                  c.fee_section + "Vážíme si Vaší důvěry.\n");
        // One movement plus the fees. Every case has at least one fee, so index 1 below exists
        // once this holds.
        ASSERT_EQ(s.transactions.size(), 1 + c.fee_count);
        EXPECT_EQ(s.transactions[0].counterparty, "");
        EXPECT_EQ(s.transactions[0].message, "");
        EXPECT_EQ(s.transactions[1].label, "Vedení účtu");
        EXPECT_EQ(iso_date(s.transactions[1].date), "2025-03-31");
    }
}

// The closing balance ends the fee section but not the block of the last movement. The lines of
// the section are taken out of the block, and what follows is again read as details.
TEST(CsasFees, DetailLinesAfterTheClosingBalanceStayDetails) {
    const Statement s = parse(
        "30. 3. 2025 Odchozí úhrada 123457/0800 -1 000,00\n"
        "31. 3. 2025 Ceny za služby\n"
        "Vedení účtu -150,00\n"
        "Konečný zůstatek: 830,00\n"
        "Poznámka banky\n");
    ASSERT_EQ(s.transactions.size(), 2u);
    // If everything from the fee heading to the end were cut off, this would be empty.
    EXPECT_EQ(s.transactions[0].counterparty, "Poznámka banky");
}

// Fees count as transactions, so a statement with fees and no movement is accepted and its
// numbering starts at 1.
TEST(CsasFees, OnlyFeesOrNothing) {
    const Statement fees_only = parse("31. 3. 2025 Ceny za služby\nVedení účtu -150,00\n");
    ASSERT_EQ(fees_only.transactions.size(), 1u);
    EXPECT_EQ(fees_only.transactions[0].identifier, "1");

    // Nothing at all, a fee heading with no priced line under it, and a row without an account
    // token all end in the same message. The amounts in the header are not mistaken for
    // transactions in any of them.
    for (const std::string& rows : {std::string(), std::string("31. 3. 2025 Ceny za služby\n"),
                                    std::string("2. 3. 2025 Platba kartou 1 250,00\n")}) {
        EXPECT_EQ(test::conversion_message([&] { parse(rows); }),
                  "Ve výpisu nebyly rozpoznány žádné transakce.");
    }
}

// The whole road: fixture PDF, text layer, detection, parser, totals check.
struct Row {
    // Filled by position like Expected, but with the date in front and with no defaults, as the
    // fixtures spell out all ten values.
    const char* date;
    const char* label;
    const char* amount;
    const char* counter_account;
    const char* bank_code;
    const char* variable_symbol;
    const char* constant_symbol;
    const char* specific_symbol;
    const char* counterparty;
    const char* message;
};

// Checks the list in order, movements and fees alike. It returns nothing because ASSERT_EQ needs a
// void function; when the sizes differ it leaves this helper but not the calling test, so it is
// best called last.
void expect_rows(const Statement& s, const std::vector<Row>& rows) {
    ASSERT_EQ(s.transactions.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("transaction " + std::to_string(i + 1));
        const Transaction& t = s.transactions[i];
        const Row& r = rows[i];
        EXPECT_EQ(iso_date(t.date), r.date);
        EXPECT_EQ(t.identifier, std::to_string(i + 1));
        // Turns the row into an Expected, whose fields follow in the same order without the date;
        // a field added to one struct has to be added to the other.
        expect_transaction(t, {r.label, r.amount, r.counter_account, r.bank_code, r.variable_symbol,
                               r.constant_symbol, r.specific_symbol, r.counterparty, r.message});
    }
}

// Goes through parse_statement with recognition switched off, so the text layer has to be enough.
// The expected numbers agree with each other: 248615.30 + 97680.00 - 113756.00 = 232539.30, and
// the debit total includes the three fees, 159 + 20 + 35 = 214.
TEST(CsasFixtures, MarchStatementOfThreePages) {
    const Statement s = parse_statement(test::fixture_pdf("csas/brezen-2025.pdf"), OCR_NEVER);
    EXPECT_FALSE(s.used_ocr);
    EXPECT_EQ(s.year, 2025);
    EXPECT_EQ(s.number, 3);
    EXPECT_EQ(iso_date(s.period_start), "2025-03-01");
    EXPECT_EQ(iso_date(s.period_end), "2025-03-31");
    EXPECT_EQ(s.account, "1803729684");
    EXPECT_EQ(s.bank_code, "0800");
    EXPECT_EQ(s.owner, "STAVBY HORÁK s.r.o.");
    EXPECT_EQ(s.currency, "CZK");
    EXPECT_EQ(s.opening_balance.to_string(), "248615.30");
    EXPECT_EQ(s.closing_balance.to_string(), "232539.30");
    EXPECT_EQ(s.debit_total.to_string(), "113756.00");
    EXPECT_EQ(s.credit_total.to_string(), "97680.00");
    // The last three rows are fees, recognisable by the empty account. "Odchozí úhrada okamžitá
    // 2x" is the printed name of a fee, not a movement with a joined label, and its 2x stays in
    // the name.
    expect_rows(
        s,
        {
            {"2025-03-03", "Příchozí úhrada", "36300.00", "5638829718", "0100", "20250112", "0308",
             "", "KOVO MORAVA a.s.", "Úhrada faktury 20250112"},
            {"2025-03-04", "Odchozí úhrada okamžitá", "-12584.00", "3707634174", "0300", "250301",
             "0308", "", "ELEKTRO PLUS s.r.o.", "FV 250301 materiál"},
            {"2025-03-05", "Trvalý příkaz", "-18500.00", "35-6754793745", "0800", "3", "0308", "",
             "REALITY CENTRUM s.r.o.", "Nájem kanceláře březen 2025"},
            {"2025-03-07", "Příchozí úhrada", "14520.00", "8452341718", "2010", "20250115", "", "",
             "Ing. Petr Dvořák", "Faktura 20250115 revize elektro"},
            {"2025-03-10", "Odchozí úhrada", "-9870.00", "705-77628031", "0710", "1803729684",
             "1148", "", "FÚ pro Jihomoravský kraj", "DPH za únor 2025"},
            {"2025-03-12", "Odchozí úhrada", "-3146.00", "2000145399", "0800", "2025031", "", "",
             "Kancelářské potřeby Brno s.r.o.", "objednávka 2025031"},
            {"2025-03-14", "Inkaso", "-1254.00", "6108568324", "0300", "81234567", "", "",
             "T-Mobile Czech Republic a.s.", "vyúčtování služeb za únor"},
            {"2025-03-17", "Příchozí úhrada", "21780.00", "6827384337", "5500", "20250121", "0308",
             "", "DŘEVOSTAV Jihlava s.r.o.", ""},
            {"2025-03-19", "Odchozí úhrada okamžitá", "-7260.00", "1-9327954077", "0100",
             "20250319", "", "", "Autodoprava Kučera", "doprava materiálu Brno - Tišnov"},
            {"2025-03-20", "Odchozí úhrada", "-42118.00", "7032373532", "0800", "", "", "",
             "Jana Horáková", "mzda únor 2025"},
            {"2025-03-24", "Příchozí úhrada", "15400.00", "9128827059", "2700", "20250127", "0308",
             "", "Stavebniny Pokorný s.r.o.", "Faktura 20250127 splatnost 25. 3."},
            {"2025-03-25", "Odchozí úhrada", "-12870.00", "30016-5523455429", "0710", "1803729684",
             "", "", "OSSZ Brno-město", "pojistné za únor 2025"},
            {"2025-03-26", "Odchozí úhrada", "-5940.00", "1011-7700024011", "0710", "1803729684",
             "", "", "Všeobecná zdravotní pojišťovna", "pojistné za únor 2025"},
            {"2025-03-28", "Příchozí úhrada", "9680.00", "367352360", "0600", "20250130", "", "",
             "MONTÁŽE SLÁMA s.r.o.", "fa 20250130"},
            {"2025-03-31", "Vedení účtu Podnikatelský účet", "-159.00", "", "", "", "", "", "", ""},
            {"2025-03-31", "Odchozí úhrada okamžitá 2x", "-20.00", "", "", "", "", "", "", ""},
            {"2025-03-31", "Výpis poštou", "-35.00", "", "", "", "", "", "", ""},
        });
}

// The last transfer prints no detail lines; the fee section follows it directly.
TEST(CsasFixtures, LastTransferBeforeTheFeeSectionKeepsItsDetailsEmpty) {
    const Statement s = parse_statement(test::fixture_pdf("csas/unor-2025.pdf"), OCR_NEVER);
    EXPECT_EQ(s.account, "19-2000145399");
    EXPECT_EQ(s.bank_code, "0800");
    EXPECT_EQ(s.owner, "Ing. Marie Veselá");
    EXPECT_EQ(s.number, 2);
    // The transfer of 27 February has an account but no other details. The last row is a fee whose
    // name starts like a movement, "Příchozí úhrada"; with no account token in its line it must
    // stay a fee of -10.00.
    expect_rows(
        s,
        {
            {"2025-02-03", "Příchozí úhrada", "12000.00", "5638829718", "0100", "20250201", "0308",
             "12", "KOVO MORAVA a.s.", "vedení účetnictví leden 2025"},
            {"2025-02-10", "Příchozí úhrada", "12000.00", "9128827059", "2700", "20250202", "", "",
             "Stavebniny Pokorný s.r.o.", ""},
            {"2025-02-17", "Odchozí úhrada", "-6380.00", "705-77628031", "0710", "7451231234",
             "1148", "", "FÚ pro Olomoucký kraj", "záloha na daň z příjmů"},
            {"2025-02-27", "Odchozí úhrada", "-3500.00", "1803729684", "0800", "", "", "", "", ""},
            {"2025-02-28", "Vedení účtu", "-99.00", "", "", "", "", "", "", ""},
            {"2025-02-28", "Příchozí úhrada z jiné banky 2x", "-10.00", "", "", "", "", "", "", ""},
        });
}

// The layout normally arrives scanned. Recognition may garble a letter here and there,
// so this pins what the conversion depends on: header, dates, amounts, accounts and
// symbols, and the fee section kept apart from the last transfer.
TEST(CsasFixtures, ScannedStatementReadByOcr) {
    // Recognition is forced, so the result does not depend on whether the file has a text layer.
    const Statement s = parse_statement(test::fixture_pdf("csas/duben-2025.scan.pdf"), OCR_ALWAYS);
    EXPECT_TRUE(s.used_ocr);
    EXPECT_EQ(s.year, 2025);
    EXPECT_EQ(s.number, 4);
    EXPECT_EQ(iso_date(s.period_start), "2025-04-01");
    EXPECT_EQ(iso_date(s.period_end), "2025-04-30");
    EXPECT_EQ(s.account, "1803729684");
    EXPECT_EQ(s.bank_code, "0800");
    EXPECT_EQ(s.currency, "CZK");
    EXPECT_EQ(s.opening_balance.to_string(), "232539.30");
    EXPECT_EQ(s.closing_balance.to_string(), "198672.80");

    // Leaves out the label, the specific symbol, the counterparty and the message; the few texts
    // worth pinning are checked one by one after the loop.
    struct Movement {
        const char* date;
        const char* amount;
        const char* counter_account;
        const char* bank_code;
        const char* variable_symbol;
        const char* constant_symbol;
    };
    // The amounts lead from one balance to the other: 232539.30 + 39830.00 - 73696.50 = 198672.80.
    // The opening balance is also the closing one of the March fixture.
    const std::vector<Movement> movements = {
        {"2025-04-01", "28600.00", "5638829718", "0100", "20250140", "0308"},
        {"2025-04-03", "-8712.50", "3707634174", "0300", "250402", ""},
        {"2025-04-07", "-18500.00", "35-6754793745", "0800", "4", "0308"},
        {"2025-04-14", "11230.00", "8452341718", "2010", "20250151", ""},
        {"2025-04-22", "-7415.00", "705-77628031", "0710", "1803729684", "1148"},
        {"2025-04-29", "-38900.00", "7032373532", "0800", "", ""},
        {"2025-04-30", "-159.00", "", "", "", ""},
        {"2025-04-30", "-10.00", "", "", "", ""},
    };
    ASSERT_EQ(s.transactions.size(), movements.size());
    for (std::size_t i = 0; i < movements.size(); ++i) {
        SCOPED_TRACE("transaction " + std::to_string(i + 1));
        const Transaction& t = s.transactions[i];
        const Movement& m = movements[i];
        EXPECT_EQ(iso_date(t.date), m.date);
        EXPECT_EQ(t.identifier, std::to_string(i + 1));
        EXPECT_EQ(t.amount.to_string(), m.amount);
        EXPECT_EQ(t.counter_account, m.counter_account);
        EXPECT_EQ(t.bank_code, m.bank_code);
        EXPECT_EQ(t.variable_symbol, m.variable_symbol);
        EXPECT_EQ(t.constant_symbol, m.constant_symbol);
    }
    // Just the end of the label is checked, since the words before it come from recognition. The
    // space shows that the second line was joined to a label and did not replace an empty one.
    EXPECT_TRUE(s.transactions[1].label.ends_with(" okamžitá"));
    EXPECT_EQ(s.transactions[2].counterparty, "REALITY CENTRUM s.r.o.");
    // Index 5 is the transfer of 29 April, the last one before the two fees.
    EXPECT_EQ(s.transactions[5].counterparty, "");
    EXPECT_EQ(s.transactions[5].message, "");
}

// In OCR text a later page's heading misread beyond its labels ("Období" without its colon
// and the period garbled) joins no message of the page before.
TEST(CsasRows, ALaterPageHeadingMisreadJoinsNoMessage) {
    const std::string original = test::fixture_text("csas/brezen-2025.txt");
    // Parsed before the OcrTextReading object exists, so the untouched text read by the text layer
    // rules is the measure for the misread one.
    const Statement expected = parse_statement_text("x.pdf", original);
    std::string misread = original;
    const std::size_t counter = misread.find("strana 2/3");
    ASSERT_NE(counter, std::string::npos);
    // Finds the start of the line above the one with the page counter. The inner rfind gives the
    // line break just before the counter's line, stepping back by one skips it, and the outer
    // rfind gives the break before the line above; adding 1 lands on that line's first character.
    const std::size_t heading = misread.rfind('\n', misread.rfind('\n', counter) - 1) + 1;
    // Recognised text marks its pages with such lines, so the second page has to begin with one.
    // The insertion moves the text behind it, but heading still points at the start of the page.
    misread.insert(heading, "--- OCR STRANA 2/3 ---\n");
    const std::string period = "Období: 1. 3. 2025 - 31. 3. 2025";
    // The search starts at heading so that the period of the second page is spoilt and that of the
    // first, which the header is read from, stays good.
    misread.replace(misread.find(period, heading), period.size(), "Období 1.3. 2025-31- 3. 2025");
    const OcrTextReading recognised_text;
    const Statement read = parse_statement_text("x.pdf", misread);
    ASSERT_EQ(read.transactions.size(), expected.transactions.size());
    for (std::size_t i = 0; i < read.transactions.size(); ++i) {
        // Every transaction is compared and not just the one at the page break, so a heading line
        // that lands anywhere else is noticed too.
        EXPECT_EQ(test::describe(read.transactions[i]), test::describe(expected.transactions[i]));
    }
}

}  // namespace
}  // namespace vyp
