#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/statement.h"

namespace vyp {

// The bare output file name of a statement in a format.
std::string output_name(const Statement& statement, std::string_view output_format = FORMAT_CSOB);

// Checks the totals, renders, encodes in Windows-1250 and atomically replaces the
// target file in `target_dir`; returns the written path. File-system failures throw
// std::filesystem::filesystem_error carrying the operating system's error code; an
// existing target file is left whole by every failure.
std::filesystem::path write_statement(const Statement& statement,
                                      const std::filesystem::path& target_dir,
                                      std::string_view output_format = FORMAT_CSOB);

struct ConversionResult {
    std::filesystem::path written;
    std::size_t transaction_count = 0;
    bool used_ocr = false;
};

// Reads one PDF and writes its output file.
ConversionResult convert_file(const std::filesystem::path& pdf,
                              const std::filesystem::path& target_dir,
                              std::string_view output_format = FORMAT_CSOB,
                              std::string_view ocr_mode = OCR_AUTO);

// The PDFs directly inside `folder` in conversion order: the names matching "*.pdf"
// sorted, then those matching "*.PDF" sorted, each path once. Matching follows the
// platform's file names: letter case counts except on Windows. Hidden entries and
// folders are left out.
std::vector<std::filesystem::path> collect_pdfs(const std::filesystem::path& folder);

}  // namespace vyp
