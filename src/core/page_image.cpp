#include "core/page_image.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/errors.h"
#include "core/ocr.h"
#include "core/pdf.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace vyp {

namespace {

constexpr const char* RENDERER_NAME = "vypisovna-render";

PageImage render_in_process(const std::filesystem::path& pdf, int index, int dpi,
                            std::string_view password) {
    const std::unique_ptr<poppler::document> document = open_pdf(pdf, "", password);
    const std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page) {
        throw ConversionError("stránku nelze přečíst");
    }
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    if (!image.is_valid() || image.format() != poppler::image::format_gray8) {
        throw ConversionError("stránku nelze vykreslit");
    }
    PageImage result{image.width(), image.height(), image.bytes_per_row(), dpi, {}};
    const auto* first = reinterpret_cast<const std::uint8_t*>(image.const_data());
    result.pixels.assign(first, first + static_cast<std::size_t>(result.stride) *
                                            static_cast<std::size_t>(result.height));
    return result;
}

// Writes everything to `fd`; false when it cannot. A socket is sent to without SIGPIPE, so
// that a reader gone early is a failed write instead of the end of this process.
bool write_all(int fd, const void* data, std::size_t size, bool to_socket = false) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
#ifdef _WIN32
        (void)to_socket;
        const auto written = ::_write(fd, bytes, static_cast<unsigned>(size));
#else
        const auto written =
            to_socket ? ::send(fd, bytes, size, MSG_NOSIGNAL) : ::write(fd, bytes, size);
#endif
        if (written <= 0) {
            if (written < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

std::optional<int> ocr_render_dpi(double width_pt, double height_pt, const OcrLimits& limits) {
    if (!(width_pt > 0) || !(height_pt > 0) || !std::isfinite(width_pt * height_pt)) {
        return std::nullopt;
    }
    const double inches_squared = (width_pt / 72.0) * (height_pt / 72.0);
    const double fitting = std::sqrt(limits.max_page_pixels / inches_squared);
    const int dpi = static_cast<int>(std::min<double>(OCR_DPI, std::floor(fitting)));
    if (dpi < limits.min_dpi) {
        return std::nullopt;
    }
    return dpi;
}

int render_page_to(const std::filesystem::path& pdf, int index, int dpi, int fd,
                   std::string_view password) {
    try {
        const PageImage image = render_in_process(pdf, index, dpi, password);
        const std::int32_t header[4] = {image.width, image.height, image.stride, image.dpi};
        if (!write_all(fd, header, sizeof header) ||
            !write_all(fd, image.pixels.data(), image.pixels.size())) {
            return RENDER_FAILED;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return RENDER_OUT_OF_MEMORY;
    } catch (...) {
        return RENDER_FAILED;
    }
}

std::optional<std::filesystem::path> helper_file(std::string_view file_name,
                                                 std::string_view build_path) {
    std::vector<std::filesystem::path> candidates;
    if (const auto bundle = bundle_folder()) {
        candidates.push_back(*bundle / file_name);
    }
#ifdef VYP_HELPER_INSTALL_DIR
    candidates.push_back(std::filesystem::path(VYP_HELPER_INSTALL_DIR) / file_name);
#endif
    if (!build_path.empty()) {
        candidates.emplace_back(build_path);
    }
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> renderer_program() {
#ifdef _WIN32
    const std::string file_name = std::string(RENDERER_NAME) + ".exe";
#else
    const std::string file_name = RENDERER_NAME;
#endif
#ifdef VYP_RENDERER_BUILD_PATH
    return helper_file(file_name, VYP_RENDERER_BUILD_PATH);
#else
    return helper_file(file_name, "");
#endif
}

#ifdef _WIN32

// No separate renderer process here yet: the page is rendered in this process, with the
// page-size limit but without the time limit.
PageImage render_page_isolated(const std::filesystem::path& pdf, int index, int dpi,
                               std::chrono::milliseconds, const std::string& message_prefix,
                               std::string_view password) {
    try {
        return render_in_process(pdf, index, dpi, password);
    } catch (const ConversionError& error) {
        throw ConversionError(message_prefix + error.what());
    }
}

#else

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        close_read();
        close_write();
    }
    void close_read() {
        if (read >= 0) {
            ::close(read);
            read = -1;
        }
    }
    void close_write() {
        if (write >= 0) {
            ::close(write);
            write = -1;
        }
    }
};

// The renderer's answer: four 32-bit numbers (width, height, stride, dpi), then the rows.
constexpr std::size_t IMAGE_HEADER_BYTES = 4 * sizeof(std::int32_t);

// The page that the header in front of `bytes` announces, without its rows.
PageImage announced_page(const std::vector<std::uint8_t>& bytes) {
    std::int32_t header[4] = {};
    static_assert(sizeof header == IMAGE_HEADER_BYTES);
    std::memcpy(header, bytes.data(), IMAGE_HEADER_BYTES);
    return PageImage{header[0], header[1], header[2], header[3], {}};
}

// The size of the answer that a header announces, none for one beyond any page the
// renderer is allowed to draw.
std::size_t announced_size(const std::vector<std::uint8_t>& bytes) {
    constexpr std::uint64_t kLargestImage = std::uint64_t{64} << 20;
    const PageImage page = announced_page(bytes);
    if (page.height <= 0 || page.stride <= 0) {
        return 0;
    }
    const std::uint64_t size =
        static_cast<std::uint64_t>(page.height) * static_cast<std::uint64_t>(page.stride);
    return size <= kLargestImage ? static_cast<std::size_t>(size) + IMAGE_HEADER_BYTES : 0;
}

// Reads everything the child writes until it closes its end or the deadline passes.
// False on a timeout. The size announced in front is reserved at once: a buffer grown by
// doubling would hold the image twice for a moment, and keep room for twice its size.
bool read_until_end(int fd, std::chrono::steady_clock::time_point deadline,
                    std::vector<std::uint8_t>& out) {
    bool reserved = false;
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{fd, POLLIN, 0};
        const int polled =
            ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (polled < 0 && errno != EINTR) {
            return true;  // the child's exit status tells what went wrong
        }
        if (polled <= 0) {
            continue;
        }
        const auto got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return true;
        }
        out.insert(out.end(), buffer, buffer + got);
        if (!reserved && out.size() >= IMAGE_HEADER_BYTES) {
            reserved = true;
            out.reserve(announced_size(out));
        }
    }
}

int wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

PageImage render_page_isolated(const std::filesystem::path& pdf, int index, int dpi,
                               std::chrono::milliseconds time_limit,
                               const std::string& message_prefix, std::string_view password) {
    const std::string page_text = "stránku " + std::to_string(index + 1);
    const std::optional<std::filesystem::path> program = renderer_program();
    if (!program) {
        throw ConversionError(std::string("Chybí pomocný program ") + RENDERER_NAME +
                              ". Spusťte prosím znovu instalační skript programu.");
    }
    Pipe output;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw ConversionError(message_prefix + page_text + " nelze vykreslit");
    }
    output.read = ends[0];
    output.write = ends[1];
    if (password.size() > MAX_PASSWORD_BYTES) {
        throw PdfLocked(message_prefix + std::string(PDF_WRONG_PASSWORD), true);
    }
    // A socket rather than a pipe: sending to a renderer that died early then fails with
    // EPIPE instead of ending this process with SIGPIPE.
    Pipe input;
    if (!password.empty()) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            throw ConversionError(message_prefix + page_text + " nelze vykreslit");
        }
        input.read = ends[0];
        input.write = ends[1];
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input.read >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string program_text = program->string();
    const std::string pdf_text = pdf.string();
    const std::string index_text = std::to_string(index);
    const std::string dpi_text = std::to_string(dpi);
    const std::string password_flag(RENDER_PASSWORD_ON_STDIN);
    char* const argv[] = {const_cast<char*>(program_text.c_str()),
                          const_cast<char*>(pdf_text.c_str()),
                          const_cast<char*>(index_text.c_str()),
                          const_cast<char*>(dpi_text.c_str()),
                          input.read >= 0 ? const_cast<char*>(password_flag.c_str()) : nullptr,
                          nullptr};
    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, program_text.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw ConversionError(std::string("Pomocný program ") + RENDERER_NAME +
                              " nelze spustit. Spusťte prosím znovu instalační skript programu.");
    }
    output.close_write();
    if (input.write >= 0) {
        // A password fits the socket's buffer, so this never waits for the renderer.
        // A renderer gone early fails the send; its exit status tells why.
        input.close_read();
        write_all(input.write, password.data(), password.size(), true);
        input.close_write();
    }

    std::vector<std::uint8_t> bytes;
    const bool finished =
        read_until_end(output.read, std::chrono::steady_clock::now() + time_limit, bytes);
    if (!finished) {
        ::kill(child, SIGKILL);
    }
    const int status = wait_for(child);
    if (!finished) {
        throw ConversionError(
            message_prefix + page_text + " se nepodařilo vykreslit do " +
            std::to_string(std::chrono::ceil<std::chrono::seconds>(time_limit).count()) +
            " sekund");
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == RENDER_OUT_OF_MEMORY) {
        throw ConversionError(message_prefix + "nedostatek paměti");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.size() < IMAGE_HEADER_BYTES) {
        // A renderer killed by its own memory or CPU limit ends here too.
        throw ConversionError(message_prefix + page_text + " nelze vykreslit");
    }
    PageImage image = announced_page(bytes);
    const bool sane =
        image.width > 0 && image.height > 0 && image.stride >= image.width && image.dpi == dpi &&
        bytes.size() - IMAGE_HEADER_BYTES ==
            static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height);
    if (!sane) {
        throw ConversionError(message_prefix + page_text + " nelze vykreslit");
    }
    // The rows move to the front of the same buffer rather than into a copy of it.
    bytes.erase(bytes.begin(), bytes.begin() + IMAGE_HEADER_BYTES);
    image.pixels = std::move(bytes);
    return image;
}

#endif

}  // namespace vyp
