#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace poppler {
class document;
}

namespace vyp {

// Opens a PDF with poppler for one operation. Poppler's own console messages are
// silenced; every failure (missing, empty, not a PDF, damaged) throws PdfUnreadable
// "{prefix}{detail}" with a Czech detail. A PDF locked by a password opens with `password`
// (the user's or the owner's); without it, or when it does not fit, PdfLocked is thrown.
// A PDF without a password ignores `password`.
std::unique_ptr<poppler::document> open_pdf(const std::filesystem::path& pdf,
                                            const std::string& message_prefix,
                                            std::string_view password = {});

// The messages of PdfLocked after the prefix.
inline constexpr std::string_view PDF_NEEDS_PASSWORD = "PDF je chráněno heslem";
inline constexpr std::string_view PDF_WRONG_PASSWORD = "heslo k PDF není správné";

}  // namespace vyp
