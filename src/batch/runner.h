#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "batch/convert.h"
#include "output/formats.h"

namespace vyp {

// A file of a run is about to be converted.
struct FileStarted {
    std::filesystem::path source;
    std::size_t index = 0;  // 1-based position of the file in the run
    std::size_t total = 0;
};
// One file of a run is finished: written, or failed with the user's message.
struct RowEvent {
    std::filesystem::path source;
    std::size_t index = 0;  // 1-based position of the file in the run
    std::size_t total = 0;
    std::optional<ConversionResult> converted;  // absent for a failed file
    std::string error;                          // the message of a failed file

    bool failed() const { return !converted.has_value(); }
};
// The run is finished; comes once, after the last RowEvent: one per file, or after a stop
// one per file that was begun.
struct DoneEvent {
    std::size_t converted = 0;
    std::size_t total = 0;
    bool stopped = false;  // the run was stopped before every file was begun
};
using BatchEvent = std::variant<FileStarted, RowEvent, DoneEvent>;

// A file of a run is locked by a password.
struct PasswordRequest {
    std::filesystem::path source;
    bool retry = false;  // a password was tried on the file and did not open it
};
// The user's answer: the password to try, and whether to try it first on the rest of the run.
struct PasswordAnswer {
    std::string password;
    bool for_all = false;
};
// Asks for the password of a locked file, from the thread that runs the batch; none skips
// the file.
using PasswordPrompt = std::function<std::optional<PasswordAnswer>(const PasswordRequest&)>;

// How many passwords a locked file is asked for before it fails.
inline constexpr int PASSWORD_ATTEMPTS = 3;
// The message of a locked file whose question was answered with "skip".
inline constexpr std::string_view SKIPPED_LOCKED_PDF = "Soubor přeskočen: PDF je chráněno heslem.";

// What a run converts, and how.
struct BatchJob {
    std::vector<std::filesystem::path> files;
    std::filesystem::path target_dir;
    OutputFormat output_format = FORMAT_CSOB;
    std::string ocr_mode = std::string(OCR_AUTO);
    // Tried on every file that is locked by a password, before any question.
    std::string password;
    // Asked when a file is locked and `password` does not open it; without it such a file
    // fails with the reason. Several workers may ask at the same time.
    PasswordPrompt ask_password;
    // How many files are converted at the same time (at least one).
    std::size_t workers = 1;
    // Once set, no further file is begun; the files in work are finished. May be null.
    std::shared_ptr<const std::atomic<bool>> stop;
};

// The number of files or pages worth converting at the same time on this machine.
std::size_t default_workers();

// Converts the files with convert_file, `job.workers` at a time, and reports through
// `emit`, always from the calling thread: a file's start when a worker begins it, the
// rows in the order of the files, then the end of the run. Every failure of a file becomes
// its row; the run always ends with the done event. A password given for all in an answer
// is tried first on every later locked file of the run.
void run_batch(const BatchJob& job, const std::function<void(BatchEvent)>& emit);

// The result of a file as the window's row and the command line show it: the written
// file's name, with " (OCR)" when the text came from OCR, or "CHYBA: {message}".
inline constexpr std::string_view ERROR_PREFIX = "CHYBA: ";
std::string converted_text(const ConversionResult& result);
// converted_text with the doubt note after " – " when there is one; "CHYBA: {message}"
// for a failed file.
std::string result_text(const RowEvent& row);

// How many fields of a converted statement a person should check, e.g. "k ověření: 2 údaje";
// empty when there are none.
std::string doubt_note(const ConversionResult& result);
// One line per doubtful field, in statement order: "řádek 3: {reason}" for a transaction
// (counted from 1, as the editor's table), "hlavička výpisu: {reason}" for the header.
std::vector<std::string> doubt_lines(const ConversionResult& result);

}  // namespace vyp
