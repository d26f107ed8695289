#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <fstream>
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
