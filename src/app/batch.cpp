#include "app/batch.h"

#include <system_error>

#include "app/folders.h"
#include "core/errors.h"
#include "core/statement.h"
#include "output/files.h"

namespace vyp {

std::string count_text(const std::optional<std::size_t>& transactions) {
    return transactions ? std::to_string(*transactions) : std::string(FAILED_COUNT);
}

bool is_error_result(std::string_view result) {
    return result.starts_with("CHYBA:");
}

std::string failure_message(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::invalid_argument& error) {
        // ConversionError and the impossible-date error of the layouts.
        return error.what();
    } catch (const std::system_error& error) {
        // File errors, std::filesystem::filesystem_error included.
        return error.what();
    } catch (const InternalError& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("Neočekávaná chyba: ") + error.what();
    } catch (...) {
        return "Neočekávaná chyba.";
    }
}

void run_batch(const std::vector<std::filesystem::path>& files,
               const std::filesystem::path& target_dir, const std::string& output_format,
               const std::string& ocr_mode, const std::function<void(BatchEvent)>& emit) {
    std::size_t converted = 0;
    const std::size_t total = files.size();
    for (std::size_t i = 0; i < total; ++i) {
        RowEvent row{files[i], {}, std::nullopt, i + 1, total};
        try {
            const ConversionResult result =
                convert_file(files[i], target_dir, output_format, ocr_mode);
            row.result = path_to_utf8(result.written.filename());
            if (result.used_ocr) {
                row.result += " (OCR)";
            }
            row.transactions = result.transaction_count;
        } catch (...) {
            // Whatever fails stays this file's row; the run goes on with the next file.
            row.result = std::string(ERROR_PREFIX) + failure_message(std::current_exception());
            row.transactions = std::nullopt;
        }
        const bool ok = row.transactions.has_value();
        emit(std::move(row));
        if (ok) {
            ++converted;
        }
    }
    emit(DoneEvent{converted, total});
}

std::variant<StartRefusal, StartPlan> plan_start(std::string_view recognition_mode,
                                                 std::string_view source_mode,
                                                 std::string_view source_path) {
    if (recognition_mode != RECOGNITION_TEXT && recognition_mode != RECOGNITION_OCR) {
        return StartRefusal{MessageKind::Warning, "Vyberte způsob rozpoznání",
                            "Před převodem zvolte, zda se má použít textová vrstva PDF, nebo OCR."};
    }
    const std::filesystem::path source = path_from_utf8(source_path);
    std::error_code error;
    StartPlan plan;
    if (source_mode == SOURCE_FILE) {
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
    plan.ocr_mode = recognition_mode == RECOGNITION_OCR ? OCR_ALWAYS : OCR_NEVER;
    return plan;
}

std::string status_source_chosen(std::string_view source_mode) {
    const std::string kind = source_mode == SOURCE_FILE ? "soubor" : "složka";
    return "Vybrán " + kind + ". Zvolte způsob rozpoznání a spusťte převod.";
}

std::string status_converting(std::size_t index, std::size_t total) {
    return "Převádím " + std::to_string(index) + " z " + std::to_string(total) + "…";
}

std::string status_done(std::size_t converted, std::size_t total) {
    return "Hotovo: " + std::to_string(converted) + " z " + std::to_string(total) +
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
