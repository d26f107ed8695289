#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/ocr.h"
#include "core/ocr_evidence.h"
#include "core/statement.h"
#include "core/statement_doubts.h"
#include "layouts/registry.h"

// How the OCR correction editor reads its PDF, free of any widget: the text the PDF carries
// when it makes a statement, OCR of the pages otherwise or when the user asks for it.
namespace vyp::editor {

// Gives the text of a PDF; throws ConversionError when it cannot.
using TextReader = std::function<std::string(const std::filesystem::path&)>;

// Gives the recognised text of a PDF and its words as one reading of the scan reads them,
// within the limits given; throws ConversionError when it cannot.
using OcrReader =
    std::function<OcrText(const std::filesystem::path&, const OcrReading&, const OcrLimits&)>;

// The two ways to a PDF's text; tests put fixed texts or recorders in their place.
struct TextReaders {
    TextReader text_layer;  // the text layer, as the conversion reads it
    OcrReader ocr;          // the recognised pages, each after its marker line
};
// extract_pdf_text and the OCR readings of the conversion, opening a locked PDF with
// `password`.
TextReaders pdf_text_readers(const std::string& password = {});
// An OCR reader from a reader of text alone (tests): the text without words, as the first
// reading; a fixed text has no further readings.
OcrReader ocr_reader_of_text(TextReader text);

enum class ReadingOrder {
    // The text layer, and OCR only when the PDF has none or its text is no statement.
    TextLayerFirst,
    // OCR alone, as "Načíst OCR znovu" wants.
    OcrOnly,
};

// A statement as the editor loads it: totals unchecked, `used_ocr` telling which reading
// it came from.
struct EditorReading {
    Statement statement;
    std::size_t page_count = 1;
    std::string text;  // what the statement was read from (OCR text tidied)
    Layout layout = Layout::KB;
    // Read leniently: the header fields not found (JSON keys, see LenientStatement) and why
    // the strict reading stopped. Both empty when it did not.
    std::vector<std::string> missing_fields;
    std::string failure;
    std::optional<OcrText> ocr;  // the words of an OCR reading
    // What comparing the readings of the scan named to check beyond what the editor finds
    // in the statement itself (fields no other reading read alike, a reference lost), and
    // the text fields that OCR noise was taken out of: kept until the user changes the
    // field or its transaction (see settle_reading_doubts).
    std::vector<DoubtfulField> doubtful;
};

// Reads the statement in the given order, without the totals check. OCR takes the reading
// the conversion takes (see choose_ocr_statement) with what it names to check. When no
// reading of the scan makes a statement whose totals agree, every reading that was made is
// read strictly (leniently where that keeps a movement the strict reading folds into the
// row above), and the one with the fewest header fields missing, then the fewest totals
// that disagree, then the most transactions is taken, its fields that no other reading
// (read leniently with its layout) read alike marked doubtful. A PDF that cannot be opened at all
// (PdfUnreadable) is not recognised by OCR either: that failure is thrown as it is. When no
// text makes a statement, the text layer and then the OCR texts are read leniently
// (read_statement_text_leniently), so that the user completes what is missing; when that
// finds nothing either, the failure is thrown (the first OCR reading's): when the text
// layer was read but is no statement and OCR fails too, the ConversionError names both
// failures. Only ConversionError leads from the text layer to OCR; any other failure is
// thrown at once. The page count is the PDF's; the OCR page markers of the text stand in
// when the PDF cannot be opened here. `password` opens a locked PDF for the page count; the
// readers carry their own.
EditorReading read_statement(const std::filesystem::path& pdf, const TextReaders& readers,
                             ReadingOrder order, std::string_view password = {});

inline constexpr std::string_view TEXT_LAYER_LINE = "Načteno z textové vrstvy PDF";
inline constexpr std::string_view OCR_LINE = "Načteno pomocí OCR";

// What the status view shows while a statement is loaded: the line telling where its text
// came from, then `body`.
std::string loaded_status(const Statement& statement, std::string_view body);

// Where an OCR reading's transactions and header fields stand on its pages; empty for a
// text layer.
struct ReadingPlaces {
    std::vector<TransactionEvidence> transactions;  // one per transaction
    std::vector<FieldEvidence> header;
};
ReadingPlaces places_of(const EditorReading& reading);

// The fields the editor marks on `statement` as it stands: those of find_statement_doubts,
// the reading's own (EditorReading::doubtful) and the text fields OCR added to
// (text_field_doubts), with the doubts that follow from them (add_related_doubts).
StatementDoubts editor_doubts(const Statement& statement,
                              const std::vector<TransactionEvidence>& evidence, bool opening_known,
                              const std::vector<DoubtfulField>& reading_doubts = {});

// The reading's doubts once the user has changed a field (a header field when `transaction`
// is none) or, with an empty `key`, the whole transaction: the doubts of what was changed
// are settled. `removed` tells that the transaction was deleted: the doubts of the
// transactions after it move up with them.
void settle_reading_doubts(std::vector<DoubtfulField>& doubts,
                           std::optional<std::size_t> transaction, std::string_view key = {},
                           bool removed = false);
// The reading's doubts once a transaction was inserted at `position`: the doubts of the
// transactions from there on move down with them.
void make_room_in_reading_doubts(std::vector<DoubtfulField>& doubts, std::size_t position);

// The same text read again with the layout the user chose, leniently.
EditorReading read_with_layout(const EditorReading& reading, Layout layout);

}  // namespace vyp::editor
