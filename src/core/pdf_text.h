#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vyp {

// `password` opens a PDF locked by one (see open_pdf); a PDF without one ignores it.

// The text layer of every page in layout-preserving mode, pages joined by one LF.
std::string extract_pdf_text(const std::filesystem::path& pdf, std::string_view password = {});

// The recognised text of every page, each after its marker line, normalised.
std::string extract_pdf_text_ocr(const std::filesystem::path& pdf, std::string_view password = {});

// The number of pages of the PDF, none when it cannot be opened.
std::optional<std::size_t> pdf_page_count(const std::filesystem::path& pdf,
                                          std::string_view password = {});

}  // namespace vyp
