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

struct Symbol {
    std::size_t word = 0;  // index into the page's words
    std::size_t at = 0;    // byte offset in the word's text
    int digit = -1;        // the digit read, or -1
    bool sure = false;
    std::array<bool, 10> considered{};  // the other digits the engine considered
    std::optional<Glyph> glyph;
};

int digit_of(const char* text) {
    if (text != nullptr && text[0] >= '0' && text[0] <= '9' && text[1] == '\0') {
        return text[0] - '0';
    }
    return -1;
}

// The glyph in the box of a grey page: the cells' share of ink, from the page's paper
// to its darkest ink within the box, less their mean and scaled to length one, so that
// a lighter or darker print of the same shape compares alike.
std::optional<Glyph> glyph_in(Pix* grey, int left, int top, int right, int bottom) {
    const int page_width = static_cast<int>(pixGetWidth(grey));
    const int page_height = static_cast<int>(pixGetHeight(grey));
    left = std::max(0, left - 1);
    top = std::max(0, top - 1);
    right = std::min(page_width, right + 1);
    bottom = std::min(page_height, bottom + 1);
    if (right - left < kFewestPixels || bottom - top < kFewestPixels ||
        right - left > kMostPixels || bottom - top > kMostPixels) {
        return std::nullopt;
    }
    const l_uint32* data = pixGetData(grey);
    const l_int32 words_per_line = pixGetWpl(grey);
    auto value = [&](int x, int y) {
        return static_cast<int>(
            GET_DATA_BYTE(data + static_cast<std::ptrdiff_t>(y) * words_per_line, x));
    };
    int darkest = 255;
    int lightest = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            darkest = std::min(darkest, value(x, y));
            lightest = std::max(lightest, value(x, y));
        }
    }
    if (lightest - darkest < 32) {
        return std::nullopt;  // no ink to speak of
    }
    const int threshold = (darkest + lightest) / 2;
    int ink_left = right;
    int ink_right = left;
    int ink_top = bottom;
    int ink_bottom = top;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (value(x, y) < threshold) {
                ink_left = std::min(ink_left, x);
                ink_right = std::max(ink_right, x + 1);
                ink_top = std::min(ink_top, y);
                ink_bottom = std::max(ink_bottom, y + 1);
            }
        }
    }
    if (ink_right <= ink_left || ink_bottom <= ink_top) {
        return std::nullopt;
    }
    Glyph glyph{};
    const double cell_width = static_cast<double>(ink_right - ink_left) / kGridWidth;
    const double cell_height = static_cast<double>(ink_bottom - ink_top) / kGridHeight;
    for (int row = 0; row < kGridHeight; ++row) {
        const int y0 = ink_top + static_cast<int>(row * cell_height);
        const int y1 =
            std::max(y0 + 1, ink_top + static_cast<int>(std::ceil((row + 1) * cell_height)));
        for (int column = 0; column < kGridWidth; ++column) {
            const int x0 = ink_left + static_cast<int>(column * cell_width);
            const int x1 =
                std::max(x0 + 1, ink_left + static_cast<int>(std::ceil((column + 1) * cell_width)));
            double ink = 0;
            int pixels = 0;
            for (int y = y0; y < std::min(y1, bottom); ++y) {
                for (int x = x0; x < std::min(x1, right); ++x) {
                    ink += static_cast<double>(lightest - value(x, y)) / (lightest - darkest);
                    ++pixels;
                }
            }
            glyph[static_cast<std::size_t>(row) * kGridWidth + column] =
                pixels > 0 ? static_cast<float>(ink / pixels) : 0.0f;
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
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || words.empty()) {
        return symbols;
    }
    std::size_t word = 0;
    bool started = false;
    std::size_t at = 0;
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
            if (started) {
                ++word;
            }
            started = true;
            at = 0;
            int left = 0;
            int top = 0;
            int right = 0;
            int bottom = 0;
            if (!it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom) ||
                word >= words.size() || words[word].left != left || words[word].top != top ||
                words[word].right != right || words[word].bottom != bottom) {
                return {};
            }
        }
        const OwnedText text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        if (text == nullptr) {
            return {};
        }
        const std::string_view read(text.get());
        if (words[word].text.compare(at, read.size(), read) != 0 ||
            symbols.size() >= kMostSymbols) {
            return {};
        }
        Symbol symbol;
        symbol.word = word;
        symbol.at = at;
        symbol.digit = digit_of(text.get());
        at += read.size();
        if (symbol.digit < 0) {
            continue;
        }
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        if (it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom)) {
            symbol.glyph = glyph_in(grey, left, top, right, bottom);
        }
        float most_doubt = 0;
        tesseract::ChoiceIterator choice(*it);
        bool first = true;
        do {
            const char* other = choice.GetUTF8Text();
            const int digit = digit_of(other);
            if (!first || digit != symbol.digit) {
                most_doubt = std::max(most_doubt, choice.Confidence());
                if (digit >= 0 && digit != symbol.digit) {
                    symbol.considered[static_cast<std::size_t>(digit)] = true;
                }
            }
            first = false;
        } while (choice.Next());
        symbol.sure = symbol.glyph &&
                      it->Confidence(tesseract::RIL_SYMBOL) >= kLeastSureConfidence &&
                      most_doubt < kMostDoubt;
        symbols.push_back(symbol);
    } while (it->Next(tesseract::RIL_SYMBOL));
    return symbols;
}

}  // namespace

void settle_digits_by_page_glyphs(tesseract::TessBaseAPI& api, std::vector<PageWord>& words,
                                  PageReading& page) {
    Pix* input = api.GetInputImage();
    if (input == nullptr) {
        return;
    }
    const OwnedPix grey(pixGetDepth(input) == 8 ? pixClone(input) : pixConvertTo8(input, 0));
    if (!grey || pixGetDepth(grey.get()) != 8 || pixGetColormap(grey.get()) != nullptr) {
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
    for (const Symbol& symbol : symbols) {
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
            if (!symbol.considered[static_cast<std::size_t>(digit)]) {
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
        }
    }
}

}  // namespace vyp
