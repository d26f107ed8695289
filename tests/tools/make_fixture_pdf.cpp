// vyp-fixture-pdf TEXT PDF
//
// Typesets a UTF-8 statement text as an A4 PDF with a text layer, in DejaVu Sans Mono
// so that columns keep their places. A form feed starts a new page; a page that would
// overflow continues on the next one. The font shrinks so the longest line fits.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPageWidth = 595.0;  // A4 in points
constexpr double kPageHeight = 842.0;
constexpr double kMargin = 36.0;
constexpr double kMaxFontSize = 9.0;

std::size_t code_points(const std::string& line) {
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::vector<std::vector<std::string>> split_pages(const std::string& text) {
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    auto finish_line = [&] {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        pages.back().push_back(line);
        line.clear();
    };
    for (char c : text) {
        if (c == '\n') {
            finish_line();
        } else if (c == '\f') {
            if (!line.empty()) {
                finish_line();
            }
            pages.emplace_back();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) {
        finish_line();
    }
    return pages;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vyp-fixture-pdf TEXT PDF\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream content;
    content << in.rdbuf();
    const auto pages = split_pages(content.str());

    std::size_t longest = 1;
    for (const auto& page : pages) {
        for (const auto& line : page) {
            longest = std::max(longest, code_points(line));
        }
    }
    // A DejaVu Sans Mono glyph advances 0.602 em.
    const double font_size =
        std::min(kMaxFontSize, (kPageWidth - 2 * kMargin) / (0.602 * static_cast<double>(longest)));
    const double line_height = font_size * 1.25;
    const int lines_per_page = static_cast<int>((kPageHeight - 2 * kMargin) / line_height);

    cairo_surface_t* surface = cairo_pdf_surface_create(argv[2], kPageWidth, kPageHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font_size);
    cairo_set_source_rgb(cr, 0, 0, 0);

    for (const auto& page : pages) {
        int row = 0;
        for (const auto& line : page) {
            if (row == lines_per_page) {
                cairo_show_page(cr);
                row = 0;
            }
            if (!line.empty()) {
                cairo_move_to(cr, kMargin, kMargin + font_size + row * line_height);
                cairo_show_text(cr, line.c_str());
            }
            ++row;
        }
        // Ending every page explicitly keeps blank pages, the last one included.
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::cerr << "cannot write " << argv[2] << ": " << cairo_status_to_string(status) << "\n";
        return 1;
    }
    return 0;
}
