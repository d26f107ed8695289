// OCR of scanned statements: pages rendered by poppler at 300 dpi in the renderer process
// and read by the linked Tesseract library with Czech and English language data, several
// pages at once on a pool of engines.
#include "core/ocr.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <tuple>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif
#endif

#include "core/errors.h"
#include "core/ocr_engine_abi.h"
#include "core/page_image.h"
#include "core/pdf.h"
#include "core/pdf_text.h"
#include "core/regex.h"
#include "core/statement.h"
#include "core/text.h"

namespace vyp {

namespace {

const std::string REINSTALL = " Spusťte prosím znovu instalační skript programu.";
const std::string MISSING_LIBRARIES = "Chybí OCR knihovny." + REINSTALL;
const std::string ENGINE_MISSING =
    "OCR program Tesseract není nainstalován nebo není v PATH." + REINSTALL;
const std::string PROCESSING_FAILED = "OCR zpracování PDF selhalo: ";
const std::string NOTHING_RECOGNISED = "OCR v PDF nerozpoznalo žádný text.";
const std::string MODULE_MISSING = std::string("Chybí modul OCR ") + OCR_MODULE_NAME +
                                   " nebo knihovny, které potřebuje." + REINSTALL;

constexpr std::array<const char*, 2> LANGUAGE_CODES = {"ces", "eng"};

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

// The engine module's functions, loaded on the first OCR call and kept for the life of the
// process.
struct EngineModule {
    vyp_ocr_create_fn create = nullptr;
    vyp_ocr_set_image_fn set_image = nullptr;
    vyp_ocr_set_prepared_image_fn set_prepared_image = nullptr;
    vyp_ocr_recognise_fn recognise = nullptr;
    vyp_ocr_free_text_fn free_text = nullptr;
    vyp_ocr_destroy_fn destroy = nullptr;
    vyp_ocr_restore_diacritics_fn restore_diacritics = nullptr;
    vyp_ocr_set_dictionary_fn set_dictionary = nullptr;
    vyp_ocr_knows_word_fn knows_word = nullptr;
    vyp_ocr_knows_marked_form_fn knows_marked_form = nullptr;
    vyp_ocr_misread_word_fn misread_word = nullptr;
};

template <typename Function>
bool load_symbol(void* library, const char* name, Function& function) {
#ifdef _WIN32
    // GetProcAddress hands out a generic function pointer; passing it through void* says
    // that the cast to the function's real type is meant (GCC warns otherwise).
    function = reinterpret_cast<Function>(
        reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name)));
#else
    function = reinterpret_cast<Function>(::dlsym(library, name));
#endif
    return function != nullptr;
}

// Guards the loaded module and the file it is loaded from.
std::mutex& module_mutex() {
    static std::mutex mutex;
    return mutex;
}
std::optional<EngineModule>& loaded_module() {
    static std::optional<EngineModule> loaded;
    return loaded;
}
std::optional<std::filesystem::path>& module_file_override() {
    static std::optional<std::filesystem::path> file;
    return file;
}

std::optional<EngineModule> load_engine_module() {
#ifdef _WIN32
    const std::string file_name = std::string(OCR_MODULE_NAME) + ".dll";
#else
    const std::string file_name = std::string(OCR_MODULE_NAME) + ".so";
#endif
#ifdef VYP_OCR_MODULE_BUILD_PATH
    std::optional<std::filesystem::path> file = helper_file(file_name, VYP_OCR_MODULE_BUILD_PATH);
#else
    std::optional<std::filesystem::path> file = helper_file(file_name, "");
#endif
    if (module_file_override()) {
        file = module_file_override();
    }
    if (!file) {
        return std::nullopt;
    }
#ifdef _WIN32
    void* library = ::LoadLibraryW(file->c_str());
#else
    // Never closed: engines of the pool live as long as the process.
    void* library = ::dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    EngineModule module;
    if (library == nullptr || !load_symbol(library, OCR_CREATE_SYMBOL, module.create) ||
        !load_symbol(library, OCR_SET_IMAGE_SYMBOL, module.set_image) ||
        !load_symbol(library, OCR_SET_PREPARED_IMAGE_SYMBOL, module.set_prepared_image) ||
        !load_symbol(library, OCR_RECOGNISE_SYMBOL, module.recognise) ||
        !load_symbol(library, OCR_FREE_TEXT_SYMBOL, module.free_text) ||
        !load_symbol(library, OCR_DESTROY_SYMBOL, module.destroy) ||
        !load_symbol(library, OCR_RESTORE_DIACRITICS_SYMBOL, module.restore_diacritics) ||
        !load_symbol(library, OCR_SET_DICTIONARY_SYMBOL, module.set_dictionary) ||
        !load_symbol(library, OCR_KNOWS_WORD_SYMBOL, module.knows_word) ||
        !load_symbol(library, OCR_KNOWS_MARKED_FORM_SYMBOL, module.knows_marked_form) ||
        !load_symbol(library, OCR_MISREAD_WORD_SYMBOL, module.misread_word)) {
        return std::nullopt;
    }
    return module;
}

// The loaded module; a missing or broken one is tried again on the next call, so that a
// repaired installation works without a restart.
const EngineModule& engine_module() {
    const std::lock_guard lock(module_mutex());
    std::optional<EngineModule>& loaded = loaded_module();
    if (!loaded) {
        loaded = load_engine_module();
        if (!loaded) {
            throw ConversionError(MODULE_MISSING);
        }
    }
    return *loaded;
}

// A page's text and its words.
struct RecognisedPage {
    std::string text;
    OcrPage words;
};

// A page image and the engine's buffers for a page take megabytes each. Once such a block
// is freed, glibc raises its mmap threshold to its size and from then on keeps such blocks
// in the thread arenas, where they stay as the arenas' free memory. A fixed threshold maps
// them apart, so that each goes back to the system when it is freed. The trim threshold is
// set high at the same time: trimming at every free made the arenas shrink and grow again
// all the time, a third more CPU for a batch; the arenas are trimmed after each page instead.
void keep_freed_memory_small() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

// The engine frees a page's many small blocks when it is done with it; glibc keeps them in
// the thread's arena, scattered among what stays. Handing them back after every page keeps
// a long batch at the size of one page.
void release_freed_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// One Tesseract engine of a pool thread, started once and fed page after page.
class Engine {
  public:
    explicit Engine(const std::optional<std::filesystem::path>& tessdata)
        : module_(engine_module()) {
        const std::string datapath = tessdata ? tessdata->string() : std::string();
        char loaded_text[256] = {};
        engine_ = module_.create(tessdata ? datapath.c_str() : nullptr, OCR_LANGUAGES, loaded_text,
                                 sizeof loaded_text);
        if (engine_ == nullptr) {
            throw ConversionError(ENGINE_MISSING);
        }
        // Tesseract quietly carries on with the languages it could load; without the
        // Czech data the labels would lose their diacritics and every statement fail.
        const std::vector<std::string_view> loaded = split_words(loaded_text);
        std::vector<std::string> missing;
        for (const char* code : LANGUAGE_CODES) {
            if (std::find(loaded.begin(), loaded.end(), code) == loaded.end()) {
                missing.push_back(std::string(code) + ".traineddata");
            }
        }
        if (!missing.empty()) {
            module_.destroy(engine_);
            throw ConversionError("OCR programu Tesseract chybí jazyková data: " +
                                  join(missing, ", ") + "." + REINSTALL);
        }
        // Words that lost their marks are looked at again where the dictionary knows them
        // with marks.
        if (const std::optional<std::filesystem::path> dictionary = czech_dictionary()) {
            module_.set_dictionary(engine_, dictionary->string().c_str());
        }
    }
    ~Engine() { module_.destroy(engine_); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Takes the page image over (the engine keeps its own copy, so the rendered
    // image is dropped before recognition) and returns the recognised page; recognition
    // stops at `time_limit`.
    RecognisedPage recognise(PageImage image, int page, std::chrono::milliseconds time_limit,
                             const OcrReading& reading) {
        if (reading.preparation == 0 && reading.page_segmentation == OCR_PAGE_SEGMENTATION_MODE) {
            module_.set_image(engine_, image.pixels.data(), image.width, image.height, image.stride,
                              image.dpi);
        } else if (module_.set_prepared_image(
                       engine_, image.pixels.data(), image.width, image.height, image.stride,
                       image.dpi, reading.preparation, reading.page_segmentation,
                       [](void* context) {
                           std::vector<std::uint8_t>().swap(
                               static_cast<PageImage*>(context)->pixels);
                       },
                       &image) != VYP_OCR_OK) {
            throw ConversionError(PROCESSING_FAILED + "stránku " + std::to_string(page) +
                                  " nelze připravit k rozpoznání");
        }
        RecognisedPage recognised;
        recognised.words.width = image.width;
        recognised.words.height = image.height;
        recognised.words.dpi = image.dpi;
        image = PageImage();
        char* text = nullptr;
        char* words = nullptr;
        const int result = module_.recognise(
            engine_, static_cast<int>(std::clamp<long long>(time_limit.count(), 1, INT_MAX)), &text,
            &words);
        const std::unique_ptr<char, vyp_ocr_free_text_fn> owned_text(text, module_.free_text);
        const std::unique_ptr<char, vyp_ocr_free_text_fn> owned_words(words, module_.free_text);
        release_freed_memory();
        if (result == VYP_OCR_DEADLINE) {
            throw ConversionError(PROCESSING_FAILED + "rozpoznání stránky " + std::to_string(page) +
                                  " trvalo příliš dlouho");
        }
        if (result != VYP_OCR_OK || text == nullptr) {
            throw ConversionError(PROCESSING_FAILED + "stránku " + std::to_string(page) +
                                  " nelze rozpoznat");
        }
        recognised.text = text;
        if (words != nullptr) {
            recognised.words.words = _parse_ocr_words(words);
        }
        return recognised;
    }

  private:
    const EngineModule& module_;
    vyp_ocr_engine* engine_ = nullptr;
};

// A pool thread's engine, kept for later pages and documents while they use the same
// language data.
class EngineSlot {
  public:
    Engine& engine(const std::optional<std::filesystem::path>& tessdata) {
        const std::string key = tessdata ? tessdata->string() : std::string();
        if (!engine_ || key_ != key) {
            engine_.reset();
            engine_ = std::make_unique<Engine>(tessdata);
            key_ = key;
        }
        return *engine_;
    }

  private:
    std::string key_;
    std::unique_ptr<Engine> engine_;
};

// Worker threads that recognise pages, each with an engine of its own created once and
// reused; shared by every document of the process, so that pages of several documents
// converted at once still take no more threads than the pool has.
class EnginePool {
  public:
    using Task = std::function<void(EngineSlot&)>;

    // Never destroyed: at exit the idle workers simply end with the process, and no engine
    // is torn down after the engine library's own data is gone.
    static EnginePool& instance() {
        static EnginePool* const pool = new EnginePool();
        return *pool;
    }

    void set_size(std::size_t size) {
        const std::lock_guard lock(mutex_);
        size_ = std::max<std::size_t>(size, 1);
        wake_.notify_all();
    }
    std::size_t size() {
        const std::lock_guard lock(mutex_);
        return size_;
    }

    void submit(Task task) {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (idle_ < tasks_.size() && alive_ < size_) {
            ++alive_;
            std::thread([this] { work(); }).detach();
        }
        wake_.notify_one();
    }

  private:
    EnginePool() : size_(std::max(1u, std::thread::hardware_concurrency())) {
        keep_freed_memory_small();
    }

    void work() {
        EngineSlot slot;
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return !tasks_.empty() || alive_ > size_; });
            --idle_;
            if (alive_ > size_) {
                --alive_;  // the pool was made smaller
                return;
            }
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task(slot);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    std::size_t size_;
    std::size_t alive_ = 0;
    std::size_t idle_ = 0;
};

// One page's work for the pool, reporting through `result`.
struct PageJob {
    std::filesystem::path pdf;
    std::string password;
    std::optional<std::filesystem::path> tessdata;
    int index = 0;
    int dpi = 0;
    OcrReading reading;
    OcrLimits limits;
    std::chrono::steady_clock::time_point document_deadline;
    std::shared_ptr<std::atomic<bool>> cancelled;  // an earlier page failed
};

RecognisedPage recognise_page(const PageJob& job, EngineSlot& slot) {
    using Clock = std::chrono::steady_clock;
    const auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(job.document_deadline -
                                                                     Clock::now());
    };
    if (job.cancelled->load()) {
        return {};  // nobody reads it
    }
    if (left().count() <= 0) {
        throw ConversionError(PROCESSING_FAILED + "zpracování trvá příliš dlouho");
    }
    Engine& engine = slot.engine(job.tessdata);
    PageImage image =
        render_page_isolated(job.pdf, job.index, job.dpi,
                             std::min<std::chrono::milliseconds>(job.limits.render_time, left()),
                             PROCESSING_FAILED, job.password);
    return engine.recognise(
        std::move(image), job.index + 1,
        std::min<std::chrono::milliseconds>(job.limits.recognition_time, left()), job.reading);
}

// The text of every page, recognised on the pool; the failure of the first failing page
// when there is one, as if the pages had been read one after another.
std::vector<RecognisedPage> recognise_pages(const std::filesystem::path& pdf,
                                            const std::optional<std::filesystem::path>& tessdata,
                                            const OcrLimits& limits, std::string_view password,
                                            const OcrReading& reading) {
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
        // The sizes decide the resolutions before a single pixel is drawn; the pages up to
        // the first one that cannot be read or is too large are recognised first.
        std::vector<int> dpis;
        std::exception_ptr stop_at;
        for (int index = 0; index < pages && !stop_at; ++index) {
            const std::unique_ptr<poppler::page> page(document->create_page(index));
            if (!page) {
                stop_at = std::make_exception_ptr(ConversionError(
                    PROCESSING_FAILED + "stránku " + std::to_string(index + 1) + " nelze přečíst"));
                break;
            }
            const poppler::rectf box = page->page_rect();
            const std::optional<int> dpi = ocr_render_dpi(box.width(), box.height(), limits);
            if (!dpi) {
                stop_at = std::make_exception_ptr(ConversionError(
                    PROCESSING_FAILED + "stránka " + std::to_string(index + 1) +
                    " je příliš velká (" + std::to_string(std::lround(box.width() / 72 * 25.4)) +
                    " × " + std::to_string(std::lround(box.height() / 72 * 25.4)) + " mm)"));
                break;
            }
            dpis.push_back(*dpi);
        }

        const auto cancelled = std::make_shared<std::atomic<bool>>(false);
        std::vector<std::future<RecognisedPage>> texts_to_come;
        EnginePool& pool = EnginePool::instance();
        for (int index = 0; index < static_cast<int>(dpis.size()); ++index) {
            auto promise = std::make_shared<std::promise<RecognisedPage>>();
            texts_to_come.push_back(promise->get_future());
            PageJob job{pdf,
                        std::string(password),
                        tessdata,
                        index,
                        dpis[static_cast<std::size_t>(index)],
                        reading,
                        limits,
                        document_deadline,
                        cancelled};
            pool.submit([job = std::move(job), promise](EngineSlot& slot) {
                try {
                    promise->set_value(recognise_page(job, slot));
                } catch (...) {
                    promise->set_exception(std::current_exception());
                }
            });
        }
        std::vector<RecognisedPage> texts;
        texts.reserve(texts_to_come.size());
        for (std::future<RecognisedPage>& text : texts_to_come) {
            try {
                texts.push_back(text.get());
            } catch (...) {
                // The later pages are of no use any more; those still waiting are skipped.
                cancelled->store(true);
                throw;
            }
        }
        if (stop_at) {
            std::rethrow_exception(stop_at);
        }
        return texts;
    } catch (const std::bad_alloc&) {
        std::throw_with_nested(ConversionError(PROCESSING_FAILED + "nedostatek paměti"));
    }
}

}  // namespace

namespace {

std::mutex further_readings_mutex;
std::optional<std::vector<OcrReading>> further_readings_override;

}  // namespace

std::vector<OcrReading> further_ocr_readings() {
    {
        const std::lock_guard lock(further_readings_mutex);
        if (further_readings_override) {
            return *further_readings_override;
        }
    }
    // Chosen by the scan accuracy bench: binarising alone or with despeckling gave more
    // silently wrong dates than it mended. Two of them, so that a statement read from a
    // prepared image can be confirmed by another reading. Black-and-white pages (faxes) are
    // smoothed first: of the bench's 15 faxes, 7 were refused instead of 11; a grey page is
    // read as before.
    return {
        {.preparation = VYP_PREPARE_SMOOTH_BLACK_AND_WHITE | VYP_PREPARE_BACKGROUND |
                        VYP_PREPARE_DESKEW | VYP_PREPARE_BINARISE,
         .page_segmentation = OCR_PAGE_SEGMENTATION_MODE},
        {.preparation =
             VYP_PREPARE_SMOOTH_BLACK_AND_WHITE | VYP_PREPARE_BACKGROUND | VYP_PREPARE_DESKEW,
         .page_segmentation = OCR_PAGE_SEGMENTATION_MODE},
    };
}

std::vector<OcrReading> last_ocr_readings() {
    {
        const std::lock_guard lock(further_readings_mutex);
        if (further_readings_override) {
            return {};
        }
    }
    // Chosen by the scan accuracy bench: of 60 faxes it refused 11, 5 with this reading,
    // which binarises nothing and leaves the background as it is. Tried among the further
    // readings it took the place of statements they read right.
    return {{.preparation = VYP_PREPARE_SMOOTH_BLACK_AND_WHITE | VYP_PREPARE_DESKEW,
             .page_segmentation = OCR_PAGE_SEGMENTATION_MODE}};
}

void _set_further_ocr_readings(std::optional<std::vector<OcrReading>> readings) {
    const std::lock_guard lock(further_readings_mutex);
    further_readings_override = std::move(readings);
}

void set_ocr_threads(std::size_t threads) {
    EnginePool::instance().set_size(threads);
}

std::size_t ocr_threads() {
    return EnginePool::instance().size();
}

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

std::string normalize_ocr_lines(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.append(_normalize_ocr_text(text.substr(start, end - start)));
        if (end < text.size()) {
            lines.push_back('\n');
        }
        start = end + 1;
    }
    return lines;
}

const std::string& ocr_text_to_tidy(const OcrText& ocr) {
    return ocr.lines_kept.empty() ? ocr.text : ocr.lines_kept;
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

std::vector<OcrWord> _parse_ocr_words(std::string_view tsv) {
    constexpr int kWordLevel = 5;
    constexpr std::size_t kColumns = 12;
    std::vector<OcrWord> words;
    int line = -1;
    std::tuple<int, int, int> last_line{-1, -1, -1};  // block, paragraph, line
    for (const std::string_view row : split_lines(tsv)) {
        std::vector<std::string_view> columns;
        std::size_t start = 0;
        while (columns.size() + 1 < kColumns) {
            const std::size_t tab = row.find('\t', start);
            if (tab == std::string_view::npos) {
                break;
            }
            columns.push_back(row.substr(start, tab - start));
            start = tab + 1;
        }
        columns.push_back(row.substr(start));
        if (columns.size() != kColumns) {
            continue;
        }
        std::array<int, 10> numbers{};
        bool well_formed = true;
        for (std::size_t i = 0; i < numbers.size() && well_formed; ++i) {
            const std::string_view column = columns[i];
            well_formed =
                std::from_chars(column.data(), column.data() + column.size(), numbers[i]).ec ==
                std::errc();
        }
        float confidence = 0;
        const std::string_view confidence_text = columns[10];
        well_formed = well_formed &&
                      std::from_chars(confidence_text.data(),
                                      confidence_text.data() + confidence_text.size(), confidence)
                              .ec == std::errc();
        if (well_formed && numbers[0] == PRINTED_PLAIN_LEVEL) {
            for (OcrWord& word : words) {
                if (word.left == numbers[6] && word.top == numbers[7] && word.width == numbers[8] &&
                    word.height == numbers[9] && word.text == columns[11]) {
                    word.printed_plain = true;
                }
            }
            continue;
        }
        if (!well_formed || numbers[0] != kWordLevel || trim(columns[11]).empty()) {
            continue;
        }
        const std::tuple<int, int, int> this_line{numbers[2], numbers[3], numbers[4]};
        if (this_line != last_line) {
            ++line;
            last_line = this_line;
        }
        words.push_back({.line = line,
                         .left = numbers[6],
                         .top = numbers[7],
                         .width = numbers[8],
                         .height = numbers[9],
                         .confidence = confidence,
                         .text = std::string(columns[11])});
    }
    return words;
}

OcrText _read_pdf_ocr(const std::filesystem::path& pdf,
                      const std::optional<std::filesystem::path>& bundle, const OcrLimits& limits,
                      std::string_view password, const OcrReading& reading) {
    if (!poppler::page_renderer::can_render()) {
        throw ConversionError(MISSING_LIBRARIES);
    }
    const std::optional<std::filesystem::path> tessdata = bundle_language_data(bundle);
    std::vector<RecognisedPage> recognised =
        recognise_pages(pdf, tessdata, limits, password, reading);

    const bool any_text =
        std::any_of(recognised.begin(), recognised.end(),
                    [](const RecognisedPage& page) { return !trim(page.text).empty(); });
    if (!any_text) {
        throw ConversionError(NOTHING_RECOGNISED);
    }
    OcrText result;
    std::string joined;
    const int pages = static_cast<int>(recognised.size());
    for (int index = 0; index < pages; ++index) {
        if (index > 0) {
            joined.push_back('\n');
        }
        RecognisedPage& page = recognised[static_cast<std::size_t>(index)];
        joined.append(ocr_page_marker(index + 1, pages));
        joined.push_back('\n');
        joined.append(page.text);
        result.pages.push_back(std::move(page.words));
    }
    result.text = _normalize_ocr_text(joined);
    result.lines_kept = normalize_ocr_lines(joined);
    return result;
}

std::string _extract_pdf_text_ocr(const std::filesystem::path& pdf,
                                  const std::optional<std::filesystem::path>& bundle,
                                  const OcrLimits& limits, std::string_view password,
                                  const OcrReading& reading) {
    return _read_pdf_ocr(pdf, bundle, limits, password, reading).text;
}

std::optional<std::filesystem::path> czech_dictionary() {
    std::vector<std::filesystem::path> folders;
    if (const std::optional<std::filesystem::path> bundle = bundle_folder()) {
        folders.push_back(*bundle / "hunspell");
    }
#ifndef _WIN32
    folders.emplace_back("/usr/share/hunspell");
    folders.emplace_back("/usr/share/myspell/dicts");
#endif
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / "cs_CZ.aff", error) &&
            std::filesystem::is_regular_file(folder / "cs_CZ.dic", error)) {
            return folder / "cs_CZ";
        }
    }
    return std::nullopt;
}

std::string restore_ocr_diacritics(std::string_view text,
                                   const std::optional<std::filesystem::path>& dictionary) {
    if (!dictionary || text.empty()) {
        return std::string(text);
    }
    const EngineModule& module = engine_module();
    const std::string path = path_to_utf8(*dictionary);
    const std::string input(text);
    const std::unique_ptr<char, vyp_ocr_free_text_fn> restored(
        module.restore_diacritics(path.c_str(), input.c_str()), module.free_text);
    return restored ? std::string(restored.get()) : input;
}

namespace {

// Whether the module's answer to `question` about `word` is yes; no without a dictionary
// and when the module cannot load it.
bool dictionary_says_yes(std::string_view word,
                         const std::optional<std::filesystem::path>& dictionary,
                         vyp_ocr_knows_word_fn EngineModule::*question) {
    if (!dictionary || word.empty()) {
        return false;
    }
    const EngineModule& module = engine_module();
    const std::string path = path_to_utf8(*dictionary);
    return (module.*question)(path.c_str(), std::string(word).c_str()) == 1;
}

}  // namespace

bool dictionary_knows_word(std::string_view word,
                           const std::optional<std::filesystem::path>& dictionary) {
    return dictionary_says_yes(word, dictionary, &EngineModule::knows_word);
}

bool dictionary_knows_word_with_marks(std::string_view word,
                                      const std::optional<std::filesystem::path>& dictionary) {
    return dictionary_says_yes(word, dictionary, &EngineModule::knows_marked_form);
}

std::optional<std::string> dictionary_misread_word(
    std::string_view word, const std::optional<std::filesystem::path>& dictionary) {
    if (!dictionary || word.empty()) {
        return std::nullopt;
    }
    const EngineModule& module = engine_module();
    const std::string path = path_to_utf8(*dictionary);
    const std::unique_ptr<char, vyp_ocr_free_text_fn> meant(
        module.misread_word(path.c_str(), std::string(word).c_str()), module.free_text);
    return meant ? std::optional<std::string>(meant.get()) : std::nullopt;
}

bool _set_ocr_module_file(std::optional<std::filesystem::path> file) {
    const std::lock_guard lock(module_mutex());
    if (loaded_module()) {
        return false;
    }
    module_file_override() = std::move(file);
    return true;
}

std::string extract_pdf_text_ocr(const std::filesystem::path& pdf, std::string_view password) {
    return _extract_pdf_text_ocr(pdf, bundle_folder(), OcrLimits{}, password);
}

}  // namespace vyp
