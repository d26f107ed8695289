// Rules of the GPC writer that the golden files do not pin: failures, limits and
// the branches of single fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/text.h"
#include "output/gemini.h"
#include "output/gpc.h"
#include "support/test_support.h"

namespace vyp {
namespace {

// The parse result is dereferenced without a check, so pass only literals that Decimal::parse
// accepts.
Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

Statement statement_with(std::vector<Transaction> transactions = {}) {
    Statement s{
        .source = "/tmp/x.pdf",
        .year = 2024,
        .number = 3,
        .period_start = make_date(2024, 3, 1),
        .period_end = make_date(2024, 3, 31),
        .account = "123-4567890123",
        .bank_code = "0100",
        .owner = "Firma s.r.o.",
        .currency = "CZK",
        .opening_balance = dec("0.00"),
        .closing_balance = dec("0.00"),
        .debit_total = dec("0.00"),
        .credit_total = dec("0.00"),
    };
    s.transactions = std::move(transactions);
    return s;
}

// Leaves counterparty, message and value date unset, so by itself it yields one 075 record. The
// label has 15 characters but more bytes in UTF-8, which makes a field padded by bytes come out
// wrong.
Transaction transaction(const char* amount, Date date = make_date(2024, 3, 5)) {
    return Transaction{
        .date = date,
        .label = "Příchozí úhrada",
        .identifier = "1",
        .amount = dec(amount),
        .balance = dec("0"),
    };
}

// Index 0 is the header and the transactions follow from index 1. The lines are copied into
// strings because callers pass a temporary text, and views into it would dangle once the call's
// full expression ends.
std::vector<std::string> records(const std::string& text) {
    std::vector<std::string> out;
    for (std::string_view line : split_lines(text)) {
        out.emplace_back(line);
    }
    return out;
}

// Columns [first, last] (1-based, inclusive) of a record, counted in characters.
std::string columns(const std::string& record, std::size_t first, std::size_t last) {
    // Decoding first makes "č" one column instead of two bytes. Columns 106 to 108, for example,
    // become substr(105, 3).
    return to_utf8(to_u32(record).substr(first - 1, last - first + 1));
}

// When the conversion succeeds this returns the helper's "(no ConversionError)" marker, so a
// missing failure shows up as a readable mismatch.
std::string conversion_error(const Statement& statement, OutputFormat format) {
    return test::conversion_message([&] { statement_to_gpc(statement, format); });
}

TEST(GpcWriter, EmptyStatementIsTheHeaderAlone) {
    const std::string text = statement_to_gpc(statement_with(), FORMAT_CSOB);
    // A header of 128 columns plus the two bytes of CR LF. Counting bytes works here because the
    // owner's name is plain ASCII.
    EXPECT_EQ(text.size(), 130u);
    EXPECT_TRUE(text.starts_with("074"));
    EXPECT_TRUE(text.ends_with("\r\n"));
}

TEST(GpcWriter, StatementNumberKeepsItsLastThreeDigits) {
    // Short numbers are padded with zeros on the left, and long ones lose their leading digits:
    // 1234 becomes 234.
    for (const auto& [number, expected] :
         std::vector<std::pair<int, std::string>>{{7, "007"}, {1234, "234"}, {0, "000"}}) {
        Statement s = statement_with();
        s.number = number;
        EXPECT_EQ(columns(records(statement_to_gpc(s, FORMAT_CSOB))[0], 106, 108), expected);
    }
}

TEST(GpcWriter, AmountAndDebitCreditMark) {
    const auto amount_columns = [](const char* amount) {
        const Statement s = statement_with({transaction(amount)});
        const std::string record = records(statement_to_gpc(s, FORMAT_CSOB))[1];
        return columns(record, 49, 61);
    };
    // Twelve digits of hundredths without a sign, then the mark: 1 for a debit, 2 for a credit.
    // The third decimal is cut off, not rounded, so -1.239 gives 123 and not 124. Zero counts as a
    // credit, and the last case fills all twelve digits.
    EXPECT_EQ(amount_columns("-1.239"), "0000000001231");
    EXPECT_EQ(amount_columns("0"), "0000000000002");
    EXPECT_EQ(amount_columns("9999999999.99"), "9999999999992");
}

TEST(GpcWriter, AmountsTooLargeForTheirFieldsFail) {
    // 10000000000.00 is 1000000000000 hundredths, thirteen digits for a field of twelve. The sign
    // takes no room in the field but does appear in the message.
    EXPECT_EQ(conversion_error(statement_with({transaction("10000000000.00")}), FORMAT_FIO),
              "Částka 10000000000.00 je pro GPC příliš vysoká.");
    EXPECT_EQ(conversion_error(statement_with({transaction("-10000000000.00")}), FORMAT_FIO),
              "Částka -10000000000.00 je pro GPC příliš vysoká.");
    Statement header = statement_with();
    // Header balances have two digits more than transaction amounts: this value fills fourteen
    // digits, and one hundredth more needs fifteen.
    header.closing_balance = dec("999999999999.99");
    EXPECT_NO_THROW(statement_to_gpc(header, FORMAT_KB));
    header.closing_balance = dec("1000000000000.00");
    EXPECT_EQ(conversion_error(header, FORMAT_KB),
              "Částka 1000000000000.00 je pro GPC příliš vysoká.");
}

TEST(GpcWriter, CurrencyIsCheckedFirstForEveryFormat) {
    Statement s = statement_with();
    // The comparison is case-sensitive, so "czk" is refused too, and the message quotes the
    // currency as it was given. FORMAT_UCB is included because its text comes from the Gemini
    // writer, yet it must fail with the same message.
    for (const char* currency : {"EUR", "czk"}) {
        s.currency = currency;
        for (OutputFormat format : {FORMAT_CSOB, FORMAT_UCB}) {
            EXPECT_EQ(conversion_error(s, format), std::string("Podporována je zatím pouze měna "
                                                               "CZK, nikoli ") +
                                                       currency + ".");
        }
    }
}

TEST(GpcWriter, GeminiFormatIsTheGeminiText) {
    const Statement s = statement_with({transaction("10.00")});
    EXPECT_EQ(statement_to_gpc(s, FORMAT_UCB), statement_to_gemini(s));
}

TEST(GpcWriter, KbDocumentNumberCountsThePosition) {
    const Statement s = statement_with({transaction("1.00", make_date(2024, 3, 1)),
                                        transaction("1.00", make_date(2024, 3, 2)),
                                        transaction("1.00", make_date(2024, 3, 5))});
    // Month and day of the transaction, 0305, followed by its position in nine digits. The third
    // transaction falls on the 5th so that position and day cannot be confused, and all three
    // share the identifier "1", so the 3 cannot come from there.
    EXPECT_EQ(columns(records(statement_to_gpc(s, FORMAT_KB))[3], 36, 48), "0305000000003");
}

TEST(GpcWriter, KbIbanPrefixField) {
    Statement s = statement_with();
    // Without a prefix the field is built as "CZ00" plus the bank code 0100, then "PB" and four
    // spaces, fourteen columns in all.
    EXPECT_EQ(columns(records(statement_to_gpc(s, FORMAT_KB))[0], 115, 128), "CZ000100PB    ");
    s.iban_prefix = "CZ650100";
    EXPECT_EQ(columns(records(statement_to_gpc(s, FORMAT_KB))[0], 115, 128), "CZ650100PB    ");
    s.iban_prefix = "CZ6501000000";  // longer than the field: its first 8 characters
    EXPECT_EQ(columns(records(statement_to_gpc(s, FORMAT_KB))[0], 115, 128), "CZ650100PB    ");
    // Clearing the prefix brings back the built value, and an empty bank code is then filled with
    // four zeros. The CSOB variant leaves the same columns blank.
    s.iban_prefix.clear();
    s.bank_code.clear();
    EXPECT_EQ(columns(records(statement_to_gpc(s, FORMAT_KB))[0], 115, 128), "CZ000000PB    ");
    EXPECT_EQ(columns(records(statement_to_gpc(s, FORMAT_CSOB))[0], 115, 128),
              std::string(14, ' '));
}

TEST(GpcWriter, ValueDateFieldByVariant) {
    Transaction same_day = transaction("1.00");
    same_day.value_date = same_day.date;
    Transaction earlier = transaction("1.00");
    earlier.value_date = make_date(2024, 2, 29);
    // The three positions match the columns of the table below: no value date, one equal to the
    // booking date, and an earlier one.
    const Statement s = statement_with({transaction("1.00"), same_day, earlier});
    struct Case {
        OutputFormat format;
        const char* expected[3];
    };
    // Dates are written as ddmmyy. CSOB and CSAS repeat the booking date, RB prefers the value
    // date and falls back to the booking date, FIO writes zeros, and KB fills the field only when
    // the value date differs.
    const Case cases[] = {
        {FORMAT_CSOB, {"050324", "050324", "050324"}},
        {FORMAT_CSAS, {"050324", "050324", "050324"}},
        {FORMAT_RB, {"050324", "050324", "290224"}},
        {FORMAT_FIO, {"000000", "000000", "000000"}},
        {FORMAT_KB, {"000000", "000000", "290224"}},
    };
    for (const Case& c : cases) {
        const auto lines = records(statement_to_gpc(s, c.format));
        for (int i = 0; i < 3; ++i) {
            // The offset of one skips the header. It works only while each transaction makes a
            // single record, so these must have no message.
            EXPECT_EQ(columns(lines[i + 1], 92, 97), c.expected[i])
                << format_name(c.format) << " " << i;
        }
    }
}

TEST(GpcWriter, MessageRecordsFollowTheMessageLength) {
    const auto record_types = [](std::size_t length, OutputFormat format) {
        Transaction t = transaction("1.00");
        t.message = std::string(length, 'm');
        std::string types;
        for (const std::string& record : records(statement_to_gpc(statement_with({t}), format))) {
            types += record.substr(0, 3) + " ";
        }
        return types;
    };
    EXPECT_EQ(record_types(0, FORMAT_CSOB), "074 075 ");
    // One message record holds 70 characters, two slices of 35; the 71st character calls for a 079
    // record.
    EXPECT_EQ(record_types(70, FORMAT_CSOB), "074 075 078 ");
    EXPECT_EQ(record_types(71, FORMAT_CSOB), "074 075 078 079 ");
    EXPECT_EQ(record_types(71, FORMAT_RB), "074 075 078 079 ");
    for (OutputFormat format : {FORMAT_CSAS, FORMAT_FIO, FORMAT_KB}) {
        EXPECT_EQ(record_types(200, format), "074 075 ");
    }
}

TEST(GpcWriter, MessageSlicesCountCharactersNotBytes) {
    Transaction t = transaction("1.00");
    // Character 36 is "č" and character 106 is "ž", each the first of a 35-character slice. The 69
    // letters "b" split into 34 after "č" and 35 in the third slice. Slicing by bytes would shift
    // everything after "č" by one.
    t.message = std::string(35, 'a') + "č" + std::string(69, 'b') + "ž" + "zbytek";
    const auto lines = records(statement_to_gpc(statement_with({t}), FORMAT_CSOB));
    EXPECT_EQ(columns(lines[2], 4, 38), std::string(35, 'a'));
    EXPECT_EQ(columns(lines[2], 39, 73), "č" + std::string(34, 'b'));
    EXPECT_EQ(columns(lines[3], 4, 38), std::string(35, 'b'));
    EXPECT_EQ(columns(lines[3], 39, 73), "ž" + std::string("zbytek") + std::string(28, ' '));
}

TEST(GpcWriter, SupplementaryRecordNeedsCounterpartyAndLabel) {
    Transaction label_only = transaction("1.00");
    Transaction counterparty_only = transaction("1.00");
    counterparty_only.label.clear();
    counterparty_only.counterparty = "Jan Novák";
    const auto lines =
        records(statement_to_gpc(statement_with({label_only, counterparty_only}), FORMAT_CSOB));
    // Header and two 075 records: a label or a counterparty alone adds no further record. Being an
    // assertion, it stops the test before lines[2] is read from a shorter vector.
    ASSERT_EQ(lines.size(), 3u);
    // The 20-column name field takes whichever of the two texts is present, padded by characters.
    EXPECT_EQ(columns(lines[1], 98, 117), "Příchozí úhrada     ");
    EXPECT_EQ(columns(lines[2], 98, 117), "Jan Novák           ");
}

}  // namespace
}  // namespace vyp
