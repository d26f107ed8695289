// Digits told apart by the page's own glyphs of each digit.
#include "ocr_engine/digits.h"

#include <leptonica/allheaders.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ocr_engine/pix.h"

namespace vyp {

namespace {

// A glyph is compared as the grey levels of its ink's box on a grid of this many cells.
constexpr int kGridWidth = 12;
constexpr int kGridHeight = 18;
constexpr std::size_t kCells = static_cast<std::size_t>(kGridWidth) * kGridHeight;
using Glyph = std::array<float, kCells>;

// A digit read with this confidence (0 to 100), with no other reading of it above
// kMostDoubt, is a sure glyph of that digit.
constexpr float kLeastSureConfidence = 90;
constexpr float kMostDoubt = 5;
// A digit's glyphs are known from this many sure ones on the page.
constexpr int kFewestSureGlyphs = 2;
// On the bench's scans, a glyph matched the sure glyphs of the digit it shows by 0.85 to
// 0.99 (a correlation, up to 1), those of the digit wrongly read by at most 0.73, and no
// digit read right matched another one's within 0.1 of its own.
constexpr double kLeastLikeness = 0.85;
constexpr double kLeastLead = 0.15;
// Boxes outside these sides (in pixels at 300 dpi) are not one printed digit.
constexpr int kFewestPixels = 4;
constexpr int kMostPixels = 200;
// A hostile page with more symbols than a statement ever has is left as read.
constexpr std::size_t kMostSymbols = 40000;
// Zero and capital O are told apart by the ink in the middle of the glyph (the middle
// three tenths of its width and height), where a font that dots or slashes its zero has
// some and the O has none. On the bench's 93 pages, the page's sure zeros had a median of
// 0.23 to 0.46 there, its sure O's 0.00 to 0.21, and every decision taken with these
// bounds was right. A font whose zero is plain shows no such gap: its page is left as read.
constexpr double kMiddleFrom = 0.35;
constexpr double kMiddleTo = 0.65;
constexpr double kLeastMiddleGap = 0.15;
constexpr int kFewestSureZeros = 3;
constexpr int kFewestSureOs = 2;
// A glyph lower than this share of the page's zeros is a small "o" ("s.r.0."), left to
// the layouts.
constexpr double kLeastZeroHeight = 0.9;

// The box of a glyph's ink on a grey page, with the page's paper and darkest ink in it.
struct InkBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int darkest = 0;
    int lightest = 0;
    int box_right = 0;  // the engine's box, which the ink's cells may reach into
    int box_bottom = 0;
};

struct Symbol {
    std::size_t word = 0;   // index into the page's words
    std::size_t at = 0;     // byte offset in the word's text
    int digit = -1;         // the digit read, or -1
    bool letter_o = false;  // read as a capital O
    float confidence = 0;
    bool sure = false;
    std::array<bool, 10> considered{};  // the other digits the engine considered
    std::optional<InkBox> ink;
    std::optional<Glyph> glyph;
    double middle_ink = 0;  // see kMiddleFrom
};

int digit_of(std::string_view text) {
    return text.size() == 1 && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : -1;
}

// The ink within the box the engine gave a symbol (one pixel wider on each side); none for
// a box that cannot hold one printed character or holds no ink to speak of.
std::optional<InkBox> ink_box_in(Pix* grey, int box_left, int box_top, int box_right,
                                 int box_bottom) {
    const std::optional<PixelBox> box = symbol_box_on_page(grey, box_left, box_top, box_right,
                                                           box_bottom, kFewestPixels, kMostPixels);
    if (!box) {
        return std::nullopt;
    }
    const auto [left, top, right, bottom] = *box;
    const auto [darkest, lightest] = grey_range(grey, left, top, right, bottom);
    if (lightest - darkest < 32) {
        return std::nullopt;
    }
    const int threshold = (darkest + lightest) / 2;
    InkBox ink{right, bottom, left, top, darkest, lightest, right, bottom};
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (grey_at(grey, x, y) < threshold) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
    }
    if (ink.right <= ink.left || ink.bottom <= ink.top) {
        return std::nullopt;
    }
    return ink;
}

// The share of ink of a pixel, from the box's paper (0) to its darkest ink (1).
double ink_share(Pix* grey, const InkBox& ink, int x, int y) {
    return static_cast<double>(ink.lightest - grey_at(grey, x, y)) / (ink.lightest - ink.darkest);
}

// The glyph of an ink box: the cells' share of ink, less their mean and scaled to length
// one, so that a lighter or darker print of the same shape compares alike.
std::optional<Glyph> glyph_of(Pix* grey, const InkBox& ink) {
    Glyph glyph{};
    const double cell_width = static_cast<double>(ink.right - ink.left) / kGridWidth;
    const double cell_height = static_cast<double>(ink.bottom - ink.top) / kGridHeight;
    for (int row = 0; row < kGridHeight; ++row) {
        const int y0 = ink.top + static_cast<int>(row * cell_height);
        const int y1 =
            std::max(y0 + 1, ink.top + static_cast<int>(std::ceil((row + 1) * cell_height)));
        for (int column = 0; column < kGridWidth; ++column) {
            const int x0 = ink.left + static_cast<int>(column * cell_width);
            const int x1 =
                std::max(x0 + 1, ink.left + static_cast<int>(std::ceil((column + 1) * cell_width)));
            double sum = 0;
            int pixels = 0;
            for (int y = y0; y < std::min(y1, ink.box_bottom); ++y) {
                for (int x = x0; x < std::min(x1, ink.box_right); ++x) {
                    sum += ink_share(grey, ink, x, y);
                    ++pixels;
                }
            }
            glyph[static_cast<std::size_t>(row) * kGridWidth + column] =
                pixels > 0 ? static_cast<float>(sum / pixels) : 0.0f;
        }
    }
    double mean = 0;
    for (const float cell : glyph) {
        mean += cell;
    }
    mean /= kCells;
    double length = 0;
    for (float& cell : glyph) {
        cell = static_cast<float>(cell - mean);
        length += static_cast<double>(cell) * cell;
    }
    length = std::sqrt(length);
    if (length <= 0) {
        return std::nullopt;
    }
    for (float& cell : glyph) {
        cell = static_cast<float>(cell / length);
    }
    return glyph;
}

// The mean share of ink in the middle of an ink box (see kMiddleFrom).
double middle_ink_of(Pix* grey, const InkBox& ink) {
    const int width = ink.right - ink.left;
    const int height = ink.bottom - ink.top;
    const int x0 = ink.left + static_cast<int>(width * kMiddleFrom);
    const int x1 = ink.left + static_cast<int>(width * kMiddleTo) + 1;
    const int y0 = ink.top + static_cast<int>(height * kMiddleFrom);
    const int y1 = ink.top + static_cast<int>(height * kMiddleTo) + 1;
    double sum = 0;
    int pixels = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            sum += ink_share(grey, ink, x, y);
            ++pixels;
        }
    }
    return pixels > 0 ? sum / pixels : 0;
}

// The page's sure glyphs of each digit, added up.
struct DigitGlyphs {
    std::array<Glyph, 10> sums{};
    std::array<int, 10> counts{};
};

// How much `symbol` looks like the sure glyphs of `digit` other than itself: their
// correlation, from -1 to 1; none when the page has too few of them.
std::optional<double> likeness(const DigitGlyphs& page, const Symbol& symbol, int digit) {
    const auto index = static_cast<std::size_t>(digit);
    Glyph sum = page.sums[index];
    int count = page.counts[index];
    if (symbol.sure && symbol.digit == digit) {
        for (std::size_t i = 0; i < kCells; ++i) {
            sum[i] -= (*symbol.glyph)[i];
        }
        --count;
    }
    if (count < kFewestSureGlyphs) {
        return std::nullopt;
    }
    double product = 0;
    double length = 0;
    for (std::size_t i = 0; i < kCells; ++i) {
        product += static_cast<double>((*symbol.glyph)[i]) * sum[i];
        length += static_cast<double>(sum[i]) * sum[i];
    }
    if (length <= 0) {
        return std::nullopt;
    }
    return product / std::sqrt(length);
}

// The page's symbols with the words they belong to; empty when the words cannot be told
// (they do not follow the page's words in order).
std::vector<Symbol> page_symbols(tesseract::TessBaseAPI& api, Pix* grey,
                                 const std::vector<PageWord>& words) {
    std::vector<Symbol> symbols;
    const auto visit = [&](const tesseract::ResultIterator& it, std::size_t word, std::size_t at,
                           std::string_view read) {
        if (symbols.size() >= kMostSymbols) {
            return false;
        }
        Symbol symbol;
        symbol.word = word;
        symbol.at = at;
        symbol.digit = digit_of(read);
        symbol.letter_o = read == "O";
        if (symbol.digit < 0 && !symbol.letter_o) {
            return true;
        }
        symbol.confidence = it.Confidence(tesseract::RIL_SYMBOL);
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        if (it.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom)) {
            symbol.ink = ink_box_in(grey, left, top, right, bottom);
        }
        if (symbol.ink) {
            symbol.middle_ink = middle_ink_of(grey, *symbol.ink);
        }
        if (symbol.letter_o) {
            symbols.push_back(symbol);
            return true;
        }
        if (symbol.ink) {
            symbol.glyph = glyph_of(grey, *symbol.ink);
        }
        float most_doubt = 0;
        tesseract::ChoiceIterator choice(it);
        bool first = true;
        do {
            const char* other = choice.GetUTF8Text();
            const int digit = other != nullptr ? digit_of(other) : -1;
            if (!first || digit != symbol.digit) {
                most_doubt = std::max(most_doubt, choice.Confidence());
                if (digit >= 0 && digit != symbol.digit) {
                    symbol.considered[static_cast<std::size_t>(digit)] = true;
                }
            }
            first = false;
        } while (choice.Next());
        symbol.sure =
            symbol.glyph && symbol.confidence >= kLeastSureConfidence && most_doubt < kMostDoubt;
        symbols.push_back(symbol);
        return true;
    };
    if (!for_each_symbol(api, words, visit)) {
        symbols.clear();
    }
    return symbols;
}

// What a word holds besides punctuation.
struct WordKinds {
    bool letters = false;
    bool digits = false;
};

WordKinds kinds_of(std::string_view word) {
    WordKinds kinds;
    for (const char c : word) {
        kinds.digits = kinds.digits || (c >= '0' && c <= '9');
        kinds.letters = kinds.letters || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    return kinds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Puts right each zero or capital O of a word of letters and digits (an identifier such as
// "SEPA88412OPQ" or "LOAN0004471", where no spelling tells them apart) that the ink in its
// middle shows to be the other one, by the page's sure zeros (in numbers) and sure O's (in
// words). The symbols of `changed` were put right already and stay.
void settle_zeros_and_os(const std::vector<Symbol>& symbols, const std::vector<bool>& changed,
                         std::vector<PageWord>& words, PageReading& page) {
    std::vector<double> zeros;
    std::vector<double> os;
    std::vector<double> zero_heights;
    for (const Symbol& symbol : symbols) {
        if (!symbol.ink || symbol.confidence < kLeastSureConfidence) {
            continue;
        }
        const WordKinds kinds = kinds_of(words[symbol.word].text);
        if (symbol.digit == 0 && !kinds.letters) {
            zeros.push_back(symbol.middle_ink);
            zero_heights.push_back(symbol.ink->bottom - symbol.ink->top);
        } else if (symbol.letter_o && !kinds.digits) {
            os.push_back(symbol.middle_ink);
        }
    }
    if (zeros.size() < kFewestSureZeros || os.size() < kFewestSureOs) {
        return;
    }
    const double zero = median(zeros);
    const double o = median(os);
    if (zero - o < kLeastMiddleGap) {
        return;
    }
    // Halfway between the two, with a quarter of the gap left undecided on either side.
    const double halfway = (zero + o) / 2;
    const double margin = (zero - o) / 4;
    const double least_height = median(zero_heights) * kLeastZeroHeight;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const Symbol& symbol = symbols[i];
        if (changed[i] || !symbol.ink || (symbol.digit != 0 && !symbol.letter_o) ||
            symbol.ink->bottom - symbol.ink->top < least_height) {
            continue;
        }
        const WordKinds kinds = kinds_of(words[symbol.word].text);
        if (!kinds.letters || !kinds.digits) {
            continue;
        }
        char meant = 0;
        if (symbol.letter_o && symbol.middle_ink > halfway + margin) {
            meant = '0';
        } else if (symbol.digit == 0 && symbol.middle_ink < halfway - margin) {
            meant = 'O';
        }
        if (meant != 0) {
            std::string text = words[symbol.word].text;
            text[symbol.at] = meant;
            replace_word_keeping_length(page, words[symbol.word], text);
        }
    }
}

}  // namespace

void settle_digits_by_page_glyphs(tesseract::TessBaseAPI& api, std::vector<PageWord>& words,
                                  PageReading& page, bool prepared) {
    const OwnedPix grey = grey_page_image(api);
    if (!grey) {
        return;
    }
    const std::vector<Symbol> symbols = page_symbols(api, grey.get(), words);
    DigitGlyphs sure;
    for (const Symbol& symbol : symbols) {
        if (symbol.sure) {
            const auto index = static_cast<std::size_t>(symbol.digit);
            for (std::size_t i = 0; i < kCells; ++i) {
                sure.sums[index][i] += (*symbol.glyph)[i];
            }
            ++sure.counts[index];
        }
    }
    std::vector<bool> changed(symbols.size(), false);
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const Symbol& symbol = symbols[i];
        if (!symbol.glyph) {
            continue;
        }
        const std::optional<double> own = likeness(sure, symbol, symbol.digit);
        if (!own) {
            continue;
        }
        int best = -1;
        double best_likeness = kLeastLikeness;
        for (int digit = 0; digit < 10; ++digit) {
            if (digit == symbol.digit || (!symbol.considered[static_cast<std::size_t>(digit)] &&
                                          !(prepared && digit == 0))) {
                continue;
            }
            const std::optional<double> other = likeness(sure, symbol, digit);
            if (other && *other >= best_likeness && *other >= *own + kLeastLead) {
                best = digit;
                best_likeness = *other;
            }
        }
        if (best >= 0) {
            std::string text = words[symbol.word].text;
            text[symbol.at] = static_cast<char>('0' + best);
            replace_word_keeping_length(page, words[symbol.word], text);
            changed[i] = true;
        }
    }
    settle_zeros_and_os(symbols, changed, words, page);
}

}  // namespace vyp
