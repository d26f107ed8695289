/*
 * Supplies tests with fixture files, scratch folders, child processes and PDFs made on demand.
 * Programs are started through run_command, which hands back exit status and captured output as
 * data. run_cli passes that result on unjudged, while the PDF makers turn a non-zero status into a
 * std::runtime_error carrying the tool's error output. The makers build on each other:
 * make_scan_pdf starts with make_pdf, and make_unreadable_pdfs uses make_locked_pdf. They create
 * no folders, so the target folder must already exist.
 */
#include "support/test_support.h"

#include "core/errors.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vyp::test {

std::filesystem::path fixture_text_path(const std::string& relative) {
    return std::filesystem::path(VYP_FIXTURE_SRC_DIR) / relative;
}

std::string fixture_text(const std::string& relative) {
    return read_file(fixture_text_path(relative));
}

std::filesystem::path fixture_pdf(const std::string& relative) {
    return std::filesystem::path(VYP_FIXTURE_PDF_DIR) / relative;
}

std::string read_file(const std::filesystem::path& path) {
    // Binary mode keeps CR LF and other bytes as they are on disk, which exact comparisons need.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream content;
    // For an empty file this insertion sets the fail bit of content, but str() still returns the
    // empty string, so an empty file is not an error.
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed open leaves the stream in a failed state, so this check after the insertion covers
    // it too.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device random;
    // The process id keeps parallel test programs apart and the counter keeps objects within one
    // program apart. The random part avoids folders left behind by an earlier process with the
    // same id.
    path_ = std::filesystem::temp_directory_path() /
            ("vyp-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
             std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // Errors are collected and dropped because an exception leaving a destructor would end the
    // program.
    std::error_code ignored;
    // Tests may take rights away from their folders; give them back before removal.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Rights are added before the iterator advances, and it is the advance that opens a
        // subfolder, so a locked folder can be entered by then.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

namespace {

// Reads from the current offset until end of file or an error, so the caller must rewind first.
// Appending by length keeps zero bytes.
std::string read_all(int fd) {
    std::string data;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

}  // namespace

// argv must not be empty, and argv[0] must be a path, since execv does not search PATH. A program
// that cannot be started shows up as status 127, not as an exception.
CommandResult run_command(const std::vector<std::string>& argv) {
    // Output goes to temporary files, so large outputs cannot block the child.
    char out_name[] = "/tmp/vyp-out-XXXXXX";
    char err_name[] = "/tmp/vyp-err-XXXXXX";
    // mkstemp replaces the X characters in place, so the names must be writable arrays; the unlink
    // calls at the end use the changed names.
    const int out_fd = ::mkstemp(out_name);
    const int err_fd = ::mkstemp(err_name);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out_fd, 1);
        ::dup2(err_fd, 2);
        std::vector<char*> args;
        for (const auto& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        // execv needs the closing null pointer and returns only on failure. _exit then ends the
        // child without running the exit handlers and buffer flushes it inherited from the test
        // program.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    CommandResult result;
    // A child ended by a signal has no exit status and is reported as -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::lseek(out_fd, 0, SEEK_SET);
    ::lseek(err_fd, 0, SEEK_SET);
    // Parent and child share one file offset, which stands after the child's output; without the
    // rewinding above nothing would be read.
    result.out = read_all(out_fd);
    result.err = read_all(err_fd);
    ::close(out_fd);
    ::close(err_fd);
    ::unlink(out_name);
    ::unlink(err_name);
    return result;
}

CommandResult run_cli(const std::vector<std::string>& args) {
    std::vector<std::string> argv{VYP_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv);
}

std::string conversion_message(const std::function<void()>& action) {
    try {
        // Only ConversionError is turned into text; any other exception passes through to the
        // calling test.
        action();
    } catch (const ConversionError& error) {
        return error.what();
    }
    return "(no ConversionError)";
}

std::filesystem::path make_pdf(const std::string& text, const std::filesystem::path& pdf) {
    // The suffix is appended, not swapped, so a.pdf is made from a.pdf.txt beside it, and that
    // text stays there.
    const auto text_path = pdf.parent_path() / (pdf.filename().string() + ".txt");
    write_file(text_path, text);
    const CommandResult result =
        run_command({VYP_FIXTURE_TOOL_PATH, text_path.string(), pdf.string()});
    if (result.status != 0) {
        throw std::runtime_error("fixture tool failed: " + result.err);
    }
    return pdf;
}

std::filesystem::path make_scan_pdf(const std::string& text, const std::filesystem::path& pdf,
                                    const std::vector<std::string>& scan_options) {
    // For scan.pdf the intermediate is scan.pdf.text.pdf, which keeps it from colliding with the
    // final file.
    const auto text_pdf =
        make_pdf(text, pdf.parent_path() / (pdf.filename().string() + ".text.pdf"));
    std::vector<std::string> command{VYP_SCAN_TOOL_PATH};
    command.insert(command.end(), scan_options.begin(), scan_options.end());
    command.push_back(text_pdf.string());
    command.push_back(pdf.string());
    const CommandResult result = run_command(command);
    if (result.status != 0) {
        throw std::runtime_error("scan tool failed: " + result.err);
    }
    return pdf;
}

std::filesystem::path make_locked_pdf(const std::filesystem::path& pdf,
                                      const std::filesystem::path& locked,
                                      const std::string& user_password) {
    const auto qpdf = run_command({"/usr/bin/qpdf", "--encrypt", user_password, OWNER_PASSWORD,
                                   "256", "--", pdf.string(), locked.string()});
    if (qpdf.status != 0) {
        throw std::runtime_error("qpdf failed: " + qpdf.err);
    }
    return locked;
}

std::vector<UnreadablePdf> make_unreadable_pdfs(const std::filesystem::path& dir) {
    const auto good = fixture_pdf("csob/leden-2024.pdf");
    const std::string bytes = read_file(good);
    write_file(dir / "empty.pdf", "");
    write_file(dir / "text.pdf", "Toto je obyčejný text, ne PDF.\n");
    // The first third keeps the start of a PDF but loses its end, so it counts as damaged rather
    // than as not a PDF. missing.pdf is deliberately not written.
    write_file(dir / "truncated.pdf", bytes.substr(0, bytes.size() / 3));
    const auto encrypted = make_locked_pdf(good, dir / "encrypted.pdf", "tajne");
    return {
        {dir / "missing.pdf", "PDF nelze načíst: soubor neexistuje"},
        {dir / "empty.pdf", "PDF nelze načíst: soubor je prázdný"},
        {dir / "text.pdf", "PDF nelze načíst: soubor není PDF"},
        {dir / "truncated.pdf", "PDF nelze načíst: soubor PDF je poškozený"},
        {encrypted, "PDF nelze načíst: PDF je chráněno heslem"},
    };
}

}  // namespace vyp::test
