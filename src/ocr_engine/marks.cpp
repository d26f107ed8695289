// Diacritics that the reading of a whole page missed, looked for again word by word.
#include "ocr_engine/marks.h"

#include <leptonica/allheaders.h>
#include <tesseract/ocrclass.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/ocr_engine_abi.h"
#include "core/text.h"
#include "ocr_engine/dictionary.h"
#include "ocr_engine/pix.h"

namespace vyp {

namespace {

// The words looked at again: from two letters ("FU" for "FÚ") up to the longest word the
// dictionary puts marks back on.
constexpr std::size_t kFewestLetters = 2;
constexpr std::size_t kMostLetters = 24;
// A page of a statement has a few dozen such words; a hostile one is cut off here.
constexpr std::size_t kMostWordsPerPage = 400;
// Some statements are printed without diacritics: where this many words looked at again
// showed no mark, the rest of the page is left as read. Pages of the bench's scans had at
// most 28 such words, and those that lost marks showed one by the 15th.
constexpr std::size_t kWordsShowingAPagePrintedPlain = 30;
// A closer look that reads a mark with less confidence than this (0 to 100) has more
// likely taken a speck or the dot of an "i" for one: on the degraded scans of the bench,
// marks read at 85 or more were right every time, while the few wrong ones came below 80.
constexpr int kLeastConfidence = 85;
// The blank margin around a word's part of the page, in pixels: Tesseract reads a line
// that touches the edge of its image poorly.
constexpr l_int32 kMargin = 20;
// Words of capitals told printed without marks: from three letters, at least this many
// pixels high (smaller print leaves a mark too few pixels to tell from a speck).
constexpr std::size_t kFewestCapitals = 3;
constexpr int kLeastCapitalHeight = 12;

// The letters of a word that is one run of plain letters, punctuation at most around it
// ("banky:", "(FU"); none for a word with digits or with letters apart.
std::optional<std::u32string> plain_letters(const std::string& word) {
    const std::u32string chars = to_u32(word);
    const auto first = std::find_if(chars.begin(), chars.end(), is_czech_letter);
    const auto after = std::find_if(chars.rbegin(), chars.rend(), is_czech_letter).base();
    if (first >= after) {
        return std::nullopt;
    }
    const std::u32string letters(first, after);
    const bool apart_or_marked = std::any_of(letters.begin(), letters.end(), [](char32_t c) {
        return !is_czech_letter(c) || plain_letter(c) != c;
    });
    const bool digits =
        std::any_of(chars.begin(), chars.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; });
    if (apart_or_marked || digits || letters.size() < kFewestLetters ||
        letters.size() > kMostLetters) {
        return std::nullopt;
    }
    return letters;
}

// The letters `read` the closer look gives, when they are `letters` with one or more marks
// put on and nothing else changed.
std::optional<std::u32string> same_letters_marked(const std::u32string& letters,
                                                  const std::string& read) {
    std::u32string seen;
    for (const char32_t c : to_u32(read)) {
        if (is_czech_letter(c)) {
            seen.push_back(c);
        }
    }
    if (seen.size() != letters.size() || seen == letters) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (plain_letter(seen[i]) != letters[i]) {
            return std::nullopt;
        }
    }
    return seen;
}

// Whether the only marks `seen` puts on `letters` are acutes over an "i", which a closer
// look also reads from the dot of a blurred "i": a word that is a word as read then
// stays as it is ("hotovosti", not "hotovostí").
bool only_dots_marked(const std::u32string& letters, const std::u32string& seen) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i] != seen[i] && !(letters[i] == U'i' && seen[i] == U'í')) {
            return false;
        }
    }
    return true;
}

// What Tesseract reads on the part of `page` around a word's box, as one line; empty when
// it is not sure of it.
std::string read_around(tesseract::TessBaseAPI& api, Pix* page, int dpi, const PageWord& word,
                        std::chrono::steady_clock::time_point deadline) {
    const int height = word.bottom - word.top;
    const int page_width = static_cast<int>(pixGetWidth(page));
    const int page_height = static_cast<int>(pixGetHeight(page));
    // Half a line above the word holds a mark over a capital; a third of a line to either
    // side keeps the first and last letters whole.
    const int left = std::max(0, word.left - height / 3);
    const int top = std::max(0, word.top - height / 2);
    const int right = std::min(page_width, word.right + height / 3);
    const int bottom = std::min(page_height, word.bottom + height / 2);
    if (height <= 0 || right <= left || bottom <= top) {
        return {};
    }
    const OwnedBox box(boxCreate(left, top, right - left, bottom - top));
    const OwnedPix part(pixClipRectangle(page, box.get(), nullptr));
    if (!part) {
        return {};
    }
    const OwnedPix framed(
        pixAddBlackOrWhiteBorder(part.get(), kMargin, kMargin, kMargin, kMargin, L_GET_WHITE_VAL));
    if (!framed) {
        return {};
    }
    api.SetImage(framed.get());
    api.SetSourceResolution(dpi);
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    tesseract::ETEXT_DESC monitor;
    const auto left_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    monitor.set_deadline_msecs(
        static_cast<std::int32_t>(std::max<std::int64_t>(left_ms.count(), 1)));
    if (api.Recognize(&monitor) != 0 || monitor.deadline_exceeded() ||
        api.MeanTextConf() < kLeastConfidence) {
        return {};
    }
    const OwnedText text(api.GetUTF8Text());
    return text ? std::string(text.get()) : std::string();
}

// Whether the page shows a word of capitals with nothing over any of its letters: no ink
// in the half line above its box, and the tops of nearly all its letters in the box's top
// rows (a mark the box took in stands over one or two letters alone). Card terminals and
// some banks print names without marks ("LIDL PLZEN"), where the dictionary would put them.
// False whenever the page does not tell clearly: a speck above, a box of odd size.
bool printed_without_marks(Pix* grey, const PageWord& word, std::size_t letters) {
    const int height = word.bottom - word.top;
    const int width = word.right - word.left;
    const int page_width = static_cast<int>(pixGetWidth(grey));
    const int page_height = static_cast<int>(pixGetHeight(grey));
    if (height < kLeastCapitalHeight || width <= 0 || letters < kFewestCapitals || word.left < 0 ||
        word.right > page_width || word.bottom > page_height || word.top - height / 2 < 0) {
        return false;
    }
    const auto [darkest, lightest] = grey_range(grey, word.left, word.top, word.right, word.bottom);
    if (lightest - darkest < 64) {
        return false;
    }
    const int threshold = (darkest + lightest) / 2;
    for (int y = word.top - height / 2; y < word.top; ++y) {
        for (int x = word.left; x < word.right; ++x) {
            if (grey_at(grey, x, y) < threshold) {
                return false;
            }
        }
    }
    // The letters' share of the box, each with the box's top rows searched for its ink.
    const int top_rows = std::max(2, height * 15 / 100);
    std::size_t tops = 0;
    for (std::size_t letter = 0; letter < letters; ++letter) {
        const int from = word.left + static_cast<int>(width * letter / letters);
        const int to = word.left + static_cast<int>(width * (letter + 1) / letters);
        bool ink = false;
        for (int y = word.top; y < word.top + top_rows && !ink; ++y) {
            for (int x = from; x < to && !ink; ++x) {
                ink = grey_at(grey, x, y) < threshold;
            }
        }
        tops += ink ? 1 : 0;
    }
    return tops + 1 >= letters;
}

bool capitals_only(const std::u32string& letters) {
    return std::all_of(letters.begin(), letters.end(),
                       [](char32_t c) { return c >= U'A' && c <= U'Z'; });
}

// A word table row that tells the caller the page shows the word's box without marks.
std::string printed_plain_row(const PageWord& word) {
    return std::to_string(PRINTED_PLAIN_LEVEL) + "\t1\t0\t0\t0\t0\t" + std::to_string(word.left) +
           "\t" + std::to_string(word.top) + "\t" + std::to_string(word.right - word.left) + "\t" +
           std::to_string(word.bottom - word.top) + "\t-1\t" + word.text + "\n";
}

}  // namespace

void look_again_for_marks(tesseract::TessBaseAPI& api, int dpi, const std::string& dictionary,
                          std::chrono::steady_clock::time_point deadline, bool marks_shown,
                          const std::vector<PageWord>& words, PageReading& page) {
    // The engine lets go of the page once it reads the first part; the parts are cut from
    // this reference to it.
    Pix* input = api.GetInputImage();
    if (input == nullptr) {
        return;
    }
    const OwnedPix whole(pixClone(input));
    const OwnedPix grey = marks_shown ? grey_view(input) : nullptr;
    std::string printed_plain;
    struct Marked {
        const PageWord* word;
        std::string text;
    };
    std::vector<Marked> marked;
    std::size_t looked_at = 0;
    for (const PageWord& word : words) {
        const std::optional<std::u32string> letters = plain_letters(word.text);
        if (!letters || !dictionary_knows_marked_form(dictionary, *letters)) {
            continue;
        }
        if (++looked_at > kMostWordsPerPage ||
            (looked_at > kWordsShowingAPagePrintedPlain && marked.empty()) ||
            std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        const std::optional<std::u32string> seen =
            same_letters_marked(*letters, read_around(api, whole.get(), dpi, word, deadline));
        if (!seen || !dictionary_knows(dictionary, *seen) ||
            (only_dots_marked(*letters, *seen) && dictionary_knows(dictionary, *letters))) {
            if (!seen && grey && capitals_only(*letters) &&
                printed_without_marks(grey.get(), word, letters->size())) {
                printed_plain += printed_plain_row(word);
            }
            continue;
        }
        const std::u32string chars = to_u32(word.text);
        const std::size_t first = chars.find(letters->front());
        std::u32string text = chars;
        text.replace(first, letters->size(), *seen);
        marked.push_back({&word, to_utf8(text)});
    }
    // Back to front, so that the offsets of the words before stay right.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
        page.text.replace(it->word->text_at, it->word->text.size(), it->text);
        page.words.replace(it->word->table_at, it->word->text.size(), it->text);
    }
    if (!printed_plain.empty()) {
        if (!page.words.empty() && page.words.back() != '\n') {
            page.words += '\n';
        }
        page.words += printed_plain;
    }
}

}  // namespace vyp
