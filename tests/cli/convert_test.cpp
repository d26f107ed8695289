// vypisovna-cli convert and write, run as a separate process on real PDFs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "support/test_support.h"

namespace vyp {
namespace {

namespace fs = std::filesystem;
using test::run_cli;

// Kept apart from its folder because the program starts its report lines with the bare file name.
const std::string FIXTURE_NAME = "leden-2024.pdf";

std::string fixture() {
    return test::fixture_pdf("csob/" + FIXTURE_NAME).string();
}

std::string str(const fs::path& path) {
    return path.string();
}

TEST(CliConvert, EveryFormatByShortOrFullName) {
    struct Case {
        const char* option;
        const char* file;
    };
    // The names are built from the statement: account 19-2000145399, period end 2024-01-31 as
    // 20240131, number 1 as 001, then the bank. The rb name differs: 24001 is the year 24 followed
    // by the number 001, then the account without its prefix and the currency. The upper-case FIO
    // shows that the case of a short name does not matter.
    const Case cases[] = {
        {"csob", "19-2000145399_20240131_001_CSOB.GPC"},
        {"ČSOB GPC", "19-2000145399_20240131_001_CSOB.GPC"},
        {"csas", "19-2000145399_20240131_001_CSAS.GPC"},
        {"Česká spořitelna GPC", "19-2000145399_20240131_001_CSAS.GPC"},
        {"rb", "24001_2000145399_CZK.GPC"},
        {"FIO", "19-2000145399_20240131_001_FIO.GPC"},
        {"kb", "19-2000145399_20240131_001_KB.GPC"},
    };
    // One folder serves all cases, so the second spelling of a format meets the file of the first
    // and must still report the same name.
    test::TempDir dir;
    for (const Case& c : cases) {
        const auto result = run_cli(
            {"convert", "-f", c.option, "--ocr-mode", "never", "-o", str(dir.path()), fixture()});
        EXPECT_EQ(result.status, 0) << c.option << result.err;
        EXPECT_EQ(result.out, FIXTURE_NAME + ": " + c.file + " (12 položek)\n") << c.option;
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(fs::is_regular_file(dir / c.file)) << c.option;
    }
}

TEST(CliConvert, GeminiGivesAnAceFile) {
    test::TempDir dir;
    const auto result =
        run_cli({"convert", "-f", "ucb", "--ocr-mode", "never", "-o", str(dir.path()), fixture()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, FIXTURE_NAME + ": 19-2000145399_20240131_001_UCB.ACE (12 položek)\n");
    // A GPC file starts with a record of digits; this one must start with the basic header block
    // of a SWIFT message.
    EXPECT_TRUE(test::read_file(dir / "19-2000145399_20240131_001_UCB.ACE").starts_with("{1:F01"));
}

// The folder holds a good file, a broken one, a good one with an upper-case extension and a text
// file. The broken one makes the status 1 but does not keep c.PDF from being converted.
TEST(CliConvert, FolderRunGoesOnPastAFailedFile) {
    test::TempDir dir;
    fs::create_directory(dir / "in");
    fs::copy_file(fixture(), dir / "in" / "a.pdf");
    test::write_file(dir / "in" / "b.pdf", "to není PDF");
    fs::copy_file(fixture(), dir / "in" / "c.PDF");
    test::write_file(dir / "in" / "poznamka.txt", "x");
    // No -f is given, so the names below also fix the default format, and the folder out does not
    // exist before the run.
    const auto result =
        run_cli({"convert", "--ocr-mode", "never", "-o", str(dir / "out"), str(dir / "in")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "a.pdf: 19-2000145399_20240131_001_CSOB.GPC (12 položek)\n"
              "c.PDF: 19-2000145399_20240131_001_CSOB.GPC (12 položek)\n");
    EXPECT_TRUE(result.err.starts_with("b.pdf: CHYBA: ")) << result.err;
    // One line in all: the text file is passed over without a word.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    // Record type 074, then the account in 16 digits: prefix 19 filled up to 000019, followed by
    // 2000145399.
    EXPECT_TRUE(test::read_file(dir / "out" / "19-2000145399_20240131_001_CSOB.GPC")
                    .starts_with("0740000192000145399"));
}

TEST(CliConvert, MissingPathsAndEmptyFoldersFail) {
    test::TempDir dir;
    fs::create_directory(dir / "prazdna");
    const auto result =
        run_cli({"convert", "-o", str(dir.path()), str(dir / "prazdna"), str(dir / "nic.pdf")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // These two lines start with the path as it was given, not with the bare file name, and they
    // follow the order of the arguments.
    EXPECT_EQ(result.err, str(dir / "prazdna") + ": CHYBA: Ve složce nejsou žádné PDF soubory.\n" +
                              str(dir / "nic.pdf") + ": CHYBA: Soubor ani složka neexistuje.\n");
}

TEST(CliConvert, UnwritableTargetIsReportedPerFile) {
    test::TempDir dir;
    // A plain file stands where the target's parent folder should be. Creating a folder below it
    // fails for every user, even for root, which a folder without write permission would not
    // ensure.
    test::write_file(dir / "soubor", "x");
    const auto result =
        run_cli({"convert", "--ocr-mode", "never", "-o", str(dir / "soubor" / "out"), fixture()});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.starts_with(FIXTURE_NAME + ": CHYBA: ")) << result.err;
    // The system's own reason must be part of the message.
    EXPECT_NE(result.err.find("Not a directory"), std::string::npos) << result.err;
}

TEST(CliConvert, HugeAmountsAreReportedPerFile) {
    test::TempDir dir;
    std::string text = test::fixture_text("csob/leden-2024.txt");
    // Both credits can be read, only their sum is out of range, so the failure comes from adding
    // them up and not from reading a number.
    for (const std::string printed : {"12 000,00", "35 200,00"}) {
        text.replace(text.find(printed), printed.size(), std::string(36, '9') + ",00");
    }
    const auto pdf = test::make_pdf(text, dir / "velke.pdf");
    const auto result =
        run_cli({"convert", "--ocr-mode", "never", "-o", str(dir / "out"), str(pdf), fixture()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "velke.pdf: CHYBA: Součet částek výpisu je příliš velký, program s ním "
              "neumí počítat.\n");
    // The file after the failed one is still converted.
    EXPECT_EQ(result.out, FIXTURE_NAME + ": 19-2000145399_20240131_001_CSOB.GPC (12 položek)\n");
}

TEST(CliConvert, WritesIntoTheCurrentFolderByDefault) {
    test::TempDir dir;
    // The folder is changed in a child shell, so the test process keeps its own. The word sh fills
    // $0 and the paths become $1 to $3, which keeps spaces in them harmless. The program and the
    // PDF are used after the cd, so their paths must not be relative.
    const auto result =
        test::run_command({"/bin/sh", "-c", "cd \"$1\" && \"$2\" convert --ocr-mode never \"$3\"",
                           "sh", str(dir.path()), VYP_CLI_PATH, fixture()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "19-2000145399_20240131_001_CSOB.GPC"));
}

// Several files at once print the same lines, in the same order, as one at a time.
TEST(CliConvert, ParallelRunPrintsTheSameLines) {
    test::TempDir dir;
    fs::create_directories(dir / "in");
    const char* fixtures[] = {"csob/leden-2024.pdf", "fio/brezen-2025.pdf", "kb/brezen-2025.pdf",
                              "ucb/leden-2025.pdf"};
    // Good and broken files take turns (0a, 0b, 1a, 1b and so on), so a worker that finishes early
    // would show up as a swapped line.
    for (int i = 0; i < 4; ++i) {
        fs::copy_file(test::fixture_pdf(fixtures[i]), dir / "in" / (std::to_string(i) + "a.pdf"));
        test::write_file(dir / "in" / (std::to_string(i) + "b.pdf"), "není PDF");
    }
    const auto one = run_cli({"convert", "-j", "1", "--ocr-mode", "never", "-o", str(dir / "1"),
                              str(dir / "in"), str(dir / "chybi.pdf")});
    // Each run has its own target folder, so the second does not find the files of the first.
    const auto three = run_cli({"convert", "-j", "3", "--ocr-mode", "never", "-o", str(dir / "3"),
                                str(dir / "in"), str(dir / "chybi.pdf")});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(three.status, 1);
    EXPECT_EQ(three.out, one.out);
    EXPECT_EQ(three.err, one.err);
    // Four converted files, four lines; this also rules out that the two outputs are equal only
    // because both are empty.
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 4);
}

// SIGTERM (like Ctrl+C) lets the file in work finish, begins no other and leaves no
// temporary file behind.
TEST(CliConvert, InterruptFinishesTheFileInWork) {
    test::TempDir dir;
    fs::create_directories(dir / "in");
    // Scans read with OCR take long enough for the signal to arrive while the run is still going
    // on.
    const char* scans[] = {"csas/duben-2025.scan.pdf", "rb/duben-2025.scan.pdf",
                           "csob/brezen-2024.scan.pdf"};
    for (int i = 0; i < 3; ++i) {
        fs::copy_file(test::fixture_pdf(scans[i]), dir / "in" / (std::to_string(i) + ".pdf"));
    }
    // The shell starts the program in the background, signals it after a second and prints the
    // status that wait returns.
    const auto result = test::run_command(
        {"/bin/sh", "-c",
         "\"$1\" convert -j 1 --ocr-mode always -o \"$2\" \"$3\" & pid=$!; sleep 1; "
         "kill -TERM $pid; wait $pid; echo \"status $?\"",
         "sh", VYP_CLI_PATH, str(dir / "out"), str(dir / "in")});
    // A process killed by SIGTERM would give 143, which is 128 + 15. The 130 therefore shows that
    // the program caught the signal and ended by itself, with the status usual for Ctrl+C.
    EXPECT_NE(result.out.find("status 130"), std::string::npos) << result.out << result.err;
    EXPECT_NE(result.err.find("Převod zastaven"), std::string::npos) << result.err;
    std::size_t written = 0;
    for (const auto& entry : fs::directory_iterator(dir / "out")) {
        // A temporary file left behind would show here by its extension.
        EXPECT_EQ(entry.path().extension(), ".GPC") << entry.path();
        ++written;
    }
    // At least one file proves that the one in work was finished, fewer than three that the run
    // did stop.
    EXPECT_GE(written, 1u);
    EXPECT_LT(written, 3u);
    // One line per written file (its fields to check indented under it) and the status.
    std::size_t lines = 0;
    for (const std::string_view line : split_lines(result.out)) {
        lines += line.starts_with("    ") ? 0 : 1;
    }
    // With one file written that makes two lines: the file's own and the status printed by the
    // shell.
    EXPECT_EQ(lines, written + 1) << result.out;
}

// A scan whose totals agree but whose fields fail a plausibility check is written, and its
// line says which fields to check; the exit status stays that of a converted file.
TEST(CliConvert, ScanWithDoubtfulFieldsSaysWhichToCheck) {
    test::TempDir dir;
    const auto result = run_cli({"convert", "--ocr-mode", "always", "-o", str(dir / "out"),
                                 test::fixture_pdf("csob/brezen-2024.scan.pdf").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    // The summary line counts the doubtful fields, and the indented line below it gives the row
    // and the reason for the one found here.
    EXPECT_EQ(result.out,
              "brezen-2024.scan.pdf: 19-2000145399_20240331_003_CSOB.GPC (OCR) (4 položek) – "
              "k ověření: 1 údaj\n"
              "    řádek 3: Číslo protiúčtu neprojde kontrolou podle modulo 11.\n");
    EXPECT_TRUE(fs::exists(dir / "out" / "19-2000145399_20240331_003_CSOB.GPC"));
}

TEST(CliConvert, UsageErrors) {
    // Where a PDF is given it is a good one, so the fault lies in the options alone: an unknown
    // format, mode or option, an option without its value, a worker count that is zero or a word.
    // The write command needs a format, a target and a file, and each of its cases leaves out one.
    // That statement.json does not exist plays no part, as the status is 2 and not 1.
    const std::vector<std::vector<std::string>> cases = {
        {"convert"},
        {"convert", "-f", "pdf", fixture()},
        {"convert", "--ocr-mode", "sometimes", fixture()},
        {"convert", "--verbose", fixture()},
        {"convert", fixture(), "-o"},
        {"convert", "-j", "0", fixture()},
        {"convert", "-j", "dva", fixture()},
        {"write", "-f", "csob", "statement.json"},
        {"write", "-o", "out", "statement.json"},
        {"write", "-f", "csob", "-o", "out"},
    };
    for (const auto& args : cases) {
        const auto result = run_cli(args);
        EXPECT_EQ(result.status, 2) << args.back();
        EXPECT_NE(result.err.find("Použití: vypisovna-cli"), std::string::npos);
    }
}

// A locked PDF opens with the password from --password-file (its first line) or from the
// environment; the file wins over the environment.
TEST(CliPasswords, PasswordComesFromAFileOrTheEnvironment) {
    test::TempDir dir;
    const fs::path locked = test::make_locked_pdf(fixture(), dir / "zamceny.pdf", "spravne heslo");
    test::write_file(dir / "heslo.txt", "spravne heslo\n");
    // The carriage return must go together with the line feed, and the second line must not become
    // part of the password.
    test::write_file(dir / "heslo-crlf.txt", "spravne heslo\r\ndalsi radek\n");
    test::write_file(dir / "spatne.txt", "spatne");
    const std::string written = "19-2000145399_20240131_001_CSOB.GPC";
    const std::string locked_message =
        "zamceny.pdf: CHYBA: PDF nelze načíst: PDF je chráněno heslem";
    const std::string wrong_message =
        "zamceny.pdf: CHYBA: PDF nelze načíst: heslo k PDF není správné";
    // An empty err means that the text of standard error is not compared; otherwise it must occur
    // somewhere in it. The case with the right password in the environment and a wrong one in the
    // file shows which of the two wins: it has to fail. An unreadable password file ends with 1,
    // as a failed conversion does, and not with 2.
    const struct {
        std::string environment;  // VYPISOVNA_PDF_PASSWORD, empty: unset
        std::vector<std::string> options;
        int status;
        std::string err;
    } cases[] = {
        {"", {}, 1, locked_message},
        {"", {"--password-file", str(dir / "heslo.txt")}, 0, ""},
        {"", {"--password-file=" + str(dir / "heslo-crlf.txt")}, 0, ""},
        {"spravne heslo", {}, 0, ""},
        {"spravne heslo", {"--password-file", str(dir / "spatne.txt")}, 1, wrong_message},
        {"",
         {"--password-file", str(dir / "chybi.txt")},
         1,
         "Soubor s heslem nelze přečíst: " + str(dir / "chybi.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment + " " + (c.options.empty() ? "" : c.options.back()));
        // A file left by an earlier case would make the check for the written file below
        // meaningless.
        fs::remove_all(dir / "out");
        // The variable is removed first, so a value set in the tester's own environment cannot
        // open the PDF in the cases that expect it locked. The order matters to env: its options,
        // then assignments, then the command.
        std::vector<std::string> command{"/usr/bin/env", "-u", "VYPISOVNA_PDF_PASSWORD"};
        if (!c.environment.empty()) {
            command.push_back("VYPISOVNA_PDF_PASSWORD=" + c.environment);
        }
        command.insert(command.end(),
                       {VYP_CLI_PATH, "convert", "--ocr-mode", "never", "-o", str(dir / "out")});
        command.insert(command.end(), c.options.begin(), c.options.end());
        command.push_back(str(locked));
        const auto result = test::run_command(command);
        EXPECT_EQ(result.status, c.status) << result.err;
        // The output exists exactly when the run succeeded.
        EXPECT_EQ(fs::exists(dir / "out" / written), c.status == 0);
        if (!c.err.empty()) {
            EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        }
        // The password must not appear on either stream, whether it was right, wrong or came from
        // a file.
        EXPECT_EQ(result.err.find("spravne heslo"), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("spravne heslo"), std::string::npos) << result.out;
    }

    // The reading commands take the same option.
    const auto parsed = run_cli(
        {"parse", "--ocr-mode", "never", "--password-file", str(dir / "heslo.txt"), str(locked)});
    EXPECT_EQ(parsed.status, 0) << parsed.err;
    EXPECT_NE(parsed.out.find("\"transactions\""), std::string::npos);
    const auto text = run_cli({"text", "--password-file", str(dir / "heslo.txt"), str(locked)});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Období:"), std::string::npos);
}

// Other users of the machine can read a command line, so a password there is refused
// without being repeated.
TEST(CliPasswords, PasswordOnTheCommandLineIsRefused) {
    // Both spellings are needed: in the second one the password is part of the option's own word,
    // so a message that repeats an unknown option would print it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"convert", "--password", "tajne123", fixture()},
          std::vector<std::string>{"parse", "--password=tajne123", fixture()}}) {
        const auto result = run_cli(args);
        EXPECT_EQ(result.status, 2);
        // The refusal has to name both accepted ways, the file and the environment variable.
        EXPECT_NE(result.err.find("--password-file SOUBOR nebo proměnnou prostředí "
                                  "VYPISOVNA_PDF_PASSWORD"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(result.err.find("tajne123"), std::string::npos) << result.err;
    }
}

// Goes from PDF to bank file by two ways, directly with convert and through the JSON of parse with
// write. Equal bytes show that the JSON carries everything this format needs.
TEST(CliWrite, WritesTheStatementOfParse) {
    test::TempDir dir;
    const auto parsed = run_cli({"parse", "--ocr-mode", "never", fixture()});
    ASSERT_EQ(parsed.status, 0) << parsed.err;
    test::write_file(dir / "vypis.json", parsed.out);
    // The two results have the same name, so they go to separate folders, a and b.
    const auto converted =
        run_cli({"convert", "-f", "kb", "--ocr-mode", "never", "-o", str(dir / "a"), fixture()});
    ASSERT_EQ(converted.status, 0) << converted.err;

    const auto written =
        run_cli({"write", "-f", "kb", "-o", str(dir / "b"), str(dir / "vypis.json")});
    EXPECT_EQ(written.status, 0) << written.err;
    const fs::path file = dir / "b" / "19-2000145399_20240131_001_KB.GPC";
    // Unlike convert, write prints the whole path and nothing about the entries.
    EXPECT_EQ(written.out, str(file) + "\n");
    EXPECT_EQ(test::read_file(file),
              test::read_file(dir / "a" / "19-2000145399_20240131_001_KB.GPC"));
}

TEST(CliWrite, BadStatementsFailWithTheirMessage) {
    test::TempDir dir;
    const auto parsed = run_cli({"parse", "--ocr-mode", "never", fixture()});
    ASSERT_EQ(parsed.status, 0);
    std::string wrong_total = parsed.out;
    // The text includes the key and the single space after the colon, so it depends on how parse
    // lays out its JSON; the assertion below reports a change there before replace is reached.
    const std::string credit = "\"credit_total\": \"87200.00\"";
    ASSERT_NE(wrong_total.find(credit), std::string::npos);
    // One hundredth too much, while the entries stay as they were: the total in the file has to be
    // checked against their sum.
    wrong_total.replace(wrong_total.find(credit), credit.size(), "\"credit_total\": \"87200.01\"");
    test::write_file(dir / "soucty.json", wrong_total);
    test::write_file(dir / "zlomeny.json", "{\"year\": ");

    const auto totals =
        run_cli({"write", "-f", "csob", "-o", str(dir / "out"), str(dir / "soucty.json")});
    EXPECT_EQ(totals.status, 1);
    EXPECT_TRUE(totals.err.starts_with("Kontrola součtů selhala: ")) << totals.err;
    // The totals are checked before the target is touched, so not even the folder is created.
    EXPECT_FALSE(fs::exists(dir / "out"));

    const auto broken =
        run_cli({"write", "-f", "csob", "-o", str(dir / "out"), str(dir / "zlomeny.json")});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, "Soubor " + str(dir / "zlomeny.json") + " není platný JSON.\n");

    // Amounts whose sum leaves the range: a sentence, never an abort.
    std::string huge = parsed.out;
    // The quotes are part of the search, so only a whole amount matches and not the end of a
    // longer one.
    for (const std::string amount : {"\"12000.00\"", "\"35200.00\""}) {
        ASSERT_NE(huge.find(amount), std::string::npos) << amount;
        huge.replace(huge.find(amount), amount.size(), "\"" + std::string(36, '9') + ".00\"");
    }
    test::write_file(dir / "velke.json", huge);
    const auto too_large =
        run_cli({"write", "-f", "csob", "-o", str(dir / "out"), str(dir / "velke.json")});
    EXPECT_EQ(too_large.status, 1);
    // The credit total still says 87200.00, yet the message must be about the sum that is too
    // large and not about totals that differ.
    EXPECT_EQ(too_large.err,
              "Součet částek výpisu je příliš velký, program s ním neumí počítat.\n");
    EXPECT_EQ(too_large.out, "");
    EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
}  // namespace vyp
