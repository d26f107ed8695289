#include "batch/runner.h"

#include <exception>
#include <utility>

#include "core/errors.h"

namespace vyp {

void run_batch(const std::vector<std::filesystem::path>& files,
               const std::filesystem::path& target_dir, OutputFormat output_format,
               std::string_view ocr_mode, const std::function<void(BatchEvent)>& emit) {
    std::size_t converted = 0;
    const std::size_t total = files.size();
    for (std::size_t i = 0; i < total; ++i) {
        emit(FileStarted{files[i], i + 1, total});
        RowEvent row{files[i], i + 1, total, std::nullopt, {}};
        try {
            row.converted = convert_file(files[i], target_dir, output_format, ocr_mode);
            ++converted;
        } catch (...) {
            // Whatever fails stays this file's row; the run goes on with the next file.
            row.error = failure_message(std::current_exception());
        }
        emit(std::move(row));
    }
    emit(DoneEvent{converted, total});
}

std::string converted_text(const ConversionResult& result) {
    std::string text = path_to_utf8(result.written.filename());
    if (result.used_ocr) {
        text += " (OCR)";
    }
    return text;
}

std::string result_text(const RowEvent& row) {
    return row.converted ? converted_text(*row.converted) : std::string(ERROR_PREFIX) + row.error;
}

}  // namespace vyp
