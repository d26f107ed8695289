// OCR of scanned statements: pages rendered by poppler at 300 dpi, one at a time, and
// read by the linked Tesseract library with Czech and English language data.
#include "core/ocr.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include "core/errors.h"
#include "core/page_image.h"
#include "core/pdf.h"
#include "core/pdf_text.h"
#include "core/regex.h"
#include "core/text.h"

namespace vyp {

namespace {

const std::string REINSTALL = " Spusťte prosím znovu instalační skript programu.";
const std::string MISSING_LIBRARIES = "Chybí OCR knihovny." + REINSTALL;
const std::string ENGINE_MISSING =
    "OCR program Tesseract není nainstalován nebo není v PATH." + REINSTALL;
const std::string PROCESSING_FAILED = "OCR zpracování PDF selhalo: ";
const std::string NOTHING_RECOGNISED = "OCR v PDF nerozpoznalo žádný text.";

constexpr std::array<const char*, 2> LANGUAGE_CODES = {"ces", "eng"};

// Debian's Tesseract runs its OpenMP loops on every core, which on a small machine is
// several times slower than one thread. These settings hold for the calling thread;
// speed comes from recognising several documents at once instead.
void keep_engine_to_one_thread() {
#ifdef _OPENMP
    omp_set_dynamic(1);
    omp_set_num_threads(1);
    omp_set_max_active_levels(1);
#endif
}

void set_environment(const char* name, const std::filesystem::path& value) {
#ifdef _WIN32
    _wputenv_s(std::filesystem::path(name).c_str(), value.c_str());
#else
    ::setenv(name, value.c_str(), 1);
#endif
}

// Sets TESSDATA_PREFIX only when it differs, so that calls running side by side
// write the environment once and not while the engine of another call reads it.
void point_engine_to_language_data(const std::filesystem::path& tessdata) {
    static std::mutex environment;
    const std::lock_guard lock(environment);
    const char* current = std::getenv("TESSDATA_PREFIX");
    if (current == nullptr || std::filesystem::path(current) != tessdata) {
        set_environment("TESSDATA_PREFIX", tessdata);
    }
}

// The bundle's language-data folder, checked and made the engine's data folder;
// none when the bundle has no such folder.
std::optional<std::filesystem::path> bundle_language_data(
    const std::optional<std::filesystem::path>& bundle) {
    if (!bundle) {
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path tessdata =
        std::filesystem::absolute(*bundle / "Tesseract-OCR" / "tessdata", error);
    if (error || !std::filesystem::is_directory(tessdata, error)) {
        return std::nullopt;
    }
    std::vector<std::string> missing;
    for (const char* code : LANGUAGE_CODES) {
        const std::string file = std::string(code) + ".traineddata";
        if (!std::filesystem::is_regular_file(tessdata / file, error)) {
            missing.push_back(file);
        }
    }
    if (!missing.empty()) {
        throw ConversionError("V zabaleném OCR chybí jazyková data: " + join(missing, ", "));
    }
    point_engine_to_language_data(tessdata);
    return tessdata;
}

// Tesseract prints its diagnostics (missing data files, empty pages) on the console;
// the caller gets a Czech message instead. The setting is global to the library.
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

// One Tesseract engine for one document, started once and fed page after page.
class Engine {
  public:
    explicit Engine(const std::optional<std::filesystem::path>& tessdata) {
        keep_engine_to_one_thread();
        silence_engine();
        const char* version = tesseract::TessBaseAPI::Version();
        if (version == nullptr || *version == '\0') {
            throw ConversionError(ENGINE_MISSING);
        }
        const std::string datapath = tessdata ? tessdata->string() : std::string();
        if (api_.Init(tessdata ? datapath.c_str() : nullptr, OCR_LANGUAGES,
                      tesseract::OEM_DEFAULT) != 0) {
            throw ConversionError(ENGINE_MISSING);
        }
        // Tesseract quietly carries on with the languages it could load; without the
        // Czech data the labels would lose their diacritics and every statement fail.
        std::vector<std::string> loaded;
        api_.GetLoadedLanguagesAsVector(&loaded);
        std::vector<std::string> missing;
        for (const char* code : LANGUAGE_CODES) {
            if (std::find(loaded.begin(), loaded.end(), code) == loaded.end()) {
                missing.push_back(std::string(code) + ".traineddata");
            }
        }
        if (!missing.empty()) {
            throw ConversionError("OCR programu Tesseract chybí jazyková data: " +
                                  join(missing, ", ") + "." + REINSTALL);
        }
        static_assert(tesseract::PSM_SINGLE_BLOCK == OCR_PAGE_SEGMENTATION_MODE);
        api_.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        api_.SetVariable("preserve_interword_spaces", "1");
    }
    ~Engine() { api_.End(); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Takes the page image over (the engine keeps its own copy, so the rendered
    // image is dropped before recognition) and returns the recognised text; recognition
    // stops at `time_limit`.
    std::string recognise(PageImage image, int page, std::chrono::milliseconds time_limit) {
        api_.SetImage(image.pixels.data(), image.width, image.height, 1, image.stride);
        api_.SetSourceResolution(image.dpi);
        image = PageImage();
        tesseract::ETEXT_DESC monitor;
        monitor.set_deadline_msecs(
            static_cast<std::int32_t>(std::max<long long>(time_limit.count(), 1)));
        const int recognised = api_.Recognize(&monitor);
        if (monitor.deadline_exceeded()) {
            api_.Clear();
            throw ConversionError(PROCESSING_FAILED + "rozpoznání stránky " + std::to_string(page) +
                                  " trvalo příliš dlouho");
        }
        const std::unique_ptr<char[]> text(recognised == 0 ? api_.GetUTF8Text() : nullptr);
        api_.Clear();
        if (!text) {
            throw ConversionError(PROCESSING_FAILED + "stránku " + std::to_string(page) +
                                  " nelze rozpoznat");
        }
        return text.get();
    }

  private:
    tesseract::TessBaseAPI api_;
};

std::vector<std::string> recognise_pages(const std::filesystem::path& pdf, Engine& engine,
                                         const OcrLimits& limits, std::string_view password) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point document_deadline = Clock::now() + limits.document_time;
    try {
        const std::unique_ptr<poppler::document> document =
            open_pdf(pdf, PROCESSING_FAILED, password);
        const int pages = document->pages();
        if (pages > limits.max_pages) {
            throw ConversionError(PROCESSING_FAILED + "PDF má " + std::to_string(pages) +
                                  " stran, OCR zpracuje nejvýše " +
                                  std::to_string(limits.max_pages));
        }
        std::vector<std::string> texts;
        texts.reserve(static_cast<std::size_t>(std::max(pages, 0)));
        for (int index = 0; index < pages; ++index) {
            const std::string page_text = "stránku " + std::to_string(index + 1);
            const std::unique_ptr<poppler::page> page(document->create_page(index));
            if (!page) {
                throw ConversionError(PROCESSING_FAILED + page_text + " nelze přečíst");
            }
            // The size decides the resolution before a single pixel is drawn.
            const poppler::rectf box = page->page_rect();
            const std::optional<int> dpi = ocr_render_dpi(box.width(), box.height(), limits);
            if (!dpi) {
                throw ConversionError(
                    PROCESSING_FAILED + "stránka " + std::to_string(index + 1) +
                    " je příliš velká (" + std::to_string(std::lround(box.width() / 72 * 25.4)) +
                    " × " + std::to_string(std::lround(box.height() / 72 * 25.4)) + " mm)");
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                document_deadline - Clock::now());
            if (left.count() <= 0) {
                throw ConversionError(PROCESSING_FAILED + "zpracování trvá příliš dlouho");
            }
            PageImage image = render_page_isolated(
                pdf, index, *dpi, std::min<std::chrono::milliseconds>(limits.render_time, left),
                PROCESSING_FAILED, password);
            texts.push_back(engine.recognise(
                std::move(image), index + 1,
                std::min<std::chrono::milliseconds>(
                    limits.recognition_time, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 document_deadline - Clock::now()))));
        }
        return texts;
    } catch (const std::bad_alloc&) {
        std::throw_with_nested(ConversionError(PROCESSING_FAILED + "nedostatek paměti"));
    }
}

}  // namespace

std::string ocr_page_marker(int page, int pages) {
    return "--- OCR STRANA " + std::to_string(page) + "/" + std::to_string(pages) + " ---";
}

std::string _normalize_ocr_text(std::string_view text) {
    static const std::array<std::pair<std::string_view, std::string_view>, 17> replacements = {{
        {"\u2212", "-"},
        {"\u2013", "-"},
        {"\u2014", "-"},
        {"\u2019", "'"},
        {"\u00A0", " "},
        {"VYPIS Z UCTU", "VÝPIS  Z  ÚČTU"},
        {"Obdobi:", "Období:"},
        {"Ucet:", "Účet:"},
        {"Název uctu:", "Název účtu:"},
        {"Nazev uctu:", "Název účtu:"},
        {"Mena:", "Měna:"},
        {"Rok/c. vypisu:", "Rok/č. výpisu:"},
        {"Rok/č. vypisu:", "Rok/č. výpisu:"},
        {"Pocatecni zustatek:", "Počáteční zůstatek:"},
        {"Konecny zustatek:", "Konečný zůstatek:"},
        {"Celkove prijmy:", "Celkové příjmy:"},
        {"Celkove vydaje:", "Celkové výdaje:"},
    }};
    // White space around a decimal comma followed by exactly two digits, and around a
    // dot between digits (dates read as "12. 3. 2025"); the digits are only looked at.
    static const std::string ws = std::string(WS) + "*";
    static const Regex comma_gap("(?<=[0-9])" + ws + "," + ws + "(?=[0-9]{2}(?![\\p{L}\\p{N}_]))");
    static const Regex dot_gap("(?<=[0-9])" + ws + "\\." + ws + "(?=[0-9])");

    std::string result(text);
    for (const auto& [from, to] : replacements) {
        result = replace_all(result, from, to);
    }
    result = comma_gap.replace_all(result, [](const Regex::Match&) { return ","; });
    return dot_gap.replace_all(result, [](const Regex::Match&) { return "."; });
}

std::optional<std::filesystem::path> bundle_folder() {
#if defined(_WIN32)
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::nullopt;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
#elif defined(__APPLE__)
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string buffer(size, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) {
        return std::nullopt;
    }
    std::error_code error;
    const auto executable = std::filesystem::weakly_canonical(buffer.c_str(), error);
    return error ? std::nullopt : std::optional(executable.parent_path());
#else
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::nullopt : std::optional(executable.parent_path());
#endif
}

std::string _extract_pdf_text_ocr(const std::filesystem::path& pdf,
                                  const std::optional<std::filesystem::path>& bundle,
                                  const OcrLimits& limits, std::string_view password) {
    if (!poppler::page_renderer::can_render()) {
        throw ConversionError(MISSING_LIBRARIES);
    }
    const std::optional<std::filesystem::path> tessdata = bundle_language_data(bundle);
    Engine engine(tessdata);
    const std::vector<std::string> texts = recognise_pages(pdf, engine, limits, password);

    const bool any_text = std::any_of(texts.begin(), texts.end(),
                                      [](const std::string& text) { return !trim(text).empty(); });
    if (!any_text) {
        throw ConversionError(NOTHING_RECOGNISED);
    }
    std::string joined;
    const int pages = static_cast<int>(texts.size());
    for (int index = 0; index < pages; ++index) {
        if (index > 0) {
            joined.push_back('\n');
        }
        joined.append(ocr_page_marker(index + 1, pages));
        joined.push_back('\n');
        joined.append(texts[static_cast<std::size_t>(index)]);
    }
    return _normalize_ocr_text(joined);
}

std::string extract_pdf_text_ocr(const std::filesystem::path& pdf, std::string_view password) {
    return _extract_pdf_text_ocr(pdf, bundle_folder(), OcrLimits{}, password);
}

}  // namespace vyp
