/*
 * Tests the UniCredit statement layout from single patterns up to whole PDF conversions. Statement
 * text goes through the parser, and the resulting statement is flattened into a pipe-separated
 * string that is compared with a literal, so one comparison covers the whole record. Synthetic
 * texts join a valid header to a few movement rows, while the header and failure tests build their
 * own header lines. An OcrTextReading object switches the parser to its tolerant OCR rules for as
 * long as it lives. Tests that compare both readings within one scope therefore parse as text
 * layer first and create that object afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tokens.h"
#include "layouts/layout_checks.h"
#include "layouts/layouts.h"
#include "layouts/pipeline.h"
#include "layouts/unicredit_detail.h"
#include "support/test_support.h"

namespace vyp {
namespace {

using test::describe;
using test::describe_header;

// A complete header, so a test can append movement rows and get a statement instead of a
// missing-field error. It ends in a newline because a movement is recognised only at the start of
// a line. The balances and totals are fixed at 1.000,00 and zero whatever rows follow; the text
// parser accepts rows that do not add up to them.
const std::string UCB_HEADER =
    "UniCredit Bank Czech Republic and Slovakia, a.s.\n"
    "Číslo účtu IBAN CZ72 2700 0000 0010 2030 4057\n"
    "FIRMA s.r.o.\n"
    "Číslo účtu 1020304057   Měna CZK\n"
    "Období výpisu 1.3.2025 - 31.3.2025\n"
    "Číslo výpisu / rok 3 / 2025\n"
    "Frekvence výpisu Měsíčně      Počáteční zůstatek 1.000,00\n"
    "Datum výpisu 1.4.2025         Příjmy +0,00\n"
    "Typ účtu Podnikatelský účet   Výdaje -0,00\n"
    "                              Konečný zůstatek 1.000,00\n"
    "Datum Valuta Transakce Částka\n";

// Throws when the appended text yields no movement, so a caller needs at least one valid start
// line in it.
Statement parse_ucb(const std::string& transactions) {
    return _parse_unicredit_statement_text("vypis.pdf", UCB_HEADER + transactions);
}

// ---- the whole road: fixture PDF -> text layer -> detection -> parser -> totals check ----

TEST(UcbLayout, FixtureStatementsConvertFromPdf) {
    // The header string reads year, number, period, account, owner, currency, opening..closing,
    // debits and credits. A movement reads booking date, type, identifier, amount, counter
    // account/bank, VS, KS, SS, party, message, value date; a lone "/" means no counter account.
    // The rows must add up to the header: for March 256418.20 - 133073.05 + 184553.52 = 307898.67.
    // A row without its own reference shows its position, such as 3 for the standing order.
    const test::FixtureStatement cases[] = {
        {"ucb/brezen-2025.pdf",
         "2025|3|2025-03-01..2025-03-31|1020304057/2700|STAVEBNINY HORÁK s.r.o.|CZK|256418.20.."
         "307898.67|-133073.05 +184553.52|",
         {
             "2025-03-03|Příchozí úhrada|SEPA88412OPQ|48400.00|2000145399/0800|2025031|0308|0|"
             "STAVBY MORAVA a.s.|Úhrada faktury FV2025031|2025-03-03",
             "2025-03-04|Odchozí úhrada|PAY0000112|-12100.00|19-107123457/0100|20250112|||"
             "ELEKTRO PLUS s.r.o.|Faktura 2025-112 elektroinstalace hala B|2025-03-04",
             "2025-03-05|TRVALÝ PŘÍKAZ 0005|3|-35000.00|2900123456/2010|032025|||"
             "REALITY NOVÁK s.r.o.|Nájem skladu Průmyslová|2025-03-05",
             "2025-03-06|Platba kartou OBI PRAHA 10|4|-1245.60|/|||||"
             "Karta: 415512XXXXXX1234 Datum transakce 5.3.2025|2025-03-06",
             // The page break falls inside this block.
             "2025-03-10|Příchozí úhrada|SEPA90031KLM|136000.00|670100-2201234567/6210|2025044|||"
             "DŘEVOSTAVBY HOLUB s.r.o.|Záloha na materiál dle objednávky 44/2025|2025-03-10",
             "2025-03-14|Odchozí úhrada|PAY0000131|-84277.45|77628031/0710|2560103415|1148|"
             "202502|Finanční úřad pro hl. m. Prahu|DPH únor 2025|2025-03-14",
             "2025-03-20|Příchozí úhrada|7|150.00|2108452001/5500|778|||Jana Malá|"
             "Platba za vzorky VS: 778|2025-03-21",
             "2025-03-31|Poplatek za vedení účtu|8|-450.00|/|||||Poplatky za březen 2025 "
             "Vedení účtu Business 350,00 Výpis poštou 100,00|2025-03-31",
             "2025-03-31|Úroky|9|3.52|/||||||2025-03-31",
         }},
        {"ucb/leden-2025.pdf",
         "2025|1|2025-01-01..2025-01-31|1020304057/2700|Lucie Nováková|CZK|-2150.00..-1656.25|"
         "-3006.25 +3500.00|",
         {
             "2025-01-02|Příchozí úhrada|SEPA00017ABC|1500.00|2108452001/5500|1224|||Tomáš Beneš||"
             "2025-01-02",
             "2025-01-06|Platba kartou LIDL PLZEN|2|-684.90|/|||||Karta: 415512XXXXXX9876|"
             "2025-01-06",
             "2025-01-10|Příchozí úhrada|SEPA00154XYZ|2000.00|/|012025||881|ZAMĚSTNAVATEL s.r.o.|"
             "Mzda prosinec 2024 Příchozí úhrada|2025-01-10",
             "2025-01-15|Odchozí úhrada|4|-1100.00|35-9876543210/2010|12|||SVJ Masarykova 12|"
             "Fond oprav leden|2025-01-15",
             "2025-01-20|Splátka úvěru|LOAN0004471|-1200.00|/|||||Úvěr č. 4471|2025-01-20",
             "2025-01-31|Úroky z kontokorentu|6|-21.35|/||||||2025-01-31",
         }},
    };
    for (const auto& c : cases) {
        // The expected layout is passed along because the PDF goes through detection first; a
        // fixture claimed by another layout has to fail here too.
        test::expect_fixture_statement(c, Layout::UniCredit);
    }
}

// Carries both fixtures on from the parsed statement to the written formats, one with a positive
// and one with a negative balance.
TEST(UcbLayout, FixtureStatementsConvertIntoEveryOutputFormat) {
    for (const char* pdf : {"ucb/brezen-2025.pdf", "ucb/leden-2025.pdf"}) {
        test::expect_converts_into_every_format(test::fixture_pdf(pdf));
    }
}

// ---- start lines ----

TEST(UcbLayout, StartLines) {
    // A start line is a date, an optional value date, a text and an amount. Without a value date
    // the booking date is repeated. A dot groups thousands but a space does not, so "Platba 1
    // 234,00" gives the text "Platba 1" and 234.00. The second date counts as a value date only if
    // some text is left after it, even with no space between them.
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"1.3.2025 2.3.2025 Příchozí úhrada 1.234,56",
         "2025-03-01|Příchozí úhrada|1|1234.56|/||||||2025-03-02"},
        {"  1.3.2025   Platba   kartou   -5,00  ",
         "2025-03-01|Platba kartou|1|-5.00|/||||||2025-03-01"},
        // No room for a text after the second date: it is the text, not a value date.
        {"1.3.2025 2.3.2025 -5,00", "2025-03-01|2.3.2025|1|-5.00|/||||||2025-03-01"},
        {"1.3.2025 2.3.2025      -5,00", "2025-03-01|2.3.2025|1|-5.00|/||||||2025-03-01"},
        {"1.3.2025 2.3.2025Platba 5,00", "2025-03-01|Platba|1|5.00|/||||||2025-03-02"},
        {"1.3.2025 Platba 1234,00", "2025-03-01|Platba|1|1234.00|/||||||2025-03-01"},
        {"1.3.2025 Platba 1 234,00", "2025-03-01|Platba 1|1|234.00|/||||||2025-03-01"},
        {"1.3.2025 Platba +1.234.567,89", "2025-03-01|Platba|1|1234567.89|/||||||2025-03-01"},
        {"01.03.2025 Platba 1,00", "2025-03-01|Platba|1|1.00|/||||||2025-03-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Statement s = parse_ucb(std::string(c.line) + "\n");
        // ASSERT rather than EXPECT, because front() on an empty vector is undefined; a failure
        // here leaves the test, and the remaining cases do not run.
        ASSERT_EQ(s.transactions.size(), 1u);
        EXPECT_EQ(describe(s.transactions.front()), c.expected);
    }
    // These lines go to the pattern directly, since a statement with no start line ends in an
    // error rather than a result to inspect. They fail on a two-digit year, spaces inside the
    // date, a single decimal, a missing text and a date that is not at the line start.
    for (const char* line : {"1.3.25 Platba 1,00", "1. 3. 2025 Platba 1,00", "1.3.2025 Platba 1,0",
                             "1.3.2025 1,00", "Platba 1.3.2025 1,00"}) {
        EXPECT_FALSE(UCB_TX_RE().match(line)) << line;
    }
}

TEST(UcbLayout, BalanceLinesOpenNoTransaction) {
    // Every row here has the shape of a start line, yet only "Platba" may open a movement; a
    // balance taken for a movement would distort the sums. The balance check ignores case but the
    // page-noise check does not, so the last two rows are neither movement nor noise and fall into
    // the message of the open movement, with runs of spaces collapsed.
    const Statement s = parse_ucb(
        "1.3.2025 Počáteční zůstatek 1.000,00\n"
        "2.3.2025 Platba 5,00\n"
        "31.3.2025 Konečný zůstatek 2.500,00\n"
        "31.3.2025 KONEČNÝ ZŮSTATEK 2.500,00\n"
        "31.3.2025   konečný zůstatek   1,00\n");
    ASSERT_EQ(s.transactions.size(), 1u);
    // Only the line in the case the bank prints is page noise.
    EXPECT_EQ(s.transactions[0].message,
              "31.3.2025 KONEČNÝ ZŮSTATEK 2.500,00 31.3.2025 konečný zůstatek 1,00");
}

// ---- detail lines of one block ----

TEST(UcbLayout, DetailLines) {
    // Each case hangs its lines under the same start row, so whatever differs from
    // "2025-03-02|Platba|1|-5.00|/||||||2025-03-02" comes from the details. Ref1 drops its first
    // token and keeps the rest: "ref1:X Y Z" gives "Y Z". A symbol takes at most ten digits, so
    // "VS:0000000000123" gives ten zeros, and "xVS:" is no label. A later party, reference or
    // symbol replaces an earlier one, but the counter account keeps its first value and a later
    // account line becomes message text.
    const struct {
        const char* name;
        const char* details;
        const char* expected;
    } cases[] = {
        {"party, reference and symbols", "Příjemce: Firma\nRef1: 123 ABC\nVS: 1 KS: 308 SS: 7\n",
         "2025-03-02|Platba|ABC|-5.00|/|1|308|7|Firma||2025-03-02"},
        {"labels in any case", "PLÁTCE:   Jan  Novák\nref1:X Y Z\n",
         "2025-03-02|Platba|Y Z|-5.00|/||||Jan Novák||2025-03-02"},
        {"a bare party label and a one-token reference are messages", "Příjemce:\nRef1: ABC\n",
         "2025-03-02|Platba|1|-5.00|/|||||Příjemce: Ref1: ABC|2025-03-02"},
        {"symbols inside text set the symbol and stay in the message",
         "Platba VS: 12\nxVS: 99 VS:0000000000123\n",
         "2025-03-02|Platba|1|-5.00|/|0000000000||||Platba VS: 12 xVS: 99 VS:0000000000123|"
         "2025-03-02"},
        {"the last party, reference and symbol win",
         "Plátce: A\nPlátce: B\nRef1: 1 X\nRef1: 2 Y\nVS: 1\nVS: 2\n",
         "2025-03-02|Platba|Y|-5.00|/|2|||B||2025-03-02"},
        {"only the first account token is the counter account",
         "Plátce: Firma 123/0100\n19-456 / 0800\nPlátce: Jiná\n",
         "2025-03-02|Platba|1|-5.00|123/0100||||Jiná|19-456 / 0800|2025-03-02"},
        {"a description run keeps transaction-type lines",
         "Popis: Nájem\nPříchozí úhrada\nbřezen\n",
         "2025-03-02|Platba|1|-5.00|/|||||Nájem Příchozí úhrada březen|2025-03-02"},
        {"outside a run the transaction-type lines are dropped",
         "PŘÍCHOZÍ ÚHRADA\nMO/TO transakce\nTrvalý příkaz\nOdchozí úhrada\nbřezen\n",
         "2025-03-02|Platba|1|-5.00|/|||||březen|2025-03-02"},
        {"an account, party or symbol line ends the run",
         "Popis:\nTrvalý příkaz\nVS: 5\nTrvalý příkaz\nPopis: A\n123/0100\nOdchozí úhrada\n",
         "2025-03-02|Platba|1|-5.00|123/0100|5||||Trvalý příkaz A|2025-03-02"},
        {"page furniture is skipped, an OCR marker too",
         "Strana 2 / 3\nČíslo účtu 1020304057\nČíslo výpisu / rok 3 / 2025\n"
         "Datum  Valuta  Transakce  Částka\nUniCredit Bank Czech Republic and Slovakia\n"
         "Obchodní rejstřík/Commercial Register: X\nIČO/Identification number: 1\n"
         "M_MODUL_X\n--- OCR STRANA 2/3 ---\nKonečný zůstatek 5,00\n"
         "31.3.2025 Konečný zůstatek: 5,00\nStrana\nKonečný zůstatek2\n",
         "2025-03-02|Platba|1|-5.00|/|||||Strana Konečný zůstatek2|2025-03-02"},
        {"a block of noise only", "Strana 1\n\n   \n",
         "2025-03-02|Platba|1|-5.00|/||||||2025-03-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The start row carries no value date and no reference, so the booking date and position 1
        // stand in unless the details supply a reference.
        const Statement s = parse_ucb("2.3.2025 Platba -5,00\n" + std::string(c.details));
        ASSERT_EQ(s.transactions.size(), 1u);
        EXPECT_EQ(describe(s.transactions.front()), c.expected);
    }
}

// OCR may read a symbol's label small; the text layer prints the labels in capitals.
TEST(UcbLayout, OcrTextReadsSymbolLabelsReadSmall) {
    // The line opens with a proper VS label, so it counts as a symbol line in both readings and
    // never reaches the message. The only difference is the small "ss": the text layer ignores it
    // and leaves SS empty, OCR reads 0.
    const std::string rows = "2.3.2025 Platba -5,00\nVS: 2025031 KS: 0308 ss: 0\n";
    EXPECT_EQ(describe(parse_ucb(rows).transactions.at(0)),
              "2025-03-02|Platba|1|-5.00|/|2025031|0308||||2025-03-02");
    // Nothing is passed to the parser; the object's existence changes the reading, so the
    // text-layer check has to stand above it.
    const OcrTextReading recognised_text;
    EXPECT_EQ(describe(parse_ucb(rows).transactions.at(0)),
              "2025-03-02|Platba|1|-5.00|/|2025031|0308|0|||2025-03-02");
}

// OCR loses the colon of a symbol line, reads a speck before it or a zero as a round mark,
// and specks far beside a line; a message that names a symbol stays a message.
TEST(UcbLayout, OcrTextReadsSymbolLinesWithTheColonMisread) {
    // The text-layer column guards against the tolerance leaking out of OCR: there "VS 12" stays
    // message text. In OCR a stray digit after the label is dropped, so both "VS5:12" and "VS2 12"
    // give 12. "VS 12 leden" stays a message in both, because a word follows the number. In the
    // last case the wide gaps mark "i" and "5." as specks, which lets "Popis:" be seen as the
    // line's label.
    const struct {
        const char* details;
        const char* as_text_layer;
        const char* as_ocr;
    } cases[] = {
        {"VS 12\nFond oprav\n", "2025-03-02|Platba|1|-5.00|/|||||VS 12 Fond oprav|2025-03-02",
         "2025-03-02|Platba|1|-5.00|/|12||||Fond oprav|2025-03-02"},
        {"VS5:12 KS: 0308\n", "2025-03-02|Platba|1|-5.00|/||0308|||VS5:12 KS: 0308|2025-03-02",
         "2025-03-02|Platba|1|-5.00|/|12|0308||||2025-03-02"},
        {"VS2 12\n", "2025-03-02|Platba|1|-5.00|/|||||VS2 12|2025-03-02",
         "2025-03-02|Platba|1|-5.00|/|12|||||2025-03-02"},
        {"VS 12 leden\n", "2025-03-02|Platba|1|-5.00|/|||||VS 12 leden|2025-03-02",
         "2025-03-02|Platba|1|-5.00|/|||||VS 12 leden|2025-03-02"},
        // A zero symbol read as a round mark.
        {"VS: 1 KS: 0308 SS: ©\n", "2025-03-02|Platba|1|-5.00|/|1|0308||||2025-03-02",
         "2025-03-02|Platba|1|-5.00|/|1|0308|0|||2025-03-02"},
        // The reference's label with its digit read as a letter.
        {"Refl: 250102 SEPA00017ABC\n",
         "2025-03-02|Platba|1|-5.00|/|||||Refl: 250102 SEPA00017ABC|2025-03-02",
         "2025-03-02|Platba|SEPA00017ABC|-5.00|/||||||2025-03-02"},
        // Specks far beside a line.
        {"VS: 12          ,\ni            Popis: Fond oprav          5.\n",
         "2025-03-02|Platba|1|-5.00|/|12||||i Popis: Fond oprav 5.|2025-03-02",
         "2025-03-02|Platba|1|-5.00|/|12||||Fond oprav|2025-03-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.details);
        const std::string rows = "2.3.2025 Platba -5,00\n" + std::string(c.details);
        EXPECT_EQ(describe(parse_ucb(rows).transactions.at(0)), c.as_text_layer);
        // Created inside the loop body, so it is gone before the next case does its text-layer
        // parse.
        const OcrTextReading recognised_text;
        EXPECT_EQ(describe(parse_ucb(rows).transactions.at(0)), c.as_ocr);
    }
}

// OCR reads specks beside a reference as short words or marks stuck to it; a reference
// with a longer word after it, or too short to tell, stays as read.
TEST(UcbLayout, OcrTextReadsAReferenceWithoutTheSpecksBesideIt) {
    // The read column is also the expected text-layer result, where nothing is trimmed. In OCR,
    // trailing words of up to three letters go, as in "SEPA90031KLM E a ail", and so does a
    // leading dot, while the five-letter "Nájem" stays. "ABC p" and "SEPA-0017 p" come back
    // unchanged in both readings.
    const struct {
        const char* read;
        const char* reference;  // in OCR text
    } cases[] = {
        {"PAY0000112 p", "PAY0000112"},
        {"SEPA90031KLM E a ail", "SEPA90031KLM"},
        {".LOAN0004471", "LOAN0004471"},
        {"SEPA000154XYZ -", "SEPA000154XYZ"},
        {"SEPA00017ABC", "SEPA00017ABC"},
        {"SEPA00017ABC Nájem", "SEPA00017ABC Nájem"},
        {"ABC p", "ABC p"},
        {"SEPA-0017 p", "SEPA-0017 p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        // The 250302 is the first token that Ref1 discards; without it the reference itself would
        // be dropped, or a one-token line would become message text.
        const std::string rows =
            "2.3.2025 Platba -5,00\nRef1: 250302 " + std::string(c.read) + "\n";
        EXPECT_EQ(parse_ucb(rows).transactions.at(0).identifier, c.read);
        const OcrTextReading recognised_text;
        EXPECT_EQ(parse_ucb(rows).transactions.at(0).identifier, c.reference);
    }
}

// OCR misreads the furniture between two pages beyond its markers: from the bank's name
// on, the lines up to the column heading, and no more than the furniture holds, are
// furniture. The text layer reads what it prints.
TEST(UcbLayout, OcrTextSkipsTheFurnitureBetweenPages) {
    // Everything from the bank's name to the column heading must vanish in OCR, although several
    // lines are too garbled for the ordinary noise patterns. "Příchozí úhrada" stands before the
    // bank's name and inside a description run, so it has to survive in the message.
    const std::string footer =
        "Popis: Mzda\n"
        "Příchozí úhrada\n"
        ".  UniCredit Bank Czech Republic and Slovakia, a.s., Želetavská 1525/1\n"
        "Obchodn rejst Register: Městský soud\n"
        "IčČO/Identification number: 64948242\n"
        "--- OCR STRANA 2/2 ---\n"
        "UniCredit ‘Bank Czech Republic and Slovakia, a.s.    VÝPIS Z ÚČTU\n"
        "Čislo účtu 1020304057    Strana 2 / 2\n"
        "Čislo výpisu rok 1 / 2025\n";
    // In the first case the heading is still recognisable and ends the skipping. In the second,
    // "Dat Val Trans" is not recognised, so the limit on skipped lines ends it; without that limit
    // "leden" and the rest of the movement would be lost.
    const struct {
        const char* heading_and_more;
        const char* as_ocr;
    } cases[] = {
        {"Datum  Valuta (Transakce 2 ; Částka\nleden\n", "Mzda Příchozí úhrada leden"},
        // A heading misread beyond its words: the line after it is the movement's again.
        {"Dat Val Trans\nleden\n", "Mzda Příchozí úhrada leden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading_and_more);
        const std::string rows =
            "2.3.2025 Platba -5,00\n" + footer + std::string(c.heading_and_more);
        // Shows that the garbled footer does reach the message in a text-layer reading, so its
        // absence below is due to the OCR rules.
        EXPECT_NE(parse_ucb(rows).transactions.at(0).message.find("IčČO/Identification number"),
                  std::string::npos);
        const OcrTextReading recognised_text;
        EXPECT_EQ(parse_ucb(rows).transactions.at(0).message, c.as_ocr);
    }
}

// Noise lines are dropped before they can become message text, so the patterns have to be narrow
// as well as complete.
TEST(UcbLayout, PageNoise) {
    for (const char* line :
         {"Konečný zůstatek", "Konečný zůstatek 1,00", "31.3.2025 Konečný zůstatek 2.500,00",
          "Konečný zůstatek: 1", "Číslo účtu 123", "Strana 2", "M_MODUL_A",
          "--- OCR STRANA 1/2 ---", "Datum Valuta Transakce"}) {
        EXPECT_TRUE(_is_unicredit_page_noise(line)) << line;
    }
    // Near misses that must stay as text: the closing balance has to stand in its printed case, at
    // the line start or after a full four-digit-year date, and end as a whole word. "Strana" and
    // "Číslo účtu" need something after them to count.
    for (const char* line : {"KONEČNÝ ZŮSTATEK 1,00", "Konečný zůstatekX", "Strana", "Číslo účtu",
                             "x Konečný zůstatek", "31.3.25 Konečný zůstatek"}) {
        EXPECT_FALSE(_is_unicredit_page_noise(line)) << line;
    }
    // The column heading as OCR misread it, in OCR text only.
    const char* misread = "Datum Valuta (Transakce ot 2 $= Částka";
    EXPECT_FALSE(_is_unicredit_page_noise(misread));
    const OcrTextReading recognised_text;
    EXPECT_TRUE(_is_unicredit_page_noise(misread));
    // Even the tolerant OCR heading wants whole words; "Valutační" merely begins with "Valuta" and
    // must not swallow a message line.
    EXPECT_FALSE(_is_unicredit_page_noise("Datum Valutační"));
}

TEST(UcbLayout, DefaultIdentifierIsThePositionInTheStatement) {
    // The position counts movements that have their own reference too: the first is "R", yet the
    // second gets "2" and not "1". Counting only the rows without a reference would give other
    // numbers.
    const Statement s =
        parse_ucb("2.3.2025 A -5,00\nRef1: 1 R\n3.3.2025 B 5,00\n4.3.2025 C 1,00\n");
    ASSERT_EQ(s.transactions.size(), 3u);
    EXPECT_EQ(s.transactions[0].identifier, "R");
    EXPECT_EQ(s.transactions[1].identifier, "2");
    EXPECT_EQ(s.transactions[2].identifier, "3");
}

// ---- header ----

TEST(UcbLayout, HeaderFields) {
    // The spellings vary on purpose of coverage: spaces around the hyphen and slash are optional,
    // the IBAN may be grouped or wrapped below its label, and the closing amount may stand on the
    // next line. The owner is the first line with content after the IBAN, trimmed, so the blank
    // line before "Jan Novák" is passed over. An unsigned debit total of 0,00 still prints as
    // -0.00.
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"grouped IBAN, signed totals",
         "Období výpisu 1.3.2025-31.3.2025\nČíslo výpisu/rok 12/2025\n"
         "Číslo účtu IBAN CZ72 2700 0000 0010 2030 4057\n\n  Jan Novák  \n"
         "Číslo účtu 1020304057 Měna EUR\n"
         "Frekvence výpisu Denně Počáteční zůstatek -1.500,00\n"
         "Datum výpisu 1.4.2025 Příjmy +2.000,00\n"
         "Typ účtu Běžný Výdaje -500,00\n"
         "Konečný zůstatek\n0,00\n",
         "2025|12|2025-03-01..2025-03-31|1020304057/2700|Jan Novák|EUR|-1500.00..0.00|-500.00 "
         "+2000.00|"},
        {"wrapped label, IBAN without spaces, all-zero account",
         "Období výpisu 1.3.2025 - 31.3.2025\nČíslo výpisu / rok 3 / 2025\n"
         "Číslo účtu\nIBAN CZ6527000000000000000000\nFirma\n"
         "Číslo účtu 0 Měna CZK\n"
         "Frekvence výpisu Měsíčně Počáteční zůstatek 0,00\n"
         "Datum výpisu 1.4.2025 Příjmy 0,00\n"
         "Typ účtu Běžný Výdaje 0,00\n"
         "Konečný zůstatek 0,00\n",
         "2025|3|2025-03-01..2025-03-31|0/2700|Firma|CZK|0.00..0.00|-0.00 "
         "+0.00|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The added row is there only to avoid the error for a statement without movements. Its
        // 1,00 does not match the header totals, which this parser does not compare.
        const Statement s = _parse_unicredit_statement_text("x.pdf", c.text + "2.3.2025 A 1,00\n");
        EXPECT_EQ(describe_header(s), c.expected);
    }
}

TEST(UcbLayout, OcrTextReadsHeaderFieldsPastSpecksAndASmallFirstLetter) {
    // The account label before the IBAN begins with a small letter, and specks stand between
    // labels and values. In "Výdaje -      -500,00" the detached dash is a speck and the amount
    // keeps its own sign, giving -500.00.
    const std::string text =
        "Období výpisu 1.3.2025-31.3.2025\nČíslo výpisu/rok 12/2025\n"
        "číslo účtu IBAN CZ72 2700 0000 0010 2030 4057\n  Jan Novák\n"
        "Číslo účtu 1020304057 -        .      Měna CZK ©\n"
        "Frekvence výpisu Denně Počáteční zůstatek -1.500,00\n"
        "Datum výpisu 1.4.2025 Příjmy .   +2.000,00\n"
        "Typ účtu Běžný       Výdaje -      -500,00\n"
        "Konečný zůstatek 0,00\n2.3.2025 A 1,00\n";
    const char* expected =
        "2025|12|2025-03-01..2025-03-31|1020304057/2700|Jan Novák|CZK|-1500.00..0.00|-500.00 "
        "+2000.00|";
    {
        // The braces end the OCR reading here, so the parse after them runs under text-layer rules
        // and stops at the small-lettered IBAN label.
        const OcrTextReading recognised_text;
        EXPECT_EQ(describe_header(_parse_unicredit_statement_text("x.pdf", text)), expected);
    }
    // The text layer prints none of it.
    EXPECT_EQ(test::conversion_message([&] { _parse_unicredit_statement_text("x.pdf", text); }),
              "V PDF chybí údaj: IBAN");
}

TEST(UcbLayout, OwnerFallbacks) {
    // The IBAN is appended after the movement row, so the test controls exactly what follows it.
    // This also shows that header fields are found wherever they stand in the text.
    const std::string rest =
        "Období výpisu 1.3.2025 - 31.3.2025\nČíslo výpisu / rok 3 / 2025\n"
        "Číslo účtu 1 Měna CZK\nFrekvence výpisu M Počáteční zůstatek 0,00\n"
        "Datum výpisu 1 Příjmy 1,00\nTyp účtu B Výdaje 0,00\nKonečný zůstatek 1,00\n"
        "2.3.2025 A 1,00\n";
    const std::string iban = "Číslo účtu IBAN CZ6527000000000000000001";
    // With nothing or only empty lines after the IBAN, the owner falls back to "Majitel účtu".
    EXPECT_EQ(_parse_unicredit_statement_text("x.pdf", rest + iban).owner, "Majitel účtu");
    EXPECT_EQ(_parse_unicredit_statement_text("x.pdf", rest + iban + "\n\n\n").owner,
              "Majitel účtu");
    // A line of spaces is not an empty line: it is taken as the owner and trimmed to "", so the
    // fallback does not apply.
    EXPECT_EQ(_parse_unicredit_statement_text("x.pdf", rest + iban + "\n  \n\n").owner, "");
}

TEST(UcbLayout, Failures) {
    // One valid line per header field; each case leaves out or spoils one of them. The early cases
    // lack later fields as well, yet the message names just one: a text with only the period and a
    // movement reports the statement number, not the IBAN.
    const std::string period = "Období výpisu 1.3.2025 - 31.3.2025\n";
    const std::string number = "Číslo výpisu / rok 3 / 2025\n";
    const std::string iban = "Číslo účtu IBAN CZ7227000000001020304057\nFirma\n";
    const std::string currency = "Číslo účtu 1020304057 Měna CZK\n";
    const std::string opening = "Frekvence výpisu Měsíčně Počáteční zůstatek 0,00\n";
    const std::string credit = "Datum výpisu 1.4.2025 Příjmy 1,00\n";
    const std::string debit = "Typ účtu Běžný Výdaje 0,00\n";
    const std::string closing = "Konečný zůstatek 1,00\n";
    const std::string tx = "2.3.2025 Platba 1,00\n";
    // Two cases mark limits of the layout. The opening balance must share the line with "Frekvence
    // výpisu", although the closing amount may wrap. "1 000,00" is refused as a closing balance,
    // because a space does not group thousands and reading part of it would give a wrong sum.
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"no period", "UniCredit Bank\n" + number + tx, "V PDF chybí údaj: období"},
        {"spaced period dates", "Období výpisu 1. 3. 2025 - 31. 3. 2025\n" + number + tx,
         "V PDF chybí údaj: období"},
        {"no number", period + tx, "V PDF chybí údaj: číslo výpisu"},
        {"short IBAN", period + number + "Číslo účtu IBAN CZ72 2700 0000\n" + tx,
         "V PDF chybí údaj: IBAN"},
        {"no currency", period + number + iban + tx, "V PDF chybí údaj: měna"},
        {"opening balance on the line below",
         period + number + iban + currency + "Frekvence výpisu Měsíčně\nPočáteční zůstatek 0,00\n" +
             credit + debit + closing + tx,
         "V PDF chybí údaj: počáteční zůstatek"},
        {"no credit total", period + number + iban + currency + opening + debit + closing + tx,
         "V PDF chybí údaj: celkové příjmy"},
        {"no debit total", period + number + iban + currency + opening + credit + closing + tx,
         "V PDF chybí údaj: celkové výdaje"},
        {"closing balance printed without dotted groups",
         period + number + iban + currency + opening + credit + debit +
             "Konečný zůstatek 1 000,00\n" + tx,
         "V PDF chybí údaj: konečný zůstatek"},
        {"no transactions", period + number + iban + currency + opening + credit + debit + closing,
         "Ve výpisu UniCredit nebyly rozpoznány žádné transakce."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::conversion_message(_parse_unicredit_statement_text, c.text), c.message);
    }
}

// These dates fit the digit patterns but name no calendar day, such as 30.2. or 31.4., and year
// 0000 is refused as well. The period, the booking date and the value date are each tried, since
// the patterns alone would let them through.
TEST(UcbLayout, ImpossibleDatesAreValueErrors) {
    test::expect_impossible_dates(_parse_unicredit_statement_text,
                                  {
                                      "Období výpisu 1.3.2025 - 32.3.2025\n",
                                      UCB_HEADER + "30.2.2025 Platba 1,00\n",
                                      UCB_HEADER + "1.3.2025 31.4.2025 Platba 1,00\n",
                                      UCB_HEADER + "1.3.0000 Platba 1,00\n",
                                  });
}

}  // namespace
}  // namespace vyp
