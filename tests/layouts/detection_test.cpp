// The detection table: which layout parser gets a statement text, by its markers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bank_codes.h"
#include "layouts/layout_checks.h"
#include "layouts/pipeline.h"
#include "support/test_support.h"

namespace vyp {
namespace {

// Turns a layout into its printed name, so a failed comparison shows a bank and not a bare number.
// LayoutRegistry compares these strings with the bank names of the registry rows, so both
// spellings must agree, diacritics included.
std::string layout_name(Layout layout) {
    switch (layout) {
        case Layout::KB:
            return "Komerční banka";
        case Layout::Fio:
            return "Fio banka";
        case Layout::UniCredit:
            return "UniCredit Bank";
        case Layout::RB:
            return "Raiffeisenbank";
        case Layout::CSAS:
            return "Česká spořitelna";
        case Layout::CSOB:
            return "ČSOB";
    }
    // Reached for a value without a case above. A new Layout needs its own case, or different
    // unlisted layouts would all read "?" and compare as equal.
    return "?";
}

// One row of a detection table: the name shown on failure, the statement text, and the layout that
// text must reach.
struct Case {
    const char* name;
    std::string text;
    Layout expected;
};

// Runs detection on every row. EXPECT is used instead of ASSERT so that one wrong row does not
// hide the results of the rows after it.
void expect_layouts(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The trace lasts until the end of this loop pass, so a failure carries the name of its
        // own row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout_name(detect_layout(c.text)), layout_name(c.expected));
    }
}

// Half of the Layout::KB marker. Without the bank name beside it, a text with this header falls
// through to Layout::CSOB.
const std::string KB_HEADER = "Datum provedení   Kód transakce   Popis";
// A complete marker for Layout::CSAS. Cases that spoil an earlier marker append it to show that
// detection goes on to the later rows and does not jump straight to the fallback.
const std::string CSAS_LABEL = "Číslo účtu/kód banky: 1803729684/0800";

// Bank name and column header are both required. White space between words may be spaces, tabs or
// line breaks, and a dash or bar may stand between the two columns, but "Komerčníbanka" has lost
// its gap and matches nothing.
TEST(Detection, KomercniBanka) {
    expect_layouts({
        {"bank and column header", "Komerční banka, a.s.\n" + KB_HEADER + "\n", Layout::KB},
        {"words across lines, upper case with diacritics",
         "KOMERČNÍ\nBANKA\ndatum  provedení\nkód\ttransakce\n", Layout::KB},
        {"bank name without the column header goes on",
         "Komerční banka, a.s.\n" + CSAS_LABEL + "\n", Layout::CSAS},
        {"column header without the bank name goes on", KB_HEADER + "\n", Layout::CSOB},
        {"the bank name must be two words", "Komerčníbanka\n" + KB_HEADER + "\n", Layout::CSOB},
        {"the table's rule between the columns, read as a dash or a bar",
         "Komerční banka, a.s.\nDatum provedení - Kód transakce\nDatum provedení | Kód "
         "transakce\n",
         Layout::KB},
    });
}

// The file number must be digits, a slash and at least four year digits: 3/2025 passes, 3/25 does
// not. The end is open, so 1234/20251 passes too. The parser is stricter than this marker:
// fio_test.cpp expects 1234/2025 to be reported as a missing statement number.
TEST(Detection, FioBanka) {
    expect_layouts({
        {"bank and file number", "Fio banka, a.s.\nSpisová značka: 3/2025\n", Layout::Fio},
        {"white space around the slash, upper case", "FIO BANKA\nSPISOVÁ ZNAČKA:\n 3 / 2025\n",
         Layout::Fio},
        {"a long number and more year digits still match",
         "Fio banka\nSpisová značka: 1234/20251\n", Layout::Fio},
        {"a two-digit year is not Fio", "Fio banka\nSpisová značka: 3/25\n", Layout::CSOB},
        {"a register file mark is not Fio", "Fio banka\nSpisová značka: B 2704\n", Layout::CSOB},
        {"no file number goes on to Česká spořitelna",
         "Fio banka\nSpisová značka:\n" + CSAS_LABEL + "\n", Layout::CSAS},
        {"file number without the bank name", "Fiobanka\nSpisová značka: 3/2025\n", Layout::CSOB},
        {"without diacritics it is no marker", "Fio banka\nSpisova znacka: 3/2025\n", Layout::CSOB},
    });
}

// Both the bank name and the label with "/rok" are needed. "Číslo výpisu: 3" lacks the second
// part, so that text goes on and is taken by the account label below it.
TEST(Detection, UniCreditBank) {
    expect_layouts({
        {"bank and number label",
         "UniCredit Bank Czech Republic and Slovakia, a.s.\nČíslo výpisu/rok: 3/2025\n",
         Layout::UniCredit},
        {"spaces around the slash, upper case", "UNICREDIT BANK\nČÍSLO VÝPISU / ROK: 3/2025\n",
         Layout::UniCredit},
        {"bank name without the number label goes on",
         "UniCredit Bank\nČíslo výpisu: 3\n" + CSAS_LABEL + "\n", Layout::CSAS},
        {"number label without the bank name", "Číslo výpisu/rok: 3/2025\n", Layout::CSOB},
    });
}

// This marker uses no bank name; it rests on two labels standing on one line. Any run of spaces
// may separate them, but a line break may not, and "za období" must have exactly one space inside.
TEST(Detection, Raiffeisenbank) {
    expect_layouts({
        {"period on the number line", "Pořadové č. výpisu: 3 za období: 1.3.2025 - 31.3.2025\n",
         Layout::RB},
        {"no space after the dot, upper case",
         "POŘADOVÉ Č.VÝPISU: 3                        ZA OBDOBÍ: 1. 3. 2025\n", Layout::RB},
        {"period on the next line is not Raiffeisenbank",
         "Pořadové č. výpisu: 3\nza období: 1.3.2025 - 31.3.2025\n", Layout::CSOB},
        {"period on the next line goes on to Česká spořitelna",
         "Pořadové č. výpisu: 3\nza období: 1.3.2025\n" + CSAS_LABEL + "\n", Layout::CSAS},
        {"two spaces inside the period label", "Pořadové č. výpisu: 3 za  období: 1.3.2025\n",
         Layout::CSOB},
    });
}

// White space in the label is flexible, line breaks included, and letter case is ignored even for
// accented letters. The slash and the diacritics are compulsory.
TEST(Detection, CeskaSporitelna) {
    expect_layouts({
        {"account label", CSAS_LABEL + "\n", Layout::CSAS},
        {"spaces and line breaks inside the label", "Číslo  účtu /\nkód   banky\n", Layout::CSAS},
        {"upper case with diacritics", "ČÍSLO ÚČTU/KÓD BANKY: 1803729684/0800\n", Layout::CSAS},
        {"mixed case", "číslo Účtu/Kód Banky:\n", Layout::CSAS},
        {"without diacritics it is no marker", "Cislo uctu/kod banky: 1803729684/0800\n",
         Layout::CSOB},
        {"without the slash it is no marker", "Číslo účtu kód banky: 1803729684/0800\n",
         Layout::CSOB},
    });
}

// The fallback needs no marker, so empty text and banks without a row of their own end here too,
// with no error from detection.
TEST(Detection, CsobTakesEverythingElse) {
    expect_layouts({
        {"empty text", "", Layout::CSOB},
        {"a seventh bank", "Moneta Money Bank, a.s.\nVýpis z účtu č. 3\n", Layout::CSOB},
        {"ČSOB header", "VÝPIS  Z  ÚČTU\nObdobí: 1. 1. 2024 - 31. 1. 2024\nÚčet: 123/0300\n",
         Layout::CSOB},
    });
}

// The order of the table decides, not the position in the text. Each case therefore puts the
// winning marker last: in fio + kb the file number comes first, yet Layout::KB wins.
TEST(Detection, EarlierRowsWin) {
    const std::string kb = "Komerční banka\n" + KB_HEADER + "\n";
    const std::string fio = "Fio banka\nSpisová značka: 3/2025\n";
    const std::string ucb = "UniCredit Bank\nČíslo výpisu/rok: 3/2025\n";
    const std::string rb = "Pořadové č. výpisu: 3 za období: 1.3.2025\n";
    const std::string csas = CSAS_LABEL + "\n";
    expect_layouts({
        {"Komerční banka before Fio banka", fio + kb, Layout::KB},
        {"Fio banka before UniCredit Bank", ucb + fio, Layout::Fio},
        {"UniCredit Bank before Raiffeisenbank", rb + ucb, Layout::UniCredit},
        {"Raiffeisenbank before Česká spořitelna", csas + rb, Layout::RB},
        {"all markers at once", csas + rb + ucb + fio + kb, Layout::KB},
    });
}

// Checks the markers against text really extracted from PDFs, where spacing and line breaks come
// from the extractor and not from a hand-written string.
TEST(Detection, FixtureStatementsReachTheirParsers) {
    struct Fixture {
        const char* pdf;
        Layout expected;
    };
    for (const Fixture& f : std::vector<Fixture>{
             {"csas/brezen-2025.pdf", Layout::CSAS},
             {"csas/unor-2025.pdf", Layout::CSAS},
             {"fio/brezen-2025.pdf", Layout::Fio},
             {"fio/prosinec-2024.pdf", Layout::Fio},
             {"csob/leden-2024.pdf", Layout::CSOB},
             {"kb/brezen-2025.pdf", Layout::KB},
             {"rb/brezen-2025.pdf", Layout::RB},
             {"ucb/brezen-2025.pdf", Layout::UniCredit},
         }) {
        SCOPED_TRACE(f.pdf);
        // Extracted once and handed to both checks, so detection and parsing are judged on the
        // same text.
        const std::string text = extract_pdf_text(test::fixture_pdf(f.pdf));
        EXPECT_EQ(layout_name(detect_layout(text)), layout_name(f.expected));
        // The statement's own bank code is the code of the bank its layout is.
        EXPECT_EQ(parse_statement_text(test::fixture_pdf(f.pdf), text).bank_code,
                  issuer_bank_code(f.expected));
    }
}

// One row per layout; only the last one, which takes every other text, has no markers.
TEST(LayoutRegistry, OneRowPerLayoutWithTheFallbackLast) {
    const auto rows = layout_registry();
    // Written out again here so that moving a registry row fails this test. EarlierRowsWin depends
    // on the same order.
    const std::vector<Layout> order = {Layout::KB, Layout::Fio,  Layout::UniCredit,
                                       Layout::RB, Layout::CSAS, Layout::CSOB};
    // Must be an ASSERT: the loop runs to rows.size() and indexes order with the same counter.
    ASSERT_EQ(rows.size(), order.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(std::string(rows[i].bank));
        EXPECT_EQ(rows[i].layout, order[i]);
        EXPECT_EQ(rows[i].bank, layout_name(order[i]));
        EXPECT_TRUE(known_czech_bank_code(rows[i].bank_code));
        // Looks the code up by layout as well, so the lookup and the row cannot drift apart.
        EXPECT_EQ(issuer_bank_code(rows[i].layout), rows[i].bank_code);
        EXPECT_NE(rows[i].read, nullptr);
        // Compares two truth values: the pattern list must be empty exactly when this is the last
        // row. With six rows, i = 5 gives 6 == 6 and demands no patterns, while i = 0 to 4 demand
        // at least one.
        EXPECT_EQ(rows[i].marker_patterns.empty(), i + 1 == rows.size());
    }
    EXPECT_EQ(detect_layout(""), Layout::CSOB);
}

// Whatever the bank, a statement can be written in every output format.
TEST(FixtureStatements, ConvertIntoEveryOutputFormat) {
    for (const char* pdf : {"csas/brezen-2025.pdf", "csas/unor-2025.pdf", "fio/brezen-2025.pdf",
                            "fio/prosinec-2024.pdf"}) {
        test::expect_converts_into_every_format(test::fixture_pdf(pdf));
    }
}

}  // namespace
}  // namespace vyp
