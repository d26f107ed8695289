#include "layouts/pipeline.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/ocr.h"
#include "core/ocr_engine_abi.h"
#include "core/statement_doubts.h"
#include "layout_checks.h"
#include "support/test_support.h"

namespace vyp {
namespace {

// The parse result is dereferenced without a check, so the text has to be a number that parses,
// such as "-20.00".
Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

// The four totals are what the statement prints and are taken as given, so a test can make them
// disagree with the amounts. Mind the order: the debit total comes before the credit total, and
// the closing balance after both. Debits are negative in the amounts, but a debit total that is to
// agree with them is given without the sign, as "20.00" for "-20.00".
Statement statement_with(const char* opening, const char* debit_total, const char* credit_total,
                         const char* closing, std::vector<const char*> amounts) {
    // One day serves as both ends of the period and as the date of each movement, so no movement
    // falls outside the period.
    const Date d = make_date(2024, 1, 31);
    Statement s{
        .source = "x.pdf",
        .year = 2024,
        .number = 1,
        .period_start = d,
        .period_end = d,
        .account = "1",
        .bank_code = "0300",
        .owner = "A",
        .currency = "CZK",
        .opening_balance = dec(opening),
        .closing_balance = dec(closing),
        .debit_total = dec(debit_total),
        .credit_total = dec(credit_total),
    };
    // Incremented before use, so the identifiers run "1", "2", "3" and no two movements share one.
    int n = 0;
    for (const char* amount : amounts) {
        s.transactions.push_back(Transaction{
            .date = d,
            .label = "x",
            .identifier = std::to_string(++n),
            .amount = dec(amount),
            .balance = 0,
        });
    }
    return s;
}

using test::conversion_message;

// Debits are summed without their sign and credits separately, and the closing balance follows
// from the opening one: 100.00 + 50.00 - 20.00 = 130.00. The 0.00 movement changes none of the
// three.
TEST(Totals, SumsDebitsCreditsAndClosingBalance) {
    const Statement s =
        statement_with("100.00", "20.00", "50.00", "130.00", {"50.00", "-20.00", "0.00"});
    const CalculatedTotals totals = statement_calculated_totals(s);
    EXPECT_EQ(totals.debit.to_string(), "20.00");
    EXPECT_EQ(totals.credit.to_string(), "50.00");
    EXPECT_EQ(totals.closing_balance.to_string(), "130.00");
    EXPECT_TRUE(statement_validation_errors(s).empty());
    EXPECT_NO_THROW(validate_statement(s));
}

// Mismatches come in a fixed order: debits, credits, closing balance. The closing balance is
// worked out from the movements and not from the printed totals, so a wrong printed debit total
// alone gives one error: -5.00 - 1.00 = -6.00 agrees while 1.00 != 1.50 is told. In the last case
// all three differ, with 1.00 + 5.00 - 2.00 = 4.00 against 9.00.
TEST(Totals, ReportsEachMismatchInOrder) {
    // A sum to which nothing was added is written "0" and not "0.00", even where a 0.00 movement
    // is present, so the expected texts depend on how the sum starts.
    const struct {
        Statement statement;
        std::vector<std::string> errors;
    } cases[] = {
        {statement_with("100.00", "20.00", "50.00", "131.00", {"50.00", "-20.00"}),
         {"konečný zůstatek 130.00 != 131.00"}},
        {statement_with("0.00", "5.00", "0.00", "0.00", {}), {"výdaje 0 != 5.00"}},
        {statement_with("10.00", "0", "0", "10.00", {"0.00", "0.00"}), {}},
        {statement_with("10.00", "1.00", "2.00", "10.00", {"0.00"}),
         {"výdaje 0 != 1.00", "příjmy 0 != 2.00"}},
        {statement_with("-5.00", "1.50", "0.00", "-6.00", {"-1.00"}), {"výdaje 1.00 != 1.50"}},
        {statement_with("1.00", "3.00", "4.00", "9.00", {"-2.00", "5.00"}),
         {"výdaje 2.00 != 3.00", "příjmy 5.00 != 4.00", "konečný zůstatek 4.00 != 9.00"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statement_validation_errors(c.statement), c.errors);
    }
}

// The mismatches follow one prefix and are separated by "; ", with no separator where there is
// only one. Without movements the closing balance is the opening 10.00, which agrees, so only the
// two totals are listed.
TEST(Totals, ValidationMessageJoinsTheMismatches) {
    const Statement s = statement_with("10.00", "1.00", "2.00", "10.00", {});
    EXPECT_EQ(conversion_message([&] { validate_statement(s); }),
              "Kontrola součtů selhala: výdaje 0 != 1.00; příjmy 0 != 2.00");
    const Statement one = statement_with("100.00", "20.00", "50.00", "131.00", {"50.00", "-20.00"});
    EXPECT_EQ(conversion_message([&] { validate_statement(one); }),
              "Kontrola součtů selhala: konečný zůstatek 130.00 != 131.00");
}

TEST(Totals, SumsBeyondTheRangeAreToldNotThrownAsOverflow) {
    // 36 nines and two decimals make 38 digits, which still parse as one amount. Twice that needs
    // 39 digits, which is where the addition fails.
    const std::string huge = std::string(36, '9') + ".99";
    const std::string negative_huge = "-" + huge;
    // Each case overflows in a different sum. In the last one the only credit fits by itself, and
    // the sum goes over just when it is added to the equally large opening balance.
    const struct {
        const char* name;
        Statement statement;
    } cases[] = {
        {"credits", statement_with("0.00", "0.00", "0.00", "0.00", {huge.c_str(), huge.c_str()})},
        {"debits", statement_with("0.00", "0.00", "0.00", "0.00",
                                  {negative_huge.c_str(), negative_huge.c_str()})},
        {"closing balance",
         statement_with(huge.c_str(), "0.00", huge.c_str(), "0.00", {huge.c_str()})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Statement& s = c.statement;
        EXPECT_EQ(conversion_message([&] { statement_calculated_totals(s); }),
                  STATEMENT_SUM_TOO_LARGE);
        EXPECT_EQ(conversion_message([&] { statement_validation_errors(s); }),
                  STATEMENT_SUM_TOO_LARGE);
        EXPECT_EQ(conversion_message([&] { validate_statement(s); }), STATEMENT_SUM_TOO_LARGE);
        // The message alone does not show the cause, so the error is caught once more to look
        // inside it. rethrow_if_nested does nothing when no cause is attached, and EXPECT_THROW
        // then fails.
        try {
            validate_statement(s);
        } catch (const ConversionError& error) {
            // The arithmetic failure stays attached as the cause.
            EXPECT_THROW(std::rethrow_if_nested(error), DecimalOverflow);
        }
    }
    // The checks above compare with the constant itself and would pass with any wording. This one
    // pins the sentence the user sees.
    EXPECT_EQ(STATEMENT_SUM_TOO_LARGE,
              "Součet částek výpisu je příliš velký, program s ním neumí počítat.");
    // One such amount alone still adds up, and a mismatch is reported as usual.
    const Statement one = statement_with("0.00", "0.00", huge.c_str(), "0.00", {huge.c_str()});
    EXPECT_EQ(statement_validation_errors(one),
              std::vector<std::string>{"konečný zůstatek " + huge + " != 0.00"});
}

// ČSOB is also the answer when no row of markers matches, so a result of CSOB does not prove that
// the text is from that bank.
TEST(Detection, ChoosesTheFirstRowWhoseMarkersAreAllPresent) {
    // Case and repeated spaces do not matter for the KB markers, but the bank's name alone is not
    // enough. Fio needs a file number like 1234/2005, so "B 1234" does not count. The RB markers
    // have to share a line: the same words split by a line break fall back to ČSOB. Where the
    // markers of both KB and Fio are present, KB wins.
    const struct {
        const char* text;
        Layout layout;
    } cases[] = {
        {"KOMERČNÍ BANKA\nDatum  provedení\nKód transakce", Layout::KB},
        {"Komerční banka, a.s. bez hlavičky sloupců", Layout::CSOB},
        {"Fio banka, a.s.\nSpisová značka: 1234/2005", Layout::Fio},
        {"Fio banka\nSpisová značka: B 1234", Layout::CSOB},
        {"UniCredit Bank\nČíslo výpisu / rok", Layout::UniCredit},
        {"Pořadové č. výpisu: 3        za období: 1.1.2024", Layout::RB},
        {"Pořadové č. výpisu: 3\nza období: 1.1.2024", Layout::CSOB},
        {"ČÍSLO ÚČTU/KÓD BANKY", Layout::CSAS},
        {"Komerční banka Datum provedení Kód transakce Fio banka Spisová značka: 1/2000",
         Layout::KB},
        {"VÝPIS  Z  ÚČTU", Layout::CSOB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(detect_layout(c.text), c.layout);
    }
}

// With no markers found the text is read as ČSOB, and the period is the first field missed there.
// The user is told of a missing field, not of an unknown bank.
TEST(ParseStatementText, UnknownBankFailsOnTheFirstCsobField) {
    EXPECT_EQ(conversion_message([] { parse_statement_text("x.pdf", "Výpis jiné banky\n"); }),
              "V PDF chybí údaj: období");
}

// The printed closing balance is raised by 0.01, so that only the totals check can object. With
// the check off, the value comes back as printed and is not corrected to the calculated one. If
// the fixture no longer held the amount, replace would throw out_of_range at npos, so the test
// cannot pass on an unchanged text.
TEST(ParseStatementText, ValidateOffReturnsDisagreeingTotals) {
    std::string text = test::fixture_text("csob/leden-2024.txt");
    const std::string printed = "167 312,10";
    text.replace(text.find(printed), printed.size(), "167 312,11");
    EXPECT_EQ(conversion_message([&] { parse_statement_text("x.pdf", text); }),
              "Kontrola součtů selhala: konečný zůstatek 167312.10 != 167312.11");
    const Statement s = _parse_statement_text("x.pdf", text, false);
    EXPECT_EQ(s.closing_balance.to_string(), "167312.11");
    EXPECT_EQ(s.source, std::filesystem::path("x.pdf"));
}

// The January ČSOB statement with two credits 36 digits long: each amount is exact, their
// sum is beyond the range.
std::string statement_text_with_huge_credits() {
    std::string text = test::fixture_text("csob/leden-2024.txt");
    // Only the first occurrence of each amount is replaced, and the new number is printed without
    // the spaces between thousands. Both amounts have to be credits of the same statement, or
    // their sum would not go over the range.
    for (const std::string printed : {"12 000,00", "35 200,00"}) {
        text.replace(text.find(printed), printed.size(), std::string(36, '9') + ",00");
    }
    return text;
}

// The failure comes from adding up, not from reading: each amount parses, and the sentence appears
// only when the totals are checked.
TEST(ParseStatementText, HugeAmountsFailWithASentence) {
    const std::string text = statement_text_with_huge_credits();
    EXPECT_EQ(conversion_message([&] { parse_statement_text("x.pdf", text); }),
              STATEMENT_SUM_TOO_LARGE);
    // Without the check the amounts are read as printed.
    const Statement s = _parse_statement_text("x.pdf", text, false);
    EXPECT_EQ(s.transactions[0].amount.to_string(), std::string(36, '9') + ".00");
}

// The byte ed opens a three-byte sequence in UTF-8, and the colon after it cannot continue one.
// The label is then not recognised as the period, and the broken text gives the ordinary
// missing-field message instead of an encoding error.
TEST(ParseStatementText, TextThatIsNotUtf8FailsLikeAnyForeignText) {
    EXPECT_EQ(conversion_message([] { parse_statement_text("x.pdf", "Obdob\xed: 1. 1. 2024"); }),
              "V PDF chybí údaj: období");
}

// The complaint is about the mode and not about the file, so the mode has to be checked before the
// PDF is opened.
TEST(ParseStatement, UnknownOcrMode) {
    EXPECT_EQ(conversion_message([] { parse_statement("missing.pdf", "Občas"); }),
              "Neznámý režim OCR: Občas");
}

// Automatic mode has to stop at a text layer that reads well. used_ocr shows that it did not go on
// to OCR.
TEST(ParseStatement, TextLayerStatementPassesInEveryTextMode) {
    for (std::string_view mode : {OCR_AUTO, OCR_NEVER}) {
        const Statement s = parse_statement(test::fixture_pdf("csob/leden-2024.pdf"), mode);
        EXPECT_FALSE(s.used_ocr);
        EXPECT_EQ(s.transactions.size(), 12u);
    }
}

TEST(ParseStatement, PdfWithoutTextLayer) {
    test::TempDir dir;
    const auto blank = test::make_pdf("\n", dir / "blank.pdf");
    const std::string no_text = "PDF neobsahuje textovou vrstvu (sken vyžaduje OCR).";
    EXPECT_EQ(conversion_message([&] { parse_statement(blank, OCR_NEVER); }), no_text);
    // Automatic mode tries OCR next and tells both failures.
    const std::string combined = conversion_message([&] { parse_statement(blank, OCR_AUTO); });
    // rfind with position 0 matches only at the start, so this checks a prefix. What OCR itself
    // says after "OCR: " is left open.
    EXPECT_EQ(combined.rfind("Textová vrstva: " + no_text + " OCR: ", 0), 0u) << combined;
}

// OCR could not open such a file either, so automatic mode gives the same single message as the
// mode without OCR. The comparison is for the whole text, so a message joined from two failures
// would not pass.
TEST(ParseStatement, PdfThatCannotBeOpenedIsToldOnceWithoutOcr) {
    test::TempDir dir;
    for (const auto& c : test::make_unreadable_pdfs(dir.path())) {
        SCOPED_TRACE(c.pdf.filename().string());
        for (std::string_view mode : {OCR_AUTO, OCR_NEVER}) {
            EXPECT_EQ(conversion_message([&] { parse_statement(c.pdf, mode); }), c.message) << mode;
        }
    }
}

// A date that does not exist is an invalid_argument and not a ConversionError. Automatic mode
// turns to OCR after a text layer that is missing, but this error has to leave the call as it is.
TEST(ParseStatement, ImpossibleDateEndsTheCallWithoutOcr) {
    test::TempDir dir;
    std::string text = test::fixture_text("csob/leden-2024.txt");
    const std::string movement = "12.01. Platba";
    text.replace(text.find(movement), movement.size(), "31.02. Platba");
    const auto pdf = test::make_pdf(text, dir / "bad-date.pdf");
    // Only the empty handler is a pass. A ConversionError here would mean that the bad date was
    // turned into an ordinary reading failure, and it is reported apart from the case in which
    // nothing is thrown.
    try {
        parse_statement(pdf, OCR_AUTO);
        ADD_FAILURE() << "no error";
    } catch (const ConversionError& error) {
        ADD_FAILURE() << "a ConversionError: " << error.what();
    } catch (const std::invalid_argument&) {
    }
}

// The OCR road over readings whose texts are given: the i-th reading gives texts[i].
struct GivenReadings {
    // In the order the readings are asked for: the first reading, then the further ones.
    std::vector<std::string> texts;
    // Counts the readings asked for, so a test can tell whether the choice stopped early. It is
    // not reset, so each object serves for one call of choose.
    std::size_t read = 0;

    // Runs the real choice with both of its inputs replaced: a reading gives the next text
    // whatever its settings are, and time never runs out, so no reading is skipped for lack of it.
    // Asking for more readings than there are texts throws out_of_range from at().
    StatementReading choose() {
        return _choose_ocr_statement("sken.pdf", {.read =
                                                      [this](const OcrReading&) {
                                                          return OcrText{.text = texts.at(read++),
                                                                         .pages = {}};
                                                      },
                                                  .time_left = [] { return true; }});
    }
};

// Expects `read` to hold the transactions the text layer `text` gives, one by one.
void expect_transactions_of(const Statement& read, const std::string& text) {
    const Statement expected = parse_statement_text("sken.pdf", text);
    ASSERT_EQ(read.transactions.size(), expected.transactions.size());
    for (std::size_t i = 0; i < expected.transactions.size(); ++i) {
        EXPECT_EQ(test::describe(read.transactions[i]), test::describe(expected.transactions[i]));
    }
}

// Changes the first occurrence only. A string that is not found fails the test but returns the
// text unchanged, because replace at npos would throw and hide which string was missing.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(OcrReadings, AStatementOneReadingAloneGivesComesWithWhatTheOthersDoNotBearOut) {
    const std::string right = test::fixture_text("csas/unor-2025.txt");
    const Statement expected = parse_statement_text("sken.pdf", right);
    const std::string period = "Období: 1. 2. 2025 - 28. 2. 2025";
    const std::string first =
        replaced(replaced(right, period, "Období- 1-2: 2025- 26- 2- 2025"), "20250202", "20250292");
    const std::string third = replaced(right, period, "Období- 1312-2025- 28.2- 2025");
    ASSERT_EQ(further_ocr_readings().size(), 2u);

    // Only the second reading reads the period. The others read every movement, the third
    // with the symbol the first misread, so only the period is left to check.
    GivenReadings readings{.texts = {first, right, third}};
    const StatementReading reading = readings.choose();
    EXPECT_EQ(readings.read, 3u);
    EXPECT_EQ(test::describe_header(reading.statement), test::describe_header(expected));
    ASSERT_EQ(reading.statement.transactions.size(), expected.transactions.size());
    for (std::size_t i = 0; i < expected.transactions.size(); ++i) {
        EXPECT_EQ(test::describe(reading.statement.transactions[i]),
                  test::describe(expected.transactions[i]));
    }
    ASSERT_EQ(reading.doubtful.size(), 2u);
    EXPECT_EQ(reading.doubtful[0].field, "period_start");
    EXPECT_EQ(reading.doubtful[1].field, "period_end");
    EXPECT_EQ(reading.doubtful[0].reason,
              "Začátek období: žádné další čtení skenu nepřečetlo stejnou hodnotu.");
    EXPECT_EQ(reading.doubtful[1].reason,
              "Konec období: žádné další čtení skenu nepřečetlo stejnou hodnotu.");
    ASSERT_TRUE(reading.ocr.has_value());
    EXPECT_EQ(reading.ocr->text, right);

    // Where no other reading has its movements, it would rest on one reading alone: the
    // first reading's failure stands, once the last reading has read nothing either.
    ASSERT_EQ(last_ocr_readings().size(), 1u);
    GivenReadings alone{.texts = {first.substr(0, first.find("Zaúčtováno")), right,
                                  "Nečitelná stránka", "Nečitelná stránka"}};
    EXPECT_EQ(conversion_message([&] { alone.choose(); }), "V PDF chybí údaj: období");
    EXPECT_EQ(alone.read, 4u);

    // The last reading is read only then, and its statement taken where it confirms one.
    GivenReadings last{
        .texts = {first.substr(0, first.find("Zaúčtováno")), right, "Nečitelná stránka", right}};
    const StatementReading confirmed = last.choose();
    EXPECT_EQ(last.read, 4u);
    EXPECT_EQ(test::describe_header(confirmed.statement), test::describe_header(expected));
    EXPECT_TRUE(confirmed.doubtful.empty());
    // A statement that converts with its doubts, as above, is taken without it.
    GivenReadings flagged{.texts = {first, right, third, right}};
    flagged.choose();
    EXPECT_EQ(flagged.read, 3u);

    // A first reading that passes every check is taken without a further reading.
    GivenReadings clean{.texts = {right, first, third}};
    const StatementReading taken = clean.choose();
    EXPECT_EQ(clean.read, 1u);
    EXPECT_TRUE(taken.doubtful.empty());
}

// A fax reads a zero of a movement's year as a six: every reading takes the period's year
// back, and no date is left to check; the text layer keeps the year it prints.
TEST(OcrReadings, AYearMisreadInOneDigitTakesThePeriodsYear) {
    const std::string right = test::fixture_text("fio/prosinec-2024.txt");
    const std::string misread =
        replaced(right, "31.12.2024      Připsaný úrok", "31.12.2624      Připsaný úrok");
    const Statement as_printed = parse_statement_text("sken.pdf", misread);
    EXPECT_EQ(as_printed.transactions.at(as_printed.transactions.size() - 2).date,
              make_date(2624, 12, 31));
    GivenReadings readings{.texts = {misread, misread, misread}};
    const StatementReading reading = readings.choose();
    expect_transactions_of(reading.statement, right);
    for (const DoubtfulField& doubt : reading.doubtful) {
        EXPECT_NE(doubt.field, "date") << doubt.reason;
    }
}

// The first reading misreads an amount but reads the date that the two others read "19."
// for "10.", out of the order of the rows: the statement taken has the date in order, and
// nothing is left to check.
TEST(OcrReadings, ADateTheTakenReadingReadsOutOfOrderComesFromAnotherInOrder) {
    const std::string right = test::fixture_text("csas/unor-2025.txt");
    const std::string movement = "10. 2. 2025  Příchozí úhrada           9128827059/2700";
    const std::string misdated = replaced(right, movement, "19" + movement.substr(2));
    const std::string misread_amount = replaced(right, "20250202                  12 000,00",
                                                "20250202                  12 900,00");
    GivenReadings readings{.texts = {misread_amount, misdated, misdated}};
    const StatementReading reading = readings.choose();
    EXPECT_EQ(readings.read, 3u);
    expect_transactions_of(reading.statement, right);
    EXPECT_TRUE(reading.doubtful.empty());

    // Where no reading reads it in order, it stays as read, named to check.
    GivenReadings none{.texts = {misdated, misdated, misdated}};
    const StatementReading unsettled = none.choose();
    EXPECT_EQ(unsettled.statement.transactions.at(1).date, make_date(2025, 2, 19));
    EXPECT_FALSE(unsettled.doubtful.empty());
}

// Two further readings read the same numbers after a first that misread an amount: the
// statement taken is the one whose text shows less of what OCR misreads, the earlier or the
// later.
TEST(OcrReadings, OfTwoReadingsOfTheSameNumbersTheCleanerTextIsTaken) {
    const std::string right = test::fixture_text("csas/unor-2025.txt");
    const std::string misread_amount = replaced(right, "20250202                  12 000,00",
                                                "20250202                  12 900,00");
    const std::string worse_text =
        replaced(right, "vedení účetnictví leden 2025", "vedeni ucetnictvi leden 2025 -");
    for (const auto& texts : {std::vector<std::string>{misread_amount, right, worse_text},
                              std::vector<std::string>{misread_amount, worse_text, right}}) {
        GivenReadings readings{.texts = texts};
        const StatementReading reading = readings.choose();
        EXPECT_EQ(readings.read, 3u);
        expect_transactions_of(reading.statement, right);
        ASSERT_TRUE(reading.ocr.has_value());
        EXPECT_EQ(reading.ocr->text, right);
    }
}

// Of two readings of the same numbers, the one with the cleaner text is not taken where a
// speck on a reference's line left the reference to its message, the earlier or the later.
TEST(OcrReadings, TheCleanerTextIsNotTakenWhereItLostAReference) {
    const std::string right = test::fixture_text("fio/prosinec-2024.txt");
    const std::string misread_amount = replaced(right, "4 800,00", "4 806,00");
    const std::string lost_reference =
        replaced(right, "                27001299002", "i               27001299002");
    const std::string worse_text = replaced(right, "doučování prosinec", "doucovani prosinec");
    for (const auto& texts :
         {std::vector<std::string>{misread_amount, lost_reference, worse_text},
          std::vector<std::string>{misread_amount, worse_text, lost_reference}}) {
        GivenReadings readings{.texts = texts};
        const StatementReading reading = readings.choose();
        EXPECT_EQ(readings.read, 3u);
        EXPECT_EQ(reading.statement.transactions.at(6).identifier, "27001299002");
        EXPECT_EQ(reading.statement.transactions.at(6).message, "");
    }
}

// A misread running balance leaves every total agreeing: the next readings are tried, and
// where each of them misreads it alike, the balances on either side of it tell it: the
// statement comes with it put right, named to check.
TEST(OcrReadings, ARunningBalanceThatDoesNotFollowIsReadAgainOrNamed) {
    // The fixture's rent account fails its checksum; a valid one leaves nothing else to check.
    const std::string right = replaced(test::fixture_text("csob/brezen-2024.scan.txt"),
                                       "35-9876543210/2010", "19-123457/0100");
    const std::string misread = replaced(right, "6102      -2 150,50        56 349,50",
                                         "6102      -2 150,50        56 849,50");
    const Statement expected = parse_statement_text("sken.pdf", right);
    ASSERT_TRUE(check_plausibility(expected).empty());

    GivenReadings readings{.texts = {misread, right, right}};
    const StatementReading reading = readings.choose();
    EXPECT_EQ(readings.read, 3u);
    EXPECT_EQ(reading.statement.transactions.at(1).balance, expected.transactions.at(1).balance);
    EXPECT_TRUE(reading.doubtful.empty());

    GivenReadings alike{.texts = {misread, misread, misread}};
    const StatementReading settled = alike.choose();
    EXPECT_EQ(settled.statement.transactions.at(1).balance, expected.transactions.at(1).balance);
    EXPECT_TRUE(std::any_of(settled.doubtful.begin(), settled.doubtful.end(),
                            [](const DoubtfulField& doubt) {
                                return doubt.transaction == 1U && doubt.field == "balance" &&
                                       doubt.reason == BALANCE_SETTLED;
                            }));
    EXPECT_FALSE(names_field(settled.doubtful, 1, "amount"));
}

TEST(OcrReadings, AFurtherReadingWithTextOcrAddedToComesWithItNamed) {
    const std::string right = replaced(test::fixture_text("csob/brezen-2024.scan.txt"),
                                       "35-9876543210/2010", "19-123457/0100");
    // Without its label the opening balance is not found, so the first reading fails and the
    // further ones have to be used. The movements in it stay readable and can still be compared
    // with theirs.
    const std::string unreadable = replaced(right, "Počáteční zůstatek:", "~~~~~~~~~~~~~~~~~~~");
    // Every number read right, and a line of the page's foot read into a message.
    const std::string footer = replaced(right, "Úhrada faktury FV-2024-017",
                                        "Úhrada faktury FV-2024-017 Vážíme si Vaší důvěry.");
    // Both further readings carry the added words, and only the failed first one lacks them.
    // Agreement between the two is not enough to leave the message unnamed.
    GivenReadings noisy{.texts = {unreadable, footer, footer}};
    const StatementReading taken = noisy.choose();
    EXPECT_EQ(noisy.read, 3u);
    EXPECT_TRUE(names_field(taken.doubtful, 1, "message"));

    // The same course without the added words leaves nothing to check, so the doubt above came
    // from them and not from the failed first reading.
    GivenReadings clean{.texts = {unreadable, right, right}};
    EXPECT_TRUE(clean.choose().doubtful.empty());
}

TEST(OcrReadings, AStatementTakenNamesTheIdentifiersNoReadingCanSettle) {
    // Every reading reads the scan right, yet an O beside a digit, or a 0 beside a letter,
    // could be the other one in each of them alike.
    const std::string right = test::fixture_text("ucb/leden-2025.txt");
    GivenReadings readings{.texts = {right, right, right}};
    const StatementReading reading = readings.choose();
    std::vector<std::string> identifiers;
    // Other doubts are passed over. The row number is optional, and it is read only after the
    // field has proved to be an identifier, which belongs to a movement.
    for (const DoubtfulField& field : reading.doubtful) {
        if (field.field == "identifier") {
            identifiers.push_back(reading.statement.transactions.at(*field.transaction).identifier);
        }
    }
    // In SEPA00017ABC the first 0 stands beside an A, and in LOAN0004471 beside an N, so either
    // could have been printed as the letter O.
    EXPECT_EQ(identifiers,
              (std::vector<std::string>{"SEPA00017ABC", "SEPA00154XYZ", "LOAN0004471"}));
}

TEST(OcrReadings, AReadingTakenWithItsDoubtsNamesTheNumbersNoOtherReadAlike) {
    // The first reading misreads a symbol and, with a speck, a reference; each further
    // reading reads the symbol right, but no two of them read the same numbers.
    const std::string right = test::fixture_text("ucb/leden-2025.txt");
    const std::string first =
        replaced(replaced(right, "VS: 12\n", "VS: 312\n"), "LOAN0004471", "LOAN@004471");
    const std::string second = replaced(right, "LOAN0004471", "LOANGO04471");
    GivenReadings readings{.texts = {first, second, right}};
    const StatementReading reading = readings.choose();
    EXPECT_EQ(readings.read, 3u);
    const std::vector<Transaction>& rows = reading.statement.transactions;
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[3].variable_symbol, "312");
    EXPECT_TRUE(names_field(reading.doubtful, 3, "variable_symbol"));
    EXPECT_TRUE(names_field(reading.doubtful, 4, "identifier"));
    // What every reading read alike stays unnamed.
    EXPECT_FALSE(names_field(reading.doubtful, 3, "amount"));
    EXPECT_FALSE(names_field(reading.doubtful, std::nullopt, "closing_balance"));
}

TEST(OcrReadings, TheFirstReadingsTidiedTextStandsWhereItReadsTheReferencesItsTextLost) {
    // OCR read every "Ref1:" as "Refl:", and the second page's "Číslo výpisu / rok" without
    // its marks: as read, the references stay in the messages and the heading joins the
    // first page's last row ("1 / 2025" as its account); the tidied text reads them right.
    // The further readings read nothing.
    std::string misread = test::fixture_text("ucb/leden-2025.txt");
    for (std::size_t at = misread.find("Ref1:"); at != std::string::npos;
         at = misread.find("Ref1:", at)) {
        misread.replace(at, 5, "Refl:");
    }
    // As OCR gives the pages, the second one's heading misread.
    misread = "--- OCR STRANA 1/2 ---\n" + replaced(misread, "\f", "--- OCR STRANA 2/2 ---\n");
    misread.replace(misread.rfind("Číslo výpisu / rok"), std::string("Číslo výpisu / rok").size(),
                    "Cislo vypisu / rok");
    GivenReadings readings{.texts = {misread, "Nečitelná stránka", "Nečitelná stránka"}};
    const StatementReading reading = readings.choose();
    std::vector<std::string> identifiers;
    for (const Transaction& t : reading.statement.transactions) {
        identifiers.push_back(t.identifier);
    }
    EXPECT_EQ(identifiers, (std::vector<std::string>{"SEPA00017ABC", "2", "SEPA00154XYZ", "4",
                                                     "LOAN0004471", "6"}));
}

// Marks the dictionary put back are a guess: the editor points the field out, as a name may
// be printed without them ("LIDL PLZEN").
// The fields of `named` ("1 label", "- owner" for the header), each expected to be named
// for `reason`.
std::vector<std::string> fields_named_for(const std::vector<DoubtfulField>& named,
                                          std::string_view reason) {
    std::vector<std::string> fields;
    for (const DoubtfulField& field : named) {
        fields.push_back((field.transaction ? std::to_string(*field.transaction) : "-") + " " +
                         field.field);
        EXPECT_EQ(field.reason, reason) << fields.back();
    }
    return fields;
}

TEST(OcrTextFields, FieldsTheDictionaryPutMarksOnAreNamed) {
    ASSERT_TRUE(czech_dictionary().has_value()) << "installed with the program";
    Statement s = statement_with("0", "-2", "1", "-1", {"1", "-2"});
    s.used_ocr = true;
    s.owner = "ACME TRADING s.r.o.";
    s.transactions[0].message = "Najem kancelare";
    s.transactions[1].label = "Platba kartou LIDL PLZEN";
    s.transactions[1].message = "Mzda za únor";
    const std::vector<DoubtfulField> named = tidy_ocr_text_fields(s, std::nullopt);
    EXPECT_EQ(s.transactions[0].message, "Nájem kanceláře");
    EXPECT_EQ(s.transactions[1].label, "Platba kartou LIDL PLZEŇ");
    // A field the dictionary leaves as it is, known words or not, is not named.
    EXPECT_EQ(fields_named_for(named,
                               "Diakritiku v textu doplnil slovník, ve skenu nebyla čitelná: "
                               "ověřte text podle stránky PDF."),
              (std::vector<std::string>{"0 message", "1 label"}));
}

// A word of capitals that the page shows without marks stays as printed, from the
// dictionary and from the same word elsewhere alike, and is not pointed out.
TEST(OcrTextFields, WordsThePageShowsWithoutMarksKeepThem) {
    ASSERT_TRUE(czech_dictionary().has_value()) << "installed with the program";
    Statement s = statement_with("0", "-2", "1", "-1", {"1", "-2"});
    s.used_ocr = true;
    s.transactions[0].label = "Platba kartou LIDL PLZEN";
    s.transactions[0].message = "Najem kancelare";
    s.transactions[1].label = "Platba kartou LIDL PLZEN, OBI PLZEN";
    OcrText ocr{.text = "Platba kartou LIDL PLZEN\nPobočka Plzeň\n", .pages = {OcrPage{}}};
    for (const char* plain : {"LIDL", "PLZEN,"}) {
        ocr.pages[0].words.push_back({.line = 0, .text = plain, .printed_plain = true});
    }
    const std::vector<DoubtfulField> named = tidy_ocr_text_fields(s, ocr);
    EXPECT_EQ(s.transactions[0].label, "Platba kartou LIDL PLZEN");
    EXPECT_EQ(s.transactions[1].label, "Platba kartou LIDL PLZEN, OBI PLZEN");
    EXPECT_EQ(s.transactions[0].message, "Nájem kanceláře");
    std::vector<std::string> fields;
    for (const DoubtfulField& field : named) {
        fields.push_back(std::to_string(*field.transaction) + " " + field.field);
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"0 message"}));
}

// A name the dictionary knows with marks as well as without, a word it knows only with
// marks it cannot put back for sure ("zavod"), and a word it does not know but takes for
// a misreading of one it does, are left as read and pointed out: only the page tells.
TEST(OcrTextFields, NamesTheDictionaryKnowsWithMarksTooAreNamed) {
    ASSERT_TRUE(czech_dictionary().has_value()) << "installed with the program";
    Statement s = statement_with("0", "-2", "1", "-1", {"1", "-2"});
    s.used_ocr = true;
    s.owner = "NOVAK TRADING s.r.o.";
    s.transactions[0].message = "Obchod U Lipy, Brno";
    s.transactions[0].label = "Platba kartou";
    s.transactions[1].counterparty = "STAVBY HORAK s.r.o.";
    s.transactions[1].label = "Vklad z bankonatu";
    s.transactions[1].message = "ROHLIK.CZ Mzda za únor 2025";
    s.transactions[0].counterparty = "Stavební zavod";
    const std::vector<DoubtfulField> named = tidy_ocr_text_fields(s, std::nullopt);
    EXPECT_EQ(s.owner, "NOVAK TRADING s.r.o.");
    EXPECT_EQ(s.transactions[0].message, "Obchod U Lipy, Brno");
    std::vector<std::string> fields;
    for (const DoubtfulField& field : named) {
        fields.push_back((field.transaction ? std::to_string(*field.transaction) : "-") + " " +
                         field.field + " " + field.reason.substr(0, field.reason.find("“") + 3));
    }
    EXPECT_EQ(fields,
              (std::vector<std::string>{"- owner Slovo „NOVAK“", "0 counterparty Slovo „zavod“",
                                        "0 message Slovo „Lipy“", "1 label Slovo „bankonatu“",
                                        "1 counterparty Slovo „HORAK“"}));
    // A word misread into one the dictionary does not know is named with the word it takes
    // it for.
    EXPECT_TRUE(std::any_of(named.begin(), named.end(), [](const DoubtfulField& field) {
        return field.reason.find("„bankomatu“") != std::string::npos;
    }));
}

// A word read with a wrong mark is put right where the dictionary knows one word only that
// differs from it in its marks, and the field is named as the dictionary's guess.
TEST(OcrTextFields, WrongMarksOneKnownWordFitsArePutRight) {
    ASSERT_TRUE(czech_dictionary().has_value()) << "installed with the program";
    Statement s = statement_with("0", "-2", "1", "-1", {"1", "-2"});
    s.used_ocr = true;
    s.transactions[0].label = "Vybér z bankomatu";
    s.transactions[1].label = "Výběr z bankomatu";
    s.transactions[1].message = "Záloha Kovolech";
    // "učtu" is a word too, but a statement means "účtu".
    s.transactions[1].counterparty = "Vedení učtu";
    // A "č" read as an "é" and an "ř" as an "f"; a letter OCR confuses otherwise stays,
    // named.
    s.transactions[0].counterparty = "Ing. Petr Dvofak";
    s.transactions[0].message = "Finanéni úřad";
    s.transactions[1].label = "Bezhotovostní olatba";
    const std::vector<DoubtfulField> named = tidy_ocr_text_fields(s, std::nullopt);
    EXPECT_EQ(s.transactions[0].label, "Výběr z bankomatu");
    EXPECT_EQ(s.transactions[0].counterparty, "Ing. Petr Dvořák");
    EXPECT_EQ(s.transactions[0].message, "Finanční úřad");
    EXPECT_EQ(s.transactions[1].label, "Bezhotovostní olatba");
    EXPECT_EQ(s.transactions[1].message, "Záloha Kovolech");
    EXPECT_EQ(s.transactions[1].counterparty, "Vedení účtu");
    ASSERT_EQ(named.size(), 5U);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(named[i].transaction, 0U);
    }
    EXPECT_EQ(named[0].field, "label");
    EXPECT_EQ(named[1].field, "counterparty");
    EXPECT_EQ(named[2].field, "message");
    EXPECT_EQ(named[3].transaction, 1U);
    EXPECT_EQ(named[3].field, "label");
    EXPECT_EQ(named[4].transaction, 1U);
    EXPECT_EQ(named[4].field, "counterparty");
    for (const DoubtfulField& field : named) {
        EXPECT_NE(field.reason.find(field.field == "label" && field.transaction == 1U
                                        ? "nejspíš jde o špatně přečtené „platba“"
                                        : "doplnil slovník"),
                  std::string::npos);
    }
}

// A text that ends in a comma, once a legal form's comma is put right, is named.
TEST(OcrTextFields, ACommaThatEndsATextIsNamed) {
    Statement s = statement_with("0", "-2", "1", "-1", {"1", "-2"});
    s.used_ocr = true;
    s.transactions[0].message = "Tržby 8. a 9. 3,";
    s.transactions[1].counterparty = "Obchod s.r.o,";
    s.transactions[1].message = "Položky 1, 2, 13,";
    const std::vector<DoubtfulField> named = tidy_ocr_text_fields(s, std::nullopt);
    EXPECT_EQ(s.transactions[1].counterparty, "Obchod s.r.o.");
    ASSERT_EQ(named.size(), 2U);
    EXPECT_EQ(named[0].transaction, 0U);
    EXPECT_EQ(named[0].field, "message");
    EXPECT_NE(named[0].reason.find("na konci čárku"), std::string::npos);
    EXPECT_EQ(named[1].transaction, 1U);
    EXPECT_EQ(named[1].field, "message");
    // After a day and a month the comma was the date's dot; other commas stay.
    EXPECT_EQ(s.transactions[0].message, "Tržby 8. a 9. 3.");
    EXPECT_EQ(s.transactions[1].message, "Položky 1, 2, 13,");
    const struct {
        const char* read;
        const char* kept;
    } cases[] = {
        {"tržba prodejna 1.-9.3,", "tržba prodejna 1.-9.3."},
        {"splatnost 25. 3,", "splatnost 25. 3."},
        {"do 32. 3,", "do 32. 3,"},
        {"verze 5.13,", "verze 5.13,"},
    };
    for (const auto& c : cases) {
        s.transactions[0].message = c.read;
        tidy_ocr_text_fields(s, std::nullopt);
        EXPECT_EQ(s.transactions[0].message, c.kept);
    }
    // A name loses a comma after a word of five letters or more, named all the same; after
    // a shorter word it may be an abbreviation's dot, and a message keeps it.
    const struct {
        const char* read;
        const char* kept;
    } names[] = {
        {"Příchozí úhrada,", "Příchozí úhrada"},
        {"Novák a spol,", "Novák a spol,"},
        {"Firma ABC,", "Firma ABC,"},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.read);
        s.transactions[0].label = c.read;
        s.transactions[0].message = c.read;
        const std::vector<DoubtfulField> doubts = tidy_ocr_text_fields(s, std::nullopt);
        EXPECT_EQ(s.transactions[0].label, c.kept);
        EXPECT_EQ(s.transactions[0].message, c.read);
        EXPECT_TRUE(std::any_of(doubts.begin(), doubts.end(), [](const DoubtfulField& d) {
            return d.transaction == 0U && d.field == "label";
        }));
    }
}

TEST(OcrTextFields, MarksTheStatementShowsElsewhereArePutBackAndNamed) {
    ASSERT_TRUE(czech_dictionary().has_value()) << "installed with the program";
    Statement s = statement_with("0", "-2", "1", "-1", {"1", "-2"});
    s.used_ocr = true;
    s.owner = "NOVAK TRADING s.r.o.";
    s.transactions[0].counterparty = "Jan Novák";
    s.transactions[1].label = "Platba kartou LIDL PLZEN";
    const OcrText ocr{.text =
                          "NOVAK TRADING s.r.o.\nJan Novák\nPlatba kartou LIDL PLZEN\n"
                          "Pobočka Plzeň\n",
                      .pages = {}};
    const std::vector<DoubtfulField> named = tidy_ocr_text_fields(s, ocr);
    EXPECT_EQ(s.owner, "NOVÁK TRADING s.r.o.");  // the dictionary knows "Novak" too
    EXPECT_EQ(s.transactions[1].label, "Platba kartou LIDL PLZEŇ");
    // A card terminal prints its town without marks: the guess is shown, not trusted.
    EXPECT_EQ(fields_named_for(named,
                               "Diakritiku v textu doplnil program podle stejného slova jinde "
                               "ve výpisu, ve skenu nebyla čitelná: ověřte text podle stránky "
                               "PDF."),
              (std::vector<std::string>{"- owner", "1 label"}));
}

// A binarised image loses the marks that the first reading of the same page read: the
// texts of the other readings show them as the statement's own text does.
TEST(OcrTextFields, MarksAnotherReadingShowsArePutBack) {
    ASSERT_TRUE(czech_dictionary().has_value()) << "installed with the program";
    Statement s = statement_with("0", "-2", "1", "-1", {"1", "-2"});
    s.used_ocr = true;
    s.transactions[0].counterparty = "MONTAZE SLAMA s.r.o.";
    const OcrText ocr{.text = "MONTAZE SLAMA s.r.o.\n", .pages = {}};
    Statement alone = s;
    tidy_ocr_text_fields(alone, ocr);
    const std::vector<std::string> elsewhere = {"MONTÁŽE SLÁMA s.r.o.\n"};
    tidy_ocr_text_fields(s, ocr, {}, elsewhere);
    EXPECT_EQ(s.transactions[0].counterparty, "MONTÁŽE SLÁMA s.r.o.");
    EXPECT_NE(alone.transactions[0].counterparty, s.transactions[0].counterparty);
}

// At 300 dpi a fax's coarse black-and-white pixels make jagged strokes that OCR misreads
// ("0" as "9"); the further readings smooth them, and the movements read right.
// The date and amount of each movement.
std::vector<std::string> movements(const Statement& s) {
    std::vector<std::string> rows;
    for (const Transaction& t : s.transactions) {
        rows.push_back(iso_date(t.date) + " " + t.amount.to_string());
    }
    return rows;
}

// A fax-level scan (seed 1) of a fixture, and the statement its text layer reads.
struct FaxScan {
    Statement expected;
    std::filesystem::path pdf;
};

FaxScan fax_scan_of(const char* fixture, const test::TempDir& dir) {
    const std::string text = test::fixture_text(fixture);
    return {.expected = parse_statement_text("fax.pdf", text),
            .pdf = test::make_scan_pdf(text, dir.path() / "fax.pdf",
                                       {"--level", "fax", "--seed", "1"})};
}

TEST(OcrPipeline, AFaxIsReadAgainWithItsStrokesSmoothed) {
    test::TempDir dir;
    const auto [expected, fax] = fax_scan_of("ucb/leden-2025.txt", dir);
    const auto amount_in_doubt = [](const StatementReading& read) {
        return std::any_of(read.doubtful.begin(), read.doubtful.end(),
                           [](const DoubtfulField& f) { return f.field == "amount"; });
    };
    const StatementReading smoothed = read_statement(fax, OCR_ALWAYS);
    EXPECT_EQ(movements(smoothed.statement), movements(expected));
    EXPECT_EQ(test::describe_header(smoothed.statement), test::describe_header(expected));
    EXPECT_FALSE(amount_in_doubt(smoothed));

    // Read again as it is, the fax gives no statement whose amounts another reading bears
    // out: none at all, or one with amounts to check.
    std::vector<OcrReading> unsmoothed = further_ocr_readings();
    for (OcrReading& reading : unsmoothed) {
        reading.preparation &= ~VYP_PREPARE_SMOOTH_BLACK_AND_WHITE;
    }
    _set_further_ocr_readings(unsmoothed);
    bool unconfirmed = true;
    const std::string failure =
        conversion_message([&] { unconfirmed = amount_in_doubt(read_statement(fax, OCR_ALWAYS)); });
    _set_further_ocr_readings(std::nullopt);
    EXPECT_TRUE(unconfirmed) << failure;
}

// Readings of this fax misread amounts ("6 500,09", a lost minus) that another reading or
// the page's own glyphs of the digits read right; the statement reads as its text layer,
// and an amount taken from another reading by the printed totals is named as such
// (settle_amounts_by_totals itself is tested with the reading agreement).
TEST(OcrPipeline, AmountsMisreadInOneReadingAreSettledByTheOthersAndTheTotals) {
    test::TempDir dir;
    const auto [expected, fax] = fax_scan_of("csob/leden-2024.txt", dir);
    const StatementReading settled = read_statement(fax, OCR_ALWAYS);
    EXPECT_EQ(movements(settled.statement), movements(expected));
    EXPECT_EQ(test::describe_header(settled.statement), test::describe_header(expected));
    for (const DoubtfulField& f : settled.doubtful) {
        if (f.reason == AMOUNT_SETTLED_BY_TOTALS) {
            EXPECT_EQ(f.field, "amount");
        }
    }
}

}  // namespace
}  // namespace vyp
