#pragma once

// The whole road from a PDF to a statement whose totals agree.

#include <filesystem>
#include <functional>
#include <string_view>

#include <optional>
#include <span>
#include <vector>

#include "core/ocr.h"
#include "core/pdf_text.h"
#include "core/plausibility.h"
#include "core/reading_agreement.h"
#include "core/statement.h"
#include "core/totals.h"
#include "layouts/registry.h"

namespace vyp {

// A statement and what its reading tells beyond its fields.
struct StatementReading {
    Statement statement;
    // The fields of a scan's statement that failed a plausibility check (a running balance
    // that does not follow from the one before included), when no reading of the scan
    // passed every check but the totals of this one agree. Empty for a text layer.
    std::vector<DoubtfulField> doubtful;
    // The recognised text and words of a scan; none for a text layer.
    std::optional<OcrText> ocr;
    // The text fields that noise OCR read at their ends was taken out of (see
    // drop_ocr_noise_words), each with what was taken: the editor marks them, a conversion
    // is not held up by them. Empty for a text layer.
    std::vector<DoubtfulField> dropped_noise;
};

// Another reading's OCR text read leniently with `layout`, to compare a statement with; none
// when nothing of it can be read with that layout (it confirms nothing then).
std::optional<OtherReading> read_other_reading(const std::filesystem::path& pdf,
                                               std::string_view text, Layout layout);

// The text fields of an OCR statement without the noise OCR read at the ends of the
// transactions' fields (see drop_ocr_noise_words), with misread legal forms of firms, a
// word of capitals read with digits or marks for some of its letters and a month's name
// read with a capital put right (see restore_ocr_legal_forms, restore_ocr_capitals and
// restore_ocr_month_case), the blanks after dots that the words of `ocr` show put back
// (see restore_blanks_after_dots), and the diacritics that OCR dropped put back: those of
// Czech abbreviations (restore_ocr_abbreviations), those the statement's text or
// `texts_elsewhere` (the texts of other readings of the scan) show on the same word
// elsewhere (restore_marks_seen_elsewhere), then those of the dictionary (see
// restore_ocr_diacritics; only with a Czech dictionary), except on the words the page shows
// printed without marks (OcrWord::printed_plain, in `ocr` or among `printed_plain_elsewhere`,
// those of other readings of the scan). Returns the fields that noise was taken out of, and
// those the dictionary or the same word elsewhere put marks back on.
std::vector<DoubtfulField> tidy_ocr_text_fields(
    Statement& statement, const std::optional<OcrText>& ocr,
    std::span<const OcrWord> printed_plain_elsewhere = {},
    std::span<const std::string> texts_elsewhere = {});

// The text fields of an OCR statement, tidied, that other readings of its scan read with
// other digits or signs once their own text fields are tidied alike (see
// texts_read_otherwise); `reading` is the statement's own reading.
std::vector<DoubtfulField> text_fields_read_otherwise(const Statement& statement,
                                                      std::size_t reading,
                                                      std::vector<ReadStatement> others);

// Where the OCR road gets the text of one reading of a scan, and whether time is left for a
// further reading.
struct OcrTextSource {
    std::function<OcrText(const OcrReading&)> read;
    std::function<bool()> time_left;
};

// The OCR road once the texts are read: the first reading, then the further readings while
// no statement passes every check and time is left. A failure of `source.read` (the OCR
// itself) ends the road; on the first reading it is the result.
StatementReading _choose_ocr_statement(const std::filesystem::path& pdf,
                                       const OcrTextSource& source);

// Reads one reading of a scan within the limits given (the time left of the document).
using OcrReadingReader = std::function<OcrText(const OcrReading&, const OcrLimits&)>;

// The OCR road of read_statement over the readings `read` gives, every reading within what
// is left of one document's time (OcrLimits::document_time).
StatementReading choose_ocr_statement(const std::filesystem::path& pdf,
                                      const OcrReadingReader& read);

// parse_statement with what the reading tells beyond the statement.
StatementReading read_statement(const std::filesystem::path& pdf,
                                std::string_view ocr_mode = OCR_AUTO,
                                std::string_view password = {});

// Reads the PDF as the OCR mode says and returns a statement whose totals agree;
// `password` opens a PDF locked by one.
Statement parse_statement(const std::filesystem::path& pdf, std::string_view ocr_mode = OCR_AUTO,
                          std::string_view password = {});

}  // namespace vyp
