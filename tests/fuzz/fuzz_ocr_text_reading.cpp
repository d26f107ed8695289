// Any OCR text must go through what the scan road and the editor do with it (tidying, the
// strict and the lenient reading, the doubts) and either give a statement or fail with one
// of the core's documented errors.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/ocr_labels.h"
#include "core/plausibility.h"
#include "core/statement_doubts.h"
#include "core/text.h"
#include "core/tokens.h"
#include "layouts/pipeline.h"
#include "layouts/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string_view> labels = vyp::all_ocr_labels();
    const std::string_view as_read(reinterpret_cast<const char*>(data), size);
    const std::string tidied = vyp::tidy_ocr_text(as_read, labels);
    const vyp::OcrTextReading recognised;
    // The input's words stand for the words OCR recognised.
    std::optional<vyp::OcrText> ocr(vyp::OcrText{.text = std::string(as_read), .pages = {{}}});
    for (const std::string_view word : vyp::split_words(as_read)) {
        ocr->pages[0].words.push_back({.line = 0,
                                       .left = 0,
                                       .top = 0,
                                       .width = 0,
                                       .height = 0,
                                       .confidence = 0,
                                       .text = std::string(word)});
    }
    for (const std::string_view text : {as_read, std::string_view(tidied)}) {
        try {
            vyp::Statement statement = vyp::_parse_statement_text("fuzz.pdf", text, false);
            vyp::tidy_ocr_text_fields(statement, ocr);
            (void)vyp::check_plausibility(statement);
            vyp::validate_statement(statement);
        } catch (const std::invalid_argument&) {
            // ConversionError or an impossible date: both are expected outcomes.
        }
        try {
            const vyp::LenientStatement lenient =
                vyp::read_statement_text_leniently("fuzz.pdf", text);
            const vyp::StatementDoubts doubts = vyp::find_statement_doubts(lenient.statement, {});
            (void)vyp::amount_explaining_totals(lenient.statement, doubts);
        } catch (const std::invalid_argument&) {
        }
    }
    return 0;
}
