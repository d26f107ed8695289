#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "output/formats.h"

namespace vyp {
// Test failures name a format by its displayed name.
inline void PrintTo(OutputFormat format, std::ostream* out) {
    *out << format_name(format);
}
}  // namespace vyp

namespace vyp::test {

// A readable fixture text under tests/fixtures, e.g. fixture_text("csob/basic.txt").
std::filesystem::path fixture_text_path(const std::string& relative);
std::string fixture_text(const std::string& relative);
// The PDF that the fixture tool made from that text, e.g. fixture_pdf("csob/basic.pdf").
std::filesystem::path fixture_pdf(const std::string& relative);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// A fresh folder removed again when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// The message of the ConversionError that `action` throws; "(no ConversionError)" when
// it throws none.
std::string conversion_message(const std::function<void()>& action);

// Makes a PDF from a statement text with the project's fixture tool.
std::filesystem::path make_pdf(const std::string& text, const std::filesystem::path& pdf);
// Makes an image-only scan of a statement text: typeset as by make_pdf, then every page
// rendered grey at 300 dpi into a PDF without a text layer. `scan_options` go to the scan
// tool: "--level office" and "--seed 1" make the scan of a worn office scanner.
std::filesystem::path make_scan_pdf(const std::string& text, const std::filesystem::path& pdf,
                                    const std::vector<std::string>& scan_options = {});

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};
// Runs a program with arguments (no shell) and collects its exit status and output.
CommandResult run_command(const std::vector<std::string>& argv);

// A copy of `pdf` locked by `user_password` (AES-256, made with qpdf); the owner password
// is OWNER_PASSWORD.
inline constexpr const char* OWNER_PASSWORD = "vlastnik";
std::filesystem::path make_locked_pdf(const std::filesystem::path& pdf,
                                      const std::filesystem::path& locked,
                                      const std::string& user_password);

// Files in `dir` that no reader can open as a PDF, each with the text layer's message:
// missing, empty, plain text, truncated and password-protected (made with qpdf).
struct UnreadablePdf {
    std::filesystem::path pdf;
    std::string message;
};
std::vector<UnreadablePdf> make_unreadable_pdfs(const std::filesystem::path& dir);
// Runs vypisovna-cli with the given arguments.
CommandResult run_cli(const std::vector<std::string>& args);

}  // namespace vyp::test
