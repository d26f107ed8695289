// Fio banka statements: rule cases on texts, and the fixture statements through the
// whole road from PDF to Statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tokens.h"
#include "layouts/fio_detail.h"
#include "layouts/layout_checks.h"
#include "layouts/layouts.h"
#include "layouts/pipeline.h"
#include "support/test_support.h"

namespace vyp {
namespace {

// A complete header; the rows of a case follow it.
const std::string HEADER =
    "Fio banka, a.s., V Celnici 1028/10, 117 21 Praha 1\n"
    "Výpis za období 1.3.2025 - 31.3.2025\n"
    "Spisová značka: 3/2025\n"
    "Číslo účtu: 2139027119/2010\n"
    "Majitel účtu: Pekárna U Mlýna s.r.o.\n"
    "Starý zůstatek 1 000,00\n"
    "Suma příjmů +0,00\n"
    "Suma výdajů -0,00\n"
    "Nový zůstatek 1 000,00\n"
    "Výpis operací\n";

// Puts the complete header before the rows, so a case fails over its rows and not over a missing
// field. The header states zero totals and equal balances whatever rows follow; parsing does not
// compare them, which is why rows with other sums still come back.
Statement parse(const std::string& rows) {
    return _parse_fio_statement_text("vypis.pdf", HEADER + rows);
}

// The fields a row case checks.
struct Expected {
    // Text of the start line left after the date, account token and amount are taken out, with
    // runs of white space reduced to one space: "Příjem  převodem   123-456/0100   Firma" gives
    // "Příjem převodem Firma".
    std::string label;
    // Compared as normalised text: a decimal point, no digit grouping and no plus sign, so "10
    // 000,00" becomes "10000.00".
    std::string amount;
    // The digits that open a detail line, or, when there is no such line, the movement's position
    // in the statement counted from 1.
    std::string identifier;
    // Date of the last detail line that starts with one; without such a line it equals the date of
    // the start line.
    std::string value_date;
    // From here on the fields default to empty. A case may stop after value_date, and the fields
    // it leaves out are still checked to be empty. Cases fill this struct by position, so a new or
    // moved field shifts their values.
    std::string counter_account = "";
    std::string bank_code = "";
    std::string variable_symbol = "";
    std::string constant_symbol = "";
    std::string specific_symbol = "";
    std::string counterparty = "";
    std::string message = "";
};

// Compares every field of Expected. The booking date is not among them, so a caller that cares
// about it checks it separately.
void expect_transaction(const Transaction& t, const Expected& e) {
    EXPECT_EQ(t.label, e.label);
    EXPECT_EQ(t.amount.to_string(), e.amount);
    EXPECT_EQ(t.identifier, e.identifier);
    // ASSERT because the next line dereferences the value. In a helper it leaves just this
    // function; the calling test carries on with its next row.
    ASSERT_TRUE(t.value_date.has_value());
    EXPECT_EQ(iso_date(*t.value_date), e.value_date);
    // A movement gets no running balance from these statements. The expected zero prints as "0",
    // without the two decimals that amounts read from the text have.
    EXPECT_EQ(t.balance.to_string(), "0");
    EXPECT_EQ(t.counter_account, e.counter_account);
    EXPECT_EQ(t.bank_code, e.bank_code);
    EXPECT_EQ(t.variable_symbol, e.variable_symbol);
    EXPECT_EQ(t.constant_symbol, e.constant_symbol);
    EXPECT_EQ(t.specific_symbol, e.specific_symbol);
    EXPECT_EQ(t.counterparty, e.counterparty);
    EXPECT_EQ(t.message, e.message);
}

// A movement is one start line (date, label, optional account token, amount) and the detail lines
// up to the next start line. The meaning of a detail line depends on the movement. Text after the
// date names the depositor or, when the start line has an account token, the counterparty; for a
// card payment it is dropped. If the date line gave a transfer no name, the line after the
// identifier supplies it. What remains becomes the message.
TEST(FioRows, EachRowRuleGivesItsFields) {
    struct Case {
        const char* name;
        std::string rows;
        Expected expected;
    };
    // Later lines overwrite earlier ones field by field: "vs:1 ss:3" followed by "VS:  2 KS:44"
    // leaves 2, 44 and the old 3. In "xVS:12" the label does not start a word, so it is ignored,
    // and a twelve-digit KS is cut to its first ten digits. Seven or fourteen digits make no
    // identifier, so both lines join the message with a space and the identifier falls back to
    // "1". "Strana 2 z 3" is no page counter, so it is taken as the counterparty.
    const std::vector<Case> cases = {
        {"account token with white space around the slash",
         "01.03.2025 Bezhotovostní platba 2800123456 / 2010 -1 500,00\n",
         {"Bezhotovostní platba", "-1500.00", "1", "2025-03-01", "2800123456", "2010"}},
        {"account token cut out of the middle of the body",
         "  1.3.2025   Příjem  převodem   123-456/0100   Firma   10 000,00\n",
         {"Příjem převodem Firma", "10000.00", "1", "2025-03-01", "123-456", "0100"}},
        {"a row without details",
         "2.3.2025 Platba kartou -250.00\n",
         {"Platba kartou", "-250.00", "1", "2025-03-02"}},
        {"deposit: value date, depositor, identifier, symbols, message",
         "4.3.2025 Bezhotovostní příjem 9 500,00\n"
         "    03.03.2025 Bezhotovostní vklad   Jan Novák  \n"
         "    1234567890 VS: 558812 KS: 0308\n"
         "    Nájem  březen\n",
         {"Bezhotovostní příjem", "9500.00", "1234567890", "2025-03-03", "", "", "558812", "0308",
          "", "Jan Novák", "Nájem  březen"}},
        {"transfer: the date line names the counterparty",
         "4.3.2025 Příjem převodem 2800123456/2010 100,00\n"
         "02.03.2025 Firma s.r.o.\n"
         "1234567890\n"
         "Faktura 12\n",
         {"Příjem převodem", "100.00", "1234567890", "2025-03-02", "2800123456", "2010", "", "", "",
          "Firma s.r.o.", "Faktura 12"}},
        {"transfer: a purchase note gives only the value date; the line after the identifier "
         "names the counterparty",
         "4.3.2025 Bezhotovostní platba 2800123456/2010 -100,00\n"
         "02.03.2025 Nákup: Tesco\n"
         "1234567890\n"
         "Tesco Stores ČR a.s.\n"
         "Faktura 12\n",
         {"Bezhotovostní platba", "-100.00", "1234567890", "2025-03-02", "2800123456", "2010", "",
          "", "", "Tesco Stores ČR a.s.", "Faktura 12"}},
        {"an ATM note in any case gives no counterparty",
         "4.3.2025 Bezhotovostní platba 2800123456/2010 -100,00\n"
         "02.03.2025 VÝBĚR Z BANKOMATU: Brno\n",
         {"Bezhotovostní platba", "-100.00", "1", "2025-03-02", "2800123456", "2010"}},
        {"card payment: the date-line text is dropped, later lines are message",
         "4.3.2025 Platba kartou -412,50\n"
         "3.3.2025 ALBERT VAM 0123, Brno\n"
         "27103412877\n"
         "Nákup potravin\n",
         {"Platba kartou", "-412.50", "27103412877", "2025-03-03", "", "", "", "", "", "",
          "Nákup potravin"}},
        {"the last date line and identifier line win; symbols are overwritten",
         "4.3.2025 Příjem převodem 2800123456/2010 100,00\n"
         "02.03.2025 Firma A\n"
         "12345678 vs:1 ss:3\n"
         "03.03.2025 Firma B\n"
         "87654321 VS:  2 KS:44\n",
         {"Příjem převodem", "100.00", "87654321", "2025-03-03", "2800123456", "2010", "2", "44",
          "3", "Firma B"}},
        {"symbols need a word boundary and take at most ten digits",
         "4.3.2025 Příjem převodem 2800123456/2010 100,00\n"
         "12345678 xVS:12 KS:123456789012\n",
         {"Příjem převodem", "100.00", "12345678", "2025-03-04", "2800123456", "2010", "",
          "1234567890"}},
        {"runs of 7 or 14 digits are no identifier lines",
         "4.3.2025 Příjem převodem 2800123456/2010 100,00\n"
         "1234567\n"
         "12345678901234\n",
         {"Příjem převodem", "100.00", "1", "2025-03-04", "2800123456", "2010", "", "", "", "",
          "1234567 12345678901234"}},
        {"page furniture is skipped; other lines are kept",
         "4.3.2025 Příjem převodem 2800123456/2010 100,00\n"
         "12345678\n"
         "2 z 3\n"
         "Fio banka, a.s., IČ 61858374\n"
         "vložka 2704\n"
         "Číslo účtu: 2139027119/2010\n"
         "Datum účtování  Typ operace\n"
         "--- OCR STRANA 2/3 ---\n"
         "Strana 2 z 3\n",
         {"Příjem převodem", "100.00", "12345678", "2025-03-04", "2800123456", "2010", "", "", "",
          "Strana 2 z 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Statement s = parse(c.rows);
        // Guards the index below and also shows that a detail line opening with a date, but not
        // ending in an amount, does not start another movement.
        ASSERT_EQ(s.transactions.size(), 1u);
        expect_transaction(s.transactions[0], c.expected);
    }
}

// From the footer on, lines are dropped until a new start line. "2243" and "a bey fat" look like
// no known furniture, so only their place under the footer keeps them out of the messages.
TEST(FioRows, InOcrTextNothingUnderThePageFooterJoinsAMessage) {
    // OCR misread the footer ("a.S."), the page counters ("2243", "3203"), the rules of the
    // line that ends the report and a speck.
    const std::string rows =
        "4.3.2025 Bezhotovostní příjem 100,00\n"
        "12345678\n"
        "tržba prodejna\n"
        "Fio banka, a.S., IČ 61858374, zapsaná v obchodním rejstříku\n"
        "vložka 2704\n"
        "2243\n"
        "--- OCR STRANA 2/2 ---\n"
        "Číslo účtu: 2139027119/2010\n"
        "5.3.2025 Platba kartou -19,00\n"
        "Poplatek\n"
        "=s==== konec sestavy ==-==\n"
        "Fio banka, a.s., IČ 61858374, zapsaná v obchodním rejstříku\n"
        "vložka 2704\n"
        "a bey fat\n"
        "3203\n";
    // While this object lives, parsing treats its input as recognised text. It has to be created
    // before parse and is not mentioned again, so do not remove it as an unused variable.
    const OcrTextReading recognised;
    const Statement s = parse(rows);
    ASSERT_EQ(s.transactions.size(), 2u);
    EXPECT_EQ(s.transactions[0].message, "tržba prodejna");
    EXPECT_EQ(s.transactions[1].message, "Poplatek");
}

// OCR reads specks far beside a detail line as short words; the line is still the date or
// the identifier line.
TEST(FioRows, InOcrTextSpecksFarBesideADetailLineLeaveItWhatItIs) {
    // The third line opens with "ass", so in printed text it is no identifier line. In recognised
    // text the wide gap marks "ass" on the left and "Pe" on the right as specks, and the number
    // and symbol between them are read.
    const std::string rows =
        "20.3.2025 Příjem převodem 2145921803/0300 12 670,00\n"
        "  ;       20.3.2025 Penzion Na Hrázi\n"
        "ass                  27104390022 VS: 20250047       Pe\n";
    // Parsed before the OCR object exists, so the strict rules apply and the identifier is the
    // position, "1".
    const Statement as_printed = parse(rows);
    EXPECT_EQ(as_printed.transactions.at(0).identifier, "1");
    const OcrTextReading recognised;
    // Copies the movement, because the Statement it comes from is a temporary that ends with this
    // line. at() throws if no row was found, which fails the test instead of reading past the end.
    const Transaction t = parse(rows).transactions.at(0);
    EXPECT_EQ(t.identifier, "27104390022");
    EXPECT_EQ(t.variable_symbol, "20250047");
    EXPECT_EQ(t.counterparty, "Penzion Na Hrázi");
    EXPECT_EQ(t.message, "");
}

TEST(FioRows, InOcrTextALaterPageHeadingMisreadJoinsNoMessage) {
    // The heading that a later page repeats, mostly misread. Its last line is spelt correctly, and
    // the dropping hinges on it: the second parse below leaves the heading out and keeps the line
    // after the page marker.
    const std::string heading =
        "--- OCR STRANA 2/2 ---\n"
        "Fio banka, a.5., V Celnici 1028/10, 117 21 Praha 1          Vypis z učtu\n"
        "Čislo učtu: 2139027119/2010\n"
        "Vyp1ls operaci\n"
        "Datum uctovani Typ operace / Protiucet          Castka v CZK\n"
        "Zpráva pro příjemce\n";
    const OcrTextReading recognised;
    // The message is complete before the page break, and the next start line follows the heading
    // directly, so anything added to the message must have come from the heading.
    const Statement s = parse(
        "24.3.2025 Bezhotovostní platba -7 830,00\n"
        "27104511908\n"
        "krabice a sáčky\n" +
        heading + "26.3.2025 Platba kartou -1 104,00\n");
    ASSERT_EQ(s.transactions.size(), 2u);
    EXPECT_EQ(s.transactions[0].message, "krabice a sáčky");
    // Without the last heading the lines after the marker are the movement's own.
    const Statement unheaded = parse(
        "24.3.2025 Bezhotovostní platba -7 830,00\n"
        "27104511908\n"
        "--- OCR STRANA 2/2 ---\n"
        "krabice a sáčky\n");
    ASSERT_EQ(unheaded.transactions.size(), 1u);
    EXPECT_EQ(unheaded.transactions[0].message, "krabice a sáčky");
}

// A label close to a known kind of movement is replaced by the bank's own wording. Accents aside,
// "urokhů" has one letter too many and is corrected, while "kartau 4" has a wrong letter and an
// extra figure and stays as read. That "4" is not drawn into the amount, which begins at its sign.
TEST(FioRows, InOcrTextAMisreadKindOfMovementIsTheBanksOwn) {
    const std::string rows =
        "31.3.2025 Odvod dané z urokhů -0,18\n"
        "27104955107\n"
        "31.3.2025 Platba kartau 4 -19,00\n"
        "27104955108\n";
    {
        // The inner block ends the OCR reading, so the parse after it sees the same rows as
        // printed text.
        const OcrTextReading recognised;
        const Statement s = parse(rows);
        ASSERT_EQ(s.transactions.size(), 2u);
        EXPECT_EQ(s.transactions[0].label, "Odvod daně z úroků");
        EXPECT_EQ(s.transactions[1].label, "Platba kartau 4");  // too far from any kind
    }
    // A text layer's label stays as printed.
    const Statement s = parse(rows);
    ASSERT_EQ(s.transactions.size(), 2u);
    EXPECT_EQ(s.transactions[0].label, "Odvod dané z urokhů");
}

// A start line must open with an unspaced date. "1. 3. 2025 ..." and "x 2.3.2025 ..." therefore
// join the message of the movement above them, although both end in an amount. The text before the
// first start line belongs to no movement and is dropped.
TEST(FioRows, StartLinesAndPositions) {
    const Statement s = parse(
        "Úvodní text 5,00\n"
        "1.3.2025 První -1,00\n"
        "1. 3. 2025 Mezery v datu -2,00\n"
        "x 2.3.2025 Text před datem -3,00\n"
        "3.3.2025 Druhá 7 308 234,56\n"
        "12345678\n"
        "4.3.2025 Třetí 4,00\n");
    ASSERT_EQ(s.transactions.size(), 3u);
    EXPECT_EQ(s.transactions[0].identifier, "1");
    EXPECT_EQ(s.transactions[0].message,
              "1. 3. 2025 Mezery v datu -2,00 x 2.3.2025 Text před datem -3,00");
    EXPECT_EQ(s.transactions[1].label, "Druhá");
    // Groups of three digits separated by spaces are one number, so all of "7 308 234,56" is the
    // amount and the label is just "Druhá".
    EXPECT_EQ(s.transactions[1].amount.to_string(), "7308234.56");
    EXPECT_EQ(s.transactions[1].identifier, "12345678");
    // Positions count every movement, also those with an identifier of their own: the second one
    // has 12345678, yet the third gets "3", not "2".
    EXPECT_EQ(s.transactions[2].identifier, "3");
}

// A page counter must fill the whole line and have spaces around the "z", so "2 z 3 stran" and
// "2z3" are kept. Furniture words are matched with their case: "vložka" is noise, "Vložka" is not.
// Keeping such lines matters, because a line wrongly called noise would vanish from a message.
TEST(FioRows, PageNoise) {
    struct Case {
        const char* line;
        bool noise;
    };
    const std::vector<Case> cases = {
        {"2 z 3", true},
        {"12  z  140", true},
        {"Strana 2 z 3", false},
        {"2 z 3 stran", false},
        {"2z3", false},
        {"Spisová značka: 3/2025", true},
        {"vložka 2704", true},
        {"Vložka 2704", false},
        {"===== konec sestavy =====", true},
        {"--- OCR STRANA 1/2 ---", true},
        {"Uživatelský symbol", true},
        {"Jan Novák", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(_is_fio_page_noise(c.line), c.noise);
    }
    // OCR text may show a speck before the footer; a text with a mark before it stays.
    const char* footer = "(© Fio banka, a.s., IČ 61858374, zapsaná v obchodním rejstříku";
    EXPECT_FALSE(_is_fio_page_noise(footer));
    // Changes how every check below is read. The table and the first footer check must stay above
    // it, as they describe printed text.
    const OcrTextReading recognised_text;
    EXPECT_TRUE(_is_fio_page_noise(footer));
    EXPECT_TRUE(_is_fio_page_noise("-Spisová značka: 3/2025"));
    // Ignoring a leading mark does not make a line noise. What follows must still be furniture, so
    // a message that begins with a dash or that merely mentions the bank is kept.
    EXPECT_FALSE(_is_fio_page_noise("- Jan Novák"));
    EXPECT_FALSE(_is_fio_page_noise("*** Fio banka je nejlepší"));
}

// The date has no inner spaces and a four-digit year, and the amount ends the line. The amount may
// have a sign, grouped digits and either a comma or a point; white space around the whole line is
// allowed, but a trailing "CZK" is not.
TEST(FioRows, StartLinePattern) {
    EXPECT_TRUE(FIO_TX_RE().match("1.3.2025 Platba 5,00"));
    EXPECT_TRUE(FIO_TX_RE().match("  31.12.2024 Platba +1 234.50  "));
    EXPECT_FALSE(FIO_TX_RE().match("1. 3. 2025 Platba 5,00"));
    EXPECT_FALSE(FIO_TX_RE().match("1.3.2025 Platba 5,00 CZK"));
    EXPECT_FALSE(FIO_TX_RE().match("1.3.25 Platba 5,00"));
}

// Labels and values may be split by line breaks, and the slashes may have spaces around them. The
// two sums stand after the closing balance here, unlike in HEADER, so the fields are found by
// label and not by their order.
TEST(FioHeader, ReadsEveryField) {
    const Statement s = _parse_fio_statement_text("vypis.pdf",
                                                  "Výpis za\nobdobí 1.12.2024 -\n31.12.2024\n"
                                                  "Spisová značka: 12 / 2024\n"
                                                  "Číslo účtu: 19-2139027119 / 2010\n"
                                                  "  Majitel  účtu:   Jan Novák   \n"
                                                  "Starý zůstatek\n1 000,00\n"
                                                  "Nový zůstatek 905,00\n"
                                                  "Suma příjmů +5,00\n"
                                                  "Suma výdajů -100,00\n"
                                                  "31.12.2024 Platba -100,00\n"
                                                  "31.12.2024 Úrok 5,00\n");
    EXPECT_EQ(s.source, "vypis.pdf");
    EXPECT_EQ(s.year, 2024);
    EXPECT_EQ(s.number, 12);
    EXPECT_EQ(iso_date(s.period_start), "2024-12-01");
    EXPECT_EQ(iso_date(s.period_end), "2024-12-31");
    EXPECT_EQ(s.account, "19-2139027119");
    EXPECT_EQ(s.bank_code, "2010");
    EXPECT_EQ(s.owner, "Jan Novák");
    // The text names no currency, so this value comes from the parser itself.
    EXPECT_EQ(s.currency, "CZK");
    EXPECT_EQ(s.opening_balance.to_string(), "1000.00");
    EXPECT_EQ(s.closing_balance.to_string(), "905.00");
    // The sign printed before the sum is dropped: "-100,00" is stored as 100.00, while the
    // movement's own amount remains negative.
    EXPECT_EQ(s.debit_total.to_string(), "100.00");
    EXPECT_EQ(s.credit_total.to_string(), "5.00");
    EXPECT_FALSE(s.used_ocr);
    // The figures are chosen to agree: 1 000,00 + 5,00 - 100,00 = 905,00, and the two rows add up
    // to the two sums. Changing one of them means changing the others.
    EXPECT_TRUE(statement_validation_errors(s).empty());
}

// The marks "<" and "-" stand between label and amount. A lone dash followed by a gap must not be
// taken as the sign of the sum; the sign is the one touching the digits.
TEST(FioHeader, OcrTextReadsATotalPastASpeckBeforeIt) {
    const std::string text =
        "Výpis za\nobdobí 1.12.2024 -\n31.12.2024\nSpisová značka: 12 / 2024\n"
        "Číslo účtu: 19-2139027119 / 2010\nMajitel účtu: Jan Novák\n"
        "Starý zůstatek 1 000,00\nNový zůstatek 905,00\n"
        "Suma příjmů <                +5,00\n"
        "Suma výdajů -          -100,00\n"
        "31.12.2024 Platba -100,00\n31.12.2024 Úrok 5,00\n";
    // Has to run before the OCR object is created. Both sums are spoilt, but the message names the
    // income sum, the first one missing.
    EXPECT_EQ(test::conversion_message(_parse_fio_statement_text, text),
              "V PDF chybí údaj: suma příjmů");
    const OcrTextReading recognised_text;
    const Statement s = _parse_fio_statement_text("vypis.pdf", text);
    EXPECT_EQ(s.credit_total.to_string(), "5.00");
    EXPECT_EQ(s.debit_total.to_string(), "100.00");
}

TEST(FioHeader, FirstMissingFieldIsNamed) {
    struct Case {
        // Must occur in HEADER exactly as written: find would otherwise return npos and replace
        // would throw std::out_of_range. The first occurrence is the one that is changed.
        std::string label;        // spoilt in the header
        std::string replacement;  // what it becomes
        std::string message;
    };
    // Some cases remove a label, others keep it and break the form of the value. Punctuation
    // counts: the account number needs its colon, while the opening balance must have none. A
    // spaced period date is rejected too, just like a spaced date in a row.
    const std::vector<Case> cases = {
        {"Výpis za období", "Výpis za obd.", "V PDF chybí údaj: období"},
        {"1.3.2025 - 31.3.2025", "1. 3. 2025 - 31. 3. 2025", "V PDF chybí údaj: období"},
        {"Spisová značka: 3/2025", "Spisová značka: 1234/2025", "V PDF chybí údaj: číslo výpisu"},
        {"Spisová značka: 3/2025", "Spisová značka: 3/25", "V PDF chybí údaj: číslo výpisu"},
        {"Číslo účtu:", "Číslo účtu", "V PDF chybí údaj: číslo účtu"},
        {"Majitel účtu:", "Majitel:", "V PDF chybí údaj: majitel účtu"},
        {"Starý zůstatek 1", "Starý zůstatek: 1", "V PDF chybí údaj: starý zůstatek"},
        {"Nový zůstatek", "Nový stav", "V PDF chybí údaj: nový zůstatek"},
        {"Suma příjmů", "Příjmy", "V PDF chybí údaj: suma příjmů"},
        {"Suma výdajů", "Výdaje", "V PDF chybí údaj: suma výdajů"},
    };
    // A valid row follows each header, so the error must concern the spoilt field and cannot be
    // the message about missing movements.
    const std::string row = "2.3.2025 Platba 5,00\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replacement);
        // A fresh copy for each case, so one case's damage does not carry over into the next.
        std::string text = HEADER;
        text.replace(text.find(c.label), c.label.size(), c.replacement);
        EXPECT_EQ(test::conversion_message(_parse_fio_statement_text, text + row), c.message);
    }
}

// The header is complete, but the spaced date keeps the only row from being a start line, so no
// movement is found. The parser reports this as an error and does not return an empty statement.
TEST(FioHeader, NoRowsIsReported) {
    EXPECT_EQ(test::conversion_message([] { parse("1. 3. 2025 Platba 5,00\n"); }),
              "Ve výpisu Fio banka nebyly rozpoznány žádné transakce.");
}

// These dates fit the pattern but do not exist in the calendar, so they pass the matching and fail
// when a date is built. The four texts place one in the period, in a start line, in the year and
// in a detail line.
TEST(FioHeader, ImpossibleDatesAreNoConversionErrors) {
    std::string bad_period = HEADER;
    // The first "31.3." in HEADER is the end of the period. Its five characters become "31.4.",
    // and April has 30 days.
    bad_period.replace(bad_period.find("31.3."), 5, "31.4.");
    test::expect_impossible_dates(_parse_fio_statement_text,
                                  {
                                      bad_period + "2.3.2025 Platba 5,00\n",
                                      HEADER + "31.4.2025 Platba 5,00\n",
                                      HEADER + "2.3.0000 Platba 5,00\n",
                                      HEADER + "2.3.2025 Platba 5,00\n0.3.2025 Firma\n",
                                  });
}

// Follows a real PDF from the file to the Statement. OCR_NEVER keeps recognition out, so the
// expected values rest on the PDF's own text layer.
TEST(FioFixtures, MarchStatementOfThreePages) {
    const Statement s = parse_statement(test::fixture_pdf("fio/brezen-2025.pdf"), OCR_NEVER);
    EXPECT_EQ(s.year, 2025);
    EXPECT_EQ(s.number, 3);
    EXPECT_EQ(iso_date(s.period_start), "2025-03-01");
    EXPECT_EQ(iso_date(s.period_end), "2025-03-31");
    EXPECT_EQ(s.account, "2139027119");
    EXPECT_EQ(s.bank_code, "2010");
    EXPECT_EQ(s.owner, "Pekárna U Mlýna s.r.o.");
    EXPECT_EQ(s.currency, "CZK");
    // The totals agree with the rows listed below: 84210.45 + 62351.23 - 48936.68 = 97625.00. A
    // changed fixture has to keep this sum.
    EXPECT_EQ(s.opening_balance.to_string(), "84210.45");
    EXPECT_EQ(s.closing_balance.to_string(), "97625.00");
    EXPECT_EQ(s.debit_total.to_string(), "48936.68");
    EXPECT_EQ(s.credit_total.to_string(), "62351.23");

    // Adds the booking date to the common fields, because it can differ from the value date: the
    // card payment booked on 2025-03-17 has the value date 2025-03-16.
    struct Row {
        const char* date;
        Expected expected;
    };
    // Listed in the order of the statement, since rows are compared by index. Several card
    // payments have no counterparty: the merchant text on their date line is dropped.
    const std::vector<Row> rows = {
        {"2025-03-02",
         {"Příjem převodem", "18400.00", "27103348512", "2025-03-02", "5951406973", "0100",
          "20250031", "0308", "", "Hotel Zámek Náměšť s.r.o.", "Faktura 20250031 pečivo únor"}},
        {"2025-03-03",
         {"Platba kartou", "-1286.00", "27103412877", "2025-03-01", "", "", "", "", "", "",
          "Platba kartou 4125 **** **** 3318"}},
        {"2025-03-04",
         {"Bezhotovostní platba", "-12350.00", "27103499120", "2025-03-04", "4700855390", "0300",
          "2503118", "", "", "MLÝN PERNER Svijany, spol. s r.o.", "mouka T530 faktura 2503118"}},
        {"2025-03-05", {"Výběr z bankomatu", "-5000.00", "27103520054", "2025-03-05"}},
        {"2025-03-07",
         {"Okamžitá odchozí platba", "-3890.00", "27103677311", "2025-03-07", "1245522987", "0800",
          "4512", "", "", "Elektro Šimek", "oprava pece"}},
        {"2025-03-10",
         {"Bezhotovostní příjem", "9500.00", "27103795567", "2025-03-10", "", "", "", "", "",
          "Jana Malá", "tržba prodejna 1.-9.3."}},
        {"2025-03-12",
         {"Trvalý příkaz", "-14500.00", "27103912004", "2025-03-12", "2188332531", "2010", "3102",
          "0308", "2025", "Městys Náměšť nad Oslavou", "nájem provozovny 03/2025"}},
        {"2025-03-14",
         {"Příjem převodem", "21780.00", "27104023980", "2025-03-14", "8478529823", "2700",
          "20250044", "", "", "Školní jídelna Velká Bíteš", "Faktura 20250044"}},
        {"2025-03-17", {"Platba kartou", "-612.50", "27104188815", "2025-03-16"}},
        {"2025-03-18",
         {"Inkaso", "-2345.00", "27104267193", "2025-03-18", "3343292475", "0600", "8800123456", "",
          "202503", "innogy Energie, s.r.o.", "záloha plyn 03/2025"}},
        {"2025-03-20",
         {"Příjem převodem", "12670.00", "27104390022", "2025-03-20", "2145921803", "0300",
          "20250047", "", "", "Penzion Na Hrázi", ""}},
        {"2025-03-24",
         {"Bezhotovostní platba", "-7830.00", "27104511908", "2025-03-24", "6642201119", "0100",
          "25000381", "", "", "Obalové materiály CZ s.r.o.", "krabice a sáčky"}},
        {"2025-03-26", {"Platba kartou", "-1104.00", "27104687765", "2025-03-25"}},
        {"2025-03-31", {"Poplatek", "-19.00", "27104902341", "2025-03-31"}},
        {"2025-03-31", {"Připsaný úrok", "1.23", "27104955106", "2025-03-31"}},
        {"2025-03-31", {"Odvod daně z úroků", "-0.18", "27104955107", "2025-03-31"}},
    };
    // Stops the test when the counts differ, as the loop indexes both lists up to rows.size().
    ASSERT_EQ(s.transactions.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("transaction " + std::to_string(i + 1));
        EXPECT_EQ(iso_date(s.transactions[i].date), rows[i].date);
        expect_transaction(s.transactions[i], rows[i].expected);
    }
}

// Complements the March statement with an account number that has a prefix, such as 19-2000145399,
// and a cash deposit that names a depositor but has no account.
TEST(FioFixtures, DecemberStatementOfOnePage) {
    const Statement s = parse_statement(test::fixture_pdf("fio/prosinec-2024.pdf"), OCR_NEVER);
    EXPECT_EQ(s.year, 2024);
    EXPECT_EQ(s.number, 12);
    EXPECT_EQ(s.account, "7010379415");
    EXPECT_EQ(s.owner, "Tomáš Krejčí");
    EXPECT_EQ(s.closing_balance.to_string(), "25857.03");
    // Plain Expected rows, so booking dates are not compared here; the date in each row is the
    // value date.
    const std::vector<Expected> rows = {
        {"Příjem převodem", "4800.00", "26998811234", "2024-12-02", "19-2000145399", "0800",
         "20241201", "", "12", "Ing. Marie Veselá", "konzultace listopad"},
        {"Platba kartou", "-389.00", "26998903311", "2024-12-04"},
        {"Bezhotovostní platba", "-2150.00", "26999120087", "2024-12-09", "1803729684", "0800",
         "2024118", "", "", "STAVBY HORÁK s.r.o.", "faktura 2024118"},
        {"Vklad pokladnou", "10000.00", "26999504410", "2024-12-16", "", "", "", "", "",
         "Tomáš Krejčí"},
        {"Okamžitá příchozí platba", "1250.00", "27001122334", "2024-12-20", "670100-2209384756",
         "6210", "2412", "", "", "Petra Nováková", "doučování prosinec"},
        {"Připsaný úrok", "0.42", "27001299001", "2024-12-31"},
        {"Odvod daně z úroků", "-0.06", "27001299002", "2024-12-31"},
    };
    // Needed before the loop, which reads s.transactions with an index bounded by the expected
    // list.
    ASSERT_EQ(s.transactions.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("transaction " + std::to_string(i + 1));
        expect_transaction(s.transactions[i], rows[i]);
    }
}

}  // namespace
}  // namespace vyp
