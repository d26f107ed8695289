// The OCR engine module: Tesseract behind the plain interface of core/ocr_engine_abi.h.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "core/ocr.h"
#include "core/ocr_engine_abi.h"
#include "ocr_engine/caller_text.h"
#include "ocr_engine/diaereses.h"
#include "ocr_engine/digits.h"
#include "ocr_engine/marks.h"
#include "ocr_engine/page_words.h"
#include "ocr_engine/pix.h"

#if defined(_WIN32)
#define VYP_OCR_EXPORT extern "C" __declspec(dllexport)
#else
#define VYP_OCR_EXPORT extern "C" __attribute__((visibility("default")))
#endif

struct vyp_ocr_engine {
    tesseract::TessBaseAPI api;
    std::string dictionary;  // the Czech dictionary words are looked at again by; none: empty
    // Whether the page image shows thin marks as the page does: the page as rendered, or
    // a grey page prepared without binarising (preparing a fax's black and white, or
    // binarising, loses them).
    bool marks_shown = true;
    // Whether the page image was prepared (see vyp_ocr_set_prepared_image): its digits are
    // settled with more freedom (see settle_digits_by_page_glyphs).
    bool prepared = false;
};

namespace {

// Debian's Tesseract runs its OpenMP loops on every core, which beside our own page
// workers only costs time. Its loops ask for their own number of threads, so only no
// active parallel level at all keeps them to the calling thread. Dynamic adjustment
// would do it too, but then every loop asks the system for its load and the cores it
// may use: two system calls that took a sixth of the recognition's time. The settings
// hold for the calling thread, which is the pool thread that owns the engine.
void keep_engine_to_one_thread() {
#ifdef _OPENMP
    omp_set_dynamic(0);
    omp_set_num_threads(1);
    omp_set_max_active_levels(0);
#endif
}

// Tesseract prints its diagnostics (missing data files, empty pages) on the console; the
// program tells the user in Czech instead. The setting is global to the library.
void silence_engine() {
    static std::once_flag once;
    std::call_once(once, [] {
        tesseract::TessBaseAPI settings;
#ifdef _WIN32
        settings.SetVariable("debug_file", "nul");
#else
        settings.SetVariable("debug_file", "/dev/null");
#endif
    });
}

using vyp::OwnedPix;

OwnedPix grey_pix(const unsigned char* pixels, int width, int height, int stride) {
    OwnedPix pix(pixCreate(width, height, 8));
    if (!pix) {
        return nullptr;
    }
    l_uint32* data = pixGetData(pix.get());
    const int words_per_line = pixGetWpl(pix.get());
    for (int y = 0; y < height; ++y) {
        l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * words_per_line;
        const unsigned char* source = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            SET_DATA_BYTE(line, x, source[x]);
        }
    }
    return pix;
}

// Each step returns the prepared image, or the one it was given when leptonica cannot do
// it (a blank page has no skew to find, for example).
OwnedPix replace_if_made(OwnedPix pix, Pix* made) {
    if (made != nullptr) {
        return OwnedPix(made);
    }
    return pix;
}

OwnedPix even_background(OwnedPix pix) {
    Pix* made = pixBackgroundNormSimple(pix.get(), nullptr, nullptr);
    return replace_if_made(std::move(pix), made);
}

OwnedPix deskew(OwnedPix pix) {
    l_float32 angle = 0;
    l_float32 confidence = 0;
    Pix* made = pixFindSkewAndDeskew(pix.get(), 2, &angle, &confidence);
    return replace_if_made(std::move(pix), made);
}

// Sauvola's threshold follows the local contrast, so faint print beside a stain or under
// a grey cast keeps its strokes where one threshold for the page would lose them.
OwnedPix binarise(OwnedPix pix) {
    if (pixGetDepth(pix.get()) == 1) {
        return pix;
    }
    constexpr l_int32 kHalfWindow = 25;  // about two letters high at 300 dpi
    constexpr l_float32 kFactor = 0.35f;
    // Tiles overlap by the window, so they give the image of one pass over the page; small
    // ones keep the sums of squares (eight bytes a pixel) to a few megabytes.
    constexpr l_int32 kTileSide = 500;
    const l_int32 tiles_x = std::max(1, (pixGetWidth(pix.get()) + kTileSide - 1) / kTileSide);
    const l_int32 tiles_y = std::max(1, (pixGetHeight(pix.get()) + kTileSide - 1) / kTileSide);
    Pix* made = nullptr;
    if (pixSauvolaBinarizeTiled(pix.get(), kHalfWindow, kFactor, tiles_x, tiles_y, nullptr,
                                &made) != 0) {
        return pix;
    }
    return replace_if_made(std::move(pix), made);
}

// Connected specks of at most 2 × 2 pixels at 300 dpi are dust or fax noise: the dot of
// an "i" or a decimal comma is larger.
OwnedPix despeckle(OwnedPix pix) {
    pix = binarise(std::move(pix));
    if (pixGetDepth(pix.get()) != 1) {
        return pix;
    }
    Pix* made = pixSelectBySize(pix.get(), 3, 3, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GTE, nullptr);
    return replace_if_made(std::move(pix), made);
}

// A page whose pixels are nearly all pure black or pure white came from a black-and-white
// image: the renderer greys the edges of its strokes and nothing else.
bool black_and_white(Pix* pix) {
    constexpr double kLeastPureShare = 0.95;
    const l_int32 width = pixGetWidth(pix);
    const l_int32 height = pixGetHeight(pix);
    const l_uint32* data = pixGetData(pix);
    const l_int32 words_per_line = pixGetWpl(pix);
    std::size_t pure = 0;
    for (l_int32 y = 0; y < height; ++y) {
        const l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * words_per_line;
        for (l_int32 x = 0; x < width; ++x) {
            const l_int32 value = GET_DATA_BYTE(line, x);
            pure += value == 0 || value == 255 ? 1 : 0;
        }
    }
    const double pixels = static_cast<double>(width) * static_cast<double>(height);
    return pixels > 0 && static_cast<double>(pure) >= kLeastPureShare * pixels;
}

// At 300 dpi a fax's 200 dpi pixels make stair-stepped strokes and lone specks, which
// Tesseract reads as other digits ("0" as "9" or "6"). A 5 × 5 mean rounds the strokes and
// fades a speck below the engine's threshold, while a stroke keeps its dark middle.
OwnedPix smooth_black_and_white(OwnedPix pix) {
    if (pixGetDepth(pix.get()) != 8 || !black_and_white(pix.get())) {
        return pix;
    }
    constexpr l_int32 kHalfSide = 2;
    Pix* made = pixBlockconvGray(pix.get(), nullptr, kHalfSide, kHalfSide);
    return replace_if_made(std::move(pix), made);
}

}  // namespace

VYP_OCR_EXPORT vyp_ocr_engine* vyp_ocr_create(const char* datapath, const char* languages,
                                              char* loaded, size_t loaded_size) {
    try {
        keep_engine_to_one_thread();
        silence_engine();
        const char* version = tesseract::TessBaseAPI::Version();
        if (version == nullptr || *version == '\0') {
            return nullptr;
        }
        auto* engine = new vyp_ocr_engine;
        if (engine->api.Init(datapath, languages, tesseract::OEM_DEFAULT) != 0) {
            delete engine;
            return nullptr;
        }
        std::vector<std::string> names;
        engine->api.GetLoadedLanguagesAsVector(&names);
        std::string joined;
        for (const std::string& name : names) {
            joined += (joined.empty() ? "" : " ") + name;
        }
        if (loaded != nullptr && loaded_size > 0) {
            const std::size_t length = std::min(joined.size(), loaded_size - 1);
            std::memcpy(loaded, joined.data(), length);
            loaded[length] = '\0';
        }
        static_assert(tesseract::PSM_SINGLE_BLOCK == vyp::OCR_PAGE_SEGMENTATION_MODE);
        engine->api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        engine->api.SetVariable("preserve_interword_spaces", "1");
        // The other readings of each symbol, which settle_digits_by_page_glyphs weighs; the
        // text read stays the same.
        engine->api.SetVariable("lstm_choice_mode", "2");
        return engine;
    } catch (...) {
        return nullptr;
    }
}

namespace {

// Forgets the page and its reading settings: the next plain image is read as the first.
void clear_page(vyp_ocr_engine* engine) {
    engine->api.Clear();
    engine->api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
}

}  // namespace

VYP_OCR_EXPORT void vyp_ocr_set_image(vyp_ocr_engine* engine, const unsigned char* pixels,
                                      int width, int height, int stride, int dpi) {
    engine->api.SetImage(pixels, width, height, 1, stride);
    engine->api.SetSourceResolution(dpi);
    engine->marks_shown = true;
    engine->prepared = false;
}

VYP_OCR_EXPORT int vyp_ocr_set_prepared_image(vyp_ocr_engine* engine, const unsigned char* pixels,
                                              int width, int height, int stride, int dpi, int steps,
                                              int page_segmentation,
                                              vyp_ocr_pixels_copied_fn pixels_copied,
                                              void* context) {
    try {
        OwnedPix pix = grey_pix(pixels, width, height, stride);
        if (pixels_copied != nullptr) {
            pixels_copied(context);  // `pixels` may be gone from here on
        }
        if (!pix) {
            return VYP_OCR_FAILED;
        }
        const bool marks_shown =
            steps == 0 || ((steps & VYP_PREPARE_BINARISE) == 0 && pixGetDepth(pix.get()) == 8 &&
                           !black_and_white(pix.get()));
        if ((steps & VYP_PREPARE_SMOOTH_BLACK_AND_WHITE) != 0) {
            pix = smooth_black_and_white(std::move(pix));
        }
        if ((steps & VYP_PREPARE_BACKGROUND) != 0) {
            pix = even_background(std::move(pix));
        }
        if ((steps & VYP_PREPARE_DESKEW) != 0) {
            pix = deskew(std::move(pix));
        }
        if ((steps & VYP_PREPARE_BINARISE) != 0) {
            pix = binarise(std::move(pix));
        }
        if ((steps & VYP_PREPARE_DESPECKLE) != 0) {
            pix = despeckle(std::move(pix));
        }
        // The engine keeps its own reference to the image.
        engine->api.SetImage(pix.get());
        engine->api.SetSourceResolution(dpi);
        engine->api.SetPageSegMode(static_cast<tesseract::PageSegMode>(page_segmentation));
        engine->marks_shown = marks_shown;
        engine->prepared = steps != 0;
        return VYP_OCR_OK;
    } catch (...) {
        return VYP_OCR_FAILED;
    }
}

VYP_OCR_EXPORT void vyp_ocr_set_dictionary(vyp_ocr_engine* engine, const char* dictionary) {
    try {
        engine->dictionary = dictionary != nullptr ? dictionary : "";
    } catch (...) {
        engine->dictionary.clear();
    }
}

namespace vyp {

// Released by vyp_ocr_free_text with delete[].
char* copy_for_caller(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace vyp

namespace {

// The page's text and word table with the digits its own glyphs settle, the diaereses it
// shows and the marks a closer look at some words finds (see settle_digits_by_page_glyphs,
// read_diaereses, look_again_for_marks); as they are when that fails.
void look_again_at_page(vyp_ocr_engine* engine, std::chrono::steady_clock::time_point deadline,
                        char*& text, char*& words) {
    try {
        vyp::PageReading page{.text = text, .words = words};
        std::vector<vyp::PageWord> page_words = vyp::recognised_words(engine->api);
        if (page_words.empty() || !vyp::find_words(page_words, page.text, page.words)) {
            return;
        }
        const std::vector<vyp::PageWord> as_recognised = page_words;
        vyp::settle_digits_by_page_glyphs(engine->api, page_words, page, engine->prepared);
        if (!engine->dictionary.empty()) {
            vyp::read_diaereses(engine->api, engine->dictionary, as_recognised, page_words, page);
            vyp::look_again_for_marks(engine->api, engine->api.GetSourceYResolution(),
                                      engine->dictionary, deadline, engine->marks_shown, page_words,
                                      page);
        }
        char* looked_text = vyp::copy_for_caller(page.text);
        char* looked_words = nullptr;
        try {
            looked_words = vyp::copy_for_caller(page.words);
        } catch (...) {
            delete[] looked_text;
            throw;
        }
        delete[] text;
        delete[] words;
        text = looked_text;
        words = looked_words;
    } catch (...) {
        // The page as read at first.
    }
}

}  // namespace

VYP_OCR_EXPORT int vyp_ocr_recognise(vyp_ocr_engine* engine, int deadline_ms, char** text,
                                     char** words) {
    *text = nullptr;
    if (words != nullptr) {
        *words = nullptr;
    }
    char* table = nullptr;
    try {
        keep_engine_to_one_thread();
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(deadline_ms, 1));
        tesseract::ETEXT_DESC monitor;
        monitor.set_deadline_msecs(static_cast<std::int32_t>(std::max(deadline_ms, 1)));
        const int recognised = engine->api.Recognize(&monitor);
        if (monitor.deadline_exceeded()) {
            clear_page(engine);
            return VYP_OCR_DEADLINE;
        }
        if (recognised == 0) {
            *text = engine->api.GetUTF8Text();
            if (*text != nullptr) {
                table = engine->api.GetTSVText(0);
                if (table == nullptr && words != nullptr) {
                    delete[] * text;
                    *text = nullptr;
                }
            }
            if (*text != nullptr && table != nullptr) {
                look_again_at_page(engine, deadline, *text, table);
            }
            if (words != nullptr) {
                *words = table;
            } else {
                delete[] table;
            }
            table = nullptr;
        }
        clear_page(engine);
        return *text != nullptr ? VYP_OCR_OK : VYP_OCR_FAILED;
    } catch (...) {
        clear_page(engine);
        delete[] table;
        if (*text != nullptr) {
            delete[] * text;
            *text = nullptr;
        }
        if (words != nullptr && *words != nullptr) {
            delete[] * words;
            *words = nullptr;
        }
        return VYP_OCR_FAILED;
    }
}

VYP_OCR_EXPORT void vyp_ocr_free_text(char* text) {
    delete[] text;
}

VYP_OCR_EXPORT void vyp_ocr_destroy(vyp_ocr_engine* engine) {
    if (engine != nullptr) {
        engine->api.End();
        delete engine;
    }
}

// The functions must keep the types the program calls them through.
static_assert(std::is_same_v<decltype(&vyp_ocr_create), vyp_ocr_create_fn>);
static_assert(std::is_same_v<decltype(&vyp_ocr_set_image), vyp_ocr_set_image_fn>);
static_assert(std::is_same_v<decltype(&vyp_ocr_set_prepared_image), vyp_ocr_set_prepared_image_fn>);
static_assert(std::is_same_v<decltype(&vyp_ocr_recognise), vyp_ocr_recognise_fn>);
static_assert(std::is_same_v<decltype(&vyp_ocr_free_text), vyp_ocr_free_text_fn>);
static_assert(std::is_same_v<decltype(&vyp_ocr_destroy), vyp_ocr_destroy_fn>);
static_assert(std::is_same_v<decltype(&vyp_ocr_set_dictionary), vyp_ocr_set_dictionary_fn>);
