#include "layouts/pipeline.h"

#include <algorithm>
#include <string_view>

#include "core/errors.h"

namespace vyp {

namespace {

// OCR opens the file the same way as the text layer; when that already failed, trying it
// would only repeat the message.
bool pdf_unreadable(const ConversionError& error) {
    return dynamic_cast<const PdfUnreadable*>(&error) != nullptr;
}

}  // namespace

Statement parse_statement(const std::filesystem::path& pdf, std::string_view ocr_mode,
                          std::string_view password) {
    if (std::find(OCR_MODES.begin(), OCR_MODES.end(), ocr_mode) == OCR_MODES.end()) {
        throw ConversionError("Neznámý režim OCR: " + std::string(ocr_mode));
    }
    const auto parse_ocr = [&] {
        Statement statement = _parse_statement_text(pdf, extract_pdf_text_ocr(pdf, password), true);
        statement.used_ocr = true;
        return statement;
    };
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
