/*
 * Converts a single statement PDF by reading it and writing the result, and lists the PDFs of a
 * folder in a repeatable order. The two functions are independent: collect_pdfs() only looks at
 * names and entry types, while convert_file() opens the document.
 */
#include "batch/convert.h"

#include <algorithm>
#include <string>

#include "layouts/pipeline.h"
#include "output/files.h"

namespace vyp {

namespace fs = std::filesystem;

namespace {

bool is_hidden(const std::string& name) {
    return name.starts_with(".");
}

#ifdef _WIN32
// Changes only the bytes A to Z, so the multi-byte characters of a UTF-8 name stay intact.
std::string ascii_lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}
#endif

}  // namespace

ConversionResult convert_file(const fs::path& pdf, const fs::path& target_dir,
                              OutputFormat output_format, std::string_view ocr_mode,
                              std::string_view password) {
    StatementReading reading = read_statement(pdf, ocr_mode, password);
    const Statement& statement = reading.statement;
    // The statement is a reference into reading, so only the separate doubtful list is moved out.
    return {.written = write_statement(statement, target_dir, output_format),
            .transaction_count = statement.transactions.size(),
            .used_ocr = statement.used_ocr,
            .doubtful = std::move(reading.doubtful)};
}

std::vector<fs::path> collect_pdfs(const fs::path& folder) {
    std::vector<fs::path> lower_case;
    std::vector<fs::path> upper_case;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = path_to_utf8(entry.path().filename());
        // A failed type check counts as "not a directory" and keeps the entry as a candidate.
        // Failing to open the folder itself still throws.
        std::error_code ignored;
        if (is_hidden(name) || entry.is_directory(ignored)) {
            continue;
        }
#ifdef _WIN32
        // Every match goes into lower_case here; upper_case stays empty and the final append adds
        // nothing.
        if (ascii_lower(name).ends_with(".pdf")) {
            lower_case.push_back(entry.path());
        }
#else
        // Only these two spellings match: "x.Pdf" is left out. A name can end in just one of them,
        // so no path is listed twice.
        if (name.ends_with(".pdf")) {
            lower_case.push_back(entry.path());
        } else if (name.ends_with(".PDF")) {
            upper_case.push_back(entry.path());
        }
#endif
    }
    const auto by_name = [](const fs::path& a, const fs::path& b) {
#ifdef _WIN32
        return ascii_lower(path_to_utf8(a)) < ascii_lower(path_to_utf8(b));
#else
        return path_to_utf8(a) < path_to_utf8(b);
#endif
    };
    // Directory iteration has no guaranteed order, so each group is sorted before joining: c.pdf,
    // a.PDF and b.pdf become b.pdf, c.pdf, a.PDF.
    std::sort(lower_case.begin(), lower_case.end(), by_name);
    std::sort(upper_case.begin(), upper_case.end(), by_name);
    lower_case.insert(lower_case.end(), upper_case.begin(), upper_case.end());
    return lower_case;
}

}  // namespace vyp
