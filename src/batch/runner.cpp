#include "batch/runner.h"

#include <exception>
#include <utility>

#include "core/errors.h"

namespace vyp {

namespace {

// Converts one file, asking for its password while it is locked and the user answers.
// Fills the row's result or its message.
void convert_one(const BatchJob& job, const std::filesystem::path& pdf,
                 std::string& password_for_all, RowEvent& row) {
    std::string password = password_for_all;
    int asked = 0;
    for (;;) {
        try {
            row.converted =
                convert_file(pdf, job.target_dir, job.output_format, job.ocr_mode, password);
            return;
        } catch (const PdfLocked& locked) {
            if (!job.ask_password || asked == PASSWORD_ATTEMPTS) {
                throw;
            }
            ++asked;
            const std::optional<PasswordAnswer> answer =
                job.ask_password(PasswordRequest{pdf, locked.password_given()});
            if (!answer) {
                row.error = SKIPPED_LOCKED_PDF;
                return;
            }
            password = answer->password;
            if (answer->for_all) {
                password_for_all = password;
            }
        }
    }
}

}  // namespace

void run_batch(const BatchJob& job, const std::function<void(BatchEvent)>& emit) {
    std::size_t converted = 0;
    std::string password_for_all = job.password;
    const std::size_t total = job.files.size();
    for (std::size_t i = 0; i < total; ++i) {
        const std::filesystem::path& pdf = job.files[i];
        emit(FileStarted{pdf, i + 1, total});
        RowEvent row{pdf, i + 1, total, std::nullopt, {}};
        try {
            convert_one(job, pdf, password_for_all, row);
        } catch (...) {
            // Whatever fails stays this file's row; the run goes on with the next file.
            row.error = failure_message(std::current_exception());
        }
        if (row.converted) {
            ++converted;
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
