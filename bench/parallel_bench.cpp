// Using every core, measured on whole processes as a user runs them:
//   ScanBatch                `vypisovna-cli convert -j N` on 8 two-page scans, N = 1 and 2
//   TenPageScan              extract_pdf_text_ocr of a 10-page scan with 1 and 2 OCR threads
//   TextPdfProcess           `vypisovna-cli convert` of one text PDF per process, beside
//                            `pdftotext -layout` of the same file
//
// The runs being compared take turns and their medians are compared, so that a busy moment
// of the machine weighs on both alike. Counters:
//   s_1, s_2                 median wall seconds with 1 and with 2 workers (threads)
//   speed_up                 s_1 / s_2
//   s_per_file / s_per_page  the same medians per file or page
//   peak_MB_N                peak resident memory of the converting process with N workers,
//                            the highest of the runs
//   budget_MB_N              the memory it may take: 60 MB + 60 MB per worker
//   cli_s, pdftotext_s       median wall seconds per process; ratio = cli_s / pdftotext_s
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ocr.h"
#include "core/pdf_text.h"
#include "run_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kScans = 8;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int run(const std::vector<std::string>& argv, rusage* usage = nullptr) {
    return vyp::bench::run_process(argv, usage);
}

std::string fixture_text(const std::string& relative) {
    std::ifstream in(fs::path(VYP_FIXTURE_SRC_DIR) / relative);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Scans made from the fixture statements: eight two-page statements in one folder, a
// ten-page scan, and one text PDF.
struct Inputs {
    fs::path folder =
        fs::temp_directory_path() / ("vyp-parallel-bench-" + std::to_string(getpid()));
    fs::path scans = folder / "scans";
    fs::path ten_pages;
    fs::path text_pdf;

    Inputs() {
        fs::create_directories(scans);
        // The ČSOB fixture has two pages; eight copies under their own names.
        const fs::path two_pages = make_scan(fixture_text("csob/leden-2024.txt"), "two-pages");
        for (int i = 0; i < kScans; ++i) {
            fs::copy_file(two_pages, scans / ("vypis-" + std::to_string(i) + ".pdf"));
        }
        std::string ten;
        const std::string statement = fixture_text("csob/leden-2024.txt");
        for (int i = 0; i < 5; ++i) {
            ten += (i > 0 ? "\f" : "") + statement;
        }
        ten_pages = make_scan(ten, "ten-pages");
        text_pdf = folder / "text.pdf";
        make_text_pdf(statement, "text", text_pdf);
    }
    ~Inputs() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void make_text_pdf(const std::string& text, const std::string& name,
                       const fs::path& pdf) const {
        const fs::path text_file = folder / (name + ".txt");
        std::ofstream(text_file) << text;
        if (run({VYP_FIXTURE_TOOL_PATH, text_file, pdf}) != 0) {
            throw std::runtime_error("cannot make " + name);
        }
    }
    fs::path make_scan(const std::string& text, const std::string& name) const {
        const fs::path typeset = folder / (name + ".pdf");
        const fs::path scan_pdf = folder / (name + ".scan.pdf");
        make_text_pdf(text, name, typeset);
        if (run({VYP_SCAN_TOOL_PATH, typeset, scan_pdf}) != 0) {
            throw std::runtime_error("cannot make the scan " + name);
        }
        return scan_pdf;
    }
};

const Inputs& inputs() {
    static const Inputs set;
    return set;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

constexpr int kRounds = 3;
constexpr int kWorkerCounts[] = {1, 2};

// Runs `once(k, round)` with each of kWorkerCounts in turn, kRounds times, and gives the
// median wall seconds of each; none as soon as a run fails (`once` gives false).
template <typename Once>
std::optional<std::array<double, 2>> alternating_medians(Once&& once) {
    std::vector<double> seconds[2];
    for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const auto start = Clock::now();
            if (!once(k, round)) {
                return std::nullopt;
            }
            seconds[k].push_back(since(start));
        }
    }
    return std::array<double, 2>{median(seconds[0]), median(seconds[1])};
}

void report_speed_up(benchmark::State& state, const std::array<double, 2>& seconds) {
    state.SetIterationTime(seconds[1]);
    state.counters["s_1"] = seconds[0];
    state.counters["s_2"] = seconds[1];
    state.counters["speed_up"] = seconds[0] / seconds[1];
}

void BM_ScanBatch(benchmark::State& state) {
    const Inputs& set = inputs();
    for (auto _ : state) {
        double peak_MB[2] = {};
        const auto seconds = alternating_medians([&](int k, int round) {
            const std::string workers = std::to_string(kWorkerCounts[k]);
            rusage usage{};
            const fs::path out = set.folder / ("out-" + workers + "-" + std::to_string(round));
            const int status = run({VYP_CLI_PATH, "convert", "-j", workers, "--ocr-mode", "always",
                                    "-o", out.string(), set.scans.string()},
                                   &usage);
            peak_MB[k] = std::max(peak_MB[k], static_cast<double>(usage.ru_maxrss) / 1024.0);
            return status == 0;
        });
        if (!seconds) {
            state.SkipWithError("the conversion failed");
            return;
        }
        report_speed_up(state, *seconds);
        state.counters["s_per_file"] = (*seconds)[1] / kScans;
        for (int k = 0; k < 2; ++k) {
            const std::string n = std::to_string(kWorkerCounts[k]);
            state.counters["peak_MB_" + n] = peak_MB[k];
            state.counters["budget_MB_" + n] = 60.0 + 60.0 * kWorkerCounts[k];
        }
    }
}

void BM_TenPageScan(benchmark::State& state) {
    const Inputs& set = inputs();
    for (auto _ : state) {
        const auto seconds = alternating_medians([&](int k, int) {
            vyp::set_ocr_threads(static_cast<std::size_t>(kWorkerCounts[k]));
            benchmark::DoNotOptimize(vyp::extract_pdf_text_ocr(set.ten_pages));
            return true;
        });
        report_speed_up(state, *seconds);
        state.counters["s_per_page"] = (*seconds)[1] / 10;
    }
}

// The two programs take turns, and the medians are compared, so that a busy moment of the
// machine weighs on both alike.
void BM_TextPdfProcess(benchmark::State& state) {
    const Inputs& set = inputs();
    constexpr int kRuns = 41;
    const std::vector<std::string> cli = {
        VYP_CLI_PATH,         "convert", "-j", "1",
        "--ocr-mode",         "never",   "-o", (set.folder / "text-out").string(),
        set.text_pdf.string()};
    const std::vector<std::string> reference = {"pdftotext", "-layout", set.text_pdf.string(),
                                                (set.folder / "text.txt").string()};
    for (auto _ : state) {
        std::vector<double> cli_times;
        std::vector<double> reference_times;
        for (int i = 0; i < kRuns; ++i) {
            for (auto [argv, times] :
                 {std::pair{&cli, &cli_times}, {&reference, &reference_times}}) {
                const auto start = Clock::now();
                if (run(*argv) != 0) {
                    state.SkipWithError("a program failed");
                    return;
                }
                times->push_back(since(start));
            }
        }
        const double cli_s = median(cli_times);
        const double reference_s = median(reference_times);
        state.SetIterationTime(cli_s);
        state.counters["cli_s"] = cli_s;
        state.counters["pdftotext_s"] = reference_s;
        state.counters["ratio"] = cli_s / reference_s;
    }
}

BENCHMARK(BM_ScanBatch)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TenPageScan)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TextPdfProcess)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
