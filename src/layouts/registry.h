#pragma once

#include <filesystem>
#include <optional>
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
// restored in OCR text where OCR misread them (see core/ocr_labels.h). A layout whose
// statements print no debit and credit totals reads them as the sums of its rows
// (`totals_from_movements`).
struct LayoutRow {
    Layout layout;
    std::string_view bank;
    std::string_view bank_code;  // the code of the bank that prints such statements
    std::vector<std::string> marker_patterns;
    LayoutReader read;
    std::vector<std::string_view> ocr_labels;
    bool totals_from_movements = false;
};

// Every layout, in detection order.
std::span<const LayoutRow> layout_registry();

// Whether `layout` reads its debit and credit totals as the sums of its rows.
bool totals_from_movements(Layout layout);

// The bank code of the bank that prints statements in `layout`.
std::string_view issuer_bank_code(Layout layout);

// The OCR labels of every layout.
std::vector<std::string_view> all_ocr_labels();

// The layout the detection table chooses for `text`.
Layout detect_layout(std::string_view text);

// Detects the layout by its markers and parses the text with that layout's reader.
Statement parse_statement_text(const std::filesystem::path& pdf, std::string_view text,
                               bool validate = true);
Statement _parse_statement_text(const std::filesystem::path& pdf, std::string_view text,
                                bool validate = true);

// A statement read for a person to complete: every header field and transaction that could
// be read, and the header fields that could not.
struct LenientStatement {
    Statement statement;
    Layout layout = Layout::KB;  // the layout it was read with
    // The header fields not found, by their JSON keys ("period_start"), in the order of
    // the editor's header; such fields hold zero or no date in `statement`.
    std::vector<std::string> missing_fields;
};

// Reads `text` with `layout` as parse_statement_text does without the totals check, but a
// missing header field or an empty list of transactions does not stop it (see
// LenientReading). Without a layout, the one detection chooses by its markers; when no
// layout's markers are found, the layout that finds the most fields and transactions.
// What still cannot be read throws as before, and so does a text in which no layout finds
// anything.
LenientStatement read_statement_text_leniently(const std::filesystem::path& pdf,
                                               std::string_view text,
                                               std::optional<Layout> layout = std::nullopt);

// The header fields (JSON keys) that a layout's missing field stands for: "období" is
// "period_start" and "period_end". Empty for a name no layout uses.
std::vector<std::string_view> header_keys_of_field(std::string_view name);

}  // namespace vyp
