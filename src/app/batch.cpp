/*
 * Decides whether a conversion run may start and words the texts the main window shows around it.
 * Both planners return either a refusal to put into a message box or a plan with the files and the
 * converter's OCR mode; they start nothing themselves. One planner examines a source path on disk,
 * the other takes its list of files as given. The remaining functions turn choices, counts and
 * file names into Czech texts and keep no state.
 */
#include "app/batch.h"

#include <system_error>

#include "app/folders.h"
#include "batch/convert.h"
#include "core/statement.h"

namespace vyp {

std::string_view source_mode_text(SourceMode mode) {
    return mode == SourceMode::File ? SOURCE_FILE : SOURCE_FOLDER;
}

// Without a default branch the compiler can warn about an enumerator that has no case. TextLayer
// leaves the switch and shares the final return.
std::string_view recognition_text(Recognition recognition) {
    switch (recognition) {
        case Recognition::Ocr:
            return RECOGNITION_OCR;
        case Recognition::Automatic:
            return RECOGNITION_AUTO;
        case Recognition::TextLayer:
            break;
    }
    return RECOGNITION_TEXT;
}

std::string count_text(const std::optional<std::size_t>& transactions) {
    return transactions ? std::to_string(*transactions) : std::string(FAILED_COUNT);
}

// A row without a conversion result becomes an empty optional and so shows the dash, while a
// converted statement with no transactions shows "0".
std::string count_text(const RowEvent& row) {
    return count_text(row.converted ? std::optional(row.converted->transaction_count)
                                    : std::nullopt);
}

std::string ocr_mode_of(Recognition recognition) {
    switch (recognition) {
        case Recognition::Ocr:
            return std::string(OCR_ALWAYS);
        case Recognition::Automatic:
            return std::string(OCR_AUTO);
        case Recognition::TextLayer:
            break;
    }
    return std::string(OCR_NEVER);
}

namespace {

// Shared by both planners, so the missing choice is worded the same whichever way a run is
// started.
StartRefusal no_recognition() {
    return StartRefusal{MessageKind::Warning, "Vyberte způsob rozpoznání",
                        "Před převodem zvolte, zda se má použít textová vrstva PDF, nebo OCR."};
}

}  // namespace

// Checks the recognition choice first, which is what allows the dereference at the end. The paths
// in the list are not examined here.
std::variant<StartRefusal, StartPlan> plan_start_files(
    std::optional<Recognition> recognition, const std::vector<std::filesystem::path>& files) {
    if (!recognition) {
        return no_recognition();
    }
    if (files.empty()) {
        return StartRefusal{MessageKind::Information, "Žádné PDF",
                            "Ve vybrané složce nejsou žádné PDF soubory."};
    }
    return StartPlan{files, ocr_mode_of(*recognition)};
}

// The first check that fails decides the message: recognition, then the source itself, then what
// the folder holds.
std::variant<StartRefusal, StartPlan> plan_start(std::optional<Recognition> recognition,
                                                 SourceMode source_mode,
                                                 std::string_view source_path) {
    if (!recognition) {
        return no_recognition();
    }
    const std::filesystem::path source = path_from_utf8(source_path);
    // With an error code the filesystem queries return false instead of throwing, so a path that
    // cannot be examined gets the same refusal as a missing one.
    std::error_code error;
    StartPlan plan;
    if (source_mode == SourceMode::File) {
        if (!std::filesystem::is_regular_file(source, error) || !has_pdf_extension(source)) {
            return StartRefusal{MessageKind::Error, "Neplatný PDF soubor",
                                "Vyberte existující PDF soubor."};
        }
        plan.files.push_back(source);
    } else {
        if (!std::filesystem::is_directory(source, error)) {
            return StartRefusal{MessageKind::Error, "Neplatná složka",
                                "Vyberte existující složku s PDF."};
        }
        // A folder can pass the check above and still fail while it is listed, for example for
        // lack of read permission; that ends in a refusal too, with the system's reason.
        try {
            plan.files = collect_pdfs(source);
        } catch (const std::filesystem::filesystem_error& failure) {
            return StartRefusal{MessageKind::Error, "Neplatná složka",
                                "Složku nelze přečíst: " + std::string(failure.what())};
        }
        if (plan.files.empty()) {
            return StartRefusal{MessageKind::Information, "Žádné PDF",
                                "Ve vybrané složce nejsou žádné PDF soubory."};
        }
    }
    plan.ocr_mode = ocr_mode_of(*recognition);
    return plan;
}

std::string status_source_chosen(SourceMode source_mode) {
    const std::string kind = source_mode == SourceMode::File ? "soubor" : "složka";
    return "Vybrán " + kind + ". Zvolte způsob rozpoznání a spusťte převod.";
}

// The index is printed as it comes, with nothing added, so callers count from one.
std::string status_converting(std::size_t index, std::size_t total) {
    return "Převádím " + std::to_string(index) + " z " + std::to_string(total) + "…";
}

std::string status_converting_file(std::size_t index, std::size_t total,
                                   const std::filesystem::path& source) {
    return "Převádím " + std::to_string(index) + " z " + std::to_string(total) + ": " +
           path_to_utf8(source.filename()) + "…";
}

// With 3 of 5 files converted this reads "Hotovo: 3 z 5 souborů převedeno."
std::string status_done(std::size_t converted, std::size_t total) {
    return "Hotovo: " + std::to_string(converted) + " z " + std::to_string(total) +
           " souborů převedeno.";
}

std::string status_stopped(std::size_t converted, std::size_t total) {
    return "Zastaveno: " + std::to_string(converted) + " z " + std::to_string(total) +
           " souborů převedeno.";
}

std::string summary_text(std::size_t converted, std::size_t total) {
    return "Převedeno " + std::to_string(converted) + " z " + std::to_string(total) +
           " souborů. Podrobnosti jsou v tabulce.";
}

std::string status_ocr_file_saved(const std::filesystem::path& written, std::size_t count) {
    return "Ručně opravený výpis uložen: " + path_to_utf8(written.filename()) + " (" +
           std::to_string(count) + " položek).";
}

}  // namespace vyp
