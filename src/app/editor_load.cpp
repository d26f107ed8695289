#include "app/editor_load.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "app/editor_format.h"
#include "core/errors.h"
#include "core/ocr_labels.h"
#include "core/pdf_text.h"
#include "core/reading_agreement.h"
#include "core/tokens.h"
#include "core/totals.h"
#include "layouts/pipeline.h"
#include "layouts/registry.h"

namespace vyp::editor {
namespace {

// The page count of the PDF, or of the text's OCR page markers when it cannot be opened.
std::size_t page_count_of(const std::filesystem::path& pdf, std::string_view text,
                          std::string_view password) {
    if (const std::optional<std::size_t> pages = pdf_page_count(pdf, password)) {
        return *pages;
    }
    return ocr_page_count(text);
}

// One text and where it came from.
struct ReadText {
    std::string text;
    std::optional<OcrText> ocr;  // none: the text layer
};

// The OCR text of `ocr` as the editor reads it.
ReadText ocr_text(OcrText ocr) {
    static const std::vector<std::string_view> labels = all_ocr_labels();
    std::string text = tidy_ocr_text(ocr_text_to_tidy(ocr), labels);
    return {std::move(text), std::move(ocr)};
}

EditorReading reading_of(const std::filesystem::path& pdf, ReadText read, Statement statement,
                         std::string_view password) {
    EditorReading reading;
    reading.statement = std::move(statement);
    reading.statement.used_ocr = read.ocr.has_value();
    if (reading.statement.used_ocr) {
        reading.doubtful = tidy_ocr_text_fields(reading.statement, read.ocr);
    }
    reading.page_count = page_count_of(pdf, read.text, password);
    reading.layout = detect_layout(read.text);
    reading.text = std::move(read.text);
    reading.ocr = std::move(read.ocr);
    return reading;
}

// The strict reading of the text; throws ConversionError (or invalid_argument for a date
// that does not exist) when it is no statement.
EditorReading strict_reading(const std::filesystem::path& pdf, ReadText read,
                             std::string_view password) {
    const OcrTextReading recognised_text(read.ocr.has_value());
    Statement statement = parse_statement_text(pdf, read.text, false);
    return reading_of(pdf, std::move(read), std::move(statement), password);
}

// The editor's reading of the statement the conversion took from a scan. Of the doubts the
// comparison of readings named, it keeps those the editor does not find in the statement
// itself: these it finds again as the user works on the statement.
EditorReading chosen_reading(const std::filesystem::path& pdf, StatementReading chosen,
                             std::string_view password) {
    EditorReading reading;
    reading.statement = std::move(chosen.statement);
    reading.text = chosen.ocr->text;
    reading.page_count = page_count_of(pdf, reading.text, password);
    reading.layout = detect_layout(reading.text);
    reading.ocr = std::move(chosen.ocr);
    const std::vector<DoubtfulField> found =
        editor_doubts(reading.statement, places_of(reading).transactions, true).fields;
    std::erase_if(chosen.doubtful, [&](const DoubtfulField& doubt) {
        return names_field(found, doubt.transaction, doubt.field);
    });
    reading.doubtful = std::move(chosen.doubtful);
    merge_doubtful_fields(reading.doubtful, chosen.dropped_noise);
    return reading;
}

// The lenient reading of a text whose strict reading failed with `failure`; none when no
// layout finds anything in it either.
std::optional<EditorReading> lenient_reading(const std::filesystem::path& pdf, ReadText read,
                                             const std::string& failure,
                                             std::string_view password) {
    try {
        const OcrTextReading recognised_text(read.ocr.has_value());
        LenientStatement lenient = read_statement_text_leniently(pdf, read.text);
        EditorReading reading =
            reading_of(pdf, std::move(read), std::move(lenient.statement), password);
        reading.layout = lenient.layout;
        reading.missing_fields = std::move(lenient.missing_fields);
        reading.failure = failure;
        return reading;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::string message_of(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    }
}

// Whether the user has less to put right in `a` than in `b`: fewer header fields missing,
// then fewer totals that disagree, then more transactions.
bool less_to_put_right(const EditorReading& a, const EditorReading& b) {
    const auto disagreeing_totals = [](const Statement& statement) {
        try {
            return statement_validation_errors(statement).size();
        } catch (const ConversionError&) {
            return std::size_t{3};  // sums beyond the range: nothing agrees
        }
    };
    const auto key = [&](const EditorReading& r) {
        return std::tuple(
            r.missing_fields.size(), disagreeing_totals(r.statement),
            std::numeric_limits<std::size_t>::max() - r.statement.transactions.size());
    };
    return key(a) < key(b);
}

// One reading of a scan as the editor reads it when no reading makes a statement whose
// totals agree: strictly, or leniently when the strict reading fails (`failure` receives
// that failure) or when only the lenient reading keeps a movement. None when nothing of
// it can be read.
std::optional<EditorReading> editor_ocr_reading(const std::filesystem::path& pdf, ReadText read,
                                                std::string_view password,
                                                std::exception_ptr& failure) {
    try {
        EditorReading reading = strict_reading(pdf, read, password);
        if (!statement_validation_errors(reading.statement).empty()) {
            // The strict reading takes a movement whose date OCR misread into digits for a
            // detail line of the one before; the lenient reading keeps it, without its date,
            // so that the user sees the row instead of looking for it.
            std::optional<EditorReading> kept = lenient_reading(pdf, std::move(read), {}, password);
            if (kept && kept->missing_fields.empty() &&
                kept->statement.transactions.size() > reading.statement.transactions.size()) {
                return kept;
            }
        }
        return reading;
    } catch (const std::invalid_argument&) {
        failure = std::current_exception();
    }
    return lenient_reading(pdf, std::move(read), message_of(failure), password);
}

// Where no reading makes a statement whose totals agree, the fields of the one taken that
// no other reading of the scan read alike are marked: a misread digit is seldom misread
// alike from a differently prepared image, so they show the user where to look. So are
// the text fields other readings read with other digits or signs.
void add_unconfirmed_fields(const std::filesystem::path& pdf, EditorReading& taken,
                            const std::vector<std::string>& texts, std::size_t taken_index) {
    std::vector<OtherReading> others;
    std::vector<ReadStatement> statements;  // the same, with their readings
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i == taken_index) {
            continue;
        }
        if (std::optional<OtherReading> other = read_other_reading(pdf, texts[i], taken.layout)) {
            statements.push_back({i, other->statement});
            others.push_back(std::move(*other));
        }
    }
    if (others.empty()) {
        return;  // nothing to compare with
    }
    const ReadingAgreement agreement = compare_with_other_readings(taken.statement, others);
    // A header field the reading did not find is marked as missing already.
    std::vector<DoubtfulField> unconfirmed;
    for (const DoubtfulField& field : agreement.unconfirmed) {
        const auto& missing = taken.missing_fields;
        if (field.transaction ||
            std::find(missing.begin(), missing.end(), field.field) == missing.end()) {
            unconfirmed.push_back(field);
        }
    }
    merge_doubtful_fields(taken.doubtful, unconfirmed);
    merge_doubtful_fields(taken.doubtful, text_fields_read_otherwise(taken.statement, taken_index,
                                                                     std::move(statements)));
}

}  // namespace

TextReaders pdf_text_readers(const std::string& password) {
    return {
        [password](const std::filesystem::path& pdf) { return extract_pdf_text(pdf, password); },
        [password](const std::filesystem::path& pdf, const OcrReading& reading,
                   const OcrLimits& limits) {
            return _read_pdf_ocr(pdf, bundle_folder(), limits, password, reading);
        }};
}

OcrReader ocr_reader_of_text(TextReader text) {
    return [text = std::move(text)](const std::filesystem::path& pdf, const OcrReading& reading,
                                    const OcrLimits&) {
        if (reading != FIRST_OCR_READING) {
            throw ConversionError("Pevně daný text se znovu nečte.");
        }
        return OcrText{.text = text(pdf), .pages = {}};
    };
}

EditorReading read_statement(const std::filesystem::path& pdf, const TextReaders& readers,
                             ReadingOrder order, std::string_view password) {
    // Each text that was read and its strict failure, for the lenient readings.
    std::optional<ReadText> text_layer;
    std::exception_ptr text_layer_failure;
    if (order == ReadingOrder::TextLayerFirst) {
        try {
            text_layer = ReadText{readers.text_layer(pdf), std::nullopt};
        } catch (const PdfUnreadable&) {
            // OCR opens the file the same way and would only repeat the message.
            throw;
        } catch (const ConversionError&) {
            // No text layer (a scan) or a page without readable text: OCR decides.
        }
        if (text_layer) {
            try {
                return strict_reading(pdf, *text_layer, password);
            } catch (const std::invalid_argument&) {
                text_layer_failure = std::current_exception();
            }
        }
    }
    // Every reading's text, in the order read, for when no reading makes a statement whose
    // totals agree.
    std::vector<OcrText> readings;
    std::exception_ptr ocr_failure;
    try {
        return chosen_reading(
            pdf,
            choose_ocr_statement(pdf,
                                 [&](const OcrReading& which, const OcrLimits& limits) {
                                     readings.push_back(readers.ocr(pdf, which, limits));
                                     return readings.back();
                                 }),
            password);
    } catch (const std::invalid_argument&) {
        if (readings.empty()) {
            // The OCR itself failed.
            ocr_failure = std::current_exception();
        }
    }
    std::optional<EditorReading> best_ocr;
    std::size_t best_index = 0;
    std::vector<std::string> tidied_texts;
    for (OcrText& ocr : readings) {
        std::exception_ptr failure;
        ReadText read = ocr_text(std::move(ocr));
        tidied_texts.push_back(read.text);
        std::optional<EditorReading> reading =
            editor_ocr_reading(pdf, std::move(read), password, failure);
        if (!ocr_failure) {
            // The first reading's failure stands for OCR's.
            ocr_failure = failure;
        }
        if (reading && (!best_ocr || less_to_put_right(*reading, *best_ocr))) {
            best_ocr = std::move(reading);
            best_index = tidied_texts.size() - 1;
        }
    }
    if (best_ocr) {
        add_unconfirmed_fields(pdf, *best_ocr, tidied_texts, best_index);
    }
    if (best_ocr && best_ocr->missing_fields.empty()) {
        return std::move(*best_ocr);
    }
    // No strict statement: what the text layer, else OCR, gives leniently.
    if (text_layer) {
        if (auto reading = lenient_reading(pdf, std::move(*text_layer),
                                           message_of(text_layer_failure), password)) {
            return std::move(*reading);
        }
    }
    if (best_ocr) {
        return std::move(*best_ocr);
    }
    if (!text_layer_failure) {
        std::rethrow_exception(ocr_failure);
    }
    // Text the PDF carries that is still no statement is worth telling beside OCR's
    // failure; that a scan has no text layer is not.
    throw ConversionError("Textová vrstva: " + message_of(text_layer_failure) +
                          " OCR: " + message_of(ocr_failure));
}

std::string loaded_status(const Statement& statement, std::string_view body) {
    std::string text(statement.used_ocr ? OCR_LINE : TEXT_LAYER_LINE);
    text += '\n';
    text += body;
    return text;
}

StatementDoubts editor_doubts(const Statement& statement,
                              const std::vector<TransactionEvidence>& evidence, bool opening_known,
                              const std::vector<DoubtfulField>& reading_doubts) {
    StatementDoubts doubts = find_statement_doubts(statement, evidence, opening_known);
    merge_doubtful_fields(doubts.fields, reading_doubts);
    merge_doubtful_fields(doubts.fields, text_field_doubts(statement));
    add_related_doubts(statement, doubts.fields);
    return doubts;
}

void settle_reading_doubts(std::vector<DoubtfulField>& doubts,
                           std::optional<std::size_t> transaction, std::string_view key,
                           bool removed) {
    std::erase_if(doubts, [&](const DoubtfulField& doubt) {
        return doubt.transaction == transaction && (key.empty() || doubt.field == key);
    });
    if (removed && transaction) {
        for (DoubtfulField& doubt : doubts) {
            if (doubt.transaction && *doubt.transaction > *transaction) {
                --*doubt.transaction;
            }
        }
    }
}

void make_room_in_reading_doubts(std::vector<DoubtfulField>& doubts, std::size_t position) {
    for (DoubtfulField& doubt : doubts) {
        if (doubt.transaction && *doubt.transaction >= position) {
            ++*doubt.transaction;
        }
    }
}

ReadingPlaces places_of(const EditorReading& reading) {
    ReadingPlaces places;
    if (reading.ocr) {
        places.transactions = locate_transactions(reading.statement, *reading.ocr);
        places.header = locate_header_fields(reading.statement, *reading.ocr);
    }
    places.transactions.resize(reading.statement.transactions.size());
    return places;
}

EditorReading read_with_layout(const EditorReading& reading, Layout layout) {
    const OcrTextReading recognised_text(reading.statement.used_ocr);
    LenientStatement lenient =
        read_statement_text_leniently(reading.statement.source, reading.text, layout);
    EditorReading again = reading;
    // Another layout reads other fields: what the readings compared is no longer at hand.
    again.doubtful.clear();
    lenient.statement.used_ocr = reading.statement.used_ocr;
    if (lenient.statement.used_ocr) {
        again.doubtful = tidy_ocr_text_fields(lenient.statement, reading.ocr);
    }
    again.statement = std::move(lenient.statement);
    again.layout = lenient.layout;
    again.missing_fields = std::move(lenient.missing_fields);
    return again;
}

}  // namespace vyp::editor
