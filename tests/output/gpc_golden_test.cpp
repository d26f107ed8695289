// The five GPC variants of one statement that holds every kind of transaction, compared
// byte for byte with files worked out by hand (tests/output/golden/*.columns spell out
// every field of every record; the .GPC files are those records in Windows-1250).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "output/cp1250.h"
#include "output/files.h"
#include "output/gpc.h"
#include "support/test_support.h"

namespace vyp {
namespace {

namespace fs = std::filesystem;

fs::path golden_dir() {
    // Takes the parent of the fixture directory, so the macro must not end in a slash:
    // parent_path() would then strip just the slash and the path would lead inside the fixtures.
    return fs::path(VYP_FIXTURE_SRC_DIR).parent_path() / "output" / "golden";
}

Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

Statement sample_statement() {
    // The totals follow from the five transactions: debits 15250.50 + 1234.56 = 16485.06, credits
    // 48000.00 + 10000.00 = 58000.00, and -2500.00 - 16485.06 + 58000.00 = 39014.94. Changing an
    // amount means redoing these, the running balances and the golden files.
    Statement s{
        .source = "/tmp/leden.pdf",
        .year = 2024,
        .number = 7,
        .period_start = make_date(2024, 1, 1),
        .period_end = make_date(2024, 1, 31),
        .account = "19-2000145399",
        .bank_code = "0300",
        .owner = "Účetní kancelář Novák s.r.o.",
        .currency = "CZK",
        .opening_balance = dec("-2500.00"),
        .closing_balance = dec("39014.94"),
        .debit_total = dec("16485.06"),
        .credit_total = dec("58000.00"),
    };

    Transaction debit{
        .date = make_date(2024, 1, 2),
        .label = "Odchozí úhrada",
        .identifier = "4711",
        .amount = dec("-15250.50"),
        .balance = dec("-17750.50"),
    };
    debit.counter_account = "2800123456";
    debit.bank_code = "2010";
    debit.variable_symbol = "2024001";
    debit.constant_symbol = "0308";
    debit.specific_symbol = "77";
    // The dash exists in Windows-1250 but the arrow does not, so this message also exercises the
    // encoder on a character it cannot represent directly.
    debit.message = "Faktura 2024001 – služby → leden";

    // Covers an account with prefix, an identifier with letters and a value date one day before
    // the booking date.
    Transaction credit{
        .date = make_date(2024, 1, 5),
        .label = "Příchozí úhrada",
        .identifier = "ABC123456789",
        .amount = dec("48000.00"),
        .balance = dec("30249.50"),
    };
    credit.counter_account = "123-4567890123";
    credit.bank_code = "0100";
    credit.variable_symbol = "558812";
    credit.counterparty = "Jan Novák";
    credit.value_date = make_date(2024, 1, 4);

    // An amount of zero with no counter account, symbols, message or counterparty: the fields have
    // to be filled from almost nothing.
    Transaction fee{
        .date = make_date(2024, 1, 10),
        .label = "Poplatek za vedení účtu",
        .identifier = "9",
        .amount = dec("0.00"),
        .balance = dec("30249.50"),
    };

    Transaction direct_debit{
        .date = make_date(2024, 1, 15),
        .label = "Inkaso SIPO",
        .identifier = "20240115",
        .amount = dec("-1234.56"),
        .balance = dec("29014.94"),
    };
    direct_debit.counter_account = "35-1234567890";
    direct_debit.bank_code = "0300";
    // Thirteen digits, more than the ten a variable symbol usually has, so it has to be shortened.
    // The message below is overlong too and contains runs of spaces to collapse.
    direct_debit.variable_symbol = "1234567890123";
    direct_debit.counterparty = "Česká pošta, s.p.";
    direct_debit.message =
        "Platba SIPO za leden 2024,   evidenční  číslo 1234567890; plátce Jan Novák, Dlouhá 12, "
        "110 00 Praha 1 – děkujeme za včasnou úhradu, přejeme hezký den a těšíme se na další "
        "spolupráci";

    // The empty identifier and a value date equal to the booking date are the edge cases here.
    Transaction deposit{
        .date = make_date(2024, 1, 31),
        .label = "Vklad hotovosti",
        .identifier = "",
        .amount = dec("10000.00"),
        .balance = dec("39014.94"),
    };
    deposit.message = "Vklad na pokladně";
    deposit.value_date = make_date(2024, 1, 31);

    s.transactions = {debit, credit, fee, direct_debit, deposit};
    return s;
}

// Ties a format to its two files. The golden name serves twice: as the file to compare with and as
// the name the writer must give its output.
struct Variant {
    OutputFormat format;
    const char* columns;
    const char* golden;
};

// Raiffeisenbank has its own naming: 24 for the year joined to the number 007, the account without
// its prefix, then the currency. The others use account, period end, number and bank suffix. The
// names have to differ, as one test writes all five into one directory.
const Variant VARIANTS[] = {
    {FORMAT_CSOB, "csob.columns", "19-2000145399_20240131_007_CSOB.GPC"},
    {FORMAT_CSAS, "csas.columns", "19-2000145399_20240131_007_CSAS.GPC"},
    {FORMAT_RB, "rb.columns", "24007_2000145399_CZK.GPC"},
    {FORMAT_FIO, "fio.columns", "19-2000145399_20240131_007_FIO.GPC"},
    {FORMAT_KB, "kb.columns", "19-2000145399_20240131_007_KB.GPC"},
};

// The records of a .columns file: fields WIDTH:CONTENT separated by "|", each padded
// with spaces to its width; "#" lines are comments.
std::vector<std::string> records_from_columns(const fs::path& file) {
    std::vector<std::string> records;
    const std::string columns = test::read_file(file);  // the lines below point into it
    for (std::string_view line : split_lines(columns)) {
        if (line.empty() || line.starts_with("#")) {
            continue;
        }
        std::string record;
        std::size_t start = 0;
        // After the last field start becomes size + 1, which ends the loop. With "<=" a line
        // ending in "|" still yields an empty last field, whose missing width makes stoul throw
        // instead of passing unnoticed.
        while (start <= line.size()) {
            std::size_t end = line.find('|', start);
            if (end == std::string_view::npos) {
                end = line.size();
            }
            const std::string_view field = line.substr(start, end - start);
            // The first colon ends the width, so the content may contain colons itself.
            const std::size_t colon = field.find(':');
            const std::size_t width = std::stoul(std::string(field.substr(0, colon)));
            const std::string_view content = field.substr(colon + 1);
            EXPECT_LE(code_point_count(content), width) << field;
            record.append(content);
            // Widths count characters: "5:ab" gives "ab" and three spaces. The min() keeps the
            // unsigned subtraction from wrapping to a huge padding when the content is too wide, a
            // case the check above has already reported.
            record.append(width - std::min(width, code_point_count(content)), ' ');
            start = end + 1;
        }
        EXPECT_EQ(code_point_count(record), 128u) << line;
        records.push_back(record);
    }
    return records;
}

TEST(GpcGolden, ColumnsSpellOutTheGoldenFiles) {
    // No writer takes part here; two sets of files on disk are compared through the encoder. If
    // this passes and the next test fails, the writer has changed; if this fails, the golden data
    // disagree with each other.
    for (const Variant& variant : VARIANTS) {
        std::string text;
        for (const std::string& record : records_from_columns(golden_dir() / variant.columns)) {
            text += record + "\r\n";
        }
        EXPECT_EQ(encode_cp1250(text), test::read_file(golden_dir() / variant.golden))
            << variant.columns;
    }
}

TEST(GpcGolden, EveryVariantIsWrittenByteForByte) {
    const Statement statement = sample_statement();
    test::TempDir dir;
    for (const Variant& variant : VARIANTS) {
        const fs::path written = write_statement(statement, dir.path(), variant.format);
        EXPECT_EQ(written, dir.path() / variant.golden);
        EXPECT_EQ(test::read_file(written), test::read_file(golden_dir() / variant.golden))
            << format_name(variant.format);
    }
    // Nothing but the five files: no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5);
}

TEST(GpcGolden, EveryRecordIs128CharactersAndEndsWithCrLf) {
    const Statement statement = sample_statement();
    for (const Variant& variant : VARIANTS) {
        const std::string text = statement_to_gpc(statement, variant.format);
        // Together with the fatal check in the loop this keeps end from being npos, where end + 2
        // would wrap round and start the scan again.
        ASSERT_TRUE(text.ends_with("\r\n"));
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            EXPECT_EQ(code_point_count(text.substr(start, end - start)), 128u)
                << format_name(variant.format);
            start = end + 2;
        }
    }
}

TEST(GpcGolden, CsobSupplementaryRecordCarriesAZeroDate) {
    const std::string text = statement_to_gpc(sample_statement(), FORMAT_CSOB);
    std::size_t count = 0;
    for (std::string_view line : split_lines(text)) {
        if (line.starts_with("076")) {
            // Counted so that the checks inside the branch cannot be skipped silently if the
            // record type disappeared from the output.
            ++count;
            EXPECT_EQ(code_point_count(line), 128u);
            // Converted to code points first, because the offset 29 counts characters and accented
            // letters take more than one byte in UTF-8.
            EXPECT_EQ(to_u32(line).substr(29, 6), U"000000") << line;
            EXPECT_EQ(line.back(), ' ');
        }
    }
    EXPECT_EQ(count, 2u);
}

}  // namespace
}  // namespace vyp
