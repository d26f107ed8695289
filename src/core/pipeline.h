#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/statement.h"

namespace vyp {

// The text layer of every page in layout-preserving mode, pages joined by one LF.
std::string extract_pdf_text(const std::filesystem::path& pdf);

// The recognised text of every page, each after its marker line, normalised.
std::string extract_pdf_text_ocr(const std::filesystem::path& pdf);

// Reads the PDF as the OCR mode says and returns a statement whose totals agree.
Statement parse_statement(const std::filesystem::path& pdf, std::string_view ocr_mode = OCR_AUTO);

// Detects the layout by its markers and parses the text with that layout's parser.
Statement parse_statement_text(const std::filesystem::path& pdf, std::string_view text,
                               bool validate = true);
Statement _parse_statement_text(const std::filesystem::path& pdf, std::string_view text,
                                bool validate = true);

enum class Layout { KB, Fio, UniCredit, RB, CSAS, CSOB };
// The layout the detection table chooses for `text`.
Layout detect_layout(std::string_view text);

struct CalculatedTotals {
    Decimal debit;
    Decimal credit;
    Decimal closing_balance;
};
CalculatedTotals statement_calculated_totals(const Statement& statement);
std::vector<std::string> statement_validation_errors(const Statement& statement);
void validate_statement(const Statement& statement);

}  // namespace vyp
