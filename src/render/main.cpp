// Renders one PDF page for OCR in a process of its own, so that the program can stop a
// page that takes too long or too much memory. Arguments: PDF path, page index (from 0),
// resolution in dpi, and "--password-stdin" when the PDF's password comes on standard
// input. Writes the image to standard output (see render_page_to).
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "core/page_image.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VYP_NO_MEMORY_LIMIT
#endif
#endif

namespace {

bool read_int(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Backstops in case the parent cannot stop the renderer itself; the parent's own time
// limit is the one that normally ends an overrunning page.
void limit_this_process() {
#ifndef _WIN32
    const rlimit cpu{120, 121};
    ::setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__) && !defined(VYP_NO_MEMORY_LIMIT)
    // The sanitizers reserve terabytes of address space; without them 2 GB is far more
    // than any page within the pixel limit needs.
    const rlim_t two_gigabytes = rlim_t{2} << 30;
    const rlimit memory{two_gigabytes, two_gigabytes};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
#endif
}

// Everything on standard input up to its end, at most `limit` bytes; none when longer or
// unreadable.
bool read_password(std::string& password, std::size_t limit) {
    char buffer[512];
    for (;;) {
        const auto got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        password.append(buffer, static_cast<std::size_t>(got));
        if (password.size() > limit) {
            return false;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    int index = 0;
    int dpi = 0;
    const bool password_on_stdin = argc == 5 && argv[4] == vyp::RENDER_PASSWORD_ON_STDIN;
    if ((argc != 4 && !password_on_stdin) || !read_int(argv[2], index) || !read_int(argv[3], dpi) ||
        index < 0 || dpi <= 0) {
        return vyp::RENDER_FAILED;
    }
    limit_this_process();
    std::string password;
    if (password_on_stdin && !read_password(password, vyp::MAX_PASSWORD_BYTES)) {
        return vyp::RENDER_FAILED;
    }
    return vyp::render_page_to(argv[1], index, dpi, STDOUT_FILENO, password);
}
