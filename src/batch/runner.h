#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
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
// The run is finished; comes once, after one RowEvent per file.
struct DoneEvent {
    std::size_t converted = 0;
    std::size_t total = 0;
};
using BatchEvent = std::variant<FileStarted, RowEvent, DoneEvent>;

// Converts the files in order with convert_file and reports through `emit`, from the
// calling thread: for every file its start and its row, then the end of the run. Every
// failure of a file becomes its row; the run always ends with the done event.
void run_batch(const std::vector<std::filesystem::path>& files,
               const std::filesystem::path& target_dir, OutputFormat output_format,
               std::string_view ocr_mode, const std::function<void(BatchEvent)>& emit);

// The result of a file as the window's row and the command line show it: the written
// file's name, with " (OCR)" when the text came from OCR, or "CHYBA: {message}".
inline constexpr std::string_view ERROR_PREFIX = "CHYBA: ";
std::string converted_text(const ConversionResult& result);
std::string result_text(const RowEvent& row);

}  // namespace vyp
