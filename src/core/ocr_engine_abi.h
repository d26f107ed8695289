#pragma once

// The interface of the OCR engine module (vypisovna-ocr), which holds everything that
// needs the Tesseract library. The program loads it on the first OCR call, so that
// converting a text PDF never loads the engine and the libraries it pulls in. Plain C, so
// that nothing of the C++ runtime crosses the boundary.

#include <stddef.h>

extern "C" {

struct vyp_ocr_engine;

// Starts an engine with the languages "ces+eng" from `datapath` (null: the system's
// language data), kept to one thread, reading a page as one block and keeping the spaces
// between words. Null when the engine cannot start. `loaded` receives the languages that
// did load, separated by spaces.
using vyp_ocr_create_fn = vyp_ocr_engine* (*)(const char* datapath, const char* languages,
                                              char* loaded, size_t loaded_size);
// Hands a grey page image (one byte per pixel) to the engine, which keeps its own copy.
using vyp_ocr_set_image_fn = void (*)(vyp_ocr_engine* engine, const unsigned char* pixels,
                                      int width, int height, int stride, int dpi);
// Told, with the caller's `context`, once the module has its own copy of the pixels: the
// caller may then free them, before the preparation takes memory of its own.
using vyp_ocr_pixels_copied_fn = void (*)(void* context);
// Prepares a grey page image with the steps below (any combination) and hands the result
// to the engine, which then reads it with page segmentation mode `page_segmentation` (a
// Tesseract PSM number) until the next image. Returns VYP_OCR_OK or VYP_OCR_FAILED.
using vyp_ocr_set_prepared_image_fn = int (*)(vyp_ocr_engine* engine, const unsigned char* pixels,
                                              int width, int height, int stride, int dpi, int steps,
                                              int page_segmentation,
                                              vyp_ocr_pixels_copied_fn pixels_copied,
                                              void* context);
enum {
    VYP_PREPARE_DESKEW = 1,      // straighten a page scanned at a slant
    VYP_PREPARE_BACKGROUND = 2,  // even out a grey cast, stains and shadows
    VYP_PREPARE_BINARISE = 4,    // black and white by a threshold that follows the page
    VYP_PREPARE_DESPECKLE = 8,   // drop specks too small to be part of a letter
    // Soften the jagged strokes of a black-and-white page (a fax, a copy scanned in black
    // and white); a grey page is left as it is. Done before the other steps.
    VYP_PREPARE_SMOOTH_BLACK_AND_WHITE = 16,
};
// Recognises the page set last, stopping after `deadline_ms`. Returns VYP_OCR_OK with the
// text in `*text` (released with vyp_ocr_free_text), or one of the failures below. A digit
// whose glyph matches the page's sure glyphs of another digit far better than those of the
// one read is given as that digit.
// When `words` is not null it receives the words with their boxes and confidences as
// Tesseract's TSV (one line per page, block, paragraph, line and word: level, page, block,
// paragraph, line, word, left, top, width, height, confidence, text), released likewise.
// With a dictionary set (vyp_ocr_set_dictionary), a word of capitals that the dictionary
// knows with marks but that the page image shows with none over its letters (the page as
// rendered, or a grey page prepared without binarising) is told once more after the
// table's rows, as a row of level PRINTED_PLAIN_LEVEL with the word's box and text.
using vyp_ocr_recognise_fn = int (*)(vyp_ocr_engine* engine, int deadline_ms, char** text,
                                     char** words);
using vyp_ocr_free_text_fn = void (*)(char* text);
using vyp_ocr_destroy_fn = void (*)(vyp_ocr_engine* engine);

// Puts back the diacritics that OCR dropped from the words of a Czech `text` (UTF-8): a
// word the dictionary at `dictionary` (its path without ".aff" and ".dic") does not know
// becomes the one word it suggests that differs only by diacritics. Returns the text
// (released with vyp_ocr_free_text), or null when the dictionary cannot be loaded.
using vyp_ocr_restore_diacritics_fn = char* (*)(const char* dictionary, const char* text);

// 1 when the Czech dictionary at `dictionary` (its path without ".aff" and ".dic") knows
// `word` (UTF-8) as it is written or in lower case, 0 when it does not, -1 when the
// dictionary cannot be loaded.
using vyp_ocr_knows_word_fn = int (*)(const char* dictionary, const char* word);
// 1 when the Czech dictionary at `dictionary` knows a form of `word` (UTF-8) with one or
// two of its plain letters marked ("Novák" for "NOVAK"), or up to four where it does not
// know `word` as written ("Připsaný"), 0 when it does not, -1 when the dictionary cannot
// be loaded.
using vyp_ocr_knows_marked_form_fn = int (*)(const char* dictionary, const char* word);
// The one word of the Czech dictionary at `dictionary` that `word` (UTF-8, letters only,
// unknown to it) is most likely a misreading of: one that differs in its marks alone, or in
// one letter OCR confuses with another. Released with vyp_ocr_free_text; null when there is
// none or more than one, or when the dictionary cannot be loaded.
using vyp_ocr_misread_word_fn = char* (*)(const char* dictionary, const char* word);

// Has the engine look again, on every page it recognises from then on, at the words of
// plain letters that the Czech dictionary at `dictionary` (its path without ".aff" and
// ".dic") knows with a mark or two: each is read once more from its own part of the page,
// and takes the marks seen there when the dictionary knows it so. Empty: no longer.
using vyp_ocr_set_dictionary_fn = void (*)(vyp_ocr_engine* engine, const char* dictionary);

enum { VYP_OCR_OK = 0, VYP_OCR_DEADLINE = 1, VYP_OCR_FAILED = 2 };
// The level of a word table row that tells a word printed without marks (see
// vyp_ocr_recognise); Tesseract's own levels end at 5, the word.
enum { PRINTED_PLAIN_LEVEL = 6 };
}

// The module's file name without the platform's suffix, and the names of its functions.
inline constexpr const char* OCR_MODULE_NAME = "vypisovna-ocr";
inline constexpr const char* OCR_CREATE_SYMBOL = "vyp_ocr_create";
inline constexpr const char* OCR_SET_IMAGE_SYMBOL = "vyp_ocr_set_image";
inline constexpr const char* OCR_SET_PREPARED_IMAGE_SYMBOL = "vyp_ocr_set_prepared_image";
inline constexpr const char* OCR_RECOGNISE_SYMBOL = "vyp_ocr_recognise";
inline constexpr const char* OCR_FREE_TEXT_SYMBOL = "vyp_ocr_free_text";
inline constexpr const char* OCR_DESTROY_SYMBOL = "vyp_ocr_destroy";
inline constexpr const char* OCR_RESTORE_DIACRITICS_SYMBOL = "vyp_ocr_restore_diacritics";
inline constexpr const char* OCR_SET_DICTIONARY_SYMBOL = "vyp_ocr_set_dictionary";
inline constexpr const char* OCR_KNOWS_WORD_SYMBOL = "vyp_ocr_knows_word";
inline constexpr const char* OCR_KNOWS_MARKED_FORM_SYMBOL = "vyp_ocr_knows_marked_form";
inline constexpr const char* OCR_MISREAD_WORD_SYMBOL = "vyp_ocr_misread_word";
