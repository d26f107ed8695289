/*
 * Exercises the path from a statement to a finished file on disk: the output name, the rendering
 * and encoding, the write through a temporary file, and the conversion of PDFs around it. The
 * write tests compare the target's bytes and the names left in its folder, so a damaged target and
 * a stray temporary file both show up. Failures are provoked with real permissions, links and
 * file-size limits. Some conversions run the command-line program in child processes, started by
 * start_cli and collected by finish, which have to be used as a pair.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <barrier>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/convert.h"
#include "core/errors.h"
#include "output/cp1250.h"
#include "output/files.h"
#include "output/gpc.h"
#include "support/test_support.h"

namespace vyp {
namespace {

namespace fs = std::filesystem;

// The parse result is dereferenced unchecked, so the text must be a valid number.
Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

// A statement whose sums agree: 100.00 opening + 50.00 credit - 0.00 debit = 150.00 closing. Tests
// that change one of these amounts break that balance. Account, period end and number are what
// TARGET_NAME is made of, so changing a default here changes the expected names below.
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
    // Cyrillic letters and the arrow have no place in Windows-1250, so the written file must show
    // question marks for them.
    t.counterparty = "Иван Петров → Praha";
    s.transactions.push_back(t);
    return s;
}

// Counts the direct children, subfolders included, without descending into them.
std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The names in a folder: a leftover temporary file of any name shows up here.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(path_to_utf8(entry.path().filename()));
    }
    return names;
}

// The name that the default statement() gets in the default format. The fixture
// csob/leden-2024.pdf converts to the same name, so the command-line tests use it too.
const std::string TARGET_NAME = "19-2000145399_20240131_001_CSOB.GPC";

TEST(OutputName, EveryFormat) {
    const Statement s = statement();
    // RB has a scheme of its own: two digits of the year and three of the number (24 + 001), the
    // account, here without its prefix 19, and the currency. The others join account, period end,
    // number and a format suffix, and UCB ends in .ACE.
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
    // Here the prefix stays: 123-45678 is kept whole, while 19-2000145399 above lost its 19.
    EXPECT_EQ(output_name(statement("123-45678"), FORMAT_RB), "24001_123-45678_CZK.GPC");
    // Three digits are a minimum width: 1 becomes 001, but 1234 is not cut.
    EXPECT_EQ(output_name(statement("19-2000145399", 1234), FORMAT_CSOB),
              "19-2000145399_20240131_1234_CSOB.GPC");
    Statement y2k = statement("2000145399", 7);
    // The year field gives the leading digits, not the period end, which is still in 2024: 2005
    // and number 7 make 05 + 007.
    y2k.year = 2005;
    EXPECT_EQ(output_name(y2k, FORMAT_RB), "05007_2000145399_CZK.GPC");
}

TEST(OutputName, AccountTextNeverLeavesTheTargetFolder) {
    // Replacing the slashes is enough to keep this a single file name; the dots may stay, since
    // ".." is harmless inside a longer name.
    EXPECT_EQ(output_name(statement("../../etc/x"), FORMAT_FIO),
              ".._.._etc_x_20240131_001_FIO.GPC");
    // Backslash and colon become one underscore each. The seven characters after the c, the
    // newline among them, become seven more, and the eighth underscore is the usual separator
    // before the date.
    EXPECT_EQ(output_name(statement("a\\b:c*?\"<>|\n"), FORMAT_KB),
              "a_b_c________20240131_001_KB.GPC");
}

TEST(WriteStatement, CreatesTheWholeFolderPathAndWritesWindows1250) {
    test::TempDir dir;
    // None of the three folders exists yet, and the last one has a non-ASCII name.
    const fs::path target_dir = dir / "a" / "b" / "výstup";
    const fs::path written = write_statement(statement(), target_dir);
    EXPECT_EQ(written, target_dir / "19-2000145399_20240131_001_CSOB.GPC");
    const std::string bytes = test::read_file(written);
    ASSERT_EQ(bytes.size(), 3u * 130u);  // 074, 075 and 076, each with CR LF
    // The 075 record starts at byte 130 and this field at offset 97 in it. The name has 19
    // characters and is padded to 20, which shows that the width counts characters and not UTF-8
    // bytes.
    EXPECT_EQ(bytes.substr(130 + 97, 20), "???? ?????? ? Praha ");
    // The 076 record starts at 260; its label takes 15 bytes for 15 characters. The literal is
    // split so that the c is not read as part of the hex escape before it.
    EXPECT_EQ(bytes.substr(260 + 35, 15),
              "P\xF8\xED"
              "choz\xED \xFAhrada");
    EXPECT_EQ(entries(target_dir), 1u);
}

TEST(WriteStatement, SecondWriteReplacesTheFirst) {
    test::TempDir dir;
    Statement s = statement();
    const fs::path first = write_statement(s, dir.path(), FORMAT_FIO);
    // The owner is not part of the name, so the second write gets the same path but different
    // content.
    s.owner = "Jiná firma";
    const fs::path second = write_statement(s, dir.path(), FORMAT_FIO);
    EXPECT_EQ(first, second);
    EXPECT_EQ(test::read_file(second), encode_cp1250(statement_to_gpc(s, FORMAT_FIO)));
    EXPECT_EQ(entries(dir.path()), 1u);
}

// Older versions wrote through "{target}.tmp"; whatever stands there now (a leftover, a
// planted link, a folder, or the file of an older version writing at this moment) is
// neither followed nor touched.
TEST(WriteStatement, OlderTemporaryNameIsLeftAlone) {
    enum class Thing { File, LinkToAFile, DanglingLink, Folder };
    const std::pair<Thing, const char*> cases[] = {
        {Thing::File, "half-written file"},
        {Thing::LinkToAFile, "link to another file"},
        {Thing::DanglingLink, "link to nothing"},
        {Thing::Folder, "folder"},
    };
    for (const auto& [thing, what] : cases) {
        SCOPED_TRACE(what);
        test::TempDir dir;
        // A fixed name that anyone could predict from the target, which is why each kind of
        // obstacle can be set up here in advance.
        const fs::path old_temporary = dir / (TARGET_NAME + ".tmp");
        test::write_file(dir / "elsewhere.txt", "keep me");
        switch (thing) {
            case Thing::File:
                test::write_file(old_temporary, "0740000");
                break;
            case Thing::LinkToAFile:
                fs::create_symlink(dir / "elsewhere.txt", old_temporary);
                break;
            case Thing::DanglingLink:
                fs::create_symlink(dir / "nowhere.txt", old_temporary);
                break;
            case Thing::Folder:
                fs::create_directory(old_temporary);
                test::write_file(old_temporary / "inside.txt", "x");
                break;
        }
        EXPECT_EQ(write_statement(statement(), dir.path()), dir / TARGET_NAME);
        EXPECT_EQ(test::read_file(dir / TARGET_NAME),
                  encode_cp1250(statement_to_gpc(statement(), FORMAT_CSOB)));
        // In the link case this shows that nothing was written through the link.
        EXPECT_EQ(test::read_file(dir / "elsewhere.txt"), "keep me");
        EXPECT_EQ(names_in(dir.path()),
                  (std::set<std::string>{TARGET_NAME, TARGET_NAME + ".tmp", "elsewhere.txt"}));
        switch (thing) {
            case Thing::File:
                EXPECT_EQ(test::read_file(old_temporary), "0740000");
                break;
            case Thing::LinkToAFile:
            case Thing::DanglingLink:
                // is_symlink looks at the link itself, so it holds for the dangling one as well.
                EXPECT_TRUE(fs::is_symlink(old_temporary));
                break;
            case Thing::Folder:
                EXPECT_EQ(test::read_file(old_temporary / "inside.txt"), "x");
                break;
        }
    }
}

TEST(TemporaryName, FreshRandomNameNextToTheTarget) {
    test::TempDir dir;
    const fs::path target = dir / "výpis" / TARGET_NAME;
    // The dots of the target name are turned into [.] so that they match only themselves. The rest
    // demands twelve hex digits between the target name and .tmp.
    const std::regex shape(std::regex_replace(TARGET_NAME, std::regex("[.]"), "[.]") +
                           "[.][0-9a-f]{12}[.]tmp");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const fs::path temporary = detail::temporary_name(target);
        // Staying in the target's folder keeps both names on one file system, where a rename can
        // replace the target in a single step.
        EXPECT_EQ(temporary.parent_path(), target.parent_path());
        const std::string name = path_to_utf8(temporary.filename());
        EXPECT_TRUE(std::regex_match(name, shape)) << name;
        seen.insert(name);
    }
    // Twelve hex digits give 2^48 names, so a repeat among 1000 evenly drawn ones is about a two
    // in a billion chance; a failure here points to poor randomness.
    EXPECT_EQ(seen.size(), 1000u);
}

// A temporary name that turns out taken is passed over for the next one: O_EXCL never
// writes into, through or over what stands there.
TEST(TemporaryName, TakenNamesAreSkippedNeverFollowed) {
    test::TempDir dir;
    const fs::path target = dir / TARGET_NAME;
    test::write_file(dir / "elsewhere.txt", "keep me");
    const std::vector<std::string> taken = {"taken.file", "taken.link", "taken.dangling",
                                            "taken.folder"};
    test::write_file(dir / "taken.file", "someone else's");
    fs::create_symlink(dir / "elsewhere.txt", dir / "taken.link");
    fs::create_symlink(dir / "nowhere.txt", dir / "taken.dangling");
    fs::create_directory(dir / "taken.folder");
    std::vector<fs::path> names;
    for (const std::string& name : taken) {
        names.push_back(dir / name);
    }
    // The free name comes last, so the write has to pass over four different obstacles before it
    // succeeds.
    names.push_back(dir / "free.tmp");
    std::size_t asked = 0;
    detail::replace_file(target, "NEW CONTENT", [&](const fs::path& for_target) {
        EXPECT_EQ(for_target, target);
        // at() throws when a sixth name is asked for, so a runaway retry ends the test instead of
        // reading past the list.
        return names.at(asked++);
    });
    // One request for each attempt: four refusals and the fifth name that works.
    EXPECT_EQ(asked, names.size());
    EXPECT_EQ(test::read_file(target), "NEW CONTENT");
    EXPECT_EQ(test::read_file(dir / "taken.file"), "someone else's");
    EXPECT_EQ(test::read_file(dir / "elsewhere.txt"), "keep me");
    EXPECT_TRUE(fs::is_symlink(dir / "taken.link"));
    EXPECT_TRUE(fs::is_symlink(dir / "taken.dangling"));
    EXPECT_TRUE(fs::is_empty(dir / "taken.folder"));
    // free.tmp is missing from the list on purpose: after success the temporary name must be gone.
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{TARGET_NAME, "elsewhere.txt", "taken.file", "taken.link",
                                     "taken.dangling", "taken.folder"}));
}

TEST(WriteStatement, TotalsMismatchFailsBeforeTouchingTheDisk) {
    test::TempDir dir;
    Statement s = statement();
    // Now 100.00 + 60.00 gives 160.00 against a closing balance of 150.00. The missing folder
    // below proves that the totals are checked before the folder is created.
    s.credit_total = dec("60.00");
    EXPECT_THROW(write_statement(s, dir / "new"), ConversionError);
    EXPECT_FALSE(fs::exists(dir / "new"));
}

TEST(WriteStatement, RenderingFailureLeavesOnlyTheFolder) {
    test::TempDir dir;
    Statement s = statement();
    // The sums still agree, so the failure comes later than in the test above, after the folder
    // was created but before any file appeared in it.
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

    // FAIL() returns from this helper only, so the calling test still goes on to check what is
    // left on disk. Two error codes are equal only if their categories match too, so the error has
    // to carry the generic category and not just the right number.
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
    // Its initializer reads dir_, so dir_ must be declared first.
    fs::path target_ = dir_ / TARGET_NAME;
};

TEST_F(WriteFailure, TargetIsAFolder) {
    // SetUp has put a file there, which must go before a folder can take its name.
    fs::remove(target_);
    fs::create_directory(target_);
    test::write_file(target_ / "inside.txt", "x");
    expect_failure(dir_.path(), std::errc::is_a_directory);
    EXPECT_EQ(test::read_file(target_ / "inside.txt"), "x");
    EXPECT_EQ(names_in(dir_.path()), std::set<std::string>{TARGET_NAME});
}

TEST_F(WriteFailure, TargetFolderCannotBeCreated) {
    // target_ is a regular file, so no folder can be made beneath it.
    expect_failure(target_ / "sub", std::errc::not_a_directory);
    EXPECT_EQ(test::read_file(target_), "OLD CONTENT");
}

TEST_F(WriteFailure, NoTargetFolderGiven) {
    // An empty folder path must be refused, not taken as the current folder.
    expect_failure(fs::path(), std::errc::invalid_argument);
    EXPECT_EQ(test::read_file(target_), "OLD CONTENT");
}

TEST_F(WriteFailure, ReadOnlyTargetFile) {
    // Replacing a file by renaming asks for write permission on its folder, not on the file
    // itself. The folder is writable here, so the refusal has to come from a check of the old
    // file.
    fs::permissions(target_, fs::perms::owner_read | fs::perms::group_read);
    expect_failure(dir_.path(), std::errc::permission_denied);
    EXPECT_EQ(test::read_file(target_), "OLD CONTENT");
    EXPECT_EQ(names_in(dir_.path()), std::set<std::string>{TARGET_NAME});
}

// Should every name asked for be taken, the write gives up with the last refusal and
// leaves what stands there alone.
TEST_F(WriteFailure, EveryTemporaryNameIsTaken) {
    const fs::path taken = dir_ / "taken.tmp";
    fs::create_directory(taken);
    test::write_file(taken / "keep.txt", "x");
    std::size_t asked = 0;
    try {
        // The same taken name comes back on each request, so the loop ends only if the number of
        // attempts is limited.
        detail::replace_file(target_, "NEW CONTENT", [&](const fs::path&) {
            ++asked;
            return taken;
        });
        FAIL() << "no error";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::file_exists)) << error.what();
        // The error names the temporary file that could not be created, not the target.
        EXPECT_EQ(error.path1(), taken);
        EXPECT_NE(std::string(error.what()).find("Dočasný soubor nelze vytvořit"),
                  std::string::npos)
            << error.what();
    }
    // The exact limit is left open; giving up at the first refusal would be wrong, though.
    EXPECT_GT(asked, 1u);
    EXPECT_EQ(test::read_file(target_), "OLD CONTENT");
    EXPECT_EQ(test::read_file(taken / "keep.txt"), "x");
    EXPECT_EQ(names_in(dir_.path()), (std::set<std::string>{TARGET_NAME, "taken.tmp"}));
}

TEST_F(WriteFailure, ReadOnlyFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser writes into read-only folders";
    }
    // The execute bit stays so that files inside can still be reached; only creating, renaming and
    // removing entries is blocked.
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    expect_failure(dir_.path(), std::errc::permission_denied);
    // Write permission has to come back before the test ends, or the folder's content could not be
    // removed.
    fs::permissions(dir_.path(), fs::perms::owner_all);
    EXPECT_EQ(test::read_file(target_), "OLD CONTENT");
}

// In a child process: limits the file size so that writing fails as on a full disk,
// and exits 0 when write_statement reports exactly that failure. SIGXFSZ is left as the
// process has it: write_statement itself keeps the signal from killing the program.
[[noreturn]] void write_with_a_full_disk(const fs::path& target_dir, rlim_t size) {
    const rlimit limit{size, size};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
        write_statement(statement(), target_dir);
    } catch (const fs::filesystem_error& error) {
        // Exit code 3 means a different file-system error and 4 below means that the write
        // succeeded despite the limit; the parent expects 0.
        std::exit(error.code() == std::make_error_code(std::errc::file_too_large) ? 0 : 3);
    }
    std::exit(4);
}

// The disk fills up while the temporary file is written: a file-size limit makes the
// kernel refuse the write exactly as a full disk would, in a child process; the limit
// falls before the first byte, inside a record and one byte short of the whole file.
TEST_F(WriteFailure, DiskFullDuringTheWrite) {
    const std::size_t whole = encode_cp1250(statement_to_gpc(statement(), FORMAT_CSOB)).size();
    // The file has 3 * 130 = 390 bytes, so the limits are 0, 100 (within the first record) and
    // 389.
    for (const rlim_t size : {rlim_t{0}, rlim_t{100}, rlim_t{whole - 1}}) {
        SCOPED_TRACE(size);
        // The limit applies to the child alone. The parent keeps its own and then inspects what
        // the child left in the folder.
        EXPECT_EXIT(write_with_a_full_disk(dir_.path(), size), ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(test::read_file(target_), "OLD CONTENT");
        EXPECT_EQ(names_in(dir_.path()), std::set<std::string>{TARGET_NAME});
    }
}

// Several conversions of one statement into one folder at once: every write succeeds,
// the file is whole and no temporary file is left over.
TEST(WriteStatement, ConcurrentWritersOfOneTarget) {
    constexpr int WRITERS = 8;
    constexpr int ROUNDS = 40;
    test::TempDir dir;
    const Statement s = statement();
    // A single undisturbed write gives the bytes that each round is compared with.
    const std::string expected = test::read_file(write_statement(s, dir / "single"));
    for (const bool fresh_folder : {true, false}) {
        SCOPED_TRACE(fresh_folder ? "into a new folder" : "over an existing file");
        const fs::path root = dir / (fresh_folder ? "new" : "existing");
        const fs::path folder = root / "výstup";
        const fs::path target = folder / TARGET_NAME;
        if (!fresh_folder) {
            write_statement(s, folder);
        }
        for (int round = 0; round < ROUNDS; ++round) {
            if (fresh_folder) {
                // Removing the root and not just the folder makes the writers race to create two
                // levels of folders as well.
                fs::remove_all(root);
            }
            // Holds each thread until all eight have arrived, so that the writes overlap as much
            // as possible.
            std::barrier start(WRITERS);
            std::vector<std::string> outcomes(WRITERS);
            std::vector<std::thread> writers;
            for (int i = 0; i < WRITERS; ++i) {
                // i is captured by value because the loop goes on changing it. Each thread writes
                // only its own slot of outcomes, so no lock is needed.
                writers.emplace_back([&, i] {
                    start.arrive_and_wait();
                    try {
                        outcomes[i] = path_to_utf8(write_statement(s, folder));
                    } catch (const std::exception& error) {
                        // An error is stored as text, which cannot equal the expected path, so the
                        // comparison after the joins fails and shows the message.
                        outcomes[i] = error.what();
                    }
                });
            }
            // All threads are joined before the first ASSERT, which may leave the function:
            // destroying a joinable std::thread would terminate the program.
            for (std::thread& writer : writers) {
                writer.join();
            }
            ASSERT_EQ(outcomes, std::vector<std::string>(WRITERS, path_to_utf8(target)))
                << "round " << round;
            ASSERT_EQ(test::read_file(target), expected) << "round " << round;
            ASSERT_EQ(names_in(folder), std::set<std::string>{TARGET_NAME}) << "round " << round;
        }
    }
}

// vypisovna-cli in a child process with its output and errors in one pipe, as a shell
// starts it: SIGXFSZ at its default and, when given, a file-size limit (ulimit -f).
struct CliRun {
    // The process and the read end of its pipe. finish closes the one and waits for the other, so
    // call it exactly once for each run.
    pid_t pid = -1;
    int output = -1;
};

struct CliEnd {
    int exit_code = -1;  // -1 when a signal ended it
    int signal = 0;
    std::string output;
};

CliRun start_cli(const std::vector<std::string>& args, std::optional<rlim_t> file_size = {}) {
    std::vector<std::string> argv = {VYP_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // The pointers are taken once argv is complete, because adding a string could move the earlier
    // ones. execv needs the null pointer at the end.
    for (std::string& arg : argv) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    int pipe_ends[2];
    // Both ends close on exec, so a child started later does not keep this pipe's write end open
    // and delay its end of file. The copies made by dup2 lose the flag and survive as the
    // program's output.
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    if (pid == 0) {
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::dup2(pipe_ends[1], STDERR_FILENO);
        // An ignored signal stays ignored across exec, so the default must be set here for the
        // program to start with it.
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        ::sigaction(SIGXFSZ, &default_action, nullptr);
        // The limit covers files but not pipes, so the program can still report its error.
        if (file_size) {
            const rlimit limit{*file_size, *file_size};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    // The parent has closed its write end above; otherwise read in finish would wait forever for
    // the end of the output.
    return {pid, pipe_ends[0]};
}

// Reads to the end of the output first and waits for the process afterwards. The other way round,
// a child with more output than the pipe holds would block while its parent waits for it.
CliEnd finish(const CliRun& run) {
    CliEnd end;
    char buffer[4096];
    ssize_t got = 0;
    // An interrupted read returns -1 and is tried again; the max below turns it into an append of
    // zero bytes.
    while ((got = ::read(run.output, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        end.output.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    }
    ::close(run.output);
    int status = 0;
    ::waitpid(run.pid, &status, 0);
    if (WIFEXITED(status)) {
        end.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

// Under a file-size limit the conversion fails as on a full disk: an ordinary error and
// exit status 1, no death by SIGXFSZ, no temporary file, an existing file untouched.
TEST(FileSizeLimit, ConversionFailsCleanly) {
    test::TempDir dir;
    const std::string pdf = test::fixture_pdf("csob/leden-2024.pdf").string();
    const CliEnd unlimited = finish(start_cli({"convert", "-o", (dir / "whole").string(), pdf}));
    ASSERT_EQ(unlimited.exit_code, 0) << unlimited.output;
    // The unlimited run supplies the true size, from which the limits are derived.
    const rlim_t whole = static_cast<rlim_t>(fs::file_size(dir / "whole" / TARGET_NAME));
    // More than one record, so that a limit of 130 still cuts the file short.
    ASSERT_GT(whole, 130u);

    // An existing file larger than the limit: the limit stops writing, not keeping it.
    std::string old_content;
    while (old_content.size() <= whole) {
        old_content += "STARÝ VÝPIS\r\n";
    }
    // Nothing fits, exactly one record fits, or the last byte is missing.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{130}, whole - 1}) {
        for (const bool existing : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << "limit " << limit << (existing ? ", over a file" : ""));
            // Each combination gets its own folder, so no result of an earlier one can be mistaken
            // for this one's.
            const fs::path out = dir / ("out-" + std::to_string(limit) + (existing ? "-old" : ""));
            fs::create_directories(out);
            if (existing) {
                test::write_file(out / TARGET_NAME, old_content);
            }
            const CliEnd end = finish(start_cli({"convert", "-o", out.string(), pdf}, limit));
            EXPECT_EQ(end.signal, 0) << "killed by signal " << end.signal;
            EXPECT_EQ(end.exit_code, 1) << end.output;
            // The message must name the PDF and, below, the step that failed.
            EXPECT_NE(end.output.find("leden-2024.pdf: CHYBA: "), std::string::npos) << end.output;
            EXPECT_NE(end.output.find("Dočasný soubor nelze zapsat"), std::string::npos)
                << end.output;
            if (existing) {
                EXPECT_EQ(test::read_file(out / TARGET_NAME), old_content);
                EXPECT_EQ(names_in(out), std::set<std::string>{TARGET_NAME});
            } else {
                EXPECT_EQ(names_in(out), std::set<std::string>{});
            }
        }
    }
}

// Four conversions of one PDF into one folder at once, as four windows or scripts do.
TEST(ConcurrentConversions, OnePdfIntoOneFolder) {
    test::TempDir dir;
    const std::string pdf = test::fixture_pdf("csob/leden-2024.pdf").string();
    const CliEnd single = finish(start_cli({"convert", "-o", (dir / "single").string(), pdf}));
    ASSERT_EQ(single.exit_code, 0) << single.output;
    const std::string expected = test::read_file(dir / "single" / TARGET_NAME);
    // Not created beforehand: in the first round the four processes also race to create it, and
    // later rounds replace the existing file.
    const fs::path out = dir / "out";
    for (int round = 0; round < 10; ++round) {
        std::vector<CliRun> runs;
        for (int i = 0; i < 4; ++i) {
            runs.push_back(start_cli({"convert", "-o", out.string(), pdf}));
        }
        // Collecting starts only after all four are running. Waiting for them in order is fine,
        // since a process whose pipe fills up just pauses until its turn.
        for (const CliRun& run : runs) {
            const CliEnd end = finish(run);
            EXPECT_EQ(end.exit_code, 0) << "round " << round << ": " << end.output;
        }
        ASSERT_EQ(test::read_file(out / TARGET_NAME), expected) << "round " << round;
        ASSERT_EQ(names_in(out), std::set<std::string>{TARGET_NAME}) << "round " << round;
    }
}

TEST(CollectPdfs, PdfNamesInConversionOrder) {
    test::TempDir dir;
    for (const char* name : {"c.pdf", "a.pdf", "B.PDF", "A.PDF", "x.Pdf", ".skryty.pdf",
                             "poznamky.txt", "výpis.pdf"}) {
        test::write_file(dir / name, "%PDF");
    }
    // A folder is passed over even if its name ends in .pdf, and d.pdf shows that subfolders are
    // not searched.
    fs::create_directory(dir / "slozka.pdf");
    fs::create_directory(dir / "vnorena");
    test::write_file(dir / "vnorena" / "d.pdf", "%PDF");
    std::vector<std::string> names;
    for (const fs::path& pdf : collect_pdfs(dir.path())) {
        EXPECT_EQ(pdf.parent_path(), dir.path());
        names.push_back(path_to_utf8(pdf.filename()));
    }
    // Names ending in .pdf come first and those in .PDF after them, each group sorted: a, c,
    // výpis, then A, B. The mixed-case x.Pdf, the hidden file and the text file are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"a.pdf", "c.pdf", "výpis.pdf", "A.PDF", "B.PDF"}));
}

TEST(CollectPdfs, MissingFolderIsAnOsError) {
    test::TempDir dir;
    // A missing folder must not look like one without PDFs.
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
    // Record type 074, then the account as 16 digits: prefix 19 padded to 000019, followed by
    // 2000145399.
    EXPECT_TRUE(bytes.starts_with("0740000192000145399"));
    EXPECT_EQ(bytes.size() % 130, 0u);
}

TEST(ConvertFile, ParseFailuresPassThrough) {
    test::TempDir dir;
    test::write_file(dir / "broken.pdf", "not a pdf");
    EXPECT_THROW(convert_file(dir / "broken.pdf", dir / "out", FORMAT_CSOB, OCR_NEVER),
                 ConversionError);
    // Parsing fails before the output folder is created.
    EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
}  // namespace vyp
