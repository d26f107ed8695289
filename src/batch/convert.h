#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/plausibility.h"
#include "core/statement.h"
#include "output/formats.h"

namespace vyp {

struct ConversionResult {
    std::filesystem::path written;
    std::size_t transaction_count = 0;
    bool used_ocr = false;
    // Fields of a scan's statement that failed a plausibility check, when no reading of the
    // scan passed every check but the totals of the one written agree.
    std::vector<DoubtfulField> doubtful;
};

// Reads one PDF and writes its output file; `password` opens a PDF locked by one.
ConversionResult convert_file(const std::filesystem::path& pdf,
                              const std::filesystem::path& target_dir,
                              OutputFormat output_format = FORMAT_CSOB,
                              std::string_view ocr_mode = OCR_AUTO, std::string_view password = {});

// The PDFs directly inside `folder` in conversion order: the names matching "*.pdf"
// sorted, then those matching "*.PDF" sorted, each path once. Matching follows the
// platform's file names: letter case counts except on Windows. Hidden entries and
// folders are left out.
std::vector<std::filesystem::path> collect_pdfs(const std::filesystem::path& folder);

}  // namespace vyp
