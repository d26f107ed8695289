#include "app/editor_load.h"

#include <algorithm>
#include <memory>

#include "app/editor_format.h"
#include "core/errors.h"
#include "core/pdf_text.h"
#include "layouts/registry.h"

namespace vyp::editor {
namespace {

EditorReading reading_of(const std::filesystem::path& pdf, const std::string& text, bool used_ocr,
                         std::string_view password) {
    EditorReading reading{parse_statement_text(pdf, text, false), ocr_page_count(text)};
    reading.statement.used_ocr = used_ocr;
    if (const std::optional<std::size_t> pages = pdf_page_count(pdf, password)) {
        reading.page_count = *pages;
    }
    return reading;
}

}  // namespace

TextReaders pdf_text_readers(const std::string& password) {
    return {
        [password](const std::filesystem::path& pdf) { return extract_pdf_text(pdf, password); },
        [password](const std::filesystem::path& pdf) {
            return extract_pdf_text_ocr(pdf, password);
        }};
}

EditorReading read_statement(const std::filesystem::path& pdf, const TextReaders& readers,
                             ReadingOrder order, std::string_view password) {
    if (order == ReadingOrder::OcrOnly) {
        return reading_of(pdf, readers.ocr(pdf), true, password);
    }
    // Text the PDF carries that is still no statement is worth telling when OCR fails too;
    // that a scan has no text layer is not.
    std::optional<std::string> text_layer_failure;
    try {
        const std::string text = readers.text_layer(pdf);
        try {
            return reading_of(pdf, text, false, password);
        } catch (const ConversionError& error) {
            text_layer_failure = error.what();
        }
    } catch (const PdfUnreadable&) {
        // OCR opens the file the same way and would only repeat the message.
        throw;
    } catch (const ConversionError&) {
        // No text layer (a scan) or a page without readable text: OCR decides.
    }
    try {
        return reading_of(pdf, readers.ocr(pdf), true, password);
    } catch (const ConversionError& ocr_error) {
        if (!text_layer_failure) {
            throw;
        }
        throw ConversionError("Textová vrstva: " + *text_layer_failure +
                              " OCR: " + ocr_error.what());
    }
}

std::string loaded_status(const Statement& statement, std::string_view body) {
    std::string text(statement.used_ocr ? OCR_LINE : TEXT_LAYER_LINE);
    text += '\n';
    text += body;
    return text;
}

}  // namespace vyp::editor
