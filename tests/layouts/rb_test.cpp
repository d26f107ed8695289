/*
 * Checks the reading of RB statements at three levels: line predicates and the start line pattern,
 * statements parsed from text built in memory, and fixture PDFs read through their text layer or
 * OCR. The in-memory tests put a valid header before a start line and its detail lines, then
 * compare fields or the Czech error message. Tests of recognised text create an OcrTextReading,
 * which changes how later parses in the same scope read their text, so the plain expectations must
 * come before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/convert.h"
#include "core/text.h"
#include "core/tokens.h"
#include "layouts/layout_checks.h"
#include "layouts/layouts.h"
#include "layouts/pipeline.h"
#include "layouts/rb_detail.h"
#include "output/files.h"
#include "support/test_support.h"

namespace vyp {
namespace {

// A header with every required field, ending in a newline so that a start line can be appended
// directly. Its totals are zero and both balances equal although movements follow it, so these
// tests depend on the text parser not comparing totals with movements.
const std::string RB_HEADER =
    "Výpis z běžného účtu\n"
    "Pořadové č. výpisu: 3 za období: 1. 3. 2025 - 31. 3. 2025\n"
    "Název účtu: Firma s.r.o.\n"
    "Číslo účtu: 123-456789/5500 CZK\n"
    "Počáteční zůstatek: 1 000,00 CZK\n"
    "Příjmy celkem: 0,00 CZK\n"
    "Výdaje celkem: 0,00 CZK\n"
    "Konečný zůstatek: 1 000,00 CZK\n";

const std::string START_LINE = "5. 3. 2025 Úhrada Platba 100,00 CZK";

// Ends each line with a newline, the last one included, so the result can be put before or after
// other lines. An empty list gives an empty text.
std::string lines_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Goes straight to the text parser, without a PDF or layout detection. The file name only labels
// the statement; HeaderFields expects it back as the source.
Statement parse_rb(const std::string& text) {
    return _parse_rb_statement_text("vypis.pdf", text);
}

// One block: the standard start line followed by the given detail lines.
Transaction single_transaction(const std::vector<std::string>& details) {
    const Statement statement = parse_rb(RB_HEADER + START_LINE + "\n" + lines_text(details));
    // A fatal ASSERT cannot be used in a function that returns a value, so a wrong count is only
    // recorded here. If the list is empty, at(0) below throws instead of reading past its end.
    EXPECT_EQ(statement.transactions.size(), 1u);
    return statement.transactions.at(0);
}

// A missing value date becomes a text that no ISO date can equal, so it shows up as an ordinary
// comparison failure.
std::string value_date_of(const Transaction& t) {
    return t.value_date ? iso_date(*t.value_date) : "(none)";
}

// The text-layer statements: March in CZK over three pages, December in EUR over two.
const test::FixtureStatement MARCH_2025 = {
    "rb/brezen-2025.pdf",
    // The debit total is printed with a minus sign.
    "2025|3|2025-03-01..2025-03-31|1234567890/5500|NOVÁK TRADING s.r.o.|CZK|"
    "85420.15..104983.25|-45249.25 +64812.35|",
    {
        "2025-03-03|ACME a.s.|8123456701|35200.00|2000145399/0800|20250301|0308||ACME a.s.|"
        "Platba za zakázku 77|2025-03-03",
        "2025-03-04|ELEKTRO PLUS s.r.o.|8123456702|-4318.40|19-123457/0100|2025014|0308||"
        "ELEKTRO PLUS s.r.o.|Úhrada faktury FV-2025-014 za elektroinstalaci|2025-03-04",
        "2025-03-05|Nájem kanceláře|8123456703|-15000.00|35-9876543210/2010|032025|||"
        "Realitní správa Vinohrady s.r.o.|Nájem březen 2025|2025-03-05",
        "2025-03-07|BENZINA PRAHA|8123456704|-1250.00|/||||BENZINA PRAHA|"
        "Karta 5169 XXXX XXXX 1234|2025-03-06",
        "2025-03-10|Hotovost pobočka Anděl|8123456705|20000.00|/||||NOVÁK TRADING s.r.o.|"
        "Tržby 8. a 9. 3.|2025-03-10",
        "2025-03-12|ČEZ Prodej|8123456706|-3450.00|35-4053050287/0100|9100123456|0308|2025|"
        "ČEZ Prodej, a.s.|Záloha elektřina|2025-03-12",
        // The name printed twice in another case is no message.
        "2025-03-14|Jan Dvořák|8123456707|8500.00|670100-2212345678/6210|20250314|||"
        "JAN DVOŘÁK|Faktura 2025-031|2025-03-14",
        // "02/2025" in the message is no second counter account.
        "2025-03-17|Finanční úřad|8123456708|-18000.00|77628031/0710|1234567890|1148|2025|"
        "Finanční úřad pro hl. m. Prahu|DPH 02/2025|2025-03-17",
        // The card items listed under the explanation are not read.
        "2025-03-20|Souhrnná položka kartami|8123456709|-2140.00|/||||Karetní transakce||"
        "2025-03-20",
        "2025-03-24|Petr Svoboda|8123456710|1100.00|2900123456/2010|555|||Petr Svoboda|"
        "Vrácení zálohy|2025-03-24",
        // Its details continue on the next page, after the page furniture.
        "2025-03-26|T-Mobile Czech Republic|8123456711|-899.00|123456789/0600|5500123456|||"
        "T-Mobile Czech Republic a.s.|Vyúčtování 03/2025|2025-03-26",
        "2025-03-31|Kreditní úrok|8123456712|12.35|/||||||2025-03-31",
        // No identifier printed: its position in the statement.
        "2025-03-31|Srážková daň z úroku|13|-1.85|/||||||2025-03-31",
        // The explanations after the last movement are not its details.
        "2025-03-31|Vedení účtu|8123456714|-190.00|/||||Vedení účtu eKonto Business|"
        "Poplatek za březen 2025|2025-03-31",
    },
};

// The header string holds year, number, period, account, owner, currency, opening and closing
// balance, then debit and credit totals. A movement holds date, label, identifier, amount, counter
// account, variable, constant and specific symbol, counterparty, message and value date; a lone
// "/" means no counter account. The figures agree: 12450.80 + 12360.85 - 3337.50 = 21474.15, so an
// amount cannot be changed without changing the totals too.
const test::FixtureStatement DECEMBER_2024_EUR = {
    "rb/prosinec-2024-eur.pdf",
    // The owner stands on the line after its label.
    "2024|12|2024-12-01..2024-12-31|2105123456/5500|STAVEBNINY DVOŘÁK s.r.o.|EUR|"
    "12450.80..21474.15|-3337.50 +12360.85|",
    {
        // A foreign payment: the IBAN is no counter account.
        "2024-12-02|Müller GmbH|7300112233|4800.00|/|2024117|||MÜLLER GMBH|"
        "Rechnung 2024-117|2024-12-02",
        "2024-12-05|Kovotech s.r.o.|7300112234|-1320.50|2107654321/5500|1024|0558||"
        "Kovotech s.r.o.|Materiál prosinec|2024-12-05",
        "2024-12-09|Zahraniční platba|7300112235|-12.00|/||||||2024-12-09",
        "2024-12-16|Vlastní účet CZK|7300112236|-2000.00|1234567890/5500||||"
        "STAVEBNINY DVOŘÁK s.r.o.|Převod na CZK účet|2024-12-16",
        "2024-12-20|Stavby Sever a.s.|7300112237|7560.00|2109988776/5500|20241220|||"
        "Stavby Sever a.s.|Faktura 2024-220|2024-12-19",
        "2024-12-31|Kreditní úrok|6|0.85|/||||||2024-12-31",
        // The client message after it is not read into it.
        "2024-12-31|Vedení účtu|7300112239|-5.00|/||||Vedení účtu|"
        "Poplatek za prosinec 2024|2024-12-31",
    },
};

TEST(RbLayout, TextLayerStatements) {
    test::expect_fixture_statement(MARCH_2025, Layout::RB);
    test::expect_fixture_statement(DECEMBER_2024_EUR, Layout::RB);
}

// Needs the CZK fixture, since conversion refuses a EUR statement, as the next test shows.
TEST(RbLayout, CzkStatementConvertsIntoEveryFormat) {
    test::expect_converts_into_every_format(test::fixture_pdf(MARCH_2025.pdf));
}

// Reading and writing have different limits: TextLayerStatements parses this same PDF with all its
// movements, while converting it must fail with a message naming the currency.
TEST(RbLayout, EuroStatementIsReadButNotWritten) {
    const test::TempDir dir;
    EXPECT_EQ(test::conversion_message([&] {
                  convert_file(test::fixture_pdf(DECEMBER_2024_EUR.pdf), dir / "out", FORMAT_RB,
                               OCR_NEVER);
              }),
              "Podporována je zatím pouze měna CZK, nikoli EUR.");
    // Either no output directory or an empty one proves that nothing was written. The existence
    // check has to come first, because is_empty throws for a path that does not exist.
    EXPECT_TRUE(!std::filesystem::exists(dir / "out") || std::filesystem::is_empty(dir / "out"));
}

// The bank's usual delivery: a scan without text layer, read by OCR in the default mode
// after the text layer has failed. Its 10 April movement continues on the second page.
TEST(RbLayout, ScannedAprilStatementThroughOcr) {
    const auto pdf = test::fixture_pdf("rb/duben-2025.scan.pdf");
    const Statement s = parse_statement(pdf, OCR_AUTO);
    // Without this the test could pass on a PDF that has a text layer and never exercise
    // recognition.
    EXPECT_TRUE(s.used_ocr);
    EXPECT_EQ(test::describe_header(s),
              "2025|4|2025-04-01..2025-04-30|1234567890/5500|NOVÁK TRADING s.r.o.|CZK|"
              "42315.60..53808.80|-12659.90 +24153.10|");
    // The last two movements have no printed identifier, so they carry their positions, 6 and 7.
    // The card payment was booked on 15 April but has the value date 14 April, which comes from
    // its details. The amounts add up to the header: 42315.60 + 24153.10 - 12659.90 = 53808.80.
    const std::vector<std::string> expected = {
        "2025-04-02|ACME a.s.|8123457101|18150.00|2000145399/0800|20250402|0308||ACME a.s.|"
        "Faktura 2025-040|2025-04-02",
        "2025-04-07|ELEKTRO PLUS s.r.o.|8123457102|-2420.00|19-123457/0100|2025033|0308||"
        "ELEKTRO PLUS s.r.o.|Servis dubna|2025-04-07",
        "2025-04-10|Nájem kanceláře|8123457103|-9800.00|35-9876543210/2010|042025|||"
        "Realitní správa Vinohrady s.r.o.|Nájem duben 2025|2025-04-10",
        "2025-04-15|BENZINA PRAHA|8123457104|-350.00|/||||BENZINA PRAHA|"
        "Karta 5169 XXXX XXXX 1234|2025-04-14",
        "2025-04-22|Jan Dvořák|8123457105|6000.00|670100-2212345678/6210|20250422|||"
        "JAN DVOŘÁK|Faktura 2025-044|2025-04-22",
        "2025-04-30|Vedení účtu|6|-89.90|/||||||2025-04-30",
        "2025-04-30|Kreditní úrok|7|3.10|/||||||2025-04-30",
    };
    // Fatal, because the loop indexes the parsed movements by the expected count.
    ASSERT_EQ(s.transactions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(test::describe(s.transactions[i]), expected[i]);
    }

    const test::TempDir dir;
    // Writes the statement already parsed above, so recognition runs once and not again for each
    // format.
    for (OutputFormat format : OUTPUT_FORMATS) {
        SCOPED_TRACE(std::string(format_name(format)));
        EXPECT_TRUE(std::filesystem::is_regular_file(write_statement(s, dir.path(), format)));
    }
}

TEST(RbLayout, HeaderFields) {
    // Fields are found by label, not by position: the account comes before the owner here and the
    // closing balance before the totals, unlike in RB_HEADER. Line breaks inside a label or before
    // its value, uneven spaces in dates, a decimal point and missing currencies after amounts are
    // all accepted. The start line is needed because a statement without movements is refused.
    const Statement s = parse_rb(
        "Pořadové \n č.výpisu: 12 za období: 1.12. 2024 -31. 12.2024\n"
        "   Číslo účtu: 123-456789 / 0100 EUR\n"
        "Název účtu:   \n\n  Firma s.r.o.  \n"
        "Počáteční zůstatek: -1 000.50\n"
        "Konečný zůstatek:\n+2 000,00\n"
        "Příjmy celkem: -3 000,50\n"
        "Výdaje celkem: 0,00\n" +
        START_LINE);
    EXPECT_EQ(s.year, 2024);
    EXPECT_EQ(s.number, 12);
    EXPECT_EQ(iso_date(s.period_start), "2024-12-01");
    EXPECT_EQ(iso_date(s.period_end), "2024-12-31");
    EXPECT_EQ(s.account, "123-456789");
    EXPECT_EQ(s.bank_code, "0100");
    EXPECT_EQ(s.currency, "EUR");
    EXPECT_EQ(s.owner, "Firma s.r.o.");
    // Balances keep their sign, since an account can be overdrawn.
    EXPECT_EQ(s.opening_balance.to_string(), "-1000.50");
    EXPECT_EQ(s.closing_balance.to_string(), "2000.00");
    // Totals lose their sign: "-3 000,50" is stored as 3000.50, so a statement that prints its
    // total with a minus reads like one that does not.
    EXPECT_EQ(s.credit_total.to_string(), "3000.50");
    EXPECT_EQ(s.debit_total.to_string(), "0.00");
    EXPECT_EQ(s.source, std::filesystem::path("vypis.pdf"));
}

// OCR reads a speck on the owner's label line as a small word; the name on the next line
// is the owner, unless that line holds a label of its own. The text layer reads what it
// prints.
TEST(RbLayout, OcrTextReadsTheOwnerPastASpeckOnItsLabelLine) {
    // Builds a full header around the given owner lines. The labelled account line always follows
    // them, so an owner search that runs on meets a label there.
    const auto owner_of = [](const std::string& owner_lines) {
        return parse_rb("Pořadové č. výpisu: 12 za období: 1. 12. 2024 - 31. 12. 2024\n" +
                        owner_lines +
                        "Číslo účtu: 123-456789 / 0100 EUR\n"
                        "Počáteční zůstatek: 0,00\nKonečný zůstatek: 0,00\n"
                        "Příjmy celkem: 0,00\nVýdaje celkem: 0,00\n" +
                        START_LINE)
            .owner;
    };
    const std::string speck = "Název účtu:                 ve\nSTAVEBNINY DVOŘÁK s.r.o.\n";
    // The line after the speck has a label of its own, so it must not be taken for a name, and
    // "ve" remains the owner even in recognised text.
    const std::string no_name = "Název účtu:   ve\nTyp účtu: Devizový účet\n";
    EXPECT_EQ(owner_of(speck), "ve");
    // The same text gives "ve" before this object exists and the company name after it; moving it
    // up would break the expectation above.
    const OcrTextReading recognised_text;
    EXPECT_EQ(owner_of(speck), "STAVEBNINY DVOŘÁK s.r.o.");
    EXPECT_EQ(owner_of(no_name), "ve");
    EXPECT_EQ(owner_of("Název účtu: Firma s.r.o.\n"), "Firma s.r.o.");
}

TEST(RbLayout, MissingHeaderFieldsInOrder) {
    // Each row spoils one field of a valid header and gives the name the error must use. The
    // statement number and the period are read together: a number of four digits or a doubled
    // space after "za" is reported as a missing period. The account label must begin its line, and
    // the currency must be exactly three capitals set apart by a space. An amount needs two
    // decimals and its label a colon. The names for the totals differ from the labels printed in
    // the PDF.
    const struct {
        const char* replaced;
        const char* by;
        const char* name;
    } cases[] = {
        {"Pořadové č. výpisu: 3 za období:", "Pořadové č. výpisu: 3 za  období:", "období"},
        {"Pořadové č. výpisu: 3 za", "Pořadové č. výpisu: 3123 za", "období"},
        {"Číslo účtu: 123-456789/5500 CZK", "Účet: Číslo účtu: 123-456789/5500 CZK", "číslo účtu"},
        {"Číslo účtu: 123-456789/5500 CZK", "Číslo účtu: 123-456789/5500 czk", "číslo účtu"},
        {"Číslo účtu: 123-456789/5500 CZK", "Číslo účtu: 123-456789/5500 CZKA", "číslo účtu"},
        {"Číslo účtu: 123-456789/5500 CZK", "Číslo účtu: 123-456789/5500CZK", "číslo účtu"},
        {"Název účtu: Firma s.r.o.", "Jméno: Firma s.r.o.", "název účtu"},
        {"Počáteční zůstatek: 1 000,00", "Počáteční zůstatek: 1 000", "počáteční zůstatek"},
        {"Konečný zůstatek:", "Konečný zůstatek", "konečný zůstatek"},
        {"Příjmy celkem:", "Celkové příjmy:", "celkové příjmy"},
        {"Výdaje celkem:", "Celkové výdaje:", "celkové výdaje"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.by);
        const std::string text = replace_all(RB_HEADER + START_LINE, c.replaced, c.by);
        // A search text that no longer occurs in RB_HEADER would leave the header intact, and the
        // row would test nothing.
        ASSERT_NE(text, RB_HEADER + START_LINE);
        EXPECT_EQ(test::conversion_message([&] { parse_rb(text); }),
                  std::string("V PDF chybí údaj: ") + c.name);
    }
    // The first missing field is named, whatever else is missing too.
    EXPECT_EQ(test::conversion_message([] { parse_rb("Výdaje celkem: 1,00\n"); }),
              "V PDF chybí údaj: období");
    // The header is complete here, but the line has no date and so starts no movement; an empty
    // statement is an error, not an empty result.
    EXPECT_EQ(test::conversion_message([] { parse_rb(RB_HEADER + "Platba 100,00 CZK\n"); }),
              "Ve výpisu nebyly rozpoznány žádné transakce.");
}

TEST(RbLayout, StartLines) {
    // Text may stand before the date, but not digits glued to it, and the amount with its capital
    // currency must close the line. A closing number of up to ten digits becomes the variable
    // symbol and keeps its leading zeros, while eleven digits stay in the label. It is taken only
    // if some label remains: "Platba Jan Novák 123" gives "Jan Novák" and 123, but "Platba 123"
    // gives the label "123". For the same reason a lone "Poplatek" is not dropped as the first
    // word.
    const struct {
        const char* line;
        const char* label;  // nullptr: no start line
        const char* vs;
        const char* amount;
    } cases[] = {
        {"| 1.3.2025 Poplatek 10,00 CZK", "Poplatek", "", "10.00"},
        {"| 1.3.2025 Poplatek 10,00 czk", nullptr, "", ""},
        {"1201.3.2025 Poplatek 10,00 CZK", nullptr, "", ""},
        {"1.3.2025 Poplatek 10,00 CZK text", nullptr, "", ""},
        {"1.3.2025 Poplatek 10,0 CZK", nullptr, "", ""},
        {"1.3.2025 10,00 CZK", nullptr, "", ""},
        {"Zaúčtováno 1. 3. 2025   Platba Jan Novák 123   1 000,00   CZK  ", "Jan Novák", "123",
         "1000.00"},
        {"1. 3. 2025 Platba   Jan \t Novák   77 -5,00 CZK", "Jan Novák", "77", "-5.00"},
        {"1. 3. 2025 Platba 123 +1 234.56 EUR", "123", "", "1234.56"},
        {"1. 3. 2025 Platba Jan 12345678901 -0.50 CZK", "Jan 12345678901", "", "-0.50"},
        {"1. 3. 2025 Platba Jan 0012345678 20\u00A0000,00 CZK", "Jan", "0012345678", "20000.00"},
        // The first word of the body is dropped; a closing number is the variable symbol.
        {"1.3.2025 Platba Jan Novák 123 5,00 CZK", "Jan Novák", "123", "5.00"},
        {"1.3.2025 Platba 123 5,00 CZK", "123", "", "5.00"},
        {"1.3.2025 Poplatek 5,00 CZK", "Poplatek", "", "5.00"},
        {"1.3.2025 Platba Jan Novák 1234567890 5,00 CZK", "Jan Novák", "1234567890", "5.00"},
        {"1.3.2025 Platba Faktura 2025/77 5,00 CZK", "Faktura 2025/77", "", "5.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = RB_HEADER + c.line + "\n";
        // The pattern is tested alone as well as through the parser, so a failure shows which of
        // the two changed.
        EXPECT_EQ(RB_TX_RE().search(c.line).has_value(), c.label != nullptr);
        // The rejected line is the only candidate in the text, so the whole statement fails for
        // want of movements.
        if (c.label == nullptr) {
            EXPECT_EQ(test::conversion_message([&] { parse_rb(text); }),
                      "Ve výpisu nebyly rozpoznány žádné transakce.");
            continue;
        }
        const Statement s = parse_rb(text);
        ASSERT_EQ(s.transactions.size(), 1u);
        const Transaction& t = s.transactions[0];
        EXPECT_EQ(t.label, c.label);
        EXPECT_EQ(t.variable_symbol, c.vs);
        EXPECT_EQ(t.amount.to_string(), c.amount);
        EXPECT_EQ(iso_date(t.date), "2025-03-01");
        EXPECT_EQ(value_date_of(t), "2025-03-01");
        // With no detail lines there is no printed identifier, and the position in the statement,
        // counted from 1, takes its place.
        EXPECT_EQ(t.identifier, "1");
    }
    // In OCR text a speck read as a dash after the date is no kind of transaction.
    const std::string speck =
        RB_HEADER + "10.4.2025 - Převod   Nájem kanceláře 042025 -9 800,00 CZK\n";
    // Outside recognised text the dash counts as the first word and is the one dropped, so
    // "Převod" stays in the label.
    EXPECT_EQ(parse_rb(speck).transactions.at(0).label, "Převod Nájem kanceláře");
    const OcrTextReading recognised_text;
    // Now the lone dash is discarded first, then "Převod" is dropped as the first word, and the
    // closing 042025 becomes the variable symbol.
    const Transaction read = parse_rb(speck).transactions.at(0);
    EXPECT_EQ(read.label, "Nájem kanceláře");
    EXPECT_EQ(read.variable_symbol, "042025");
    EXPECT_EQ(read.amount.to_string(), "-9800.00");
    // Only a dash standing alone is a speck. In "-5" it belongs to a number, so just "Platba" is
    // dropped and "-5" is the label.
    EXPECT_EQ(parse_rb(RB_HEADER + "1.3.2025 Platba -5 5,00 CZK\n").transactions.at(0).label, "-5");
}

// The defaults describe the movement of START_LINE when its details add nothing, so a row names
// only the fields its lines change. Designated initialisers must follow the order of declaration,
// so reordering the fields breaks the rows that set several.
struct DetailExpectation {
    std::string identifier = "1";
    std::string counter_account{};
    std::string bank_code{};
    std::string vs{};
    std::string ks{};
    std::string ss{};
    std::string counterparty{};
    std::string message{};
    // The booking date, which serves as value date until a detail line gives another.
    std::string value_date = "2025-03-05";
};

TEST(RbLayout, DetailLines) {
    // When a detail is repeated, the first counter account wins, but the last value date, symbol
    // and identifier do. An identifier has 6 to 12 digits and needs something after it: "123456"
    // alone is ignored while "123456   " counts, so trimming line ends before matching would lose
    // it. Bars or wide gaps split the rest into columns: the first is the counterparty, a second
    // that repeats it in another case is dropped, and what remains joins the message. Thus "Jan
    // Novák | Jan novák | Nájem" leaves the message "Nájem".
    const struct {
        const char* name;
        // In the page furniture row several skipped lines hold an account, a date or an identifier
        // that would otherwise be read. Its last line, a bare date, must still take effect, which
        // shows that furniture is passed over without closing the block.
        std::vector<std::string> details;
        DetailExpectation expected;
    } cases[] = {
        {"plain text changes nothing", {"Platba z internetového bankovnictví", "  "}, {}},
        {"value date", {"12.3.2025 text"}, {.value_date = "2025-03-12"}},
        {"value date alone", {"  12.3.2025  "}, {.value_date = "2025-03-12"}},
        {"last value date wins", {"6.3.2025", "7.3.2025 x"}, {.value_date = "2025-03-07"}},
        {"spaced date is no value date", {"12. 3. 2025 text"}, {}},
        {"glued date is no value date", {"12.3.2025text"}, {}},
        {"value date not at the start", {"Splatnost 12.3.2025"}, {}},
        {"account with prefix",
         {"Protiúčet: 19-2000145399 / 0800 Jan"},
         {.counter_account = "19-2000145399", .bank_code = "0800"}},
        {"first account wins",
         {"2000145399/0800", "Jiný účet 123/0100"},
         {.counter_account = "2000145399", .bank_code = "0800"}},
        {"value date and account on one line",
         {"6.3.2025   Příchozí úhrada   2000145399/0800"},
         {.counter_account = "2000145399", .bank_code = "0800", .value_date = "2025-03-06"}},
        {"eleven digits are no account", {"12345678901/0800"}, {}},
        {"symbols", {"VS: 1 KS:0308   SS:  3"}, {.vs = "1", .ks = "0308", .ss = "3"}},
        {"last symbol wins", {"KS: 0308", "text KS: 0008"}, {.ks = "0008"}},
        {"long symbol keeps ten digits", {"VS: 123456789012"}, {.vs = "1234567890"}},
        {"symbol labels are case-sensitive and whole", {"vs: 1 XKS: 2 _SS: 3 SS 4"}, {}},
        {"symbol after punctuation", {"(VS: 42)"}, {.vs = "42"}},
        {"identifier with columns",
         {"123456789 | Jan Novák | Jan novák | Nájem"},
         {.identifier = "123456789", .counterparty = "Jan Novák", .message = "Nájem"}},
        {"identifier with dot leaders and wide gaps",
         {"123456.... Jan Novák    Platba za  byt"},
         {.identifier = "123456", .counterparty = "Jan Novák", .message = "Platba za byt"}},
        {"single spaces keep one column",
         {"123456 Jan Novák Platba za byt"},
         {.identifier = "123456", .counterparty = "Jan Novák Platba za byt"}},
        {"indented identifier, empty columns dropped",
         {"      123456789012 ||  ACME a.s.  |   | Faktura 7 \t "},
         {.identifier = "123456789012", .counterparty = "ACME a.s.", .message = "Faktura 7"}},
        {"case folding covers Czech letters",
         {"123456 | ŽLUŤOUČKÝ KŮŇ | žluťoučký kůň | Účet"},
         {.identifier = "123456", .counterparty = "ŽLUŤOUČKÝ KŮŇ", .message = "Účet"}},
        {"identifier without description", {"123456|"}, {.identifier = "123456"}},
        {"identifier with trailing spaces", {"123456   "}, {.identifier = "123456"}},
        {"digits alone are no identifier line", {"123456"}, {}},
        {"five digits are no identifier", {"12345 | Jan"}, {}},
        {"thirteen digits are no identifier", {"1234567890123 | Jan"}, {}},
        {"two identifier lines",
         {"111111 | Jan Novák | Záloha", "222222   Petr Malý   Doplatek"},
         {.identifier = "222222", .counterparty = "Petr Malý", .message = "Záloha Doplatek"}},
        {"identifier line keeps an earlier counterparty",
         {"111111 | Jan Novák", "222222 |"},
         {.identifier = "222222", .counterparty = "Jan Novák"}},
        {"page furniture is skipped",
         {"--- OCR STRANA 2/2 ---", "Strana 2/3 1234567890/5500",
          "Pořadové č. výpisu: 3 za období: 1. 3. 2025 - 31. 3. 2025", "Datum 123456 | X",
          "Valuta 6.3.2025", "Raiffeisen BANK", "Bank 2000145399/0800",
          "Raiffeisenbank a.s., Hvězdova 1716/2b", "Výpis z běžného účtu", "6.3.2025"},
         {.value_date = "2025-03-06"}},
        {"furniture needs its own prefix",
         {"strana 2/3 2000145399/0800"},
         {.counter_account = "2000145399", .bank_code = "0800"}},
        {"end marker stops the block",
         {"VS: 1", "Zpráva pro klienta", "VS: 2", "123456 | Jan", "2000145399/0800"},
         {.vs = "1"}},
        {"an explanation stops the block",
         {"V rámci souhrnné položky", "VS: 2", "Vysvětlení k vybraným položkám", "KS: 3"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Transaction t = single_transaction(c.details);
        const DetailExpectation& e = c.expected;
        // Detail lines never alter the label, which comes from the start line alone.
        EXPECT_EQ(t.label, "Platba");
        EXPECT_EQ(t.identifier, e.identifier);
        EXPECT_EQ(t.counter_account, e.counter_account);
        EXPECT_EQ(t.bank_code, e.bank_code);
        EXPECT_EQ(t.variable_symbol, e.vs);
        EXPECT_EQ(t.constant_symbol, e.ks);
        EXPECT_EQ(t.specific_symbol, e.ss);
        EXPECT_EQ(t.counterparty, e.counterparty);
        EXPECT_EQ(t.message, e.message);
        EXPECT_EQ(value_date_of(t), e.value_date);
    }
}

// OCR may read the marks of one of the two names of an identifier line and lose those of
// the other; they are still one name. The text layer prints both alike.
TEST(RbLayout, OcrTextReadsTheTwoNamesAsOneWhateverTheirMarks) {
    const std::vector<std::string> details = {
        "8123456707            JAN DVORAK          Jan Dvořák          Faktura 2025-031"};
    // Without recognised text the names are compared by their letters apart from case, so "Dvořák"
    // differs from "DVORAK" and the second name falls into the message.
    EXPECT_EQ(single_transaction(details).message, "Jan Dvořák Faktura 2025-031");
    const OcrTextReading recognised_text;
    const Transaction t = single_transaction(details);
    // The first column is kept as it was read, even though the second has the better spelling.
    EXPECT_EQ(t.counterparty, "JAN DVORAK");
    EXPECT_EQ(t.message, "Faktura 2025-031");
}

// The two predicates have different effects: an end line closes the block until the next start
// line, while a noise line is skipped by itself. Both look at the beginning of the line and
// respect case, so an address that merely contains "/vypisy-a-dokumenty" is no end. Some noise
// words count only with more text after them: "Datum zaúčtování" is noise, "Datum" alone is not.
TEST(RbLayout, DetailLineMarkers) {
    const struct {
        const char* line;
        bool end;
        bool noise;
    } cases[] = {
        {"V rámci souhrnné položky bylo zaúčtováno", true, false},
        {"Zpráva pro klienta", true, false},
        {"Vklad na tomto účtu je pojištěn", true, false},
        {"Vysvětlení k vybraným položkám", true, false},
        {"/vypisy-a-dokumenty", true, false},
        {"www.rb.cz/vypisy-a-dokumenty", false, false},
        {"zpráva pro klienta", false, false},
        {"--- OCR STRANA 1/3 ---", false, true},
        {"Strana 1/3", false, true},
        {"Strana:", false, false},
        {"Raiffeisenbank a.s.", false, true},
        {"Raiffeisen BANK", false, true},
        {"RaiffeisenBANK", false, false},
        {"Bank account", false, true},
        {"Datum zaúčtování", false, true},
        {"Datum", false, false},
        {"Valuta Kód transakce", false, true},
        {"Výpis z běžného účtu", false, true},
        {"Pořadové č. výpisu: 3", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(_is_rb_detail_end(c.line), c.end);
        EXPECT_EQ(_is_rb_page_noise(c.line), c.noise);
    }
}

TEST(RbLayout, BlocksAfterAnEndMarkerAndDefaultIdentifiers) {
    // The end marker closes only the block of A, so the identifier line after it is ignored, and
    // the start line of B opens a new block that reads its details again.
    const Statement s = parse_rb(RB_HEADER + lines_text({
                                                 "1. 3. 2025 Platba A 10,00 CZK",
                                                 "Zpráva pro klienta",
                                                 "123456 | ignorováno",
                                                 "2. 3. 2025 Platba B 20,00 CZK",
                                                 "654321 | Jan",
                                                 "3. 3. 2025 Platba C -5,00 CZK",
                                             }));
    ASSERT_EQ(s.transactions.size(), 3u);
    EXPECT_EQ(s.transactions[0].identifier, "1");
    EXPECT_EQ(s.transactions[0].counterparty, "");
    EXPECT_EQ(s.transactions[1].identifier, "654321");
    EXPECT_EQ(s.transactions[1].counterparty, "Jan");
    // The position counts all movements, also those with a printed identifier: C is the third, so
    // its default is 3, not 2.
    EXPECT_EQ(s.transactions[2].identifier, "3");
    EXPECT_EQ(s.transactions[2].counterparty, "");
}

TEST(RbLayout, ImpossibleDatesAreValueErrors) {
    // Each text has the right shape for a date but names a day that does not exist, in a detail
    // line, a start line or the period. It must raise an error; treating it as plain text or as a
    // missing field would hide a misread date. The detail lines matter most here, because other
    // unmatched detail text is silently ignored.
    test::expect_impossible_dates(
        _parse_rb_statement_text,
        {
            RB_HEADER + START_LINE + "\n31.4.2025\n",
            RB_HEADER + START_LINE + "\n1.3.0000 text\n",
            RB_HEADER + "31. 4. 2025 Platba 5,00 CZK\n",
            RB_HEADER + "0. 4. 2025 Platba 5,00 CZK\n",
            replace_all(RB_HEADER + START_LINE, "1. 3. 2025 - 31. 3. 2025",
                        "1. 3. 2025 - 31. 13. 2025"),
            replace_all(RB_HEADER + START_LINE, "1. 3. 2025 - 31. 3. 2025",
                        "1. 3. 0000 - 31. 3. 2025"),
        });
}

}  // namespace
}  // namespace vyp
