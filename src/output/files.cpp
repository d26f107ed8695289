#include "output/files.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/text.h"
#include "core/totals.h"
#include "output/cp1250.h"
#include "output/gpc.h"

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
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

#ifdef _WIN32

void write_durably(const fs::path& temporary, const std::string& bytes) {
    HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw_last_error("Dočasný soubor nelze vytvořit", temporary);
    }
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
    if (!::MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw_last_error("Výstupní soubor nelze nahradit", target);
    }
}

#else

void write_durably(const fs::path& temporary, const std::string& bytes) {
    // A stale temporary file of an interrupted run is replaced; O_EXCL and O_NOFOLLOW
    // make sure the bytes land in a fresh file of ours and never behind a link.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        throw_last_error("Dočasný soubor nelze nahradit", temporary);
    }
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        throw_last_error("Dočasný soubor nelze vytvořit", temporary);
    }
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

// Leaves no temporary file behind a failed write; the removal is best effort.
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
    fs::path temporary = target;
    temporary += ".tmp";

    const std::string bytes = encode_cp1250(statement_to_gpc(statement, output_format));

    refuse_read_only_target(target);
    try {
        write_durably(temporary, bytes);
        replace_atomically(temporary, target);
    } catch (...) {
        discard(temporary);
        throw;
    }
    return target;
}

}  // namespace vyp
