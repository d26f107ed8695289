#pragma once

#include <nlohmann/json.hpp>

#include <vector>

#include "core/ocr.h"
#include "core/plausibility.h"
#include "core/statement.h"

namespace vyp::cli {

// The statement with its sixteen fields by name; amounts as plain-notation strings
// keeping their scale, dates as YYYY-MM-DD, an absent value date as null.
nlohmann::ordered_json statement_to_json(const Statement& statement);
// Where OCR read the statement of a scan, for a reader that shows the scanned pages:
//   {"pages": [{"width", "height", "dpi"}],             the page images, in pixels
//    "transactions": [{"page", "lines": [box], "amount_confidence", "date_confidence",
//                      "symbol_confidence"}],           one per transaction, same order
//    "header": [{"field", "page", "box", "confidence"}], the header fields found
//    "doubtful": [{"transaction", "field", "reason"}]}
// A box is {"left", "top", "width", "height"} in pixels of its page image. A transaction
// that was not found has page 0 and no lines; a confidence (0 to 100, one decimal) is null
// where no word of the value was found. A doubtful header field has "transaction": null.
nlohmann::ordered_json ocr_evidence_to_json(const Statement& statement, const OcrText& ocr,
                                            const std::vector<DoubtfulField>& doubtful);
// The reverse of statement_to_json; a malformed document throws ConversionError.
Statement statement_from_json(const nlohmann::json& json);

}  // namespace vyp::cli
