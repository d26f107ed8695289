#include "layouts/pipeline.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <string_view>

#include "core/errors.h"
#include "core/ocr.h"
#include "core/ocr_labels.h"

namespace vyp {

namespace {

// OCR opens the file the same way as the text layer; when that already failed, trying it
// would only repeat the message.
bool pdf_unreadable(const ConversionError& error) {
    return dynamic_cast<const PdfUnreadable*>(&error) != nullptr;
}

Statement parse_ocr_text(const std::filesystem::path& pdf, std::string_view text) {
    Statement statement = _parse_statement_text(pdf, text, true);
    statement.used_ocr = true;
    return statement;
}

// Reads the scan once as it is and, when that statement fails a check, again with the
// further readings; the first statement that passes wins. When none does, the first
// reading's failure stands. Failures of the OCR itself (no engine, an unreadable page,
// the time limit) end the road at once: another reading would only repeat them.
Statement parse_ocr_readings(const std::filesystem::path& pdf, std::string_view password) {
    using Clock = std::chrono::steady_clock;
    const OcrLimits limits;
    const Clock::time_point deadline = Clock::now() + limits.document_time;
    const std::optional<std::filesystem::path> bundle = bundle_folder();

    std::exception_ptr first_failure;
    const auto read = [&](const OcrReading& reading) -> std::optional<Statement> {
        OcrLimits left = limits;
        left.document_time =
            std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now());
        const std::string text = _extract_pdf_text_ocr(pdf, bundle, left, password, reading);
        try {
            return parse_ocr_text(pdf, text);
        } catch (const ConversionError&) {
            if (!first_failure) {
                first_failure = std::current_exception();
            }
        }
        // The same text with the labels that OCR misread put right.
        static const std::vector<std::string_view> labels = all_ocr_labels();
        const std::string restored = restore_ocr_labels(text, labels);
        if (restored != text) {
            try {
                return parse_ocr_text(pdf, restored);
            } catch (const ConversionError&) {
            }
        }
        return std::nullopt;
    };
    if (std::optional<Statement> statement = read(FIRST_OCR_READING)) {
        return *statement;
    }
    for (const OcrReading& reading : further_ocr_readings()) {
        if (Clock::now() >= deadline) {
            break;
        }
        try {
            if (std::optional<Statement> statement = read(reading)) {
                return *statement;
            }
        } catch (const ConversionError&) {
            break;
        }
    }
    std::rethrow_exception(first_failure);
}

}  // namespace

Statement parse_statement(const std::filesystem::path& pdf, std::string_view ocr_mode,
                          std::string_view password) {
    if (std::find(OCR_MODES.begin(), OCR_MODES.end(), ocr_mode) == OCR_MODES.end()) {
        throw ConversionError("Neznámý režim OCR: " + std::string(ocr_mode));
    }
    const auto parse_ocr = [&] { return parse_ocr_readings(pdf, password); };
    if (ocr_mode == OCR_ALWAYS) {
        return parse_ocr();
    }
    try {
        return _parse_statement_text(pdf, extract_pdf_text(pdf, password), true);
    } catch (const ConversionError& text_error) {
        if (ocr_mode == OCR_NEVER || pdf_unreadable(text_error)) {
            throw;
        }
        try {
            return parse_ocr();
        } catch (const ConversionError& ocr_error) {
            throw ConversionError("Textová vrstva: " + std::string(text_error.what()) +
                                  " OCR: " + std::string(ocr_error.what()));
        }
    }
}

}  // namespace vyp
