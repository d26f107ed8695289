#include "output/gemini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/text.h"
#include "layouts/pipeline.h"
#include "output/cp1250.h"
#include "output/files.h"
#include "output/gemini_detail.h"
#include "output/gpc.h"
#include "support/test_support.h"

namespace vyp {
namespace {

// The parse result is dereferenced unchecked, so the text has to be a well-formed decimal. It
// keeps its written scale, which shows in error messages: "1000000000000" and "1000000000000.00"
// are reported differently.
Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

// The statement of the worked example: one incoming transfer in March 2025.
Statement worked_example() {
    // The figures add up: 1000.00 + 500.00 - 0.00 = 1500.00. Tests below change single amounts
    // without restoring that sum and still expect a normal conversion, so the writer must not
    // start reconciling balances without those tests changing too.
    Statement statement;
    statement.year = 2025;
    statement.number = 3;
    statement.period_start = make_date(2025, 3, 1);
    statement.period_end = make_date(2025, 3, 31);
    statement.account = "19-123457";
    statement.bank_code = "0800";
    statement.owner = "Firma s.r.o.";
    statement.currency = "CZK";
    statement.opening_balance = dec("1000.00");
    statement.closing_balance = dec("1500.00");
    statement.debit_total = dec("0.00");
    statement.credit_total = dec("500.00");
    Transaction transfer{
        .date = make_date(2025, 3, 15),
        .label = "Příchozí úhrada",
        .identifier = "1234567890",
        .amount = dec("500.00"),
        .balance = dec("1500.00"),
    };
    transfer.counter_account = "2800123456";
    transfer.bank_code = "2010";
    transfer.variable_symbol = "558812";
    transfer.counterparty = "Jan Novák";
    transfer.message = "Faktura 12";
    statement.transactions.push_back(transfer);
    return statement;
}

// A card payment without a counter account.
Transaction card_payment() {
    // With no counter account this takes the writer's other branch: an FMSC entry and a free-text
    // :86: line instead of subfields. The identifier mixes letters and digits so that the
    // reference, 77, differs from it.
    Transaction payment{
        .date = make_date(2025, 3, 20),
        .label = "Platba kartou",
        .identifier = "ABC-77",
        .amount = dec("-99.90"),
        .balance = dec("0"),
    };
    payment.message = "Potraviny";
    return payment;
}

// Splits at CR LF and keeps empty lines. Text after the last CR LF is not returned; it makes the
// check on start fail, so a missing final line end is reported even where a test looks at just one
// line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "text does not end with CR LF";
    return lines;
}

// The part after the last separator is added as well, so n separators give n + 1 parts and
// neighbouring separators give an empty part. The 16 separators of a transfer thus yield indices 0
// to 16.
std::vector<std::string> subfields_of(const std::string& field) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end = field.find('\x04'); end != std::string::npos;
         end = field.find('\x04', start)) {
        parts.push_back(field.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(field.substr(start));
    return parts;
}

std::string conversion_error_of(const Statement& statement) {
    return test::conversion_message([&] { statement_to_gemini(statement); });
}

TEST(Gemini, WorkedExampleLineByLine) {
    const std::vector<std::string> lines = lines_of(statement_to_gemini(worked_example()));
    // A hex escape takes in every hex digit that follows, so "\x04" has to end its literal before
    // text such as "11" or "0800"; joined, they would form one longer escape. As the transfer is
    // incoming, the counter party's bank, account and name come before the statement owner's. The
    // empty parts are the missing constant and specific symbols and one part left blank.
    const std::vector<std::string> expected = {
        "{1:F01BACXCZPPAXXX0000000000}{2:I940BACXCZPPAXXXN}{4:",
        ":20:2503310019123457",
        ":25:0019123457",
        ":28:00003/",
        ":60F:C250301CZK1000,00",
        ":61:250315C500,00FTRF1234567890//I-GE-CC",
        "NA 2800123456/2010",
        ":86:I\x04"
        "11\x04"
        "2010\x04"
        "0800\x04\x04\x04"
        "0000002800123456\x04"
        "Jan Novák\x04"
        "0000190000123457\x04"
        "Firma s.r.o.\x04\x04\x04"
        "Faktura 12 Příchozí úhrada\x04"
        "Faktura 12 Příchozí úhrada\x04"
        "0000558812\x04"
        "0000558812\x04"
        "1234567890",
        ":62F:C250331CZK1500,00",
        "-}",
    };
    EXPECT_EQ(lines, expected);
}

TEST(Gemini, StatementWithoutTransactionsHasSevenLines) {
    Statement statement = worked_example();
    statement.transactions.clear();
    const std::vector<std::string> lines = lines_of(statement_to_gemini(statement));
    // Header, four opening fields, closing balance and end mark make seven, the constant part of
    // the 7 + 3n lines checked against the fixtures further down. Fatal, because indices up to 6
    // are read next.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], ":60F:C250301CZK1000,00");
    EXPECT_EQ(lines[5], ":62F:C250331CZK1500,00");
    EXPECT_EQ(lines[6], "-}");
}

TEST(Gemini, StatementNumberFitsInFivePositions) {
    const struct {
        int number;
        // Both ends of the accepted range are covered: 0 is a valid number and 99999 is the last
        // one that fits. The number is zero-filled to five digits and never cut, so 100000 fails
        // instead of becoming 00000.
        const char* line;
    } cases[] = {{0, ":28:00000/"}, {7, ":28:00007/"}, {99999, ":28:99999/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        Statement statement = worked_example();
        statement.number = c.number;
        EXPECT_EQ(lines_of(statement_to_gemini(statement))[3], c.line);
    }
    for (const int number : {100000, -1}) {
        SCOPED_TRACE(number);
        Statement statement = worked_example();
        statement.number = number;
        EXPECT_EQ(conversion_error_of(statement),
                  "Číslo výpisu se nevejde do pěti pozic formátu Gemini.");
    }
}

TEST(Gemini, OnlyCzkIsWritten) {
    // The code is compared exactly, so lower case is refused too. An empty currency is inserted as
    // it is and the message ends in "nikoli .".
    for (const char* currency : {"EUR", "czk", ""}) {
        SCOPED_TRACE(currency);
        Statement statement = worked_example();
        statement.currency = currency;
        statement.number = 100000;  // the currency is reported first
        EXPECT_EQ(conversion_error_of(statement),
                  std::string("Podporována je zatím pouze měna CZK, nikoli ") + currency + ".");
    }
}

TEST(Gemini, OwnAccountNumberAndAccountField) {
    const struct {
        const char* account;
        const char* number;
        const char* field;
    } cases[] = {
        {"19-123457", "0019123457", "0000190000123457"},
        {"2000145399", "2000145399", "0000002000145399"},
        {"123-4567890123", "4567890123", "0001234567890123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        Statement statement = worked_example();
        statement.account = c.account;
        const std::vector<std::string> lines = lines_of(statement_to_gemini(statement));
        EXPECT_EQ(lines[1], std::string(":20:250331") + c.number);
        EXPECT_EQ(lines[2], std::string(":25:") + c.number);
        // Index 8 is the payee's account, which is the own one because the transfer comes in. The
        // ":86:" tag sits in part 0 and does not disturb the later indices.
        EXPECT_EQ(subfields_of(lines[7])[8], c.field);
        EXPECT_EQ(_gemini_account(c.account), c.field);
    }
    EXPECT_EQ(_gemini_account(""), "0000000000000000");
}

TEST(Gemini, AmountTexts) {
    const struct {
        const char* amount;
        // The sign is dropped here because the C or D mark carries it. The limit applies after
        // rounding: -999999999999.994 rounds to twelve digits before the comma and still fits.
        const char* text;
    } cases[] = {
        {"1234.5", "1234,50"},
        {"0", "0,00"},
        {"-0.00", "0,00"},
        {"-12.30", "12,30"},
        {"7", "7,00"},
        {"0.125", "0,12"},  // half to even: down to the even hundredth
        {"0.135", "0,14"},  // and up to it
        {"-2.675", "2,68"},
        {"1.2349", "1,23"},
        {"999999999999.99", "999999999999,99"},
        {"-999999999999.994", "999999999999,99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(_gemini_amount(dec(c.amount)), c.text);
    }
    // Zero counts as a credit balance; a negative one gets D and its absolute value.
    EXPECT_EQ(_gemini_balance(dec("0")), "C0,00");
    EXPECT_EQ(_gemini_balance(dec("12.5")), "C12,50");
    EXPECT_EQ(_gemini_balance(dec("-12.5")), "D12,50");
}

TEST(Gemini, AmountTooLongFails) {
    const struct {
        Decimal amount;
        // 999999999999.995 lies halfway between two hundredths and the even one is
        // 1000000000000.00, so rounding alone makes it too long. The message shows the amount as
        // passed, with its sign and scale, and not the rounded value.
        const char* message;
    } cases[] = {
        {dec("1000000000000.00"), "Částka 1000000000000.00 je pro Gemini příliš vysoká."},
        {dec("-1000000000000.00"), "Částka -1000000000000.00 je pro Gemini příliš vysoká."},
        {dec("999999999999.995"), "Částka 999999999999.995 je pro Gemini příliš vysoká."},
        {dec("1000000000000"), "Částka 1000000000000 je pro Gemini příliš vysoká."},
        // Far beyond any statement: must still be the Czech message, not an overflow.
        {Decimal::from_unscaled(Decimal::pow10(37), 0),
         "Částka 10000000000000000000000000000000000000 je pro Gemini příliš vysoká."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The failure inside the try block is not fatal, so the remaining amounts are still tried
        // when one of them raises no error.
        try {
            _gemini_amount(c.amount);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(Gemini, FirstAmountThatDoesNotFitStopsTheWriter) {
    // Four amounts are too large at once, each with a different leading digit, so the message
    // tells which one was met first. Repairing them one by one shows the order: opening balance,
    // transactions in statement order, closing balance.
    const Decimal huge = dec("1000000000000.00");
    Statement statement = worked_example();
    statement.transactions.push_back(card_payment());
    statement.opening_balance = huge;
    statement.transactions[0].amount = dec("2000000000000.00");
    statement.transactions[1].amount = dec("-3000000000000.00");
    statement.closing_balance = dec("4000000000000.00");
    EXPECT_EQ(conversion_error_of(statement),
              "Částka 1000000000000.00 je pro Gemini příliš vysoká.");
    statement.opening_balance = dec("1");
    EXPECT_EQ(conversion_error_of(statement),
              "Částka 2000000000000.00 je pro Gemini příliš vysoká.");
    statement.transactions[0].amount = dec("1");
    EXPECT_EQ(conversion_error_of(statement),
              "Částka -3000000000000.00 je pro Gemini příliš vysoká.");
    statement.transactions[1].amount = dec("1");
    EXPECT_EQ(conversion_error_of(statement),
              "Částka 4000000000000.00 je pro Gemini příliš vysoká.");
}

TEST(Gemini, BalanceMarks) {
    Statement statement = worked_example();
    statement.opening_balance = dec("0");
    statement.closing_balance = dec("-250.5");
    const std::vector<std::string> lines = lines_of(statement_to_gemini(statement));
    EXPECT_EQ(lines[4], ":60F:C250301CZK0,00");
    // The closing balance of a statement with one transaction is at index 5 + 3 = 8.
    EXPECT_EQ(lines[8], ":62F:D250331CZK250,50");
}

TEST(Gemini, References) {
    const struct {
        const char* identifier;
        const char* reference;
    } cases[] = {
        {"1234567890", "1234567890"},
        {"ABC", "NONREF"},
        {"", "NONREF"},
        {"FP-2025/0042 x", "20250042"},
        {"12345678901234567890", "5678901234567890"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(_gemini_reference(c.identifier), c.reference);
    }
}

TEST(Gemini, ValueDateReplacesBookingDate) {
    Statement statement = worked_example();
    // The booking date stays 15 March, so the 14 in the :61: line can come from the value date
    // alone.
    statement.transactions[0].value_date = make_date(2025, 3, 14);
    EXPECT_EQ(lines_of(statement_to_gemini(statement))[5],
              ":61:250314C500,00FTRF1234567890//I-GE-CC");
}

TEST(Gemini, TransactionWithoutCounterAccount) {
    Statement statement = worked_example();
    statement.transactions = {card_payment()};
    std::vector<std::string> lines = lines_of(statement_to_gemini(statement));
    // The reference directly follows FMSC and holds the digits of ABC-77. The label has a line of
    // its own and is repeated after the message in the :86: line.
    EXPECT_EQ(lines[5], ":61:250320D99,90FMSC77//CA PRAHA");
    EXPECT_EQ(lines[6], "Platba kartou");
    EXPECT_EQ(lines[7], ":86:Potraviny Platba kartou");

    // Only the label, then only the message.
    statement.transactions[0].message = "";
    EXPECT_EQ(lines_of(statement_to_gemini(statement))[7], ":86:Platba kartou");
    statement.transactions[0].message = "Potraviny";
    statement.transactions[0].label = "";
    lines = lines_of(statement_to_gemini(statement));
    EXPECT_EQ(lines[6], "") << "the details line is written even when empty";
    EXPECT_EQ(lines[7], ":86:Potraviny");

    // Neither: the identifier stands in.
    statement.transactions[0].message = " ";
    EXPECT_EQ(lines_of(statement_to_gemini(statement))[7], ":86:ABC-77");
    statement.transactions[0].identifier = "";
    lines = lines_of(statement_to_gemini(statement));
    // Even with nothing left to print, the transaction keeps its three lines: 7 + 3 = 10. Dropping
    // an empty one would shift the lines after it.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[7], ":86:");
}

TEST(Gemini, OutgoingTransferPaysFromTheOwnAccount) {
    Statement statement = worked_example();
    // A reference into the vector: it stays valid because no transaction is added or removed while
    // it is in use.
    Transaction& transfer = statement.transactions[0];
    transfer.amount = dec("-500.00");
    transfer.constant_symbol = "0308";
    transfer.specific_symbol = "77";
    // An absent symbol leaves its two parts empty, while a present one is filled to ten digits, as
    // 77 becomes 0000000077. The constant symbol 0308 is not filled.
    transfer.variable_symbol = "";
    const std::vector<std::string> lines = lines_of(statement_to_gemini(statement));
    EXPECT_EQ(lines[5], ":61:250315D500,00FTRF1234567890//O-GE-CC");
    // Compared with the worked example the two sides are swapped: the own bank, account and name
    // now come first as the payer's.
    const std::vector<std::string> expected = {
        "O",
        "11",
        "0800",
        "2010",
        "",
        "0308",
        "0000190000123457",
        "Firma s.r.o.",
        "0000002800123456",
        "Jan Novák",
        "0000000077",
        "0000000077",
        "Faktura 12 Příchozí úhrada",
        "Faktura 12 Příchozí úhrada",
        "",
        "",
        "1234567890",
    };
    // Cuts off the four characters of ":86:" so that part 0 is the bare direction letter.
    EXPECT_EQ(subfields_of(lines[7].substr(4)), expected);
}

TEST(Gemini, ZeroAmountTransferIsIncoming) {
    Statement statement = worked_example();
    statement.transactions[0].amount = dec("0.00");
    const std::vector<std::string> lines = lines_of(statement_to_gemini(statement));
    // The direction hangs on the amount being below zero, so zero falls on the incoming side, with
    // both C and I.
    EXPECT_EQ(lines[5], ":61:250315C0,00FTRF1234567890//I-GE-CC");
    EXPECT_EQ(subfields_of(lines[7].substr(4))[0], "I");
}

TEST(Gemini, SeparatorOccursOnlyBetweenSubfields) {
    Statement statement = worked_example();
    // Separators are planted inside the values themselves. Literals are split where a hex digit
    // follows the escape, which includes the F of "Faktura"; before "s" or "N" no split is needed.
    statement.owner = "Firma\x04s.r.o.";
    statement.bank_code =
        "08\x04"
        "00";
    Transaction& transfer = statement.transactions[0];
    transfer.counterparty = "Jan\x04Novák";
    transfer.bank_code =
        "\x04"
        "2010";
    transfer.constant_symbol =
        "03\x04"
        "08";
    transfer.label = "Příchozí\x04úhrada";
    transfer.message =
        "\x04"
        "Faktura 12\x04";
    transfer.identifier =
        "12345\x04"
        "67890";
    const std::vector<std::string> lines = lines_of(statement_to_gemini(statement));
    const std::vector<std::string> subfields = subfields_of(lines[7].substr(4));
    // The main check: one separator slipping through from a value would give 18 parts and move
    // everything behind it.
    ASSERT_EQ(subfields.size(), 17u);
    EXPECT_EQ(subfields[2], "2010");
    // A separator inside a value turns into a space and one at its edge is trimmed away, so the
    // bank code with a leading 0x04 is plain 2010 in its subfield.
    EXPECT_EQ(subfields[3], "08 00");
    EXPECT_EQ(subfields[5], "03 08");
    EXPECT_EQ(subfields[7], "Jan Novák");
    EXPECT_EQ(subfields[9], "Firma s.r.o.");
    EXPECT_EQ(subfields[12], "Faktura 12 Příchozí úhrada");
    EXPECT_EQ(subfields[16], "12345 67890");
    // The space remains here because the details line is joined first and cleaned as a whole:
    // after the slash the separator is no longer at an edge.
    EXPECT_EQ(lines[6], "NA 2800123456/ 2010");
}

TEST(Gemini, TextsAreCleanedAndCutNotFilled) {
    const struct {
        const char* value;
        std::size_t width;
        const char* text;
    } cases[] = {
        {"  Jan \t  Novák \n", 20, "Jan Novák"},
        {"Příliš žluťoučký kůň úpěl", 20, "Příliš žluťoučký kůň"},
        {"abc", 0, ""},
        {"a\x04\x04"
         "b",
         10, "a b"},
        {"", 7, ""},
        {"Řádek\r\ndruhý", 34, "Řádek druhý"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(_gemini_text(c.value, c.width), c.text);
    }
}

TEST(Gemini, SubfieldWidthsAndSymbols) {
    Statement statement = worked_example();
    Transaction& transfer = statement.transactions[0];
    transfer.counterparty = "  Velmi   dlouhé jméno plátce s.r.o.";
    // A symbol that is present but holds no digits gives ten zeros, unlike an empty one, which
    // leaves its part empty.
    transfer.specific_symbol = "bez";
    transfer.variable_symbol = "123456789012";
    transfer.constant_symbol = "0123456789012";
    transfer.bank_code = "20100000";
    // Message and label are joined and then cut at 140 characters, so a message this long pushes
    // the label out entirely.
    transfer.message = std::string(200, 'x');
    const std::vector<std::string> subfields =
        subfields_of(lines_of(statement_to_gemini(statement))[7].substr(4));
    ASSERT_EQ(subfields.size(), 17u);
    EXPECT_EQ(subfields[2], "2010000");
    // The constant symbol is cut like text and keeps its first ten characters, whereas the
    // variable symbol below keeps its last ten digits.
    EXPECT_EQ(subfields[5], "0123456789");
    EXPECT_EQ(subfields[7], "Velmi dlouhé jméno p");
    EXPECT_EQ(subfields[10], "0000000000");
    EXPECT_EQ(subfields[11], "0000000000");
    EXPECT_EQ(subfields[12], std::string(140, 'x'));
    EXPECT_EQ(subfields[14], "3456789012");
    EXPECT_EQ(subfields[15], "3456789012");
}

TEST(Gemini, DetailsLineIsCutTo34Characters) {
    Statement statement = worked_example();
    statement.transactions[0].counter_account = "123456-1234567890123456789012345";
    // "NA " takes 3 characters, the prefix with its dash 7 and 24 digits remain, 34 in all. The
    // last digit of the account and the whole "/2010" are lost.
    EXPECT_EQ(lines_of(statement_to_gemini(statement))[6], "NA 123456-123456789012345678901234");
}

// The worked example as the bytes of the file, worked out by hand.
std::string golden_worked_example() {
    return test::read_file(std::filesystem::path(VYP_FIXTURE_SRC_DIR).parent_path() / "output" /
                           "golden" / "gemini_worked_example.ACE");
}

TEST(GeminiFile, WorkedExampleMatchesTheGoldenBytes) {
    const std::string golden = golden_worked_example();
    // Checks the golden file itself before anything is compared with it: one transfer needs 16
    // separators, and a copy that lost these control characters would otherwise look like a writer
    // error.
    ASSERT_EQ(std::count(golden.begin(), golden.end(), '\x04'), 16);
    EXPECT_EQ(encode_cp1250(statement_to_gpc(worked_example(), FORMAT_UCB)), golden);

    test::TempDir dir;
    const std::filesystem::path written = write_statement(worked_example(), dir.path(), FORMAT_UCB);
    // The name is built from the account, the last day of the period, the statement number filled
    // to three digits and the suffix of the format.
    EXPECT_EQ(written, dir / "19-123457_20250331_003_UCB.ACE");
    EXPECT_EQ(test::read_file(written), golden);
}

TEST(GeminiFile, CurrencyIsCheckedBeforeTheFormatIsChosen) {
    Statement statement = worked_example();
    statement.currency = "EUR";
    try {
        // Goes through the entry point shared with the GPC formats and expects the same message as
        // the direct Gemini call.
        statement_to_gpc(statement, FORMAT_UCB);
        ADD_FAILURE() << "no error";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "Podporována je zatím pouze měna CZK, nikoli EUR.");
    }
}

// Every fixture statement of every layout becomes a Gemini file whose lines
// account for each of its transactions.
TEST(GeminiFile, EveryFixtureStatementConverts) {
    std::vector<std::filesystem::path> pdfs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::fixture_pdf(""))) {
        if (entry.path().extension() == ".pdf") {
            pdfs.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order; sorting makes runs and their traces repeatable.
    std::sort(pdfs.begin(), pdfs.end());
    ASSERT_FALSE(pdfs.empty());

    test::TempDir dir;
    std::size_t converted = 0;
    for (const std::filesystem::path& pdf : pdfs) {
        SCOPED_TRACE(pdf.string());
        Statement statement;
        try {
            statement = parse_statement(pdf, OCR_NEVER);
        } catch (const ConversionError&) {
            continue;  // a fixture of a statement that must not be read
        }
        if (statement.currency != "CZK") {
            // A currency other than CZK must be refused by the writer, not skipped quietly.
            EXPECT_THROW(write_statement(statement, dir.path(), FORMAT_UCB), ConversionError);
            continue;
        }
        const std::filesystem::path written = write_statement(statement, dir.path(), FORMAT_UCB);
        EXPECT_EQ(written.extension(), ".ACE");
        const std::string bytes = test::read_file(written);
        // Splitting the encoded bytes works because CR, LF, 0x04 and the tags are ASCII and have
        // the same values in Windows-1250.
        const std::vector<std::string> lines = lines_of(bytes);
        const std::size_t count = statement.transactions.size();
        // Fatal, since the loop below reads up to index 7 + 3(count - 1), which a shorter file
        // would not have.
        ASSERT_EQ(lines.size(), 7 + 3 * count);
        EXPECT_EQ(lines.front(), "{1:F01BACXCZPPAXXX0000000000}{2:I940BACXCZPPAXXXN}{4:");
        EXPECT_EQ(lines.back(), "-}");
        std::size_t transfers = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Transaction& transaction = statement.transactions[i];
            EXPECT_EQ(lines[5 + 3 * i].rfind(":61:", 0), 0u);
            EXPECT_NE(lines[5 + 3 * i].find(_gemini_amount(transaction.amount)), std::string::npos);
            EXPECT_EQ(lines[7 + 3 * i].rfind(":86:", 0), 0u);
            transfers += transaction.counter_account.empty() ? 0 : 1;
        }
        // A transaction with a counter account brings 16 separators and one without brings none,
        // so the total also shows that no text taken from a PDF added its own.
        EXPECT_EQ(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\x04')),
                  16 * transfers);
        ++converted;
    }
    // Unreadable and foreign-currency fixtures are skipped above, so without this the test could
    // pass without having checked a single file.
    EXPECT_GT(converted, 0u);
}

}  // namespace
}  // namespace vyp
