#include "core/errors.h"
#include "core/pipeline.h"

namespace vyp {

std::string extract_pdf_text_ocr(const std::filesystem::path&) {
    throw ConversionError("OCR není v této verzi programu k dispozici.");
}

}  // namespace vyp
