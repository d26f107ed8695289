#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/commands_impl.h"
#include "output/files.h"

namespace vyp::cli {

namespace fs = std::filesystem;

namespace {

struct FormatName {
    std::string_view short_name;
    std::string_view format;
};

constexpr FormatName FORMAT_NAMES[] = {
    {"csob", FORMAT_CSOB}, {"csas", FORMAT_CSAS}, {"rb", FORMAT_RB},
    {"fio", FORMAT_FIO},   {"kb", FORMAT_KB},     {"ucb", FORMAT_UCB},
};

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

// Progress for a person watching a long run; it never goes into redirected output.
class Progress {
  public:
    explicit Progress(std::size_t total) : shown_(total > 1 && ::isatty(STDERR_FILENO) != 0) {}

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

}  // namespace

std::string_view output_format_from_option(std::string_view option) {
    for (const FormatName& name : FORMAT_NAMES) {
        if (option == name.format || ascii_lower(option) == name.short_name) {
            return name.format;
        }
    }
    throw UsageError("neznámý formát " + std::string(option) +
                     " (csob, csas, rb, fio, kb, ucb nebo celý název, např. \"ČSOB GPC\")");
}

int run_convert(const std::vector<std::string>& args) {
    const ParsedArgs parsed = parse_args(args, {"-f", "-o", "--ocr-mode"}, {});
    if (parsed.positional.empty()) {
        throw UsageError("chybí PDF soubor nebo složka");
    }
    const std::string_view format = output_format_from_option(parsed.value("-f", "csob"));
    const std::string_view ocr_mode = ocr_mode_from_option(parsed.value("--ocr-mode", "auto"));
    const fs::path target_dir =
        parsed.has("-o") ? path_from_utf8(parsed.value("-o")) : fs::current_path();

    std::vector<Source> sources;
    for (const std::string& argument : parsed.positional) {
        const std::vector<Source> found = sources_of(argument);
        sources.insert(sources.end(), found.begin(), found.end());
    }

    const Progress progress(sources.size());
    std::size_t failed = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Source& source = sources[i];
        std::string error = source.error;
        if (error.empty()) {
            progress.start(i + 1, sources.size(), source.shown);
            try {
                const ConversionResult result =
                    convert_file(source.pdf, target_dir, format, ocr_mode);
                progress.clear();
                std::cout << source.shown << ": " << path_to_utf8(result.written.filename())
                          << (result.used_ocr ? " (OCR)" : "") << " (" << result.transaction_count
                          << " položek)" << std::endl;
                continue;
            } catch (const std::exception& failure) {
                // One bad file never stops the run; every failure becomes its line.
                progress.clear();
                error = failure.what();
            }
        }
        ++failed;
        std::cerr << source.shown << ": CHYBA: " << error << std::endl;
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace vyp::cli
