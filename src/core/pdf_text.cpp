#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

#include "core/errors.h"
#include "core/pdf.h"
#include "core/pdf_text.h"
#include "core/text.h"

namespace vyp {

namespace {

void ignore_poppler_message(const std::string&, void*) {}

void silence_poppler() {
    static std::once_flag once;
    std::call_once(once,
                   [] { poppler::set_debug_error_function(ignore_poppler_message, nullptr); });
}

// Why poppler could not load the file, told from what the file looks like.
std::string load_failure_detail(const std::filesystem::path& pdf) {
    std::error_code error;
    const auto size = std::filesystem::file_size(pdf, error);
    if (error) {
        return "soubor nelze přečíst";
    }
    if (size == 0) {
        return "soubor je prázdný";
    }
    std::ifstream in(pdf, std::ios::binary);
    char head[5] = {};
    in.read(head, sizeof head);
    if (std::string(head, static_cast<std::size_t>(in.gcount())) != "%PDF-") {
        return "soubor není PDF";
    }
    return "soubor PDF je poškozený";
}

// PDF's own limit of indirect object numbers. Poppler sizes its cross-reference table by
// the largest object number or table size a file names, so a few bytes naming a number near
// 2^31 cost gigabytes and a minute before any page is read; no statement comes near it.
constexpr std::uint64_t MAX_OBJECT_NUMBER = 8'388'607;

bool is_pdf_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The value of `digits`, or MAX_OBJECT_NUMBER + 1 for any larger one.
std::uint64_t capped_number(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits) {
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'),
                                        MAX_OBJECT_NUMBER + 1);
    }
    return value;
}

// Whether `bytes` name an object number, a table size or a cross-reference subsection
// beyond MAX_OBJECT_NUMBER: "N G obj", "/Size N", or a line of two numbers "first count".
bool names_too_many_objects(std::string_view bytes) {
    // "N G obj": back from "obj" over blanks, the generation, blanks and the number.
    for (std::size_t at = bytes.find("obj"); at != std::string_view::npos;
         at = bytes.find("obj", at + 3)) {
        std::size_t i = at;
        const auto skip_back = [&](auto predicate) {
            const std::size_t from = i;
            while (i > 0 && predicate(bytes[i - 1])) {
                --i;
            }
            return from - i;
        };
        if (skip_back(is_pdf_space) == 0 || skip_back(is_digit) == 0 ||
            skip_back(is_pdf_space) == 0) {
            continue;
        }
        const std::size_t end = i;
        if (skip_back(is_digit) > 0 &&
            capped_number(bytes.substr(i, end - i)) > MAX_OBJECT_NUMBER) {
            return true;
        }
    }
    // "/Size N".
    for (std::size_t at = bytes.find("/Size"); at != std::string_view::npos;
         at = bytes.find("/Size", at + 5)) {
        std::size_t i = at + 5;
        while (i < bytes.size() && is_pdf_space(bytes[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < bytes.size() && is_digit(bytes[i])) {
            ++i;
        }
        if (capped_number(bytes.substr(start, i - start)) > MAX_OBJECT_NUMBER) {
            return true;
        }
    }
    // A subsection header of a cross-reference table: a line of just two numbers.
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        const std::string_view line = bytes.substr(start, end - start);
        std::size_t i = 0;
        std::uint64_t numbers[2] = {};
        int count = 0;
        bool plain = true;
        while (plain && i < line.size()) {
            if (line[i] == ' ' || line[i] == '\t') {
                ++i;
            } else if (is_digit(line[i]) && count < 2) {
                const std::size_t from = i;
                while (i < line.size() && is_digit(line[i])) {
                    ++i;
                }
                numbers[count++] = capped_number(line.substr(from, i - from));
            } else {
                plain = false;
            }
        }
        if (plain && count == 2 && numbers[0] + numbers[1] > MAX_OBJECT_NUMBER) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Reads the file in pieces; a piece starts with the tail of the one before, so that a
// token across the boundary is seen whole. The buffer fits a small file and is left
// uninitialised: zeroing a megabyte would cost a text PDF more than reading it.
bool file_names_too_many_objects(const std::filesystem::path& pdf) {
    constexpr std::size_t PIECE = 1 << 20;
    constexpr std::size_t OVERLAP = 256;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(pdf, error);
    const std::size_t piece_size =
        error ? PIECE : static_cast<std::size_t>(std::clamp<std::uintmax_t>(size, 1, PIECE));
    std::ifstream in(pdf, std::ios::binary);
    const std::unique_ptr<char[]> buffer(new char[OVERLAP + piece_size]);
    std::size_t kept = 0;
    while (in) {
        in.read(buffer.get() + kept, static_cast<std::streamsize>(piece_size));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) {
            break;
        }
        const std::string_view piece(buffer.get(), kept + got);
        if (names_too_many_objects(piece)) {
            return true;
        }
        kept = std::min(piece.size(), OVERLAP);
        std::memmove(buffer.get(), piece.data() + piece.size() - kept, kept);
    }
    return false;
}

}  // namespace

std::unique_ptr<poppler::document> open_pdf(const std::filesystem::path& pdf,
                                            const std::string& message_prefix,
                                            std::string_view password) {
    silence_poppler();
    std::error_code error;
    if (!std::filesystem::exists(pdf, error)) {
        throw PdfUnreadable(message_prefix + "soubor neexistuje");
    }
    if (std::filesystem::is_directory(pdf, error)) {
        throw PdfUnreadable(message_prefix + "cesta je složka, ne soubor");
    }
    if (file_names_too_many_objects(pdf)) {
        throw PdfUnreadable(message_prefix + load_failure_detail(pdf));
    }
    // One password serves as both: a user may hold either the user or the owner password.
    const std::string given(password);
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file(pdf.string(), given, given));
    if (!document) {
        throw PdfUnreadable(message_prefix + load_failure_detail(pdf));
    }
    if (document->is_locked()) {
        throw PdfLocked(message_prefix +
                            std::string(password.empty() ? PDF_NEEDS_PASSWORD : PDF_WRONG_PASSWORD),
                        !password.empty());
    }
    return document;
}

std::string extract_pdf_text(const std::filesystem::path& pdf, std::string_view password) {
    const std::string prefix = "PDF nelze načíst: ";
    auto document = open_pdf(pdf, prefix, password);
    std::string joined;
    const int pages = document->pages();
    for (int index = 0; index < pages; ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) {
            throw ConversionError(prefix + "stránku " + std::to_string(index + 1) +
                                  " nelze přečíst");
        }
        const poppler::byte_array bytes =
            page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8();
        std::string text(bytes.begin(), bytes.end());
        // Poppler ends every page with a form feed; pages are joined by LF instead.
        if (!text.empty() && text.back() == '\f') {
            text.pop_back();
        }
        if (index > 0) {
            joined.push_back('\n');
        }
        joined.append(text);
    }
    if (trim(joined).empty()) {
        throw ConversionError("PDF neobsahuje textovou vrstvu (sken vyžaduje OCR).");
    }
    return joined;
}

std::optional<std::size_t> pdf_page_count(const std::filesystem::path& pdf,
                                          std::string_view password) {
    try {
        const std::unique_ptr<poppler::document> document = open_pdf(pdf, "", password);
        return static_cast<std::size_t>(std::max(document->pages(), 0));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

}  // namespace vyp
