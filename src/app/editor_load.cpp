#include "app/editor_load.h"

#include <algorithm>
#include <memory>

#include "app/editor_format.h"
#include "core/errors.h"
#include "core/pdf_text.h"
#include "layouts/registry.h"

namespace vyp::editor {
namespace {

EditorReading reading_of(const std::filesystem::path& pdf, const std::string& text, bool used_ocr) {
    EditorReading reading{parse_statement_text(pdf, text, false), ocr_page_count(text)};
    reading.statement.used_ocr = used_ocr;
    if (const std::optional<std::size_t> pages = pdf_page_count(pdf)) {
        reading.page_count = *pages;
    }
    return reading;
}

}  // namespace

TextReaders pdf_text_readers() {
    return {extract_pdf_text, extract_pdf_text_ocr};
}

EditorReading read_statement(const std::filesystem::path& pdf, const TextReaders& readers,
                             ReadingOrder order) {
    if (order == ReadingOrder::OcrOnly) {
        return reading_of(pdf, readers.ocr(pdf), true);
    }
    // Text the PDF carries that is still no statement is worth telling when OCR fails too;
    // that a scan has no text layer is not.
    std::optional<std::string> text_layer_failure;
    try {
        const std::string text = readers.text_layer(pdf);
        try {
            return reading_of(pdf, text, false);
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
        return reading_of(pdf, readers.ocr(pdf), true);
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
