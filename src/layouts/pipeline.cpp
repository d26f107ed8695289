#include "layouts/pipeline.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "core/errors.h"
#include "core/ocr.h"
#include "core/ocr_labels.h"
#include "core/plausibility.h"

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

// The text fields of an OCR statement with the diacritics that OCR dropped put back.
void restore_text_diacritics(Statement& statement) {
    static const std::optional<std::filesystem::path> dictionary = czech_dictionary();
    if (!dictionary) {
        return;
    }
    const auto restore = [](std::string& field) {
        field = restore_ocr_diacritics(field, dictionary);
    };
    restore(statement.owner);
    for (Transaction& transaction : statement.transactions) {
        restore(transaction.label);
        restore(transaction.counterparty);
        restore(transaction.message);
    }
}

// Reads the scan once as it is and, when that statement fails a check (a plausibility
// check included), again with the further readings; the first statement that passes every
// check wins. When none does, the first statement whose totals agree is taken with its
// doubtful fields, and without one the first reading's failure stands. Failures of the OCR
// itself (no engine, an unreadable page, the time limit) end the road at once: another
// reading would only repeat them.
StatementReading read_ocr_statement(const std::filesystem::path& pdf, std::string_view password) {
    using Clock = std::chrono::steady_clock;
    const OcrLimits limits;
    const Clock::time_point deadline = Clock::now() + limits.document_time;
    const std::optional<std::filesystem::path> bundle = bundle_folder();
    static const std::vector<std::string_view> labels = all_ocr_labels();

    std::exception_ptr first_failure;
    std::optional<StatementReading> doubtful;
    // True when the reading gave a statement that passes every check.
    const auto read = [&](const OcrReading& reading, StatementReading& passed) {
        OcrLimits left = limits;
        left.document_time =
            std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now());
        OcrText ocr = _read_pdf_ocr(pdf, bundle, left, password, reading);
        // The text tidied (specks blanked out, misread labels put right), then as read; a
        // failure is told as the text as read gives it.
        const std::string& as_read = ocr.text;
        std::string tidied = tidy_ocr_text(as_read, labels);
        const bool any_tidied = tidied != as_read;
        for (const std::string* text :
             std::array<const std::string*, 2>{any_tidied ? &tidied : nullptr, &as_read}) {
            if (text == nullptr) {
                continue;
            }
            try {
                Statement statement = parse_ocr_text(pdf, *text);
                std::vector<DoubtfulField> doubts = check_plausibility(statement);
                if (text == &tidied) {
                    ocr.text = std::move(tidied);
                }
                StatementReading result{.statement = std::move(statement),
                                        .doubtful = std::move(doubts),
                                        .ocr = std::move(ocr)};
                if (result.doubtful.empty()) {
                    passed = std::move(result);
                    return true;
                }
                if (!doubtful) {
                    doubtful = std::move(result);
                }
                return false;
            } catch (const std::invalid_argument&) {
                // Layouts throw ConversionError, and invalid_argument for a date that does
                // not exist.
                if (text == &as_read && !first_failure) {
                    first_failure = std::current_exception();
                }
            }
        }
        return false;
    };
    StatementReading passed;
    if (read(FIRST_OCR_READING, passed)) {
        restore_text_diacritics(passed.statement);
        return passed;
    }
    for (const OcrReading& reading : further_ocr_readings()) {
        if (Clock::now() >= deadline) {
            break;
        }
        try {
            if (read(reading, passed)) {
                restore_text_diacritics(passed.statement);
                return passed;
            }
        } catch (const ConversionError&) {
            break;
        }
    }
    if (doubtful) {
        restore_text_diacritics(doubtful->statement);
        return std::move(*doubtful);
    }
    std::rethrow_exception(first_failure);
}

}  // namespace

StatementReading read_statement(const std::filesystem::path& pdf, std::string_view ocr_mode,
                                std::string_view password) {
    if (std::find(OCR_MODES.begin(), OCR_MODES.end(), ocr_mode) == OCR_MODES.end()) {
        throw ConversionError("Neznámý režim OCR: " + std::string(ocr_mode));
    }
    const auto parse_ocr = [&] { return read_ocr_statement(pdf, password); };
    if (ocr_mode == OCR_ALWAYS) {
        return parse_ocr();
    }
    try {
        return StatementReading{
            .statement = _parse_statement_text(pdf, extract_pdf_text(pdf, password), true),
            .doubtful = {},
            .ocr = std::nullopt};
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

Statement parse_statement(const std::filesystem::path& pdf, std::string_view ocr_mode,
                          std::string_view password) {
    return read_statement(pdf, ocr_mode, password).statement;
}

}  // namespace vyp
