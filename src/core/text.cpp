/*
 * Turns UTF-8 bytes into code points and back, and builds on that the trimming, splitting, letter
 * folding, replacing and comparing of text. The functions share no state. The trimmers and
 * splitters return views into the caller's text, so that text must outlive the results, while
 * functions returning strings make copies. White space is recognised through one class of
 * characters, which both trimming and word splitting rely on. Malformed bytes raise no error: they
 * decode as U+FFFD, one byte at a time, so scans always move forward.
 */
#include "core/text.h"

#include <algorithm>

namespace vyp {

// The same set is spelled out as a pattern in WS and NON_WS of the header, and its ASCII part
// again in is_ascii_white_space; a change here has to be made there too, or patterns and splitting
// will disagree.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// The caller must pass `pos` below text.size(), since the lead byte is read unchecked. The lead
// byte gives the length and the top bits, and each following byte adds six more: C3 A9 starts with
// 0x03, then (0x03 << 6) | 0x29 gives U+00E9.
char32_t decode_utf8(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    int length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // A character cut off by the end of the text. This test must come before the loop, which reads
    // the following bytes without checking bounds.
    if (pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read again on
            // its own: C3 41 gives U+FFFD and then "A".
            ++pos;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    // A character written in more bytes than it needs, such as C0 AF for "/", counts as malformed,
    // so each code point has a single accepted spelling. Surrogates and values above U+10FFFF are
    // refused below in the same way.
    const bool overlong =
        (length == 2 && c < 0x80) || (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += length;
    return c;
}

// The reverse of decode_utf8: the size of `c` picks one to four bytes, and the bits are dealt out
// in sixes from the top. U+010D gives 0xC0 | 4 and 0x80 | 0x0D, the bytes C4 8D.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::u32string to_u32(std::string_view text) {
    std::u32string out;
    // Each decoded character takes at least one byte, so the byte count is enough room and the
    // string never grows again.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        out.push_back(decode_utf8(text, pos));
    }
    return out;
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        append_utf8(out, c);
    }
    return out;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        // decode_utf8 returns U+FFFD both for an error and for that character itself; the distance
        // moved tells them apart, as an error moves one byte.
        const std::size_t before = pos;
        if (decode_utf8(text, pos) == 0xFFFD) {
            // A genuine U+FFFD is three bytes EF BF BD.
            if (pos - before != 3) {
                return false;
            }
        }
    }
    return true;
}

// Counts the bytes that don't continue a character, without decoding: "ř" is C5 99 and counts
// once. On malformed text the result can differ from the length of to_u32, since a stray
// continuation byte counts as nothing here.
std::size_t code_point_count(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

namespace {

bool is_ascii_white_space(unsigned char c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
}

// Length of the white-space character at `pos`, 0 when there is none.
std::size_t white_space_at(std::string_view text, std::size_t pos) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
        return is_ascii_white_space(byte) ? 1 : 0;
    }
    std::size_t next = pos;
    const char32_t c = decode_utf8(text, next);
    return is_white_space(c) ? next - pos : 0;
}

// Length of the white-space character that ends at `end`, 0 when there is none.
std::size_t white_space_before(std::string_view text, std::size_t end) {
    // `end` must be above 0, which the loop in trim_right ensures.
    const unsigned char last = static_cast<unsigned char>(text[end - 1]);
    if (last < 0x80) {
        return is_ascii_white_space(last) ? 1 : 0;
    }
    // Steps back over continuation bytes to the lead byte, at most four bytes in all, the longest
    // UTF-8 character.
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
           end - start < 4) {
        --start;
    }
    std::size_t next = start;
    const char32_t c = decode_utf8(text, next);
    // The character must end exactly at `end`. In C2 A0 80 the decoding from C2 gives a no-break
    // space but stops one byte short, so the stray last byte is not taken for white space.
    return (next == end && is_white_space(c)) ? end - start : 0;
}

// Length of the line boundary at `pos`, 0 when there is none.
std::size_t line_boundary_at(std::string_view text, std::size_t pos) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    switch (c) {
        case '\r':
            // CR LF is taken as one boundary of two bytes; otherwise it would give an extra empty
            // line.
            return (pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
        case '\n':
        case '\v':
        case '\f':
        case 0x1C:
        case 0x1D:
        case 0x1E:
            return 1;
        case 0xC2:
            return (pos + 1 < text.size() && static_cast<unsigned char>(text[pos + 1]) == 0x85) ? 2
                                                                                                : 0;
        case 0xE2:
            return (pos + 2 < text.size() && static_cast<unsigned char>(text[pos + 1]) == 0x80 &&
                    (static_cast<unsigned char>(text[pos + 2]) == 0xA8 ||
                     static_cast<unsigned char>(text[pos + 2]) == 0xA9))
                       ? 3
                       : 0;
        default:
            return 0;
    }
}

}  // namespace

std::string_view trim_left(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t length = white_space_at(text, pos);
        if (length == 0) {
            break;
        }
        pos += length;
    }
    return text.substr(pos);
}

std::string_view trim_right(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t length = white_space_before(text, end);
        if (length == 0) {
            break;
        }
        end -= length;
    }
    return text.substr(0, end);
}

namespace {

// Latin Extended-A pairs its letters upper then lower, except in two runs where an odd
// code is the capital.
bool capital_of_extended_a(char32_t c) {
    const bool odd_capitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    const bool even_capitals = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    return (odd_capitals && c % 2 == 1) || (even_capitals && c % 2 == 0);
}

}  // namespace

char32_t lower_letter(char32_t c) {
    // Capitals and small letters lie 0x20 apart in both ranges; U+00D7 is the multiplication sign
    // in the midst of the letters and has no small form.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 0x20;
    }
    return capital_of_extended_a(c) ? c + 1 : c;
}

char32_t upper_letter(char32_t c) {
    // U+00F7 is the division sign. U+00FF is left out because its capital is not 0x20 below it.
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return c - 0x20;
    }
    // A small letter in Extended-A directly follows its capital, so the test is made on the code
    // before: U+010D is upper because U+010C is a capital there.
    return c > 0x100 && capital_of_extended_a(c - 1) ? c - 1 : c;
}

// Each table is indexed by the distance from its first code, so a letter must be replaced in
// place, never added or removed. U+010D is entry 13 of the second table, "c".
char32_t unmarked_letter(char32_t c) {
    // Latin-1 from U+00C0 and Extended-A, letter by letter; "?" where none is plain.
    static constexpr std::u32string_view latin1 =
        U"AAAAAAACEEEEIIIIDNOOOOO?OUUUUYTsaaaaaaaceeeeiiiidnooooo?ouuuuyty";
    static constexpr std::u32string_view extended_a =
        U"AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlLlLlNnNnNnnNnOoOoOo"
        U"OoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
    if (c >= 0xC0 && c < 0xC0 + latin1.size() && latin1[c - 0xC0] != U'?') {
        return latin1[c - 0xC0];
    }
    if (c >= 0x100 && c < 0x100 + extended_a.size()) {
        return extended_a[c - 0x100];
    }
    return c;
}

// Looks at the one letter alone, so a rightly read "é" or "f" also gets a marked letter back.
std::optional<char32_t> marked_letter_read_as(char32_t read) {
    switch (read) {
        case U'é':
            return U'č';
        case U'É':
            return U'Č';
        case U'f':
            return U'ř';
        case U'F':
            return U'Ř';
        default:
            return std::nullopt;
    }
}

// Gives one character for each decoded one, so positions in the result match those in
// to_u32(text).
std::u32string lower_unmarked(std::string_view text) {
    std::u32string folded;
    for (const char32_t c : to_u32(text)) {
        folded.push_back(unmarked_letter(lower_letter(c)));
    }
    return folded;
}

std::string_view trim(std::string_view text) {
    return trim_right(trim_left(text));
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t length = line_boundary_at(text, pos);
        if (length == 0) {
            // Moving by single bytes is enough: no continuation byte equals a byte that
            // line_boundary_at looks for, so a boundary is never found inside another character.
            ++pos;
            continue;
        }
        lines.push_back(text.substr(start, pos - start));
        pos += length;
        start = pos;
    }
    // Text after the last boundary forms a line of its own. "a\n\nb" gives "a", "" and "b", "a\n"
    // gives just "a", and empty text gives no lines.
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    // npos means that no word is open.
    std::size_t word_start = std::string_view::npos;
    while (pos < text.size()) {
        const std::size_t length = white_space_at(text, pos);
        if (length > 0) {
            if (word_start != std::string_view::npos) {
                words.push_back(text.substr(word_start, pos - word_start));
                word_start = std::string_view::npos;
            }
            pos += length;
        } else {
            if (word_start == std::string_view::npos) {
                word_start = pos;
            }
            ++pos;
        }
    }
    if (word_start != std::string_view::npos) {
        words.push_back(text.substr(word_start));
    }
    return words;
}

std::string with_words_replaced(
    std::string_view text,
    const std::vector<std::pair<std::string_view, std::string_view>>& replaced) {
    std::string result;
    std::size_t copied = 0;
    for (const auto& [word, replacement] : replaced) {
        // The word's place is found by pointer distance, so it must view the same buffer as
        // `text`, and the words must be in order without overlap, or `at - copied` would wrap.
        // With "cd" in "ab cd ef", `at` is 3 and copying resumes at 5.
        const auto at = static_cast<std::size_t>(word.data() - text.data());
        result.append(text.substr(copied, at - copied));
        result.append(replacement);
        copied = at + word.size();
    }
    result.append(text.substr(copied));
    return result;
}

std::string collapse_white_space(std::string_view text) {
    std::string out;
    for (std::string_view word : split_words(text)) {
        if (!out.empty()) {
            out.push_back(' ');
        }
        out.append(word);
    }
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        // Bytes of multi-byte characters are outside 'a' to 'z', whether char is signed or not, so
        // they pass through unchanged.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

// Keeps a single row of the distance table: after step i, row[j] is the distance between the first
// i characters of `a` and the first j of `b`. For "cat" and "cut" the row goes 0 1 2 3, 1 0 1 2, 2
// 1 1 2, 3 2 2 1, and the answer is 1.
std::size_t edit_distance(std::u32string_view a, std::u32string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saves the value of the previous row before it is overwritten, as the next column
            // needs it as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Goes by the index and not by the output, so empty parts keep their separators.
        if (i > 0) {
            out.append(separator);
        }
        out.append(parts[i]);
    }
    return out;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would be found at the same place again and again, and the loop would never
    // end.
    if (from.empty()) {
        return std::string(text);
    }
    std::string out;
    std::size_t last = 0;
    for (std::size_t pos = text.find(from); pos != std::string_view::npos;
         pos = text.find(from, last)) {
        out.append(text.substr(last, pos - last));
        out.append(to);
        // The search resumes after the match in the source, so matches don't overlap and inserted
        // text is not searched: "aaa" with "aa" put as "b" gives "ba".
        last = pos + from.size();
    }
    out.append(text.substr(last));
    return out;
}

// An empty prefix matches every text, and an empty list matches none.
bool starts_with_any(std::string_view text, const std::vector<std::string_view>& prefixes) {
    for (std::string_view prefix : prefixes) {
        if (text.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

}  // namespace vyp
