#pragma once

// The whole road from a PDF to a statement whose totals agree.

#include <filesystem>
#include <string_view>

#include "core/pdf_text.h"
#include "core/statement.h"
#include "core/totals.h"
#include "layouts/registry.h"

namespace vyp {

// Reads the PDF as the OCR mode says and returns a statement whose totals agree;
// `password` opens a PDF locked by one.
Statement parse_statement(const std::filesystem::path& pdf, std::string_view ocr_mode = OCR_AUTO,
                          std::string_view password = {});

}  // namespace vyp
