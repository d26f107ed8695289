#pragma once

// The words of a page Tesseract has just recognised, and where each stands in the page's
// text and word table, so that a closer look can put a word right in both.

#include <tesseract/baseapi.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ocr_engine/pix.h"

namespace vyp {

struct TextDeleter {
    void operator()(char* text) const { delete[] text; }
};
using OwnedText = std::unique_ptr<char[], TextDeleter>;

// The text and word table (Tesseract's TSV) of a recognised page.
struct PageReading {
    std::string text;
    std::string words;
};

// A recognised word with its box, and where it stands in the page's text and word table.
struct PageWord {
    std::string text;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::size_t text_at = 0;   // byte offset in the page text
    std::size_t table_at = 0;  // byte offset of its text in the word table
};

// The words of the page `api` has recognised, in reading order, without their places.
std::vector<PageWord> recognised_words(tesseract::TessBaseAPI& api);

// Finds every word in the page text and in the word table, in order; false when they do
// not hold the same words, and then nothing of the page may be changed by them.
bool find_words(std::vector<PageWord>& words, std::string_view text, std::string_view table);

// Calls `visit` with each symbol of the page `api` has recognised, in order: the iterator
// at the symbol, the index of its word in `words` (see recognised_words), its byte offset
// in the word's text and its text. False, having stopped, where the symbols do not follow
// `words` in order or `visit` returns false.
using SymbolVisit = std::function<bool(const tesseract::ResultIterator& symbol, std::size_t word,
                                       std::size_t at, std::string_view text)>;
bool for_each_symbol(tesseract::TessBaseAPI& api, const std::vector<PageWord>& words,
                     const SymbolVisit& visit);

// An 8-bit grey view of the page image `api` holds; none without one.
OwnedPix grey_page_image(tesseract::TessBaseAPI& api);

// Puts `text` in place of the word in the page's text and word table and in `word`
// itself; `text` has the same length in bytes as the word, so the others keep their places.
void replace_word_keeping_length(PageReading& page, PageWord& word, const std::string& text);

}  // namespace vyp
