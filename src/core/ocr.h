#pragma once

// OCR text of scanned statements. `extract_pdf_text_ocr(pdf)` itself is declared in
// core/pdf_text.h; this header holds its parts that callers and tests need on their own.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/page_image.h"

namespace vyp {

// Fixed recognition settings, the same for every page.
inline constexpr int OCR_DPI = 300;
inline constexpr const char* OCR_LANGUAGES = "ces+eng";
inline constexpr int OCR_PAGE_SEGMENTATION_MODE = 6;  // one uniform block of text

// A word as OCR read it: its box in pixels of the page image the engine read, and the
// engine's confidence from 0 to 100.
struct OcrWord {
    int line = 0;  // the index of its line on the page, in reading order
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    float confidence = 0;
    std::string text;
    // The page shows no mark over its letters, where the dictionary would put one (a name
    // in capitals printed without marks, "LIDL PLZEN").
    bool printed_plain = false;
};

// One recognised page: the size and resolution of its image, and its words.
struct OcrPage {
    int width = 0;
    int height = 0;
    int dpi = 0;
    std::vector<OcrWord> words;
};

// A scan's recognised text (as extract_pdf_text_ocr gives it) and every page's words.
struct OcrText {
    std::string text;
    std::vector<OcrPage> pages;
    // The text repaired line by line (see normalize_ocr_lines), which the tidied reading of
    // the layouts starts from; empty where only `text` is known.
    std::string lines_kept{};
};

// The text a tidied reading of `ocr` starts from: its lines as recognised where known.
const std::string& ocr_text_to_tidy(const OcrText& ocr);

// The words of the engine's TSV output; lines that are not words, or not well formed, are
// left out. A row that tells a word printed without marks sets that word's printed_plain.
std::vector<OcrWord> _parse_ocr_words(std::string_view tsv);

// How one reading of a scan prepares its page images and reads them. The first reading
// takes the rendered pages as they are; further readings, tried when the statement of the
// first one fails a check, prepare them first (the steps of core/ocr_engine_abi.h).
struct OcrReading {
    int preparation = 0;
    int page_segmentation = OCR_PAGE_SEGMENTATION_MODE;

    bool operator==(const OcrReading&) const = default;
};
inline constexpr OcrReading FIRST_OCR_READING{};

// The further readings, in the order they are tried.
std::vector<OcrReading> further_ocr_readings();
// The readings tried last, only where no reading before gave a statement that converts.
std::vector<OcrReading> last_ocr_readings();
// Replaces the further readings for the rest of the process, and leaves out the last ones
// (benchmarks compare sets); none restores the program's own.
void _set_further_ocr_readings(std::optional<std::vector<OcrReading>> readings);

// Loads the OCR engine module from `file` instead of where the program keeps it, from the
// next OCR call on, unless a module is loaded already (tests of a missing or broken
// module); none restores the program's own places. False when a module was loaded before.
bool _set_ocr_module_file(std::optional<std::filesystem::path> file);

// How many pages the process recognises at the same time, over all its documents: one
// engine per thread, each engine kept to one thread. The machine's cores by default.
void set_ocr_threads(std::size_t threads);
std::size_t ocr_threads();

// "--- OCR STRANA {page}/{pages} ---", the line ahead of every recognised page.
std::string ocr_page_marker(int page, int pages);

// Repairs what OCR typically gets wrong in statements: dashes, quotes and no-break
// spaces, header labels without diacritics, and spaces around decimal commas and dots.
std::string _normalize_ocr_text(std::string_view text);

// _normalize_ocr_text of every line on its own: where a line ends in a digit and a dot or
// comma (a speck read as one, "27104955106,"), the next line that opens with digits (a
// movement's date) stays a line of its own.
std::string normalize_ocr_lines(std::string_view text);

// The folder of the program's own files (the folder of its executable), which may
// hold a bundled "Tesseract-OCR/tessdata" language-data folder. Empty when unknown.
std::optional<std::filesystem::path> bundle_folder();

// The OCR text and words of `pdf`, read as `reading` says, with an explicit bundle folder
// (none: the system's language data).
OcrText _read_pdf_ocr(const std::filesystem::path& pdf,
                      const std::optional<std::filesystem::path>& bundle,
                      const OcrLimits& limits = OcrLimits{}, std::string_view password = {},
                      const OcrReading& reading = FIRST_OCR_READING);

// The Czech spelling dictionary (its path without ".aff" and ".dic"): the bundle's
// "hunspell" folder or the system's. None when there is none.
std::optional<std::filesystem::path> czech_dictionary();

// `text` with the diacritics that OCR dropped from Czech words put back by `dictionary`
// (see czech_dictionary); unchanged without a dictionary. Words with digits, parts of codes
// and words the dictionary knows stay as they are.
std::string restore_ocr_diacritics(std::string_view text,
                                   const std::optional<std::filesystem::path>& dictionary);

// Whether the Czech `dictionary` (see czech_dictionary) knows `word` as it is written or
// in lower case; false without a dictionary.
bool dictionary_knows_word(std::string_view word,
                           const std::optional<std::filesystem::path>& dictionary);

// Whether the Czech `dictionary` knows a form of `word`, written in plain letters, with one
// or two of them marked ("Novák" for "NOVAK"), or up to four where `word` is no word as
// written ("účtu" for "uctu"); false without a dictionary.
bool dictionary_knows_word_with_marks(std::string_view word,
                                      const std::optional<std::filesystem::path>& dictionary);

// The one word of the Czech `dictionary` that `word` (letters only, unknown to it) is most
// likely an OCR misreading of: one that differs in its marks alone, keeping a mark wherever
// the word has one ("Výběr" for "Vybér"), or in a "č" read as an "é" or an "ř" read as an
// "f" and the marks ("Finanční" for "Finanéni", "Dvořák" for "Dvofak"), or, without a
// capital, in one letter OCR confuses with another ("platba" for "olatba"). None when
// there is none or more than one, or without a dictionary.
std::optional<std::string> dictionary_misread_word(
    std::string_view word, const std::optional<std::filesystem::path>& dictionary);

// extract_pdf_text_ocr with an explicit bundle folder (none: the system's language data).
std::string _extract_pdf_text_ocr(const std::filesystem::path& pdf,
                                  const std::optional<std::filesystem::path>& bundle,
                                  const OcrLimits& limits = OcrLimits{},
                                  std::string_view password = {},
                                  const OcrReading& reading = FIRST_OCR_READING);

}  // namespace vyp
