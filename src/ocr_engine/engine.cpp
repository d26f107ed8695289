// The OCR engine module: Tesseract behind the plain interface of core/ocr_engine_abi.h.
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <algorithm>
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

#if defined(_WIN32)
#define VYP_OCR_EXPORT extern "C" __declspec(dllexport)
#else
#define VYP_OCR_EXPORT extern "C" __attribute__((visibility("default")))
#endif

struct vyp_ocr_engine {
    tesseract::TessBaseAPI api;
};

namespace {

// Debian's Tesseract runs its OpenMP loops on every core, which beside our own page
// workers only costs time. The settings hold for the calling thread, which is the pool
// thread that owns the engine.
void keep_engine_to_one_thread() {
#ifdef _OPENMP
    omp_set_dynamic(1);
    omp_set_num_threads(1);
    omp_set_max_active_levels(1);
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
        return engine;
    } catch (...) {
        return nullptr;
    }
}

VYP_OCR_EXPORT void vyp_ocr_set_image(vyp_ocr_engine* engine, const unsigned char* pixels,
                                      int width, int height, int stride, int dpi) {
    engine->api.SetImage(pixels, width, height, 1, stride);
    engine->api.SetSourceResolution(dpi);
}

VYP_OCR_EXPORT int vyp_ocr_recognise(vyp_ocr_engine* engine, int deadline_ms, char** text) {
    *text = nullptr;
    try {
        keep_engine_to_one_thread();
        tesseract::ETEXT_DESC monitor;
        monitor.set_deadline_msecs(static_cast<std::int32_t>(std::max(deadline_ms, 1)));
        const int recognised = engine->api.Recognize(&monitor);
        if (monitor.deadline_exceeded()) {
            engine->api.Clear();
            return VYP_OCR_DEADLINE;
        }
        *text = recognised == 0 ? engine->api.GetUTF8Text() : nullptr;
        engine->api.Clear();
        return *text != nullptr ? VYP_OCR_OK : VYP_OCR_FAILED;
    } catch (...) {
        engine->api.Clear();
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
static_assert(std::is_same_v<decltype(&vyp_ocr_recognise), vyp_ocr_recognise_fn>);
static_assert(std::is_same_v<decltype(&vyp_ocr_free_text), vyp_ocr_free_text_fn>);
static_assert(std::is_same_v<decltype(&vyp_ocr_destroy), vyp_ocr_destroy_fn>);
