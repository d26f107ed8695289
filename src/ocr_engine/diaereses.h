#pragma once

// Letters with a diaeresis ("ü", "ö", "ä"), which the engine's Czech and English data
// cannot read, told from the two dots the page shows over them.

#include <tesseract/baseapi.h>

#include <string>
#include <vector>

#include "ocr_engine/page_words.h"

namespace vyp {

// Puts a letter with a diaeresis in place of each letter of the `words` (found in `page`,
// see find_words) of the page `api` has just recognised that the page shows with two
// dots over it (`as_recognised`: the same words as the engine recognised them, which
// settle_digits_by_page_glyphs may have changed since, digit for digit): the engine knows no such
// letter and reads "Müller" as "Miller", "Muller" or "MŮLLER". Only a u, o or a (with or without a
// Czech mark), or an "i" in place of a "ü", of a word of letters that the Czech dictionary at
// `dictionary` does not know as read, and only where the two dots are plainly dots: a ring or an
// acute is one mark, and a ring worn into two halves is two thin arcs with no gap between them.
// Words change their length in bytes; their places in `page` are found again.
void read_diaereses(tesseract::TessBaseAPI& api, const std::string& dictionary,
                    const std::vector<PageWord>& as_recognised, std::vector<PageWord>& words,
                    PageReading& page);

}  // namespace vyp
