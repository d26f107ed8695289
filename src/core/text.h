#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vyp {

// Unicode white space as the statement texts use it: the ASCII controls TAB to CR,
// U+001C to U+001F, the space, U+0085, the no-break space and the Unicode spaces.
bool is_white_space(char32_t c);

// Decodes one UTF-8 character at `pos`, advancing it; invalid bytes decode as U+FFFD.
char32_t decode_utf8(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t c);
std::u32string to_u32(std::string_view text);
std::string to_utf8(std::u32string_view text);
bool is_valid_utf8(std::string_view text);
// Number of Unicode code points.
std::size_t code_point_count(std::string_view text);

// Letters of the Latin alphabets statements print (ASCII and Latin-1 and Extended-A:
// Czech, Slovak, German) in lower or upper case, and without their marks ("ř" gives "r",
// "Ü" gives "U"); any other character is returned as it is.
char32_t lower_letter(char32_t c);
char32_t upper_letter(char32_t c);
char32_t unmarked_letter(char32_t c);
// The marked letter OCR reads as `read`, a letter of another shape: a "č" whose caron it
// reads as the acute of an "é", an "ř" it reads as an "f", each in its case ("Finanéni" for
// "Finanční", "potfeby" for "potřeby"); none for any other letter.
std::optional<char32_t> marked_letter_read_as(char32_t read);
// `text` with each letter in lower case and without its marks ("Dvořák" gives "dvorak").
std::u32string lower_unmarked(std::string_view text);

std::string_view trim(std::string_view text);
std::string_view trim_left(std::string_view text);
std::string_view trim_right(std::string_view text);

// Splits at every line boundary (LF, CR, CR LF, VT, FF, U+001C-U+001E, U+0085,
// U+2028, U+2029). A final boundary gives no extra empty line.
std::vector<std::string_view> split_lines(std::string_view text);

// Splits at runs of white space; no empty pieces.
std::vector<std::string_view> split_words(std::string_view text);
// `text` with each word of `replaced` (a view into `text`, in the order they stand) put as
// its pair gives it; the rest as it is.
std::string with_words_replaced(
    std::string_view text,
    const std::vector<std::pair<std::string_view, std::string_view>>& replaced);
// Every run of white space becomes one space; the ends are trimmed.
std::string collapse_white_space(std::string_view text);

// `text` with its ASCII small letters in capitals; every other character as it is.
std::string ascii_upper(std::string_view text);

// The fewest characters to insert, delete or replace to make one text the other.
std::size_t edit_distance(std::u32string_view a, std::u32string_view b);

std::string join(const std::vector<std::string>& parts, std::string_view separator);
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);
bool starts_with_any(std::string_view text, const std::vector<std::string_view>& prefixes);

// The white-space class as a PCRE2 character class, for composing patterns.
inline constexpr std::string_view WS =
    "[\\t\\n\\x{0B}\\f\\r\\x{1C}-\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
    "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]";
// Anything but white space.
inline constexpr std::string_view NON_WS =
    "[^\\t\\n\\x{0B}\\f\\r\\x{1C}-\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
    "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]";

}  // namespace vyp
