// The words of a recognised page and their places in its text and word table.
#include "ocr_engine/page_words.h"

#include <tesseract/resultiterator.h>

#include <algorithm>

namespace vyp {

// An iterator that cannot be had gives an empty list. The words returned still have `text_at` and
// `table_at` at 0, so find_words must succeed on them before those offsets are used.
std::vector<PageWord> recognised_words(tesseract::TessBaseAPI& api) {
    std::vector<PageWord> words;
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) {
        return words;
    }
    do {
        if (it->Empty(tesseract::RIL_WORD)) {
            // In a do-while loop `continue` goes to the condition, so Next still moves on and a
            // skipped word cannot stall the loop.
            continue;
        }
        const OwnedText text(it->GetUTF8Text(tesseract::RIL_WORD));
        PageWord word;
        if (text == nullptr || !it->BoundingBox(tesseract::RIL_WORD, &word.left, &word.top,
                                                &word.right, &word.bottom)) {
            continue;
        }
        word.text = text.get();
        words.push_back(std::move(word));
    } while (it->Next(tesseract::RIL_WORD));
    return words;
}

bool find_words(std::vector<PageWord>& words, std::string_view text, std::string_view table) {
    std::size_t at = 0;
    std::size_t line = 0;
    for (PageWord& word : words) {
        // Both searches only move forward, so a repeated word gets its next occurrence. In "Jan
        // Jan\n" the first is at 0, `at` becomes 3, and the second is found at 4.
        at = text.find_first_not_of(" \n", at);
        if (at == std::string_view::npos || text.compare(at, word.text.size(), word.text) != 0) {
            return false;
        }
        word.text_at = at;
        at += word.text.size();
        // The word lines of the table (level 5) end with the word's text.
        for (;;) {
            if (line >= table.size()) {
                return false;
            }
            // A last row without a line end stops at the table's size; `line` then lies past it
            // and the check above ends the search.
            const std::size_t end = std::min(table.find('\n', line), table.size());
            const std::string_view row = table.substr(line, end - line);
            line = end + 1;
            if (row.starts_with("5\t")) {
                // The tab makes the whole last field match: "an" is not accepted for a row ending
                // in "Jan".
                if (!row.ends_with("\t" + word.text)) {
                    return false;
                }
                word.table_at = end - word.text.size();
                break;
            }
        }
    }
    return true;
}

bool for_each_symbol(tesseract::TessBaseAPI& api, const std::vector<PageWord>& words,
                     const SymbolVisit& visit) {
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || words.empty()) {
        return false;
    }
    std::size_t word = 0;
    bool started = false;
    std::size_t at = 0;
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
            // The first word keeps index 0; each later word start moves the index on.
            if (started) {
                ++word;
            }
            started = true;
            at = 0;
            int left = 0;
            int top = 0;
            int right = 0;
            int bottom = 0;
            // Comparing boxes exposes a word that recognised_words left out, before its symbols
            // are credited to another word. The index is checked before `words[word]` is read.
            if (!it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom) ||
                word >= words.size() || words[word].left != left || words[word].top != top ||
                words[word].right != right || words[word].bottom != bottom) {
                return false;
            }
        }
        const OwnedText text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        if (text == nullptr) {
            return false;
        }
        const std::string_view read(text.get());
        // `at` grows only by bytes that matched, so it never passes the end of the word's text,
        // where compare would throw.
        if (words[word].text.compare(at, read.size(), read) != 0 || !visit(*it, word, at, read)) {
            return false;
        }
        at += read.size();
    } while (it->Next(tesseract::RIL_SYMBOL));
    return true;
}

OwnedPix grey_page_image(tesseract::TessBaseAPI& api) {
    Pix* input = api.GetInputImage();
    // The image stays the property of `api`; grey_view returns a clone or a converted copy, so
    // releasing the result leaves it alive.
    return input != nullptr ? grey_view(input) : nullptr;
}

void replace_word_keeping_length(PageReading& page, PageWord& word, const std::string& text) {
    // The length is in bytes, not letters: "Č" takes two in UTF-8 and "C" one, so that swap
    // changes nothing here. Any other length would shift the stored offsets of later words.
    if (text.size() != word.text.size()) {
        return;
    }
    page.text.replace(word.text_at, text.size(), text);
    page.words.replace(word.table_at, text.size(), text);
    word.text = text;
}

}  // namespace vyp
