#include "output/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "core/text.h"
#include "core/totals.h"
#include "output/cp1250.h"
#include "output/gpc.h"

#ifdef _WIN32
// MinGW's C++ library defines NOMINMAX itself.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vyp {

namespace fs = std::filesystem;

namespace {

std::string zero_padded(int value, std::size_t width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), '0');
    }
    return value < 0 ? "-" + digits : digits;
}

std::string compact_date(const Date& date) {
    return zero_padded(static_cast<int>(date.year()), 4) +
           zero_padded(static_cast<int>(static_cast<unsigned>(date.month())), 2) +
           zero_padded(static_cast<int>(static_cast<unsigned>(date.day())), 2);
}

[[noreturn]] void throw_file_error(const char* what, const fs::path& path, std::error_code code) {
    throw fs::filesystem_error(what, path, code);
}

[[noreturn]] void throw_last_error(const char* what, const fs::path& path) {
#ifdef _WIN32
    throw_file_error(what, path,
                     std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
#else
    throw_file_error(what, path, std::error_code(errno, std::generic_category()));
#endif
}

// Users protect a file by taking its write rights away; replacing it by a rename
// would go round that on POSIX systems (on Windows the rename itself refuses).
void refuse_read_only_target(const fs::path& target) {
    std::error_code code;
    const fs::file_status status = fs::status(target, code);
    if (code || !fs::is_regular_file(status)) {
        return;
    }
    constexpr fs::perms writable =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((status.permissions() & writable) == fs::perms::none) {
        throw_file_error("Výstupní soubor je jen pro čtení", target,
                         std::make_error_code(std::errc::permission_denied));
    }
}

// Every write has a temporary file of its own, so writers of one target at once never
// take each other's file away; the random digits also keep machines sharing a network
// folder apart, and exclusive creation settles the rest.
std::uint64_t random_token() {
    thread_local std::mt19937_64 engine = [] {
        std::vector<std::uint32_t> seed;
        try {
            std::random_device device;
            seed = {device(), device(), device(), device()};
        } catch (const std::exception&) {
            // No entropy source: the clock and the thread still tell writers apart.
        }
        const auto now = static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
        const auto thread =
            static_cast<std::uint64_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
#ifdef _WIN32
        const auto process = static_cast<std::uint64_t>(::GetCurrentProcessId());
#else
        const auto process = static_cast<std::uint64_t>(::getpid());
#endif
        for (const std::uint64_t value : {now, thread, process}) {
            seed.push_back(static_cast<std::uint32_t>(value));
            seed.push_back(static_cast<std::uint32_t>(value >> 32));
        }
        std::seed_seq sequence(seed.begin(), seed.end());
        return std::mt19937_64(sequence);
    }();
    return engine();
}

// A temporary name is asked for again only while names are taken; so many taken names
// in a row mean something else is wrong, and the last refusal is reported.
constexpr int TEMPORARY_NAME_TRIES = 100;

#ifdef _WIN32

using FileHandle = HANDLE;

// False when the name is taken, by a file, a folder or a link alike.
bool create_exclusively(const fs::path& temporary, FileHandle& file) {
    file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        return true;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
        return false;
    }
    throw_last_error("Dočasný soubor nelze vytvořit", temporary);
}

// Closes the file in every case.
void write_durably(FileHandle file, const fs::path& temporary, const std::string& bytes) {
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < bytes.size()) {
        DWORD chunk = 0;
        const DWORD wanted =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        ok = ::WriteFile(file, bytes.data() + written, wanted, &chunk, nullptr) != 0;
        written += chunk;
    }
    ok = ok && ::FlushFileBuffers(file) != 0;
    const DWORD error = ok ? 0 : ::GetLastError();
    ::CloseHandle(file);
    if (!ok) {
        throw_file_error("Dočasný soubor nelze zapsat", temporary,
                         std::error_code(static_cast<int>(error), std::system_category()));
    }
}

void replace_atomically(const fs::path& temporary, const fs::path& target) {
    // Another writer replacing the same target holds it for a moment, and Windows refuses
    // the move meanwhile; a few short waits let that writer finish.
    constexpr int tries = 20;
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(temporary.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
            attempt == tries) {
            throw_file_error("Výstupní soubor nelze nahradit", target,
                             std::error_code(static_cast<int>(error), std::system_category()));
        }
        ::Sleep(10);
    }
}

#else

using FileHandle = int;

// A file-size limit (ulimit -f) would kill the whole program at the write that crosses
// it; ignored, that write fails with EFBIG and is reported as any other write failure.
// A handler the program installed itself is kept: the write fails the same way after it.
void ignore_file_size_signal() {
    static const bool ignored = [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
            current.sa_handler != SIG_DFL) {
            return false;
        }
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        return ::sigaction(SIGXFSZ, &ignore, nullptr) == 0;
    }();
    static_cast<void>(ignored);
}

// False when the name is taken, by a file, a folder or a link alike: O_EXCL with O_CREAT
// never follows a link, so the bytes land in a fresh file of ours.
bool create_exclusively(const fs::path& temporary, FileHandle& file) {
    file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file >= 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    throw_last_error("Dočasný soubor nelze vytvořit", temporary);
}

// Closes the file in every case.
void write_durably(FileHandle fd, const fs::path& temporary, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t chunk = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (chunk < 0 && errno == EINTR) {
            continue;
        }
        if (chunk <= 0) {
            const int error = chunk < 0 ? errno : ENOSPC;
            ::close(fd);
            throw_file_error("Dočasný soubor nelze zapsat", temporary,
                             std::error_code(error, std::generic_category()));
        }
        written += static_cast<std::size_t>(chunk);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throw_file_error("Dočasný soubor nelze uložit na disk", temporary,
                         std::error_code(error, std::generic_category()));
    }
    if (::close(fd) != 0) {
        throw_last_error("Dočasný soubor nelze uložit na disk", temporary);
    }
}

void replace_atomically(const fs::path& temporary, const fs::path& target) {
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        throw_last_error("Výstupní soubor nelze nahradit", target);
    }
    // Make the rename itself durable; a folder that cannot be synced is no failure
    // of the write, which is complete at this point.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

#endif

// Leaves no temporary file behind a failed write; the removal is best effort. Only a
// file this write created itself comes here.
void discard(const fs::path& temporary) {
    std::error_code ignored;
    if (fs::is_regular_file(fs::symlink_status(temporary, ignored))) {
        fs::remove(temporary, ignored);
    }
}

// The account comes from the PDF or from the editor: keep it from naming another
// folder or a name the file system refuses.
std::string file_name_safe(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = decode_utf8(text, pos);
        const bool refused = c < 0x20 || c == 0x7F || c == U'/' || c == U'\\' || c == U':' ||
                             c == U'*' || c == U'?' || c == U'"' || c == U'<' || c == U'>' ||
                             c == U'|';
        if (refused) {
            out.push_back('_');
        } else {
            append_utf8(out, c);
        }
    }
    return out;
}

}  // namespace

std::string output_name(const Statement& statement, OutputFormat output_format) {
    const OutputFormatRow& format = output_format_row(output_format);
    const std::string& account = statement.account;
    std::string name;
    switch (format.naming) {
        case FileNaming::AccountDated:
            name = account + "_" + compact_date(statement.period_end) + "_" +
                   zero_padded(statement.number, 3);
            break;
        case FileNaming::YearNumberAccount: {
            const int yy = ((statement.year % 100) + 100) % 100;
            const std::u32string characters = to_u32(account);
            const std::string account10 =
                to_utf8(characters.substr(characters.size() > 10 ? characters.size() - 10 : 0));
            name = zero_padded(yy, 2) + zero_padded(statement.number, 3) + "_" + account10 + "_" +
                   statement.currency;
            break;
        }
    }
    return file_name_safe(name + std::string(format.file_suffix));
}

fs::path write_statement(const Statement& statement, const fs::path& target_dir,
                         OutputFormat output_format) {
    validate_statement(statement);
    const fs::path target = target_dir / path_from_utf8(output_name(statement, output_format));

    std::error_code code;
    if (target_dir.empty()) {
        throw_file_error("Výstupní složka není zadána", target_dir,
                         std::make_error_code(std::errc::invalid_argument));
    }
    fs::create_directories(target_dir, code);
    if (code) {
        throw_file_error("Výstupní složku nelze vytvořit", target_dir, code);
    }
    const std::string bytes = encode_cp1250(statement_to_gpc(statement, output_format));

    refuse_read_only_target(target);
    detail::replace_file(target, bytes);
    return target;
}

namespace detail {

fs::path temporary_name(const fs::path& target) {
    static constexpr char hex[] = "0123456789abcdef";
    std::uint64_t token = random_token();
    std::string suffix = ".000000000000.tmp";
    for (std::size_t i = 12; i > 0; --i, token >>= 4) {
        suffix[i] = hex[token & 0xF];
    }
    fs::path temporary = target;
    temporary += suffix;
    return temporary;
}

void replace_file(const fs::path& target, const std::string& bytes,
                  const TemporaryNames& next_name) {
#ifndef _WIN32
    ignore_file_size_signal();
#endif
    fs::path temporary;
    FileHandle file{};
    bool created = false;
    for (int tries = 0; !created && tries < TEMPORARY_NAME_TRIES; ++tries) {
        temporary = next_name(target);
        created = create_exclusively(temporary, file);
    }
    if (!created) {
        throw_file_error("Dočasný soubor nelze vytvořit", temporary,
                         std::make_error_code(std::errc::file_exists));
    }
    try {
        write_durably(file, temporary, bytes);
        replace_atomically(temporary, target);
    } catch (...) {
        discard(temporary);
        throw;
    }
}

}  // namespace detail

}  // namespace vyp
