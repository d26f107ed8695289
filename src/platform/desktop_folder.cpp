/*
 * Finds the user's home and desktop folders. The home folder is worked out first, since it serves
 * both to expand what the platform has recorded and as the base of the fallback. The recorded text
 * passes through variable expansion, then tilde expansion, then a check that the result is
 * absolute; a failure at any step gives no value and leads on to the fallback. Text is handled as
 * UTF-8 and converted only where it meets a path or a wide-character call. The expansion functions
 * get the environment as a parameter, so they also work on made-up variables.
 */
#include "platform/desktop_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/statement.h"
#include "core/text.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace vyp {
namespace {

// Plain ASCII ranges, independent of the locale: a byte of an accented letter ends the name.
bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A relative path is refused because it would depend on the current working directory. On Windows
// a path needs both drive and root to pass, so "C:Desktop" and "\Desktop" give nothing.
std::optional<std::filesystem::path> absolute_or_nothing(const std::string& expanded) {
    std::filesystem::path path = path_from_utf8(expanded);
    if (expanded.empty() || !path.is_absolute()) {
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
    // Binary mode hands the bytes to the UTF-8 check without newline translation. An empty file
    // yields an empty text, not an absent one.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    std::string text = content.str();
    // A file that is not UTF-8 counts as unreadable: its bytes name no path we could trust.
    if (!is_valid_utf8(text)) {
        return std::nullopt;
    }
    return text;
}

#ifdef _WIN32
// Two calls: the first measures, the second fills. The explicit length means no terminator is
// counted, and empty text returns early because the call reports a zero length as an error.
std::wstring utf8_to_wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::string wide_to_utf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

// The raw (unexpanded) text of the Explorer's "Desktop" value.
std::optional<std::string> registry_desktop_value() {
    const wchar_t* key =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    // The value is accepted as a plain or an expandable string, and its %NAME% parts stay
    // unexpanded for desktop_from_registry_value.
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"Desktop", flags, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size == 0) {
        return std::nullopt;
    }
    // Sizes are in bytes, the buffer in wide characters, with one to spare: 10 bytes give 10 / 2 +
    // 1 = 6 characters, offered to the second call as 12 bytes.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"Desktop", flags, nullptr, value.data(), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Cuts at the first NUL; otherwise the terminator and the spare character would become part of
    // the path.
    value.resize(wcsnlen(value.c_str(), value.size()));
    return wide_to_utf8(value);
}
#endif

}  // namespace

std::optional<std::string> process_env(std::string_view name) {
#ifdef _WIN32
    const wchar_t* value = _wgetenv(utf8_to_wide(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return wide_to_utf8(value);
#else
    // The copy supplies the terminating NUL that getenv needs; a name cut out of a longer text has
    // none. A variable set to nothing comes back as an empty string, not as absent.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
#endif
}

std::string expand_percent_variables(std::string_view text, const EnvLookup& env) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('%', pos);
        // Without an opening "%" the search is skipped, as npos + 1 would wrap to 0 and search
        // from the start.
        const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, open - pos));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        // "%%" is never looked up and stays as written. An unknown name uses up its closing "%"
        // too: in "%a%b%" with a unknown, "%a%" is copied and "b%" follows as plain text. Inserted
        // values are not scanned again.
        const std::optional<std::string> value = name.empty() ? std::nullopt : env(name);
        if (value) {
            out.append(*value);
        } else {
            out.append(text.substr(open, close - open + 1));
        }
        pos = close + 1;
    }
    return out;
}

std::string expand_dollar_variables(std::string_view text, const EnvLookup& env) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t dollar = text.find('$', pos);
        if (dollar == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, dollar - pos));
        std::size_t end = dollar + 1;  // one past the variable reference
        std::string_view name;
        if (end < text.size() && text[end] == '{') {
            const std::size_t brace = text.find('}', end + 1);
            // Without a closing brace the name stays empty and `end` stays just after the "$", so
            // only the "$" is copied and scanning resumes at the "{".
            if (brace != std::string_view::npos) {
                name = text.substr(end + 1, brace - end - 1);
                end = brace + 1;
            }
        } else {
            while (end < text.size() && is_name_char(text[end])) {
                ++end;
            }
            name = text.substr(dollar + 1, end - dollar - 1);
        }
        const std::optional<std::string> value = name.empty() ? std::nullopt : env(name);
        if (value) {
            out.append(*value);
            // A reference that is unknown or empty, such as "${}", is copied whole; a "$" with no
            // name after it is copied alone.
            pos = end;
        } else if (end > dollar + 1) {
            out.append(text.substr(dollar, end - dollar));
            pos = end;
        } else {
            out.push_back('$');
            pos = dollar + 1;
        }
    }
    return out;
}

// "~name" is left alone. The separator comes from the text: "~/Plocha" with home "/home/a" gives
// "/home/a/Plocha".
std::string expand_leading_tilde(std::string_view text, const std::filesystem::path& home) {
    if (text.empty() || text[0] != '~' || (text.size() > 1 && text[1] != '/' && text[1] != '\\')) {
        return std::string(text);
    }
    return path_to_utf8(home) + std::string(text.substr(1));
}

std::optional<std::filesystem::path> desktop_from_user_dirs(std::string_view file_text,
                                                            const std::filesystem::path& home,
                                                            const EnvLookup& env) {
    // The key includes the opening quote, so what remains starts with the value.
    static constexpr std::string_view KEY = "XDG_DESKTOP_DIR=\"";
    for (std::string_view line : split_lines(file_text)) {
        if (!line.starts_with(KEY)) {
            continue;
        }
        line.remove_prefix(KEY.size());
        const std::size_t quote = line.find('"');
        // An unclosed or empty value lets the search go on; the first usable one ends it, even if
        // its result is then refused.
        if (quote == std::string_view::npos || quote == 0) {
            continue;
        }
        std::string value = expand_dollar_variables(line.substr(0, quote), env);
        // Takes effect when `env` knows no HOME, since the step before then leaves "$HOME" in
        // place.
        value = replace_all(value, "$HOME", path_to_utf8(home));
        return absolute_or_nothing(expand_leading_tilde(value, home));
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> desktop_from_registry_value(std::string_view value,
                                                                 const std::filesystem::path& home,
                                                                 const EnvLookup& env) {
    return absolute_or_nothing(expand_leading_tilde(expand_percent_variables(value, env), home));
}

std::filesystem::path home_directory() {
#ifdef _WIN32
    if (auto profile = process_env("USERPROFILE"); profile && !profile->empty()) {
        return path_from_utf8(*profile);
    }
    const auto drive = process_env("HOMEDRIVE");
    const auto path = process_env("HOMEPATH");
    // Joined as plain text because the second part brings its own separator: "C:" and "\Users\a".
    return path_from_utf8(drive.value_or("") + path.value_or(""));
#else
    if (auto home = process_env("HOME"); home && !home->empty()) {
        return path_from_utf8(*home);
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may return -1 when there is no fixed limit, hence the default size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry also returns 0, with `found` null. The folder's name lies in
    // `buffer`, so it is copied into the path before returning.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return {};
#endif
}

std::filesystem::path desktop_directory() {
    const std::filesystem::path home = home_directory();
#ifdef _WIN32
    if (auto value = registry_desktop_value()) {
        if (auto desktop = desktop_from_registry_value(*value, home, process_env)) {
            return *desktop;
        }
    }
#elif defined(__APPLE__)
    return home / "Desktop";
#else
    const auto config_home = process_env("XDG_CONFIG_HOME");
    const std::filesystem::path config =
        config_home ? path_from_utf8(*config_home) : home / ".config";
    if (auto text = read_utf8_file(config / "user-dirs.dirs")) {
        if (auto desktop = desktop_from_user_dirs(*text, home, process_env)) {
            return *desktop;
        }
    }
#endif
    return home / "Desktop";
}

}  // namespace vyp
