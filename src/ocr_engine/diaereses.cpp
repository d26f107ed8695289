// Letters with a diaeresis told from the two dots the page shows over them.
#include "ocr_engine/diaereses.h"

#include <leptonica/allheaders.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.h"
#include "ocr_engine/dictionary.h"
#include "ocr_engine/pix.h"

namespace vyp {

namespace {

// Boxes outside these sides (in pixels at 300 dpi) are not one printed letter.
constexpr int kFewestPixels = 6;
constexpr int kMostPixels = 200;
// Ink of fewer pixels is a speck of the scan, not a dot of print.
constexpr int kLeastDotPixels = 3;
// A hostile page with more letters than a statement ever has is left as read.
constexpr std::size_t kMostSymbols = 40000;

// The letters a diaeresis goes on, as the engine reads them, and what they become.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kWithDiaeresis{{
    {"u", "ü"},
    {"ú", "ü"},
    {"ů", "ü"},
    {"i", "ü"},
    {"í", "ü"},
    {"o", "ö"},
    {"ó", "ö"},
    {"a", "ä"},
    {"á", "ä"},
    {"U", "Ü"},
    {"Ú", "Ü"},
    {"Ů", "Ü"},
    {"O", "Ö"},
    {"Ó", "Ö"},
    {"A", "Ä"},
    {"Á", "Ä"},
}};

std::optional<std::string_view> with_diaeresis(std::string_view read) {
    for (const auto& [letter, marked] : kWithDiaeresis) {
        if (letter == read) {
            return marked;
        }
    }
    return std::nullopt;
}

// A connected piece of ink in a letter's box.
struct Piece {
    int left = 0;
    int top = 0;
    int right = 0;   // past the last column
    int bottom = 0;  // past the last row
    int pixels = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    double centre_x() const { return (left + right) / 2.0; }
};

// The pieces of ink (8-connected, darker than halfway between the box's paper and darkest
// ink) within a box of an 8-bit image; none when the box holds no contrast to speak of.
std::vector<Piece> ink_pieces(Pix* grey, int left, int top, int right, int bottom) {
    const auto [darkest, lightest] = grey_range(grey, left, top, right, bottom);
    if (lightest - darkest < 64) {
        return {};
    }
    const int threshold = (darkest + lightest) / 2;
    const int width = right - left;
    const int height = bottom - top;
    // 0: paper, 1: ink not yet in a piece, 2: ink taken.
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(width) * height, 0);
    const auto cell = [&](int x, int y) -> std::uint8_t& {
        return cells[static_cast<std::size_t>(y) * width + x];
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            cell(x, y) = grey_at(grey, left + x, top + y) < threshold ? 1 : 0;
        }
    }
    std::vector<Piece> pieces;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (cell(x, y) != 1) {
                continue;
            }
            Piece piece{x, y, x + 1, y + 1, 0};
            cell(x, y) = 2;
            stack.push_back({x, y});
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++piece.pixels;
                piece.left = std::min(piece.left, px);
                piece.right = std::max(piece.right, px + 1);
                piece.top = std::min(piece.top, py);
                piece.bottom = std::max(piece.bottom, py + 1);
                for (int ny = std::max(0, py - 1); ny <= std::min(height - 1, py + 1); ++ny) {
                    for (int nx = std::max(0, px - 1); nx <= std::min(width - 1, px + 1); ++nx) {
                        if (cell(nx, ny) == 1) {
                            cell(nx, ny) = 2;
                            stack.push_back({nx, ny});
                        }
                    }
                }
            }
            pieces.push_back(piece);
        }
    }
    return pieces;
}

// Whether `mark` sits over `body` as a mark does: wholly above it, at most six tenths of
// the body's height away, its middle over the body's width.
bool above(const Piece& mark, const Piece& body) {
    return mark.bottom <= body.top && body.top - mark.bottom <= body.height() * 6 / 10 &&
           mark.centre_x() >= body.left && mark.centre_x() <= body.right;
}

// Whether a piece is shaped as a dot of a diaeresis over `body`: small, about as wide as
// high (the halves of a worn ring are thin arcs).
bool dot_shaped(const Piece& dot, const Piece& body) {
    return dot.pixels >= kLeastDotPixels && dot.width() * 2 <= body.width() &&
           dot.height() * 2 <= body.width() && dot.width() * 5 >= dot.height() * 3 &&
           dot.height() * 5 >= dot.width() * 3;
}

// Whether the letter in a box shows two dots over its body: the largest piece, as wide as
// a u, o or a is, with exactly two pieces above it, dots alike in size, side by side at one
// height with paper between them, and the body's middle between them. Pieces of the
// neighbouring letters that reach into the box at its sides are left aside; any other
// piece makes the letter one this cannot tell.
bool shows_diaeresis(Pix* grey, int box_left, int box_top, int box_right, int box_bottom) {
    const std::optional<PixelBox> box = symbol_box_on_page(grey, box_left, box_top, box_right,
                                                           box_bottom, kFewestPixels, kMostPixels);
    if (!box) {
        return false;
    }
    const auto [left, top, right, bottom] = *box;
    std::vector<Piece> pieces = ink_pieces(grey, left, top, right, bottom);
    std::erase_if(pieces, [](const Piece& piece) { return piece.pixels < kLeastDotPixels; });
    if (pieces.size() < 3) {
        return false;
    }
    const auto largest =
        std::max_element(pieces.begin(), pieces.end(),
                         [](const Piece& a, const Piece& b) { return a.pixels < b.pixels; });
    const Piece body = *largest;
    pieces.erase(largest);
    std::vector<Piece> dots;
    for (const Piece& piece : pieces) {
        if (above(piece, body)) {
            dots.push_back(piece);
        } else if (piece.left > 0 && piece.right < right - left) {
            return false;
        }
    }
    if (dots.size() != 2) {
        return false;
    }
    if (dots[1].left < dots[0].left) {
        std::swap(dots[0], dots[1]);
    }
    const Piece& first = dots[0];
    const Piece& second = dots[1];
    const int gap = second.left - first.right;
    const double middle = (first.centre_x() + second.centre_x()) / 2;
    const bool body_of_a_wide_letter =
        body.height() * 2 >= bottom - top && body.width() * 2 >= body.height();
    const bool dots_alike =
        dot_shaped(first, body) && dot_shaped(second, body) &&
        std::max(first.pixels, second.pixels) <= 3 * std::min(first.pixels, second.pixels);
    const bool side_by_side = gap >= 2 && gap * 2 >= std::min(first.width(), second.width()) &&
                              first.top < second.bottom && second.top < first.bottom;
    const bool over_the_middle =
        middle >= body.left + body.width() * 0.3 && middle <= body.left + body.width() * 0.7;
    return body_of_a_wide_letter && dots_alike && side_by_side && over_the_middle;
}

bool is_letter_of_a_word(char32_t c) {
    return is_czech_letter(c) ||
           std::u32string_view(U"äöüÄÖÜ").find(c) != std::u32string_view::npos;
}

// The letters of a word that is one run of letters, punctuation at most around it, as a
// name is; none for any other word.
std::optional<std::u32string> letters_of_a_name(const std::string& word) {
    const std::u32string chars = to_u32(word);
    const auto first = std::find_if(chars.begin(), chars.end(), is_letter_of_a_word);
    const auto after = std::find_if(chars.rbegin(), chars.rend(), is_letter_of_a_word).base();
    if (first >= after ||
        std::any_of(first, after, [](char32_t c) { return !is_letter_of_a_word(c); })) {
        return std::nullopt;
    }
    return std::u32string(first, after);
}

// Whether a word of letters `read` may be `marked`: unless the dictionary knows the word
// as read and not with the diaeresis, a Czech word a speck or two put dots over.
bool may_take_diaereses(const std::string& dictionary, const std::string& read,
                        const std::string& marked) {
    const std::optional<std::u32string> read_letters = letters_of_a_name(read);
    const std::optional<std::u32string> marked_letters = letters_of_a_name(marked);
    return read_letters && marked_letters &&
           (!dictionary_knows(dictionary, *read_letters) ||
            dictionary_knows(dictionary, *marked_letters));
}

}  // namespace

void read_diaereses(tesseract::TessBaseAPI& api, const std::string& dictionary,
                    const std::vector<PageWord>& as_recognised, std::vector<PageWord>& words,
                    PageReading& page) {
    const OwnedPix grey = grey_page_image(api);
    if (!grey) {
        return;
    }
    struct Marked {
        std::size_t word;
        std::size_t at;
        std::size_t length;
        std::string_view letter;
    };
    std::vector<Marked> marked;
    std::size_t symbols = 0;
    const auto visit = [&](const tesseract::ResultIterator& it, std::size_t word, std::size_t at,
                           std::string_view read) {
        if (++symbols > kMostSymbols) {
            return false;
        }
        const std::optional<std::string_view> letter = with_diaeresis(read);
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        if (letter && it.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom) &&
            shows_diaeresis(grey.get(), left, top, right, bottom)) {
            marked.push_back({word, at, read.size(), *letter});
        }
        return true;
    };
    if (words.size() != as_recognised.size() || !for_each_symbol(api, as_recognised, visit) ||
        marked.empty()) {
        return;
    }
    std::vector<std::string> texts;
    for (const PageWord& word : words) {
        texts.push_back(word.text);
    }
    // Back to front, so that the offsets of the letters before stay right.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
        texts[it->word].replace(it->at, it->length, it->letter);
    }
    bool changed = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (texts[i] != words[i].text && !may_take_diaereses(dictionary, words[i].text, texts[i])) {
            texts[i] = words[i].text;
        }
        changed = changed || texts[i] != words[i].text;
    }
    if (!changed) {
        return;
    }
    for (std::size_t i = words.size(); i-- > 0;) {
        if (texts[i] != words[i].text) {
            page.text.replace(words[i].text_at, words[i].text.size(), texts[i]);
            page.words.replace(words[i].table_at, words[i].text.size(), texts[i]);
            words[i].text = texts[i];
        }
    }
    if (!find_words(words, page.text, page.words)) {
        words.clear();  // their places are not known: nothing more may change by them
    }
}

}  // namespace vyp
