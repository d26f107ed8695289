#pragma once

// Digits that the reading of a whole page took for other digits, told apart by the page's
// own glyphs.

#include <tesseract/baseapi.h>

#include <vector>

#include "ocr_engine/page_words.h"

namespace vyp {

// Puts right, in the `words` (found in `page`, see find_words) of the page `api` has just
// recognised, each digit whose glyph looks far more like the page's other glyphs of a
// digit the engine also considered for it than like those of the digit it read. A scan's
// digits all come from one font at one size and wear alike, while the engine reads each
// on its own and, on a worn page, often takes a dotted or slashed zero for a 9, 6 or 8.
// Only digits change, into digits, and only where the page has sure glyphs of both.
// Needs the engine's alternatives for each symbol ("lstm_choice_mode" 2).
// On a prepared image (`prepared`), a digit may become a zero the engine did not consider:
// smoothing or binarising a worn zero closes it into a 6, 8 or 9 the engine is sure of.
// Then, in words of letters and digits (identifiers), a zero and a capital O are told apart
// by the ink in their middle, where the page's font dots or slashes its zeros.
void settle_digits_by_page_glyphs(tesseract::TessBaseAPI& api, std::vector<PageWord>& words,
                                  PageReading& page, bool prepared);

}  // namespace vyp
