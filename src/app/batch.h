#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/event_queue.h"
#include "app/message.h"
#include "batch/runner.h"

namespace vyp {

// Where the main window takes its PDFs from, and how it reads them.
enum class SourceMode { Folder, File };
enum class Recognition { TextLayer, Ocr, Automatic };

// Texts of the main window's choices.
inline constexpr std::string_view SOURCE_FOLDER = "Složka s PDF";
inline constexpr std::string_view SOURCE_FILE = "Jeden PDF soubor";
inline constexpr std::string_view RECOGNITION_TEXT = "Originál soubor z banky";
inline constexpr std::string_view RECOGNITION_OCR = "Scan výpisu z banky.";
inline constexpr std::string_view RECOGNITION_AUTO = "Automaticky (text, jinak OCR)";
std::string_view source_mode_text(SourceMode mode);
std::string_view recognition_text(Recognition recognition);

// The count shown for a file that failed.
inline constexpr std::string_view FAILED_COUNT = "—";

using BatchEvents = EventQueue<BatchEvent>;

// The count column's text: the number of transactions, or "—" for a failed file.
std::string count_text(const std::optional<std::size_t>& transactions);
std::string count_text(const RowEvent& row);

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
// The converter's OCR mode for a recognition choice.
std::string ocr_mode_of(Recognition recognition);
// The checks of the start button, in their order, over the window's current choices.
std::variant<StartRefusal, StartPlan> plan_start(std::optional<Recognition> recognition,
                                                 SourceMode source_mode,
                                                 std::string_view source_path);
// The same for a chosen list of PDFs, converted as they are.
std::variant<StartRefusal, StartPlan> plan_start_files(
    std::optional<Recognition> recognition, const std::vector<std::filesystem::path>& files);

// Status and summary texts of the main window.
inline constexpr std::string_view STATUS_INITIAL =
    "Zvolte zdroj, způsob rozpoznání a spusťte převod.";
inline constexpr std::string_view STATUS_MODE_CHANGED =
    "Vyberte zdroj odpovídající zvolenému režimu.";
std::string status_source_chosen(SourceMode source_mode);
std::string status_converting(std::size_t index, std::size_t total);
// While a file is in work: "Převádím 2 z 5: vypis.pdf…".
std::string status_converting_file(std::size_t index, std::size_t total,
                                   const std::filesystem::path& source);
std::string status_done(std::size_t converted, std::size_t total);
inline constexpr std::string_view STATUS_STOPPING =
    "Zastavuji: rozpracované soubory se dokončí, další se nezačnou…";
std::string status_stopped(std::size_t converted, std::size_t total);
inline constexpr std::string_view SUMMARY_TITLE = "Převod dokončen";
std::string summary_text(std::size_t converted, std::size_t total);
std::string status_ocr_file_saved(const std::filesystem::path& written, std::size_t count);

}  // namespace vyp
