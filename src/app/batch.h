#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/event_queue.h"
#include "app/message.h"

namespace vyp {

// Texts of the main window's choices; at the same time the values of its radio groups.
inline constexpr std::string_view SOURCE_FOLDER = "Složka s PDF";
inline constexpr std::string_view SOURCE_FILE = "Jeden PDF soubor";
inline constexpr std::string_view RECOGNITION_TEXT = "Originál soubor z banky";
inline constexpr std::string_view RECOGNITION_OCR = "Scan výpisu z banky.";

// The count shown for a file that failed.
inline constexpr std::string_view FAILED_COUNT = "—";
inline constexpr std::string_view ERROR_PREFIX = "CHYBA: ";

// One file of a run is finished.
struct RowEvent {
    std::filesystem::path source;
    std::string result;                       // written file name [+ " (OCR)"], or "CHYBA: …"
    std::optional<std::size_t> transactions;  // absent for a failed file
    std::size_t index = 0;                    // 1-based position of the file in the run
    std::size_t total = 0;
};
// The run is finished; comes once, after one RowEvent per file.
struct DoneEvent {
    std::size_t converted = 0;
    std::size_t total = 0;
};
using BatchEvent = std::variant<RowEvent, DoneEvent>;
using BatchEvents = EventQueue<BatchEvent>;

// The count column's text: the number of transactions, or "—" for a failed file.
std::string count_text(const std::optional<std::size_t>& transactions);
bool is_error_result(std::string_view result);

// Converts the files one after another with convert_file and reports every file and the
// end of the run through `emit`. Every failure of a file becomes its "CHYBA: …" row; the
// run always ends with the done event.
void run_batch(const std::vector<std::filesystem::path>& files,
               const std::filesystem::path& target_dir, const std::string& output_format,
               const std::string& ocr_mode, const std::function<void(BatchEvent)>& emit);

// The message text of a failure caught while converting one file.
std::string failure_message(const std::exception_ptr& failure);

// A message box to show instead of starting a run.
struct StartRefusal {
    MessageKind kind = MessageKind::Error;
    std::string title;
    std::string text;
};
// What a run converts and how.
struct StartPlan {
    std::vector<std::filesystem::path> files;
    std::string ocr_mode;
};
// The checks of the start button, in their order, over the window's current choices.
std::variant<StartRefusal, StartPlan> plan_start(std::string_view recognition_mode,
                                                 std::string_view source_mode,
                                                 std::string_view source_path);

// Status and summary texts of the main window.
inline constexpr std::string_view STATUS_INITIAL =
    "Zvolte zdroj, způsob rozpoznání a spusťte převod.";
inline constexpr std::string_view STATUS_MODE_CHANGED =
    "Vyberte zdroj odpovídající zvolenému režimu.";
std::string status_source_chosen(std::string_view source_mode);
std::string status_converting(std::size_t index, std::size_t total);
std::string status_done(std::size_t converted, std::size_t total);
inline constexpr std::string_view SUMMARY_TITLE = "Převod dokončen";
std::string summary_text(std::size_t converted, std::size_t total);
std::string status_ocr_file_saved(const std::filesystem::path& written, std::size_t count);

}  // namespace vyp
