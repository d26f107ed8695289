/*
 * Converts between raw values and the shared date and path types, refusing impossible dates on the
 * way in.
 */
#include "core/statement.h"

#include <cstdio>
#include <stdexcept>

namespace vyp {

Date make_date(int year, int month, int day) {
    const auto impossible = [&] {
        return std::invalid_argument("Neplatné datum: " + std::to_string(day) + ". " +
                                     std::to_string(month) + ". " + std::to_string(year));
    };
    // The calendar knows a year 0 and negative years, a statement does not; checked before
    // std::chrono::year, which holds no defined value beyond ±32767.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        throw impossible();
    }
    const Date date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                    std::chrono::day{static_cast<unsigned>(day)}};
    // Catches days the range check lets through, such as 31 April or 29 February 2023.
    if (!date.ok()) {
        throw impossible();
    }
    return date;
}

std::string iso_date(const Date& date) {
    // Ten characters and the terminator for a four-digit year; an unset date is not refused and
    // prints as "0000-00-00".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

std::filesystem::path path_from_utf8(std::string_view utf8) {
    // The char8_t string makes the path decode UTF-8; plain char would be read in the platform's
    // narrow encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace vyp
