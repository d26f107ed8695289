#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/statement.h"

namespace vyp {

enum class Layout { KB, Fio, UniCredit, RB, CSAS, CSOB };

// A bank layout's reader: the PDF path (stored as the source) and the statement text in,
// a Statement out; the totals are not checked here.
using LayoutReader = Statement (*)(const std::filesystem::path& pdf, std::string_view text);

// One bank layout: the markers that recognise its text and the reader of such a text.
// A text belongs to the first row all of whose markers it contains (case-insensitive
// patterns); a row without markers takes every text, so it comes last. `ocr_labels` are
// the exact texts of the labels, markers and page furniture that the reader looks for,
// restored in OCR text where OCR misread them (see core/ocr_labels.h).
struct LayoutRow {
    Layout layout;
    std::string_view bank;
    std::vector<std::string> marker_patterns;
    LayoutReader read;
    std::vector<std::string_view> ocr_labels;
};

// Every layout, in detection order.
std::span<const LayoutRow> layout_registry();

// The OCR labels of every layout.
std::vector<std::string_view> all_ocr_labels();

// The layout the detection table chooses for `text`.
Layout detect_layout(std::string_view text);

// Detects the layout by its markers and parses the text with that layout's reader.
Statement parse_statement_text(const std::filesystem::path& pdf, std::string_view text,
                               bool validate = true);
Statement _parse_statement_text(const std::filesystem::path& pdf, std::string_view text,
                                bool validate = true);

}  // namespace vyp
