#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/runner.h"
#include "core/statement.h"
#include "support/test_support.h"

namespace vyp {
namespace {

namespace fs = std::filesystem;

// Four statements of different banks, so that each writes a file of its own: two locked by
// the same password, one open, one locked by another.
struct LockedFolder {
    test::TempDir dir;
    fs::path same_a =
        test::make_locked_pdf(test::fixture_pdf("csob/leden-2024.pdf"), dir / "a.pdf", "spolecne");
    fs::path same_b =
        test::make_locked_pdf(test::fixture_pdf("fio/brezen-2025.pdf"), dir / "b.pdf", "spolecne");
    fs::path open = test::fixture_pdf("kb/brezen-2025.pdf");
    fs::path other =
        test::make_locked_pdf(test::fixture_pdf("ucb/leden-2025.pdf"), dir / "d.pdf", "jine");
};

struct Asked {
    fs::path source;
    bool retry = false;
};

struct RunOutcome {
    std::vector<Asked> asked;
    std::vector<RowEvent> rows;
    DoneEvent done;
};

// Runs the batch with a prompt that answers from `answers` in order (none left: skip).
RunOutcome run(const LockedFolder& folder, std::vector<fs::path> files,
               std::deque<std::optional<PasswordAnswer>> answers, std::string password = {},
               bool with_prompt = true, std::size_t workers = 1) {
    RunOutcome outcome;
    BatchJob job{.files = std::move(files),
                 .target_dir = folder.dir / "vystup",
                 .output_format = FORMAT_CSOB,
                 .ocr_mode = std::string(OCR_NEVER),
                 .password = std::move(password),
                 .ask_password = {},
                 .workers = workers,
                 .stop = {}};
    if (with_prompt) {
        job.ask_password = [&](const PasswordRequest& request) {
            outcome.asked.push_back({request.source, request.retry});
            std::optional<PasswordAnswer> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            return answer;
        };
    }
    run_batch(job, [&](BatchEvent event) {
        if (auto* row = std::get_if<RowEvent>(&event)) {
            outcome.rows.push_back(std::move(*row));
        } else if (auto* done = std::get_if<DoneEvent>(&event)) {
            outcome.done = *done;
        }
    });
    return outcome;
}

std::vector<std::string> results(const RunOutcome& outcome) {
    std::vector<std::string> texts;
    for (const RowEvent& row : outcome.rows) {
        texts.push_back(row.failed() ? row.error : "převedeno");
    }
    return texts;
}

void expect_asked(const RunOutcome& outcome, const std::vector<Asked>& expected) {
    ASSERT_EQ(outcome.asked.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(outcome.asked[i].source, expected[i].source) << i;
        EXPECT_EQ(outcome.asked[i].retry, expected[i].retry) << i;
    }
}

const std::string WRONG = "PDF nelze načíst: heslo k PDF není správné";
const std::string LOCKED = "PDF nelze načíst: PDF je chráněno heslem";

TEST(BatchPasswords, SkipLeavesTheFileUnconverted) {
    const LockedFolder folder;
    const RunOutcome outcome = run(folder, {folder.same_a, folder.open}, {std::nullopt});
    expect_asked(outcome, {{folder.same_a, false}});
    EXPECT_EQ(results(outcome),
              (std::vector<std::string>{std::string(SKIPPED_LOCKED_PDF), "převedeno"}));
    EXPECT_EQ(outcome.done.converted, 1u);
}

TEST(BatchPasswords, WrongPasswordAsksAgainThenFails) {
    const LockedFolder folder;
    const RunOutcome right_second =
        run(folder, {folder.same_a},
            {PasswordAnswer{"spatne", false}, PasswordAnswer{"spolecne", false}});
    expect_asked(right_second, {{folder.same_a, false}, {folder.same_a, true}});
    EXPECT_EQ(results(right_second), std::vector<std::string>{"převedeno"});

    const RunOutcome never_right = run(folder, {folder.same_a, folder.open},
                                       {PasswordAnswer{"1", false}, PasswordAnswer{"2", false},
                                        PasswordAnswer{"3", false}, PasswordAnswer{"4", false}});
    ASSERT_EQ(never_right.asked.size(), std::size_t(PASSWORD_ATTEMPTS));
    EXPECT_TRUE(never_right.asked.back().retry);
    EXPECT_EQ(results(never_right), (std::vector<std::string>{WRONG, "převedeno"}));
    EXPECT_EQ(never_right.done.converted, 1u);
}

// A password given for all is tried first on every later locked file; a file it does not
// open is asked for as one whose password was wrong.
TEST(BatchPasswords, PasswordForAllServesTheRestOfTheRun) {
    const LockedFolder folder;
    const RunOutcome outcome =
        run(folder, {folder.same_a, folder.open, folder.same_b, folder.other},
            {PasswordAnswer{"spolecne", true}, PasswordAnswer{"jine", false}});
    expect_asked(outcome, {{folder.same_a, false}, {folder.other, true}});
    EXPECT_EQ(results(outcome), std::vector<std::string>(4, "převedeno"));
    EXPECT_EQ(outcome.done.converted, 4u);

    // Without "for all" each locked file asks for itself.
    const RunOutcome each =
        run(folder, {folder.same_a, folder.same_b},
            {PasswordAnswer{"spolecne", false}, PasswordAnswer{"spolecne", false}});
    expect_asked(each, {{folder.same_a, false}, {folder.same_b, false}});
}

// The command line's password is tried on every file, and nothing is asked.
TEST(BatchPasswords, GivenPasswordWithoutQuestions) {
    const LockedFolder folder;
    const struct {
        std::string password;
        std::vector<std::string> results;
    } cases[] = {
        {"spolecne", {"převedeno", "převedeno", WRONG}},
        {"", {LOCKED, "převedeno", LOCKED}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        const RunOutcome outcome =
            run(folder, {folder.same_a, folder.open, folder.other}, {}, c.password, false);
        EXPECT_EQ(results(outcome), c.results);
    }
}

// Two workers ask at the same time; the password given for all at the first question
// opens the file whose question waited, so that file is never asked for.
TEST(BatchPasswords, WaitingQuestionTriesThePasswordForAllFirst) {
    const LockedFolder folder;
    const RunOutcome outcome = run(folder, {folder.same_a, folder.same_b},
                                   {PasswordAnswer{"spolecne", true}}, {}, true, 2);
    ASSERT_EQ(outcome.asked.size(), 1u);
    EXPECT_EQ(results(outcome), std::vector<std::string>(2, "převedeno"));
}

// Every event of a run, in the order the caller heard them.
std::vector<BatchEvent> run_events(const BatchJob& job,
                                   const std::function<void(const BatchEvent&)>& also = {}) {
    std::vector<BatchEvent> events;
    run_batch(job, [&](BatchEvent event) {
        if (also) {
            also(event);
        }
        events.push_back(std::move(event));
    });
    return events;
}

// Good and failing files of a folder, converted by one, two and five workers: the same rows
// in the order of the files, each file begun before its row, the run's end last.
TEST(BatchParallel, RowsKeepTheOrderOfTheFiles) {
    test::TempDir dir;
    std::vector<fs::path> files;
    const char* fixtures[] = {"csob/leden-2024.pdf", "fio/brezen-2025.pdf", "kb/brezen-2025.pdf",
                              "ucb/leden-2025.pdf",  "rb/brezen-2025.pdf",  "csas/unor-2025.pdf"};
    for (int i = 0; i < 6; ++i) {
        files.push_back(test::fixture_pdf(fixtures[i]));
        const fs::path broken = dir / ("poskozeny-" + std::to_string(i) + ".pdf");
        test::write_file(broken, "%PDF-1.4 poškozený");
        files.push_back(broken);
    }
    std::vector<std::string> expected;
    for (const std::size_t workers : {1u, 2u, 5u}) {
        SCOPED_TRACE(workers);
        const BatchJob job{.files = files,
                           .target_dir = dir / ("vystup-" + std::to_string(workers)),
                           .output_format = FORMAT_CSOB,
                           .ocr_mode = std::string(OCR_NEVER),
                           .password = {},
                           .ask_password = {},
                           .workers = workers,
                           .stop = {}};
        const std::vector<BatchEvent> events = run_events(job);
        ASSERT_EQ(events.size(), 2 * files.size() + 1);
        std::vector<bool> started(files.size() + 1, false);
        std::vector<std::string> rows;
        for (std::size_t i = 0; i + 1 < events.size(); ++i) {
            if (const auto* start = std::get_if<FileStarted>(&events[i])) {
                EXPECT_EQ(start->source, files[start->index - 1]);
                started[start->index] = true;
                continue;
            }
            const auto& row = std::get<RowEvent>(events[i]);
            EXPECT_EQ(row.index, rows.size() + 1);
            EXPECT_TRUE(started[row.index]);
            EXPECT_EQ(row.source, files[row.index - 1]);
            rows.push_back(result_text(row));
        }
        const auto& done = std::get<DoneEvent>(events.back());
        EXPECT_EQ(done.converted, 6u);
        EXPECT_EQ(done.total, files.size());
        EXPECT_FALSE(done.stopped);
        if (expected.empty()) {
            expected = rows;
        }
        EXPECT_EQ(rows, expected);
    }
}

// A stop begins no further file; every file begun gets its row and the end counts them.
TEST(BatchParallel, StopBeginsNoFurtherFile) {
    test::TempDir dir;
    const std::vector<fs::path> files(24, test::fixture_pdf("csob/leden-2024.pdf"));
    auto stop = std::make_shared<std::atomic<bool>>(true);
    BatchJob job{.files = files,
                 .target_dir = dir / "vystup",
                 .output_format = FORMAT_CSOB,
                 .ocr_mode = std::string(OCR_NEVER),
                 .password = {},
                 .ask_password = {},
                 .workers = 2,
                 .stop = stop};
    std::vector<BatchEvent> events = run_events(job);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<DoneEvent>(events[0]).converted, 0u);
    EXPECT_TRUE(std::get<DoneEvent>(events[0]).stopped);

    // Stopped at the first row: the files begun by then are finished, no more.
    stop->store(false);
    std::size_t begun = 0;
    events = run_events(job, [&](const BatchEvent& event) {
        if (std::holds_alternative<FileStarted>(event)) {
            ++begun;
        }
        if (std::holds_alternative<RowEvent>(event)) {
            stop->store(true);
        }
    });
    const auto& done = std::get<DoneEvent>(events.back());
    EXPECT_TRUE(done.stopped);
    EXPECT_LT(begun, files.size());
    EXPECT_EQ(done.converted, begun);
    EXPECT_EQ(events.size(), 2 * begun + 1);
}

}  // namespace
}  // namespace vyp
