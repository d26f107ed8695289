// vyp-scan-pdf PDF SCAN_PDF
//
// Makes a scanned copy of a PDF: every page is rendered to a grey image at 300 dpi, as
// a scanner would deliver it, and the images alone are written into a new PDF of the
// same page sizes. The copy has no text layer, so only OCR can read it.
#include <cairo-pdf.h>
#include <cairo.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr double kScanDpi = 300.0;
constexpr double kPointsPerInch = 72.0;

void ignore_poppler_message(const std::string&, void*) {}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Copies a grey poppler image into a cairo image surface (cairo has no grey format
// for colours; the PDF writer stores an all-grey image as grey again).
Surface to_cairo_image(const poppler::image& grey) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, grey.width(), grey.height()));
    cairo_surface_flush(surface.get());
    unsigned char* pixels = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < grey.height(); ++y) {
        const auto* source =
            reinterpret_cast<const unsigned char*>(grey.const_data() + y * grey.bytes_per_row());
        auto* target = reinterpret_cast<std::uint32_t*>(pixels + y * stride);
        for (int x = 0; x < grey.width(); ++x) {
            const std::uint32_t g = source[x];
            target[x] = (g << 16) | (g << 8) | g;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vyp-scan-pdf PDF SCAN_PDF\n";
        return 2;
    }
    poppler::set_debug_error_function(ignore_poppler_message, nullptr);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(argv[1]));
    if (!document || document->is_locked()) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);

    // The size of the first page is replaced page by page before anything is drawn.
    Surface pdf(cairo_pdf_surface_create(argv[2], 595.0, 842.0));
    cairo_t* cr = cairo_create(pdf.get());
    const int pages = document->pages();
    for (int index = 0; index < pages; ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) {
            std::cerr << "cannot read page " << index + 1 << " of " << argv[1] << "\n";
            return 1;
        }
        const poppler::rectf box = page->page_rect();
        const poppler::image grey = renderer.render_page(page.get(), kScanDpi, kScanDpi);
        if (!grey.is_valid()) {
            std::cerr << "cannot render page " << index + 1 << " of " << argv[1] << "\n";
            return 1;
        }
        cairo_pdf_surface_set_size(pdf.get(), box.width(), box.height());
        const Surface image = to_cairo_image(grey);
        cairo_save(cr);
        cairo_scale(cr, kPointsPerInch / kScanDpi, kPointsPerInch / kScanDpi);
        cairo_set_source_surface(cr, image.get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf.get());
    const cairo_status_t status = cairo_surface_status(pdf.get());
    if (status != CAIRO_STATUS_SUCCESS) {
        std::cerr << "cannot write " << argv[2] << ": " << cairo_status_to_string(status) << "\n";
        return 1;
    }
    return 0;
}
