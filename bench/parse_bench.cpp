// Costs of the text road: poppler's layout text of a 30-page statement, and parsing a
// 2,000-movement statement text. Parsing must stay a small fraction of extraction.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "layouts/pipeline.h"

namespace {

// Formats hundredths as a Czech-style amount, splitting off the sign first so that division and
// remainder work on a non-negative value: -1234567 gives "-12 345,67".
std::string amount_text(long long hundredths) {
    const bool negative = hundredths < 0;
    long long value = negative ? -hundredths : hundredths;
    std::string whole = std::to_string(value / 100);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A space goes in wherever a multiple of three digits remains: "12345" gets one before
        // index 2, where 3 digits are left. The i > 0 test keeps "123" from starting with a space.
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            grouped += ' ';
        }
        grouped += whole[i];
    }
    char cents[4];
    std::snprintf(cents, sizeof cents, "%02lld", value % 100);
    return (negative ? "-" : "") + grouped + "," + cents;
}

// A ČSOB statement text with `movements` movements, three lines each, and page breaks
// (form feeds) every `per_page` movements.
std::string csob_statement(int movements, int per_page) {
    long long opening = 50000000;  // in hundredths
    long long balance = opening;
    long long credit = 0;
    long long debit = 0;
    std::string body;
    for (int i = 0; i < movements; ++i) {
        // The first page gets no break. With 22 per page, movement 22 starts "Strana: 2" and
        // movement 638 starts page 30.
        if (i > 0 && i % per_page == 0) {
            body += "\fStrana: " + std::to_string(i / per_page + 1) + "\n";
        }
        // Every third movement is a credit, the rest are debits. The size runs from 1000 to 250999
        // hundredths, so no amount is zero: i = 0 gives 10,00 and i = 1 gives -89,19.
        const long long amount = (i % 3 == 0 ? 1 : -1) * (1000 + (i * 7919) % 250000);
        // Updated before the row is printed, so each row shows the balance after its own movement.
        balance += amount;
        (amount > 0 ? credit : debit) += amount > 0 ? amount : -amount;
        char line[256];
        // The day cycles through 1 to 28, so every date is valid and stays inside the January
        // period of the header.
        std::snprintf(line, sizeof line, "%02d.01. %-40s %8d %16s %18s\n", 1 + i % 28,
                      amount > 0 ? "Příchozí úhrada Odběratel s.r.o." : "Odchozí úhrada Dodavatel",
                      100000 + i, amount_text(amount).c_str(), amount_text(balance).c_str());
        body += line;
        body += "       " + std::to_string(1000000 + i) + "/0800 " + std::to_string(i) + " 0308\n";
        body += "       Faktura číslo " + std::to_string(20240000 + i) + "\n";
    }
    // The header is built after the body because its totals and closing balance come from the
    // loop. They agree with the rows: opening plus credit minus debit equals closing.
    std::string header =
        "VÝPIS  Z  ÚČTU\nObdobí: 1. 1. 2024 - 31. 1. 2024\nÚčet: 19-2000145399/0300\n"
        "Název účtu: Benchmark s.r.o.\nRok/č. výpisu: 2024/1\nMěna: CZK\n";
    header += "Počáteční zůstatek: " + amount_text(opening) + "\n";
    header += "Celkové příjmy: " + amount_text(credit) + "\n";
    header += "Celkové výdaje: " + amount_text(debit) + "\n";
    header += "Konečný zůstatek: " + amount_text(balance) + "\n";
    return header + body;
}

constexpr int kPerPage = 22;  // three-line movements per page
constexpr int kPages = 30;

// The first call makes the PDF and later calls return the same path. The process id in the folder
// name keeps simultaneous runs apart.
const std::filesystem::path& thirty_page_pdf() {
    static const std::filesystem::path pdf = [] {
        const auto dir =
            std::filesystem::temp_directory_path() / ("vyp-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const auto text = dir / "csob-30.txt";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the tool reads it.
        std::ofstream(text) << csob_statement(kPages * kPerPage, kPerPage);
        const auto path = dir / "csob-30.pdf";
        const std::string command =
            std::string(VYP_FIXTURE_TOOL_PATH) + " '" + text.string() + "' '" + path.string() + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "fixture tool failed\n");
            std::exit(1);
        }
        return path;
    }();
    return pdf;
}

void BM_ExtractText30Pages(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(vyp::extract_pdf_text(thirty_page_pdf()));
    }
}
BENCHMARK(BM_ExtractText30Pages)->Unit(benchmark::kMillisecond);

void BM_ParseText30Pages(benchmark::State& state) {
    // Extracted once outside the loop, so only parsing is timed.
    const std::string text = vyp::extract_pdf_text(thirty_page_pdf());
    for (auto _ : state) {
        benchmark::DoNotOptimize(vyp::parse_statement_text("b.pdf", text));
    }
}
BENCHMARK(BM_ParseText30Pages)->Unit(benchmark::kMillisecond);

void BM_ParseText2000Movements(benchmark::State& state) {
    // The page size exceeds the 2000 movements, so the text has no form feeds.
    const std::string text = csob_statement(2000, 1000000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vyp::parse_statement_text("b.pdf", text));
    }
    state.counters["movements"] = 2000;
}
BENCHMARK(BM_ParseText2000Movements)->Unit(benchmark::kMillisecond);

// Keeps the fastest round, since interruptions only add time. With zero rounds it would return the
// starting 1e9.
template <typename Fn>
double best_seconds(Fn fn, int rounds) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The same 30-page statement: parsing against extraction.
    const std::string text = vyp::extract_pdf_text(thirty_page_pdf());
    // The extraction just above has already made the PDF, so these rounds don't time the fixture
    // tool.
    const double extract = best_seconds([] { (void)vyp::extract_pdf_text(thirty_page_pdf()); }, 5);
    const double parse = best_seconds([&] { (void)vyp::parse_statement_text("b.pdf", text); }, 20);
    std::printf(
        "\n30 pages, %d movements: extraction %.1f ms, parsing %.2f ms = %.2f %% of extraction "
        "(target under 5 %%)\n",
        kPages * kPerPage, extract * 1e3, parse * 1e3, 100.0 * parse / extract);
    // Must follow the last extraction: the stored path outlives the folder and the PDF is not made
    // again.
    std::filesystem::remove_all(thirty_page_pdf().parent_path());
    // The exit status carries the target: 2 ms of parsing against 100 ms of extraction is 0.02 and
    // gives 0, while 0.05 or more gives 1.
    return parse / extract < 0.05 ? 0 : 1;
}
