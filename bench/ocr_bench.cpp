// OCR speed and memory: extract_pdf_text_ocr on a dense five-page scan, beside the
// `tesseract` program reading the same page images with the same options.
//
// Counters:
//   s_per_page      wall seconds per page
//   cpu_s_per_page  CPU seconds per page (steadier than wall time on a busy machine)
//   cpu_per_wall    CPU seconds per wall second; about 1 per document means one thread
//   extra_threads   most threads the process had during the call beyond those before it
//   peak_rss_MB     peak resident memory of a fresh process that only runs the OCR call
//   start_rss_MB    resident memory of that process before the call (program and libraries)
//   page_image_MB   one rendered page image, for scale
#include <benchmark/benchmark.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/ocr.h"
#include "layouts/pipeline.h"
#include "run_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 5;
constexpr std::size_t kLinesPerPage = 60;
constexpr const char* kPeakMemoryFlag = "--ocr-peak-memory";

double seconds(timeval t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t thread_count() {
    std::error_code error;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/task", error), fs::directory_iterator()));
}

// "VmHWM" (peak) or "VmRSS" (now) of this process in MB.
double resident_mb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) {
            return std::stod(line.substr(std::strlen(field) + 1)) / 1024.0;
        }
    }
    return 0;
}

// Watches the number of threads of the process while a call runs.
class ThreadWatch {
  public:
    ThreadWatch() : before_(thread_count() + 1), watcher_([this] { watch(); }) {}
    ~ThreadWatch() { stop(); }
    // Most threads seen beyond the ones that ran before the call (and the watcher).
    std::size_t stop() {
        if (watcher_.joinable()) {
            running_ = false;
            watcher_.join();
        }
        return most_ > before_ ? most_ - before_ : 0;
    }

  private:
    void watch() {
        while (running_) {
            most_ = std::max(most_, thread_count());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::size_t before_;
    std::size_t most_ = 0;
    std::atomic<bool> running_{true};
    std::thread watcher_;
};

int run(const std::vector<std::string>& argv, bool one_omp_thread, rusage* usage = nullptr,
        const fs::path& output = "/dev/null") {
    return vyp::bench::run_process(argv, usage, output, one_omp_thread);
}

std::string statement_lines() {
    // Both pages of the fixture statement as one dense page.
    std::ifstream in(fs::path(VYP_FIXTURE_SRC_DIR) / "csob" / "leden-2024.txt");
    std::string page;
    std::size_t count = 0;
    for (std::string line; count < kLinesPerPage && std::getline(in, line); ++count) {
        std::erase(line, '\f');
        page += line + "\n";
    }
    return page;
}

// Dense scans of ČSOB statement pages (five pages and one page) and the page images of
// the five-page scan as PNG files at 300 dpi, rendered as the OCR call renders them.
struct ScanSet {
    fs::path folder;
    fs::path scan;
    fs::path one_page_scan;
    std::vector<fs::path> images;
    double page_image_mb = 0;

    ScanSet() {
        folder = fs::temp_directory_path() / ("vyp-ocr-bench-" + std::to_string(getpid()));
        fs::create_directories(folder);
        const std::string page = statement_lines();
        std::string five_pages;
        for (int index = 0; index < kPages; ++index) {
            five_pages += (index > 0 ? "\f" : "") + page;
        }
        scan = make_scan(five_pages, "five-pages");
        one_page_scan = make_scan(page, "one-page");
        render_images();
    }
    ~ScanSet() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path make_scan(const std::string& text, const std::string& name) const {
        const fs::path text_file = folder / (name + ".txt");
        std::ofstream(text_file) << text;
        const fs::path text_pdf = folder / (name + ".pdf");
        const fs::path scan_pdf = folder / (name + ".scan.pdf");
        if (run({VYP_FIXTURE_TOOL_PATH, text_file, text_pdf}, false) != 0 ||
            run({VYP_SCAN_TOOL_PATH, text_pdf, scan_pdf}, false) != 0) {
            throw std::runtime_error("cannot make the scan " + name);
        }
        return scan_pdf;
    }

    void render_images() {
        std::unique_ptr<poppler::document> document(
            poppler::document::load_from_file(scan.string()));
        poppler::page_renderer renderer;
        renderer.set_image_format(poppler::image::format_gray8);
        renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        for (int index = 0; index < document->pages(); ++index) {
            std::unique_ptr<poppler::page> page(document->create_page(index));
            const poppler::image image =
                renderer.render_page(page.get(), vyp::OCR_DPI, vyp::OCR_DPI);
            const fs::path file = folder / ("page-" + std::to_string(index + 1) + ".png");
            if (!image.save(file.string(), "png", vyp::OCR_DPI)) {
                throw std::runtime_error("cannot save " + file.string());
            }
            images.push_back(file);
            page_image_mb = image.bytes_per_row() * image.height() / 1e6;
        }
        if (images.size() != kPages) {
            throw std::runtime_error("the scan has " + std::to_string(images.size()) + " pages");
        }
    }
};

const ScanSet& scan_set() {
    static const ScanSet set;
    return set;
}

void report(benchmark::State& state, double wall, double cpu, int pages) {
    state.SetIterationTime(wall);
    state.counters["s_per_page"] = wall / pages;
    state.counters["cpu_s_per_page"] = cpu / pages;
    state.counters["cpu_per_wall"] = cpu / wall;
}

// Runs `documents` OCR calls of the five-page scan, each on a thread of its own, or the
// one call on the benchmark's own thread.
void measure_extract(benchmark::State& state, int documents, bool own_thread) {
    const ScanSet& set = scan_set();
    for (auto _ : state) {
        const double cpu = process_cpu_seconds();
        const auto start = Clock::now();
        ThreadWatch watch;
        if (own_thread) {
            benchmark::DoNotOptimize(vyp::extract_pdf_text_ocr(set.scan));
        } else {
            std::vector<std::thread> workers;
            for (int index = 0; index < documents; ++index) {
                workers.emplace_back(
                    [&] { benchmark::DoNotOptimize(vyp::extract_pdf_text_ocr(set.scan)); });
            }
            for (std::thread& worker : workers) {
                worker.join();
            }
        }
        const std::size_t extra = watch.stop();
        report(state, since(start), process_cpu_seconds() - cpu, documents * kPages);
        // Worker threads are ours; anything beyond them is the engine's.
        state.counters["extra_threads"] =
            static_cast<double>(extra) - (own_thread ? 0.0 : static_cast<double>(documents));
    }
}

void BM_ExtractPdfTextOcr(benchmark::State& state) {
    measure_extract(state, 1, true);
}

// The engine's one-thread setting must hold on whatever thread runs it.
void BM_ExtractPdfTextOcrOnWorkerThread(benchmark::State& state) {
    measure_extract(state, 1, false);
}

// Two documents at once (a batch and an editor): speed comes from working side by side.
void BM_ExtractPdfTextOcrTwoDocumentsAtOnce(benchmark::State& state) {
    measure_extract(state, 2, false);
}

// Peak memory of a fresh process (this program started again) that only runs the call;
// one page and five pages, so that pages held at once would show.
void BM_ExtractPdfTextOcrPeakMemory(benchmark::State& state, bool five_pages) {
    const ScanSet& set = scan_set();
    const fs::path report_file = set.folder / "peak-memory.txt";
    for (auto _ : state) {
        rusage usage{};
        const auto start = Clock::now();
        const int status =
            run({"/proc/self/exe", kPeakMemoryFlag, five_pages ? set.scan : set.one_page_scan},
                false, &usage, report_file);
        const double wall = since(start);
        double start_mb = 0;
        double peak_mb = 0;
        std::ifstream(report_file) >> start_mb >> peak_mb;
        if (status != 0 || peak_mb == 0) {
            state.SkipWithError("the OCR process failed");
            return;
        }
        report(state, wall, seconds(usage.ru_utime) + seconds(usage.ru_stime),
               five_pages ? kPages : 1);
        state.counters["start_rss_MB"] = start_mb;
        state.counters["peak_rss_MB"] = peak_mb;
        state.counters["page_image_MB"] = set.page_image_mb;
    }
}

// Rendering alone, as the OCR call renders: the part of its time that the program,
// given ready page images, does not spend.
void BM_RenderPagesAt300Dpi(benchmark::State& state) {
    const ScanSet& set = scan_set();
    for (auto _ : state) {
        const double cpu = process_cpu_seconds();
        const auto start = Clock::now();
        std::unique_ptr<poppler::document> document(
            poppler::document::load_from_file(set.scan.string()));
        poppler::page_renderer renderer;
        renderer.set_image_format(poppler::image::format_gray8);
        renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        for (int index = 0; index < document->pages(); ++index) {
            std::unique_ptr<poppler::page> page(document->create_page(index));
            benchmark::DoNotOptimize(renderer.render_page(page.get(), vyp::OCR_DPI, vyp::OCR_DPI));
        }
        report(state, since(start), process_cpu_seconds() - cpu, kPages);
    }
}

const std::vector<std::string> TESSERACT_OPTIONS = {
    "stdout", "-l", "ces+eng", "--psm", "6", "-c", "preserve_interword_spaces=1"};

// The program, started once per page image as a program-driven engine is used.
void BM_TesseractProgramPerPage(benchmark::State& state, bool one_omp_thread) {
    const ScanSet& set = scan_set();
    for (auto _ : state) {
        double cpu = 0;
        const auto start = Clock::now();
        for (const fs::path& image : set.images) {
            std::vector<std::string> argv = {"tesseract", image};
            argv.insert(argv.end(), TESSERACT_OPTIONS.begin(), TESSERACT_OPTIONS.end());
            rusage usage{};
            if (run(argv, one_omp_thread, &usage) != 0) {
                state.SkipWithError("tesseract failed");
                return;
            }
            cpu += seconds(usage.ru_utime) + seconds(usage.ru_stime);
        }
        report(state, since(start), cpu, kPages);
    }
}

// The program once for all page images (a list file), so its language data load once.
void BM_TesseractProgramAllPagesInOneRun(benchmark::State& state, bool one_omp_thread) {
    const ScanSet& set = scan_set();
    const fs::path list = set.folder / "pages.txt";
    {
        std::ofstream out(list);
        for (const fs::path& image : set.images) {
            out << image.string() << "\n";
        }
    }
    for (auto _ : state) {
        std::vector<std::string> argv = {"tesseract", list};
        argv.insert(argv.end(), TESSERACT_OPTIONS.begin(), TESSERACT_OPTIONS.end());
        rusage usage{};
        const auto start = Clock::now();
        if (run(argv, one_omp_thread, &usage) != 0) {
            state.SkipWithError("tesseract failed");
            return;
        }
        report(state, since(start), seconds(usage.ru_utime) + seconds(usage.ru_stime), kPages);
    }
}

#define VYP_OCR_BENCH(...) __VA_ARGS__->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)

VYP_OCR_BENCH(BENCHMARK(BM_ExtractPdfTextOcr));
VYP_OCR_BENCH(BENCHMARK(BM_ExtractPdfTextOcrOnWorkerThread));
VYP_OCR_BENCH(BENCHMARK(BM_ExtractPdfTextOcrTwoDocumentsAtOnce));
VYP_OCR_BENCH(BENCHMARK(BM_RenderPagesAt300Dpi));
VYP_OCR_BENCH(BENCHMARK_CAPTURE(BM_ExtractPdfTextOcrPeakMemory, one_page, false));
VYP_OCR_BENCH(BENCHMARK_CAPTURE(BM_ExtractPdfTextOcrPeakMemory, five_pages, true));
VYP_OCR_BENCH(BENCHMARK_CAPTURE(BM_TesseractProgramPerPage, omp_thread_limit_1, true));
VYP_OCR_BENCH(BENCHMARK_CAPTURE(BM_TesseractProgramAllPagesInOneRun, omp_thread_limit_1, true));
VYP_OCR_BENCH(BENCHMARK_CAPTURE(BM_TesseractProgramPerPage, default_threads, false));

// The child of the peak-memory benchmark: resident memory before and at the peak.
int peak_memory_child(const char* pdf) {
    const double start = resident_mb("VmRSS:");
    const std::string text = vyp::extract_pdf_text_ocr(pdf);
    std::cout << start << " " << resident_mb("VmHWM:") << "\n";
    return text.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kPeakMemoryFlag) == 0) {
        return peak_memory_child(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
