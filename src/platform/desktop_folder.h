#pragma once

// The user's home and desktop folders as each platform names them: the XDG user-dirs file
// on Linux, the Explorer's registry value on Windows. No Qt, so that the Windows branch
// compiles on its own.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vyp {

// Looks up an environment variable; absent when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;
// The process environment.
std::optional<std::string> process_env(std::string_view name);

// %NAME% replaced by its value; unknown names and a lone "%" stay as written.
std::string expand_percent_variables(std::string_view text, const EnvLookup& env);
// $NAME and ${NAME} (NAME of ASCII letters, digits and "_") replaced by their values;
// unknown names stay as written.
std::string expand_dollar_variables(std::string_view text, const EnvLookup& env);
// A leading "~" alone or followed by "/" or "\\" becomes `home`.
std::string expand_leading_tilde(std::string_view text, const std::filesystem::path& home);

// The desktop named by a user-dirs.dirs text: the first line of the form
// XDG_DESKTOP_DIR="value", expanded ($NAME, ${NAME}, then a remaining literal $HOME, then a
// leading tilde). Absent when no line matches or the result is no absolute path.
std::optional<std::filesystem::path> desktop_from_user_dirs(std::string_view file_text,
                                                            const std::filesystem::path& home,
                                                            const EnvLookup& env);
// The desktop named by the registry value "Desktop" of the Explorer's User Shell Folders:
// %NAME% expanded, then a leading tilde. Absent when the result is no absolute path.
std::optional<std::filesystem::path> desktop_from_registry_value(std::string_view value,
                                                                 const std::filesystem::path& home,
                                                                 const EnvLookup& env);

// The current user's home folder.
std::filesystem::path home_directory();
// The current user's desktop folder; falls back to the home folder joined with "Desktop".
std::filesystem::path desktop_directory();

}  // namespace vyp
