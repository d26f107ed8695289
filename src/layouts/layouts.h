#pragma once

#include <filesystem>
#include <string_view>

#include "core/statement.h"

namespace vyp {

// One parser per bank layout: the PDF path (stored as the source) and the statement
// text in, a Statement out; the totals are not checked here.
Statement _parse_csob_statement_text(const std::filesystem::path& pdf, std::string_view text);
Statement _parse_csas_statement_text(const std::filesystem::path& pdf, std::string_view text);
Statement _parse_fio_statement_text(const std::filesystem::path& pdf, std::string_view text);
Statement _parse_kb_statement_text(const std::filesystem::path& pdf, std::string_view text);
Statement _parse_unicredit_statement_text(const std::filesystem::path& pdf, std::string_view text);
Statement _parse_rb_statement_text(const std::filesystem::path& pdf, std::string_view text);

}  // namespace vyp
