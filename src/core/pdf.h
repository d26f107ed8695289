#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace poppler {
class document;
}

namespace vyp {

// Opens a PDF with poppler for one operation. Poppler's own console messages are
// silenced; every failure (missing, empty, not a PDF, damaged, password protected)
// throws PdfUnreadable "{prefix}{detail}" with a Czech detail.
std::unique_ptr<poppler::document> open_pdf(const std::filesystem::path& pdf,
                                            const std::string& message_prefix);

}  // namespace vyp
