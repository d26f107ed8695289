#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "batch/convert.h"
#include "core/errors.h"
#include "output/cp1250.h"
#include "output/files.h"
#include "output/gpc.h"
#include "support/test_support.h"

namespace vyp {
namespace {

namespace fs = std::filesystem;

Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

Statement statement(std::string account = "19-2000145399", int number = 1) {
    Statement s{
        .source = "/tmp/leden.pdf",
        .year = 2024,
        .number = number,
        .period_start = make_date(2024, 1, 1),
        .period_end = make_date(2024, 1, 31),
        .account = std::move(account),
        .bank_code = "0300",
        .owner = "Firma s.r.o.",
        .currency = "CZK",
        .opening_balance = dec("100.00"),
        .closing_balance = dec("150.00"),
        .debit_total = dec("0.00"),
        .credit_total = dec("50.00"),
    };
    Transaction t{
        .date = make_date(2024, 1, 10),
        .label = "Příchozí úhrada",
        .identifier = "1",
        .amount = dec("50.00"),
        .balance = dec("150.00"),
    };
    t.counterparty = "Иван Петров → Praha";
    s.transactions.push_back(t);
    return s;
}

std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(OutputName, EveryFormat) {
    const Statement s = statement();
    const std::pair<OutputFormat, const char*> cases[] = {
        {FORMAT_CSOB, "19-2000145399_20240131_001_CSOB.GPC"},
        {FORMAT_CSAS, "19-2000145399_20240131_001_CSAS.GPC"},
        {FORMAT_RB, "24001_2000145399_CZK.GPC"},
        {FORMAT_FIO, "19-2000145399_20240131_001_FIO.GPC"},
        {FORMAT_KB, "19-2000145399_20240131_001_KB.GPC"},
        {FORMAT_UCB, "19-2000145399_20240131_001_UCB.ACE"},
    };
    for (const auto& [format, expected] : cases) {
        EXPECT_EQ(output_name(s, format), expected) << format_name(format);
    }
    EXPECT_EQ(output_name(s), "19-2000145399_20240131_001_CSOB.GPC");
}

TEST(OutputName, NumberYearAndShortAccounts) {
    EXPECT_EQ(output_name(statement("123-45678"), FORMAT_RB), "24001_123-45678_CZK.GPC");
    EXPECT_EQ(output_name(statement("19-2000145399", 1234), FORMAT_CSOB),
              "19-2000145399_20240131_1234_CSOB.GPC");
    Statement y2k = statement("2000145399", 7);
    y2k.year = 2005;
    EXPECT_EQ(output_name(y2k, FORMAT_RB), "05007_2000145399_CZK.GPC");
}

TEST(OutputName, AccountTextNeverLeavesTheTargetFolder) {
    EXPECT_EQ(output_name(statement("../../etc/x"), FORMAT_FIO),
              ".._.._etc_x_20240131_001_FIO.GPC");
    EXPECT_EQ(output_name(statement("a\\b:c*?\"<>|\n"), FORMAT_KB),
              "a_b_c________20240131_001_KB.GPC");
}

TEST(WriteStatement, CreatesTheWholeFolderPathAndWritesWindows1250) {
    test::TempDir dir;
    const fs::path target_dir = dir / "a" / "b" / "výstup";
    const fs::path written = write_statement(statement(), target_dir);
    EXPECT_EQ(written, target_dir / "19-2000145399_20240131_001_CSOB.GPC");
    const std::string bytes = test::read_file(written);
    ASSERT_EQ(bytes.size(), 3u * 130u);  // 074, 075 and 076, each with CR LF
    EXPECT_EQ(bytes.substr(130 + 97, 20), "???? ?????? ? Praha ");
    EXPECT_EQ(bytes.substr(260 + 35, 15),
              "P\xF8\xED"
              "choz\xED \xFAhrada");
    EXPECT_EQ(entries(target_dir), 1u);
}

TEST(WriteStatement, SecondWriteReplacesTheFirst) {
    test::TempDir dir;
    Statement s = statement();
    const fs::path first = write_statement(s, dir.path(), FORMAT_FIO);
    s.owner = "Jiná firma";
    const fs::path second = write_statement(s, dir.path(), FORMAT_FIO);
    EXPECT_EQ(first, second);
    EXPECT_EQ(test::read_file(second), encode_cp1250(statement_to_gpc(s, FORMAT_FIO)));
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(WriteStatement, StaleTemporaryFileIsReplacedNotFollowed) {
    test::TempDir dir;
    const fs::path target = dir / "19-2000145399_20240131_001_CSOB.GPC";
    // A leftover of an interrupted run, and a link planted where the temporary file goes.
    test::write_file(dir / "elsewhere.txt", "keep me");
    fs::create_symlink(dir / "elsewhere.txt", dir / "19-2000145399_20240131_001_CSOB.GPC.tmp");
    write_statement(statement(), dir.path());
    EXPECT_EQ(test::read_file(dir / "elsewhere.txt"), "keep me");
    EXPECT_EQ(test::read_file(target), encode_cp1250(statement_to_gpc(statement(), FORMAT_CSOB)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "19-2000145399_20240131_001_CSOB.GPC.tmp")));
}

TEST(WriteStatement, TotalsMismatchFailsBeforeTouchingTheDisk) {
    test::TempDir dir;
    Statement s = statement();
    s.credit_total = dec("60.00");
    EXPECT_THROW(write_statement(s, dir / "new"), ConversionError);
    EXPECT_FALSE(fs::exists(dir / "new"));
}

TEST(WriteStatement, RenderingFailureLeavesOnlyTheFolder) {
    test::TempDir dir;
    Statement s = statement();
    s.currency = "EUR";
    EXPECT_THROW(write_statement(s, dir / "eur"), ConversionError);
    EXPECT_TRUE(fs::is_directory(dir / "eur"));
    EXPECT_EQ(entries(dir / "eur"), 0u);
}

// Every file-system failure: the operating system's error comes through as a
// filesystem_error, an existing target stays whole and no temporary file remains.
class WriteFailure : public ::testing::Test {
  protected:
    void SetUp() override { test::write_file(target_, "OLD CONTENT"); }

    void expect_failure(const fs::path& target_dir, std::errc expected) {
        try {
            write_statement(statement(), target_dir);
            FAIL() << "no error";
        } catch (const ConversionError&) {
            FAIL() << "a file-system failure became a ConversionError";
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(error.code(), std::make_error_code(expected)) << error.what();
        }
    }

    test::TempDir dir_;
    fs::path target_ = dir_ / "19-2000145399_20240131_001_CSOB.GPC";
    fs::path temporary_ = dir_ / "19-2000145399_20240131_001_CSOB.GPC.tmp";
};

TEST_F(WriteFailure, TargetIsAFolder) {
    fs::remove(target_);
    fs::create_directory(target_);
    test::write_file(target_ / "inside.txt", "x");
    expect_failure(dir_.path(), std::errc::is_a_directory);
    EXPECT_EQ(test::read_file(target_ / "inside.txt"), "x");
    EXPECT_FALSE(fs::exists(temporary_));
}

TEST_F(WriteFailure, TargetFolderCannotBeCreated) {
    expect_failure(target_ / "sub", std::errc::not_a_directory);
    EXPECT_EQ(test::read_file(target_), "OLD CONTENT");
}

TEST_F(WriteFailure, NoTargetFolderGiven) {
    expect_failure(fs::path(), std::errc::invalid_argument);
    EXPECT_EQ(test::read_file(target_), "OLD CONTENT");
}

TEST_F(WriteFailure, ReadOnlyTargetFile) {
    fs::permissions(target_, fs::perms::owner_read | fs::perms::group_read);
    expect_failure(dir_.path(), std::errc::permission_denied);
    EXPECT_EQ(test::read_file(target_), "OLD CONTENT");
    EXPECT_FALSE(fs::exists(temporary_));
}

TEST_F(WriteFailure, TemporaryPathIsTakenByAFolder) {
    fs::create_directory(temporary_);
    test::write_file(temporary_ / "keep.txt", "x");
    expect_failure(dir_.path(), std::errc::is_a_directory);
    EXPECT_EQ(test::read_file(target_), "OLD CONTENT");
    EXPECT_EQ(test::read_file(temporary_ / "keep.txt"), "x");
}

TEST_F(WriteFailure, ReadOnlyFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser writes into read-only folders";
    }
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    expect_failure(dir_.path(), std::errc::permission_denied);
    fs::permissions(dir_.path(), fs::perms::owner_all);
    EXPECT_EQ(test::read_file(target_), "OLD CONTENT");
}

// In a child process: limits the file size so that writing fails as on a full disk,
// and exits 0 when write_statement reports exactly that failure.
[[noreturn]] void write_with_a_full_disk(const fs::path& target_dir) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
        write_statement(statement(), target_dir);
    } catch (const fs::filesystem_error& error) {
        std::exit(error.code() == std::make_error_code(std::errc::file_too_large) ? 0 : 3);
    }
    std::exit(4);
}

// The disk fills up while the temporary file is written: a file-size limit makes the
// kernel refuse the write exactly as a full disk would, in a child process.
TEST_F(WriteFailure, DiskFullDuringTheWrite) {
    EXPECT_EXIT(write_with_a_full_disk(dir_.path()), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(test::read_file(target_), "OLD CONTENT");
    EXPECT_FALSE(fs::exists(temporary_));
}

TEST(CollectPdfs, PdfNamesInConversionOrder) {
    test::TempDir dir;
    for (const char* name : {"c.pdf", "a.pdf", "B.PDF", "A.PDF", "x.Pdf", ".skryty.pdf",
                             "poznamky.txt", "výpis.pdf"}) {
        test::write_file(dir / name, "%PDF");
    }
    fs::create_directory(dir / "slozka.pdf");
    fs::create_directory(dir / "vnorena");
    test::write_file(dir / "vnorena" / "d.pdf", "%PDF");
    std::vector<std::string> names;
    for (const fs::path& pdf : collect_pdfs(dir.path())) {
        EXPECT_EQ(pdf.parent_path(), dir.path());
        names.push_back(path_to_utf8(pdf.filename()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.pdf", "c.pdf", "výpis.pdf", "A.PDF", "B.PDF"}));
}

TEST(CollectPdfs, MissingFolderIsAnOsError) {
    test::TempDir dir;
    EXPECT_THROW(collect_pdfs(dir / "missing"), fs::filesystem_error);
}

TEST(ConvertFile, CsobFixtureBecomesAGpcFile) {
    test::TempDir dir;
    const ConversionResult result =
        convert_file(test::fixture_pdf("csob/leden-2024.pdf"), dir / "out", FORMAT_CSOB, OCR_NEVER);
    EXPECT_EQ(result.written, dir / "out" / "19-2000145399_20240131_001_CSOB.GPC");
    EXPECT_GT(result.transaction_count, 0u);
    EXPECT_FALSE(result.used_ocr);
    const std::string bytes = test::read_file(result.written);
    EXPECT_TRUE(bytes.starts_with("0740000192000145399"));
    EXPECT_EQ(bytes.size() % 130, 0u);
}

TEST(ConvertFile, ParseFailuresPassThrough) {
    test::TempDir dir;
    test::write_file(dir / "broken.pdf", "not a pdf");
    EXPECT_THROW(convert_file(dir / "broken.pdf", dir / "out", FORMAT_CSOB, OCR_NEVER),
                 ConversionError);
    EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
}  // namespace vyp
