#pragma once

// Diacritics that the reading of a whole page missed, looked for again word by word.

#include <tesseract/baseapi.h>

#include <chrono>
#include <string>
#include <vector>

#include "ocr_engine/page_words.h"

namespace vyp {

// Reads once more, each from its own part of the page, the `words` (found in `page`, see
// find_words) of the page `api` has just recognised that are of plain letters while the Czech
// dictionary at `dictionary` knows them with a mark or two: on a page read whole, OCR often misses
// a mark over a capital or a thin one. A word takes the marks that this closer look sees when the
// dictionary knows it so; its letters stay otherwise as they were, and so does every
// other word. Stops at `deadline`. Leaves `api` holding the last part read, not the page.
// On a page image that shows thin marks as the page does (`marks_shown`: not binarised,
// nor a fax's black and white prepared), a word of capitals that it shows without marks is
// told in the word table (see vyp_ocr_recognise).
void look_again_for_marks(tesseract::TessBaseAPI& api, int dpi, const std::string& dictionary,
                          std::chrono::steady_clock::time_point deadline, bool marks_shown,
                          const std::vector<PageWord>& words, PageReading& page);

}  // namespace vyp
