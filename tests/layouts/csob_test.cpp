/*
 * Pins down how the text of a csob account statement becomes a Statement with its transactions,
 * from header fields through row starts and detail lines to complete fixtures. Small cases glue a
 * body to kHeader and call the layout's text parser directly, with broken variants made by
 * swapping one piece of text through replaced(). Fixture cases enter through the general parse
 * functions instead. Whether text counts as printed or as recognised by OCR is not an argument of
 * the parse call: an OcrTextReading object alive around it decides, so that object has to be
 * constructed first.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/tokens.h"
#include "layouts/csob_detail.h"
#include "layouts/layout_checks.h"
#include "layouts/layouts.h"
#include "layouts/pipeline.h"
#include "layouts/registry.h"
#include "support/test_support.h"

namespace vyp {
namespace {

// The figures agree with the usual body row: 1 000,00 opening, minus 100,00, gives 900,00 closing.
// Tests search for pieces of this text literally, so a changed space or label here also has to be
// changed in their replaced() calls.
const char* kHeader =
    "VÝPIS  Z  ÚČTU\n"
    "Období: 1. 1. 2024 - 31. 1. 2024\n"
    "Účet: 19-2000145399/0300\n"
    "Název účtu: Jan Novák\n"
    "Rok/č. výpisu: 2024/12\n"
    "Měna: CZK\n"
    "Počáteční zůstatek: 1 000,00\n"
    "Konečný zůstatek: 900,00\n"
    "Celkové příjmy: 0,00\n"
    "Celkové výdaje: 100,00\n";

// Header and body are joined with nothing between them, so a custom header must end with a newline
// or the first row would run into its last line.
Statement parse(const std::string& body, const std::string& header = kHeader) {
    return _parse_csob_statement_text("v.pdf", header + body);
}

// Swaps the first occurrence only. If the wanted text is absent, the expectation reports it and
// text.replace then throws std::out_of_range for npos, so a case cannot quietly go on with
// unmodified text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto pos = text.find(from);
    EXPECT_NE(pos, std::string::npos) << from;
    return text.replace(pos, from.size(), to);
}

// The number after the slash is the statement number, not a month: 2024/12 gives 12 for a January
// period. The debit total stays positive although the movement itself is -100,00.
TEST(CsobHeader, ReadsEveryField) {
    const Statement s = parse("05.01. Platba 1 -100,00 900,00\n");
    EXPECT_EQ(s.source, std::filesystem::path("v.pdf"));
    EXPECT_EQ(s.year, 2024);
    EXPECT_EQ(s.number, 12);
    EXPECT_EQ(iso_date(s.period_start), "2024-01-01");
    EXPECT_EQ(iso_date(s.period_end), "2024-01-31");
    EXPECT_EQ(s.account, "19-2000145399");
    EXPECT_EQ(s.bank_code, "0300");
    EXPECT_EQ(s.owner, "Jan Novák");
    EXPECT_EQ(s.currency, "CZK");
    EXPECT_EQ(s.opening_balance.to_string(), "1000.00");
    EXPECT_EQ(s.closing_balance.to_string(), "900.00");
    EXPECT_EQ(s.debit_total.to_string(), "100.00");
    EXPECT_EQ(s.credit_total.to_string(), "0.00");
    EXPECT_FALSE(s.used_ocr);
    EXPECT_EQ(s.iban_prefix, "");
}

// The blank line after the owner's label is skipped and the spaces around the name are trimmed.
// The balance covers the plain case, with its value directly on the next line.
TEST(CsobHeader, LabelsAtLineEndsTakeTheirValuesFromTheNextLine) {
    const std::string header =
        replaced(replaced(kHeader, "Název účtu: Jan Novák", "Název účtu:\n\n   Jan Novák  "),
                 "Počáteční zůstatek: 1 000,00", "Počáteční zůstatek:\n1 000,00");
    const Statement s = parse("05.01. Platba 1 -100,00 900,00\n", header);
    EXPECT_EQ(s.owner, "Jan Novák");
    EXPECT_EQ(s.opening_balance.to_string(), "1000.00");
}

// The first text lacks all the fields and has no movement either, yet only the period is reported,
// which fixes the order of the checks. Most other cases spoil a single field, by its label or by
// its value: text after the account number, a two-digit year, Kč for a currency code, or a balance
// without decimals. With a complete header, the lack of a readable row is the error; a row dated
// 1.2. does not count, as day and month need two digits.
TEST(CsobHeader, FirstMissingFieldIsNamed) {
    const std::string body = "05.01. Platba 1 -100,00 900,00\n";
    const std::string full = std::string(kHeader) + body;
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"Výpis jiné banky\n", "V PDF chybí údaj: období"},
        {replaced(full, "Období:", "Obdobi:"), "V PDF chybí údaj: období"},
        {replaced(full, "Účet: 19-2000145399/0300", "Účet: 19-2000145399/0300 CZK"),
         "V PDF chybí údaj: číslo účtu"},
        {replaced(full, "Název účtu:", "Název:"), "V PDF chybí údaj: název účtu"},
        {replaced(full, "Rok/č. výpisu: 2024/12", "Rok/č. výpisu: 24/12"),
         "V PDF chybí údaj: číslo výpisu"},
        {replaced(full, "Měna: CZK", "Měna: Kč"), "V PDF chybí údaj: měna"},
        {replaced(full, "Počáteční zůstatek: 1 000,00", "Počáteční zůstatek: 1 000"),
         "V PDF chybí údaj: počáteční zůstatek"},
        {replaced(full, "Konečný zůstatek:", "Konečný:"), "V PDF chybí údaj: konečný zůstatek"},
        {replaced(full, "Celkové příjmy:", "Příjmy:"), "V PDF chybí údaj: celkové příjmy"},
        {replaced(full, "Celkové výdaje:", "Výdaje:"), "V PDF chybí údaj: celkové výdaje"},
        {kHeader, "Ve výpisu nebyly rozpoznány žádné transakce."},
        {std::string(kHeader) + "1.2. Platba 1 -100,00 900,00\n",
         "Ve výpisu nebyly rozpoznány žádné transakce."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(test::conversion_message(_parse_csob_statement_text, c.text), c.message);
    }
}

// These texts have the right shape but name days that do not exist: 31 November as the period end,
// a start in year 0, and 31 November as a row date. They must fail as bad dates, not as missing
// fields.
TEST(CsobHeader, ImpossibleDatesAreValueErrors) {
    const std::string body = "05.01. Platba 1 -100,00 900,00\n";
    test::expect_impossible_dates(
        _parse_csob_statement_text,
        {replaced(std::string(kHeader) + body, "31. 1. 2024", "31. 11. 2024"),
         replaced(std::string(kHeader) + body, "1. 1. 2024 -", "1. 1. 0000 -"),
         std::string(kHeader) + "31.11. Platba 1 -100,00 900,00\n"});
}

// In "Platba 5 12345 -100,00 900,00" the label cannot stop at Platba, because with 5 as the
// identifier the rest, "12345 -100,00 900,00", is not an amount and a balance. The label therefore
// grows to "Platba 5". In "Platba 77 123 456,00 1 000,00" the shortest label already works, so 77
// is the identifier and the amount is 123456.00, although "Platba 77" with 123 and 456,00 would
// also fit.
TEST(CsobStartLine, ShortestLabelForWhichTheRestParses) {
    const struct {
        const char* line;
        const char* label;
        const char* identifier;
        const char* amount;
        const char* balance;
    } cases[] = {
        {"05.01. Platba 5 12345 -100,00 900,00", "Platba 5", "12345", "-100.00", "900.00"},
        {"05.01. Platba 77 123 456,00 1 000,00", "Platba", "77", "123456.00", "1000.00"},
        {"  05.01.   Platba kartou   42   1234,56   2 234,56  ", "Platba kartou", "42", "1234.56",
         "2234.56"},
        {"05.01. Poplatek 9 -0,50 -0,50", "Poplatek", "9", "-0.50", "-0.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Statement s = parse(std::string(c.line) + "\n");
        // Fatal on purpose: the next line indexes the vector, which would be undefined behaviour
        // if no row was read.
        ASSERT_EQ(s.transactions.size(), 1u);
        const Transaction& t = s.transactions[0];
        EXPECT_EQ(t.label, c.label);
        EXPECT_EQ(t.identifier, c.identifier);
        // Thousands may be grouped by a space or not, so 1234,56 and 2 234,56 both parse. The sign
        // must survive a zero whole part, as in -0,50.
        EXPECT_EQ(t.amount.to_string(), c.amount);
        EXPECT_EQ(t.balance.to_string(), c.balance);
        // The row prints only 05.01.; the year comes from the statement period.
        EXPECT_EQ(iso_date(t.date), "2024-01-05");
        EXPECT_FALSE(t.value_date);
    }
    // Each line breaks one rule: two-digit day and month, a space after the date, nothing after
    // the balance, and an identifier between label and amount.
    for (const char* not_a_start : {"1.2. Platba 1 -100,00 900,00", "05.01.Platba 1 -1,00 9,00",
                                    "05.01. Platba 1 -1,00 9,00 Kč", "05.01. Platba -1,00 9,00"}) {
        SCOPED_TRACE(not_a_start);
        EXPECT_FALSE(TX_RE().match(not_a_start));
    }
}

// Symbols are the numbers after the account on its own line, in the order variable, constant,
// specific. In "77 12345678901 8 9 10" the eleven-digit number is skipped and the fourth usable
// one is dropped, leaving 77, 8 and 9. Only the first account line counts; a second one becomes
// message text. Without an account, numbers stay in the message. Message lines are trimmed and
// joined by one space, inner gaps kept, while page furniture is left out; the match is
// case-sensitive, so "strana: 2" remains.
TEST(CsobDetails, CounterAccountSymbolsAndMessage) {
    const struct {
        const char* details;
        // Spaces around the slash stay in the values: "2000145399 / 0800" gives an account ending
        // in a space and a bank code starting with one.
        const char* counter_account;
        const char* bank_code;
        const char* symbols;  // variable|constant|specific
        const char* message;
        bool recognised = false;
    } cases[] = {
        {"2000145399/0800 1234 0308 5", "2000145399", "0800", "1234|0308|5", ""},
        // A gap beside the prefix's hyphen is OCR's; in printed text the prefix is a symbol.
        {"35 -9876543210/0300 10124", "9876543210", "0300", "35|10124|", ""},
        {"35 -9876543210/0300 10124", "35-9876543210", "0300", "10124||", "", true},
        {"35- 9876543210 / 0300", "35-9876543210 ", " 0300", "||", "", true},
        {"Nájem\n19-123457/0100 77 12345678901 8 9 10\nleden", "19-123457", "0100", "77|8|9",
         "Nájem leden"},
        {"2000145399 / 0800 12", "2000145399 ", " 0800", "12||", ""},
        {"111/0100 1\n222/0300 2", "111", "0100", "1||", "222/0300 2"},
        {"Strana: 2\n--- OCR STRANA 2/3 ---\nstrana: 2\nIBAN: CZ12\n\n", "", "", "||", "strana: 2"},
        {"bez účtu 1234\n  druhý  řádek  ", "", "", "||", "bez účtu 1234 druhý  řádek"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.details);
        // Must be a named local created before parse(), so that the reading mode holds for the
        // whole call. The same details text gives different accounts depending on this flag.
        const OcrTextReading ocr(c.recognised);
        const Statement s =
            parse(std::string("05.01. Platba 1 -100,00 900,00\n") + c.details + "\n");
        ASSERT_EQ(s.transactions.size(), 1u);
        const Transaction& t = s.transactions[0];
        EXPECT_EQ(t.counter_account, c.counter_account);
        EXPECT_EQ(t.bank_code, c.bank_code);
        EXPECT_EQ(t.variable_symbol + "|" + t.constant_symbol + "|" + t.specific_symbol, c.symbols);
        EXPECT_EQ(t.message, c.message);
    }
}

// A label is split only when it begins with a known phrase in the exact case; "Platba Příchozí
// úhrada" and "příchozí úhrada Jan" stay whole. Removing a speck in OCR text must not eat real
// names: the colon before Finanční úřad goes, but the dot of .NET stays.
TEST(CsobDetails, KnownLabelsSplitOffTheCounterparty) {
    const struct {
        const char* label;
        const char* kept;
        const char* counterparty;
        bool recognised = false;
    } cases[] = {
        {"Příchozí úhrada Jan Novák", "Příchozí úhrada", "Jan Novák"},
        // A speck OCR stuck to the label; printed text keeps what it prints.
        {"Odchozí úhrada: Finanční úřad", "Odchozí úhrada", "Finanční úřad", true},
        {"Odchozí úhrada: Finanční úřad", "Odchozí úhrada", ": Finanční úřad"},
        {"Odchozí úhrada .NET s.r.o.", "Odchozí úhrada", ".NET s.r.o.", true},
        {"Odchozí úhrada", "Odchozí úhrada", ""},
        {"Trvalý příkaz elektronicky Nájem", "Trvalý příkaz elektronicky", "Nájem"},
        {"Vklad hotovosti na účet", "Vklad hotovosti na účet", ""},
        {"Za vedení účtu, výpisy a transakce", "Za vedení účtu, výpisy a transakce", ""},
        {"Platba Příchozí úhrada", "Platba Příchozí úhrada", ""},
        {"příchozí úhrada Jan", "příchozí úhrada Jan", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const OcrTextReading ocr(c.recognised);
        const Statement s = parse(std::string("05.01. ") + c.label + " 1 -100,00 900,00\n");
        ASSERT_EQ(s.transactions.size(), 1u);
        EXPECT_EQ(s.transactions[0].label, c.kept);
        EXPECT_EQ(s.transactions[0].counterparty, c.counterparty);
    }
}

// Rows carry no year, so it is chosen to suit the period. For 15 December 2023 to 14 January 2024,
// 20.12. falls in 2023 and 5.1. in 2024, and the end day itself still belongs to the period.
TEST(CsobDates, MovementsOfAStatementAcrossTheYearEnd) {
    const Date start = make_date(2023, 12, 15);
    const Date end = make_date(2024, 1, 14);
    EXPECT_EQ(iso_date(csob_movement_date(20, 12, start, end)), "2023-12-20");
    EXPECT_EQ(iso_date(csob_movement_date(5, 1, start, end)), "2024-01-05");
    EXPECT_EQ(iso_date(csob_movement_date(14, 1, start, end)), "2024-01-14");
    // Within one year nothing changes, also for a day printed after the period end.
    EXPECT_EQ(iso_date(csob_movement_date(3, 2, make_date(2024, 1, 1), make_date(2024, 1, 31))),
              "2024-02-03");
    // An impossible day throws instead of rolling over to 1 December.
    EXPECT_THROW(csob_movement_date(31, 11, start, end), std::invalid_argument);
}

TEST(CsobFixtures, MultiPageStatementFromPdf) {
    // OCR_NEVER keeps the test on the PDF's own text layer, so its result does not depend on
    // recognition.
    const Statement s = parse_statement(test::fixture_pdf("csob/leden-2024.pdf"), OCR_NEVER);
    EXPECT_EQ(s.account, "19-2000145399");
    EXPECT_EQ(s.owner, "NOVÁK TRADING s.r.o.");
    // The fixed indices below rely on this count: 6 is the last movement of page 1 and 7 the first
    // of page 2.
    ASSERT_EQ(s.transactions.size(), 12u);

    const Transaction& first = s.transactions[0];
    EXPECT_EQ(iso_date(first.date), "2024-01-02");
    EXPECT_EQ(first.label, "Příchozí úhrada");
    EXPECT_EQ(first.counterparty, "Jan Novák");
    EXPECT_EQ(first.counter_account, "2000145399");
    EXPECT_EQ(first.bank_code, "0800");
    EXPECT_EQ(first.variable_symbol, "1234");
    // Symbols are kept as text, so the leading zero survives.
    EXPECT_EQ(first.constant_symbol, "0308");
    EXPECT_EQ(first.specific_symbol, "5");
    EXPECT_EQ(first.message, "Faktura 2023-145");

    // The last movement of page 1 keeps none of the page furniture that follows it.
    const Transaction& tax = s.transactions[6];
    EXPECT_EQ(tax.counterparty, "Finanční úřad");
    EXPECT_EQ(tax.message, "DPH 12/2023");
    EXPECT_EQ(tax.variable_symbol, "1234567890");
    EXPECT_EQ(tax.constant_symbol, "1148");
    EXPECT_EQ(tax.specific_symbol, "2024");

    const Transaction& page_two = s.transactions[7];
    EXPECT_EQ(page_two.counterparty, "Marie Svobodová");
    EXPECT_EQ(page_two.message, "");

    // A movement of zero is still a movement and must not be dropped.
    const Transaction& last = s.transactions.back();
    EXPECT_EQ(last.label, "Úroky");
    EXPECT_EQ(last.amount.to_string(), "0.00");
    EXPECT_EQ(last.message, "");
}

TEST(CsobFixtures, StatementAcrossTheYearEndFromPdf) {
    const Statement s = parse_statement(test::fixture_pdf("csob/prosinec-leden.pdf"), OCR_NEVER);
    ASSERT_EQ(s.transactions.size(), 3u);
    EXPECT_EQ(iso_date(s.transactions[0].date), "2023-12-20");
    EXPECT_EQ(iso_date(s.transactions[1].date), "2023-12-31");
    EXPECT_EQ(iso_date(s.transactions[2].date), "2024-01-05");
    // The statement's year is 2024 though two of its three movements fall in 2023, so it cannot
    // serve as the year of a row.
    EXPECT_EQ(s.year, 2024);
}

// Every field of the statement and its movements, balances included.
std::string described(const Statement& s) {
    std::string text = test::describe_header(s);
    // Rows are added in order, so comparing two descriptions also catches a movement that was
    // moved, lost or read twice.
    for (const Transaction& t : s.transactions) {
        text += "\n" + test::describe(t) + "|" + t.balance.to_string();
    }
    return text;
}

// OCR may drop the decimal comma of a row's amount or balance, read the gap between them
// as a speck, or join the row's number to its label. In recognised text, on the strict road
// and in a lenient reading alike, such a row is read when its balance then follows from the
// previous one, and stays unread when it does not. The text layer is read as it prints.
TEST(CsobOcrRows, AMisreadRowEndIsReadWhereTheBalancesConfirmIt) {
    const std::string original = test::fixture_text("csob/leden-2024.txt");
    const Statement expected = parse_statement_text("x.pdf", original);
    const struct {
        const char* name;
        std::string from;
        std::string to;
        // Confirmed means that previous balance plus amount equals this balance. With 137 430,50
        // before it, -4 318,40 leads to 133 112,10, so 13311210 can be accepted as that number. In
        // the last case 118 112710 would become 1 181 127,10, while 133 112,10 minus 15 000,00 is
        // 118 112,10, so the row stays unread. A detached dash before 250,00 is not resolved
        // either, since it may be a sign or a speck.
        bool confirmed;
    } cases[] = {
        {"balance without its comma", "-4 318,40       133 112,10", "-4 318,40       13311210",
         true},
        {"amount without its comma", "-4 318,40       133 112,10", "-431840       133 112,10",
         true},
        {"a dot read in the gap", "-4 318,40       133 112,10", "-4 318,40.133 112,10", true},
        {"a speck in the gap", "-4 318,40       133 112,10", "-4 318,40 *     133 112,10", true},
        {"a speck before the amount", "5022        -250,00", "5022 .-      -250,00", true},
        {"a dash before the amount, maybe its sign", "5022        -250,00", "5022 -       250,00",
         false},
        {"a quote before the number", "zúčtování                               5021",
         "zúčtování                              „5021", true},
        {"the number joined to the label", "s.r.o.             5013", "s.r.o.5013", true},
        {"a speck after the balance", "-250,00       167 312,10", "-250,00       167 312,10 -",
         true},
        {"a mark before the date", "\n03.01. Odchozí", "\n.03.01. Odchozí", true},
        {"balance with its comma read as 7", "-15 000,00       118 112,10",
         "-15 000,00       118 112710", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string misread = replaced(original, c.from, c.to);
        // The text layer: the row is not a movement, as before.
        EXPECT_EQ(parse_statement_text("x.pdf", misread, false).transactions.size(),
                  expected.transactions.size() - 1);
        // Created only after the text-layer check above, and destroyed at the end of the
        // iteration, so the next case starts again with printed text.
        const OcrTextReading recognised_text;
        const std::size_t rows = expected.transactions.size() - (c.confirmed ? 0 : 1);
        // With false as the third argument, a statement that is one row short is still returned,
        // which lets the unconfirmed cases count rows.
        const Statement strict = parse_statement_text("x.pdf", misread, false);
        const LenientStatement lenient = read_statement_text_leniently("x.pdf", misread);
        ASSERT_EQ(strict.transactions.size(), rows);
        ASSERT_EQ(lenient.statement.transactions.size(), rows);
        // An accepted row must match the clean reading in full, repaired amount, label and balance
        // included. For an unconfirmed row only the count is checked.
        if (c.confirmed) {
            EXPECT_EQ(described(strict), described(expected));
            EXPECT_EQ(described(lenient.statement), described(expected));
        }
    }
}

// In OCR text a later page's heading misread beyond its labels ("Období" without its colon
// and the period garbled) joins no message of the page before.
TEST(CsobOcrRows, ALaterPageHeadingMisreadJoinsNoMessage) {
    const std::string original = test::fixture_text("csob/leden-2024.txt");
    const Statement expected = parse_statement_text("x.pdf", original);
    // The inner call turns the form feed into an OCR page marker. The outer one searches up to
    // "Strana: 2/2", which ties the match to the second page's heading and leaves the first page's
    // period readable.
    const std::string misread = replaced(
        replaced(original, "\fČeskoslovenská", "--- OCR STRANA 2/2 ---\nČeskoslovenská"),
        "Období: 1. 1. 2024 - 31. 1. 2024                                        Strana: 2/2",
        "Období 191320245- 31. 1- 2024                          Strana: 2/2");
    // Comes after expected is computed, so the misread OCR text is compared with the clean
    // text-layer reading.
    const OcrTextReading recognised_text;
    EXPECT_EQ(described(parse_statement_text("x.pdf", misread)), described(expected));
}

}  // namespace
}  // namespace vyp
