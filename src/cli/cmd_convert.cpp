#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "batch/runner.h"
#include "cli/cli.h"
#include "cli/commands_impl.h"
#include "core/ocr.h"

namespace vyp::cli {

namespace fs = std::filesystem;

namespace {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

// What one command-line path stands for: the PDFs to convert, or why there are none.
struct Source {
    std::string shown;  // the name in the result line
    fs::path pdf;
    std::string error;  // set when the path yields no file to convert
};

std::vector<Source> sources_of(const std::string& argument) {
    const fs::path path = path_from_utf8(argument);
    std::error_code code;
    if (fs::is_directory(path, code)) {
        std::vector<Source> sources;
        try {
            for (const fs::path& pdf : collect_pdfs(path)) {
                sources.push_back({path_to_utf8(pdf.filename()), pdf, {}});
            }
        } catch (const fs::filesystem_error& error) {
            return {{argument, {}, error.what()}};
        }
        if (sources.empty()) {
            return {{argument, {}, "Ve složce nejsou žádné PDF soubory."}};
        }
        return sources;
    }
    if (!fs::exists(path, code)) {
        return {{argument, {}, "Soubor ani složka neexistuje."}};
    }
    return {{path_to_utf8(path.filename()), path, {}}};
}

// Ctrl+C (or SIGTERM) stops a run the way the window's stop button does: no further file
// is begun and the files in work are finished, so that no output is left half made. A
// second signal ends the tool at once.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr char INTERRUPT_NOTICE[] =
    "\nZastavuji: rozpracované soubory se dokončí, další se nezačnou "
    "(dalším Ctrl+C se převod ukončí hned).\n";

#ifdef _WIN32
// The console calls this on a thread of its own; answering FALSE to the second Ctrl+C
// hands it to the default handler, which ends the process.
BOOL WINAPI on_console_interrupt(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    if (interrupted.exchange(true)) {
        return FALSE;
    }
    const auto ignored = ::_write(2, INTERRUPT_NOTICE, sizeof INTERRUPT_NOTICE - 1);
    (void)ignored;
    return TRUE;
}

// Catches Ctrl+C for the lifetime of the object.
class InterruptGuard {
  public:
    InterruptGuard() {
        interrupted = false;
        ::SetConsoleCtrlHandler(on_console_interrupt, TRUE);
    }
    ~InterruptGuard() { ::SetConsoleCtrlHandler(on_console_interrupt, FALSE); }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};

bool stderr_is_terminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}
#else
extern "C" void on_interrupt(int signal_number) {
    if (interrupted.exchange(true)) {
        ::signal(signal_number, SIG_DFL);
        ::raise(signal_number);
        return;
    }
    const auto ignored = ::write(STDERR_FILENO, INTERRUPT_NOTICE, sizeof INTERRUPT_NOTICE - 1);
    (void)ignored;
}

// Catches the signals for the lifetime of the object, then puts the old handlers back.
class InterruptGuard {
  public:
    InterruptGuard() {
        interrupted = false;
        struct sigaction action {};
        action.sa_handler = on_interrupt;
        // The conversion may run on this thread: its system calls go on after the notice.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &old_int_);
        ::sigaction(SIGTERM, &action, &old_term_);
    }
    ~InterruptGuard() {
        ::sigaction(SIGINT, &old_int_, nullptr);
        ::sigaction(SIGTERM, &old_term_, nullptr);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

  private:
    struct sigaction old_int_ {};
    struct sigaction old_term_ {};
};

bool stderr_is_terminal() {
    return ::isatty(STDERR_FILENO) != 0;
}
#endif

// Progress for a person watching a long run; it never goes into redirected output.
class Progress {
  public:
    explicit Progress(std::size_t total) : shown_(total > 1 && stderr_is_terminal()) {}

    void start(std::size_t index, std::size_t total, const std::string& name) const {
        if (shown_) {
            std::cerr << "\r\x1b[KPřevádím " << index << " z " << total << ": " << name << "…"
                      << std::flush;
        }
    }
    void clear() const {
        if (shown_) {
            std::cerr << "\r\x1b[K" << std::flush;
        }
    }

  private:
    bool shown_;
};

// The number of files converted at the same time, as -j gives it.
std::size_t workers_from_option(const std::string& option) {
    std::size_t workers = 0;
    const auto [end, error] =
        std::from_chars(option.data(), option.data() + option.size(), workers);
    if (error != std::errc() || end != option.data() + option.size() || workers == 0 ||
        workers > 256) {
        throw UsageError("volba -j potřebuje počet souběžných převodů od 1 do 256, ne " + option);
    }
    return workers;
}

}  // namespace

OutputFormat output_format_from_option(std::string_view option) {
    for (const OutputFormatRow& row : output_format_table()) {
        if (option == row.name || ascii_lower(option) == row.cli_name) {
            return row.format;
        }
    }
    throw UsageError("neznámý formát " + std::string(option) +
                     " (csob, csas, rb, fio, kb, ucb nebo celý název, např. \"ČSOB GPC\")");
}

int run_convert(const std::vector<std::string>& args) {
    const ParsedArgs parsed =
        parse_args(args, {"-f", "-o", "-j", "--ocr-mode", PASSWORD_FILE_OPTION}, {});
    if (parsed.positional.empty()) {
        throw UsageError("chybí PDF soubor nebo složka");
    }
    const OutputFormat format = output_format_from_option(parsed.value("-f", "csob"));
    const std::string_view ocr_mode = ocr_mode_from_option(parsed.value("--ocr-mode", "auto"));
    const fs::path target_dir =
        parsed.has("-o") ? path_from_utf8(parsed.value("-o")) : fs::current_path();
    const std::size_t workers =
        parsed.has("-j") ? workers_from_option(parsed.value("-j")) : default_workers();
    // -j is the number of cores to use: for files side by side and for scan pages alike.
    set_ocr_threads(workers);

    std::vector<Source> sources;
    for (const std::string& argument : parsed.positional) {
        const std::vector<Source> found = sources_of(argument);
        sources.insert(sources.end(), found.begin(), found.end());
    }
    // The files to convert, and for each its place among the sources.
    std::vector<fs::path> files;
    std::vector<std::size_t> source_of_file;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].error.empty()) {
            files.push_back(sources[i].pdf);
            source_of_file.push_back(i);
        }
    }

    // Result lines follow the order of the sources: a path that yields no file gets its
    // line between the files around it. Rows come in the order of the files, starts as
    // workers begin them.
    const Progress progress(sources.size());
    std::size_t failed = 0;
    std::size_t next_line = 0;
    const auto report_refused_up_to = [&](std::size_t end) {
        for (; next_line < end; ++next_line) {
            if (!sources[next_line].error.empty()) {
                ++failed;
                std::cerr << sources[next_line].shown << ": CHYBA: " << sources[next_line].error
                          << std::endl;
            }
        }
    };
    const BatchJob job{.files = files,
                       .target_dir = target_dir,
                       .output_format = format,
                       .ocr_mode = std::string(ocr_mode),
                       .password = pdf_password(parsed),
                       .ask_password = {},
                       .workers = workers,
                       // Points at the signal flag, which outlives every run.
                       .stop = std::shared_ptr<const std::atomic<bool>>(
                           &interrupted, [](const std::atomic<bool>*) {})};
    const InterruptGuard interrupt_guard;
    bool stopped = false;
    run_batch(job, [&](BatchEvent event) {
        if (const auto* started = std::get_if<FileStarted>(&event)) {
            const std::size_t source = source_of_file[started->index - 1];
            progress.start(source + 1, sources.size(), sources[source].shown);
        } else if (const auto* row = std::get_if<RowEvent>(&event)) {
            const std::size_t source = source_of_file[row->index - 1];
            progress.clear();
            report_refused_up_to(source);
            if (row->converted) {
                const ConversionResult& converted = *row->converted;
                std::cout << sources[source].shown << ": " << converted_text(converted) << " ("
                          << converted.transaction_count << " položek)";
                if (const std::string note = doubt_note(converted); !note.empty()) {
                    std::cout << " – " << note;
                }
                std::cout << '\n';
                for (const std::string& line : doubt_lines(converted)) {
                    std::cout << "    " << line << '\n';
                }
                std::cout << std::flush;
            } else {
                ++failed;
                std::cerr << sources[source].shown << ": " << ERROR_PREFIX << row->error
                          << std::endl;
            }
            next_line = source + 1;
        } else {
            progress.clear();
            stopped = std::get<DoneEvent>(event).stopped;
        }
    });
    if (stopped) {
        std::cerr << "Převod zastaven; soubory, které se nezačaly, zůstaly nepřevedené."
                  << std::endl;
        return 130;  // as a shell reports a command ended by Ctrl+C
    }
    report_refused_up_to(sources.size());
    return failed == 0 ? 0 : 1;
}

}  // namespace vyp::cli
