// vyp-scan-pdf [--level office|poor|fax] [--seed N] PDF SCAN_PDF
//
// Makes a scanned copy of a PDF: every page is rendered to a grey image, as a scanner
// would deliver it, and the images alone are written into a new PDF of the same page
// sizes. The copy has no text layer, so only OCR can read it.
//
// Without --level the scan is clean: grey at 300 dpi, nothing added. A level imitates a
// worse scan, the same for the same seed (0 by default) on every machine:
//   office  300 dpi grey, slightly skewed, light noise and blur, a faintly uneven
//           background, stored as JPEG of quality 75 (a decent office scanner)
//   poor    200 dpi, skewed by 1-2 degrees, grey paper and faded ink, one stain, more
//           noise and blur, stored as JPEG of quality 30-40 (a poor copy of a copy)
//   fax     200 dpi black and white, slightly skewed, strokes a little thicker or
//           thinner, specks of dirt and white dropouts in strokes
#include <cairo-pdf.h>
#include <cairo.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

// After the standard headers: jpeglib.h uses FILE and size_t without including them.
#include <jpeglib.h>

namespace {

constexpr double kScannerDpi = 300.0;
constexpr double kCopyAndFaxDpi = 200.0;
constexpr double kPointsPerInch = 72.0;
constexpr float kWhite = 255.0F;

enum class Level { clean, office, poor, fax };

std::optional<Level> level_named(const std::string& name) {
    if (name == "office") {
        return Level::office;
    }
    if (name == "poor") {
        return Level::poor;
    }
    if (name == "fax") {
        return Level::fax;
    }
    return std::nullopt;
}

double level_dpi(Level level) {
    return level == Level::clean || level == Level::office ? kScannerDpi : kCopyAndFaxDpi;
}

// splitmix64 with its own conversions, so a seed gives the same scan with every standard
// library (the std:: distributions are not specified bit for bit).
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    int integer(int low, int high) {  // both ends included
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    double sign() { return (next() & 1U) != 0 ? 1.0 : -1.0; }
    // Standard normal by Box-Muller.
    double normal() {
        const double u = 1.0 - uniform();  // (0, 1], so the logarithm is finite
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * uniform());
    }

  private:
    std::uint64_t state_;
};

// A grey page, 0 black to 255 white; floats so that the degradations add up before the
// one rounding at the end.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<float> pixels{};

    float& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    float at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Bilinear sample; white outside the image, as the scanner lid around a sheet.
    float sample(double x, double y) const {
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const auto fx = static_cast<float>(x - x0);
        const auto fy = static_cast<float>(y - y0);
        const auto pixel = [this](int px, int py) {
            return px < 0 || py < 0 || px >= width || py >= height ? kWhite : at(px, py);
        };
        const float top = pixel(x0, y0) * (1 - fx) + pixel(x0 + 1, y0) * fx;
        const float bottom = pixel(x0, y0 + 1) * (1 - fx) + pixel(x0 + 1, y0 + 1) * fx;
        return top * (1 - fy) + bottom * fy;
    }
};

GreyImage from_poppler(const poppler::image& grey) {
    GreyImage image{.width = grey.width(), .height = grey.height(), .pixels = {}};
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const auto* row =
            reinterpret_cast<const unsigned char*>(grey.const_data() + y * grey.bytes_per_row());
        for (int x = 0; x < image.width; ++x) {
            image.at(x, y) = row[x];
        }
    }
    return image;
}

unsigned char to_byte(float value) {
    return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0F, kWhite)));
}

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0F, 1.0F);
    return t * t * (3 - 2 * t);
}

// A sheet laid a little askew on the glass or pulled in askew by the feeder: turned about
// the page centre, the uncovered corners white.
void rotate(GreyImage& image, double degrees) {
    const double angle = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double cx = (image.width - 1) / 2.0;
    const double cy = (image.height - 1) / 2.0;
    GreyImage turned{.width = image.width, .height = image.height, .pixels = image.pixels};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double dx = x - cx;
            const double dy = y - cy;
            turned.at(x, y) = image.sample(cx + c * dx + s * dy, cy - s * dx + c * dy);
        }
    }
    image = std::move(turned);
}

// The grey paper and faded toner of a copy: white becomes `paper`, black becomes `ink`.
void cast_grey(GreyImage& image, float paper, float ink) {
    for (float& value : image.pixels) {
        value = ink + (paper - ink) * value / kWhite;
    }
}

// Light that falls off towards one side and a sheet not lying flat: the page darkens
// smoothly by up to `depth` (a fraction) along a random direction, with a broad wave.
void shade_unevenly(GreyImage& image, Random& random, double depth) {
    const double direction = random.uniform(0.0, 2.0 * std::numbers::pi);
    const double wave_phase = random.uniform(0.0, 2.0 * std::numbers::pi);
    const double wave_length = random.uniform(0.6, 1.2) * image.height;
    const double dx = std::cos(direction);
    const double dy = std::sin(direction);
    const double extent = std::abs(dx) * image.width + std::abs(dy) * image.height;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double along = ((x - image.width / 2.0) * dx + (y - image.height / 2.0) * dy);
            const double ramp = 0.5 + along / extent;  // 0 to 1 across the page
            const double wave =
                0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * y / wave_length + wave_phase);
            const double shade = depth * (0.7 * ramp + 0.3 * wave);
            image.at(x, y) *= static_cast<float>(1.0 - shade);
        }
    }
}

// The smallest box holding every dark pixel: where the text is.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

Box ink_box(const GreyImage& image) {
    Box box{.left = image.width, .top = image.height, .right = 0, .bottom = 0};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) < kWhite / 2) {
                box = {.left = std::min(box.left, x),
                       .top = std::min(box.top, y),
                       .right = std::max(box.right, x),
                       .bottom = std::max(box.bottom, y)};
            }
        }
    }
    return box.left <= box.right ? box : Box{0, 0, image.width - 1, image.height - 1};
}

// A coffee or water stain: one soft-edged darker blob of irregular outline with a
// slightly darker rim. It falls within the printed part of the page (statements often
// leave the lower half empty), so it may well cover text.
void add_stain(GreyImage& image, Random& random) {
    const Box text = ink_box(image);
    const double radius = random.uniform(0.05, 0.11) * image.width;
    const double cx = random.uniform(text.left, text.right);
    const double cy = random.uniform(text.top, text.bottom);
    const auto depth = static_cast<float>(random.uniform(0.15, 0.28));
    // The outline: the radius wobbles with a few low harmonics of the angle.
    constexpr int kHarmonics = 4;
    double amplitude[kHarmonics];
    double phase[kHarmonics];
    for (int k = 0; k < kHarmonics; ++k) {
        amplitude[k] = random.uniform(0.04, 0.18) / (k + 1);
        phase[k] = random.uniform(0.0, 2.0 * std::numbers::pi);
    }
    const int reach = static_cast<int>(radius * 1.8);
    for (int y = std::max(0, static_cast<int>(cy) - reach);
         y < std::min(image.height, static_cast<int>(cy) + reach); ++y) {
        for (int x = std::max(0, static_cast<int>(cx) - reach);
             x < std::min(image.width, static_cast<int>(cx) + reach); ++x) {
            const double angle = std::atan2(y - cy, x - cx);
            double outline = 1.0;
            for (int k = 0; k < kHarmonics; ++k) {
                outline += amplitude[k] * std::sin((k + 2) * angle + phase[k]);
            }
            const auto r = static_cast<float>(std::hypot(x - cx, y - cy) / (radius * outline));
            const float inside = 1.0F - smoothstep(0.85F, 1.1F, r);
            const float rim = std::exp(-(r - 0.95F) * (r - 0.95F) / 0.004F);
            image.at(x, y) *= 1.0F - depth * (0.8F * inside + 0.35F * rim);
        }
    }
}

// Optics slightly out of focus and the spread of the sensor: a Gaussian blur.
void blur(GreyImage& image, double sigma) {
    const int radius = static_cast<int>(std::ceil(3.0 * sigma));
    std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = static_cast<float>(std::exp(-(i * i) / (2.0 * sigma * sigma)));
        sum += kernel[i + radius];
    }
    for (float& weight : kernel) {
        weight /= sum;
    }
    // Separable: rows, then columns; the edge pixel repeats beyond the border.
    GreyImage rows = image;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            float value = 0;
            for (int i = -radius; i <= radius; ++i) {
                value += kernel[i + radius] * image.at(std::clamp(x + i, 0, image.width - 1), y);
            }
            rows.at(x, y) = value;
        }
    }
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            float value = 0;
            for (int i = -radius; i <= radius; ++i) {
                value += kernel[i + radius] * rows.at(x, std::clamp(y + i, 0, image.height - 1));
            }
            image.at(x, y) = value;
        }
    }
}

// The sensor's own noise: independent Gaussian noise on every pixel.
void add_sensor_noise(GreyImage& image, Random& random, double sigma) {
    for (float& value : image.pixels) {
        value += static_cast<float>(sigma * random.normal());
    }
}

// A fax knows only black and white. A level above the middle grey thickens the strokes
// (more of their blurred edge turns black), one below thins them.
void threshold(GreyImage& image, float level) {
    for (float& value : image.pixels) {
        value = value < level ? 0.0F : kWhite;
    }
}

// Dirt on the fax's glass and noise on the line: black dots and small clumps of them.
// Most land in the white of the margins and between the lines.
void add_speckle(GreyImage& image, Random& random, int clumps) {
    for (int i = 0; i < clumps; ++i) {
        const int cx = random.integer(0, image.width - 1);
        const int cy = random.integer(0, image.height - 1);
        const int dots = random.uniform() < 0.7 ? 1 : random.integer(2, 7);
        for (int d = 0; d < dots; ++d) {
            const int x = std::clamp(cx + (d == 0 ? 0 : random.integer(-2, 2)), 0, image.width - 1);
            const int y =
                std::clamp(cy + (d == 0 ? 0 : random.integer(-2, 2)), 0, image.height - 1);
            image.at(x, y) = 0.0F;
        }
    }
}

// Bits lost on the line: a few white pixels and pairs inside black strokes.
void add_dropouts(GreyImage& image, Random& random, int count) {
    std::vector<std::size_t> black;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (image.pixels[i] == 0.0F) {
            black.push_back(i);
        }
    }
    for (int i = 0; i < count && !black.empty(); ++i) {
        const std::size_t pixel = black[random.next() % black.size()];
        image.pixels[pixel] = kWhite;
        if (random.uniform() < 0.4 && pixel + 1 < image.pixels.size()) {
            image.pixels[pixel + 1] = kWhite;
        }
    }
}

// The degradations of a level, in the order they happen to a sheet: it lies askew, is
// stained, lit and focused unevenly, and the sensor adds its noise.
void degrade(GreyImage& image, Level level, Random& random) {
    switch (level) {
        case Level::clean:
            return;
        case Level::office:
            rotate(image, random.sign() * random.uniform(0.3, 0.8));
            shade_unevenly(image, random, random.uniform(0.03, 0.06));
            blur(image, random.uniform(0.6, 0.8));
            add_sensor_noise(image, random, random.uniform(3.0, 4.5));
            return;
        case Level::poor:
            rotate(image, random.sign() * random.uniform(1.0, 2.0));
            add_stain(image, random);
            cast_grey(image, static_cast<float>(random.uniform(190.0, 215.0)),
                      static_cast<float>(random.uniform(45.0, 70.0)));
            shade_unevenly(image, random, random.uniform(0.06, 0.10));
            blur(image, random.uniform(0.8, 1.0));
            add_sensor_noise(image, random, random.uniform(6.0, 8.0));
            return;
        case Level::fax:
            rotate(image, random.sign() * random.uniform(0.2, 0.6));
            blur(image, 0.5);
            threshold(image, static_cast<float>(random.uniform(105.0, 165.0)));
            add_speckle(image, random, random.integer(250, 500));
            add_dropouts(image, random, random.integer(80, 160));
            return;
    }
}

// JPEG quality of a level; 0 stores the image losslessly.
int jpeg_quality(Level level, Random& random) {
    switch (level) {
        case Level::office:
            return 75;
        case Level::poor:
            return random.integer(30, 40);
        case Level::clean:
        case Level::fax:
            break;
    }
    return 0;
}

// A grey JPEG of the image, as the scanner's firmware compresses it.
std::vector<unsigned char> encode_jpeg(const GreyImage& image, int quality) {
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);  // its error exit ends the program
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = static_cast<JDIMENSION>(image.width);
    compressor.image_height = static_cast<JDIMENSION>(image.height);
    compressor.input_components = 1;
    compressor.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(image.width));
    while (compressor.next_scanline < compressor.image_height) {
        const int y = static_cast<int>(compressor.next_scanline);
        for (int x = 0; x < image.width; ++x) {
            row[x] = to_byte(image.at(x, y));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&compressor, rows, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    std::vector<unsigned char> jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

void ignore_poppler_message(const std::string&, void*) {}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Copies a grey image into a cairo image surface (cairo has no grey format for colours;
// the PDF writer stores an all-grey image as grey again).
Surface to_cairo_image(const GreyImage& grey) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, grey.width, grey.height));
    cairo_surface_flush(surface.get());
    unsigned char* pixels = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < grey.height; ++y) {
        auto* target = reinterpret_cast<std::uint32_t*>(pixels + y * stride);
        for (int x = 0; x < grey.width; ++x) {
            const std::uint32_t g = to_byte(grey.at(x, y));
            target[x] = (g << 16) | (g << 8) | g;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Hands the JPEG to cairo, which then embeds it as it is (DCTDecode) instead of
// compressing the pixels itself, so the JPEG artefacts reach the PDF.
void attach_jpeg(cairo_surface_t* surface, const std::vector<unsigned char>& jpeg) {
    auto* data = static_cast<unsigned char*>(std::malloc(jpeg.size()));
    std::memcpy(data, jpeg.data(), jpeg.size());
    cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, data, jpeg.size(), std::free, data);
}

struct Options {
    Level level = Level::clean;
    std::uint64_t seed = 0;
    std::string pdf{};
    std::string scan_pdf{};
};

std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--level" && i + 1 < argc) {
            const std::optional<Level> level = level_named(argv[++i]);
            if (!level) {
                return std::nullopt;
            }
            options.level = *level;
        } else if (arg == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            options.seed = std::strtoull(argv[++i], &end, 10);
            if (*end != '\0') {
                return std::nullopt;
            }
        } else if (arg.starts_with("--")) {
            return std::nullopt;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        return std::nullopt;
    }
    options.pdf = files[0];
    options.scan_pdf = files[1];
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse_options(argc, argv);
    if (!options) {
        std::cerr << "usage: vyp-scan-pdf [--level office|poor|fax] [--seed N] PDF SCAN_PDF\n";
        return 2;
    }
    const char* const source = options->pdf.c_str();
    poppler::set_debug_error_function(ignore_poppler_message, nullptr);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(source));
    if (!document || document->is_locked()) {
        std::cerr << "cannot read " << source << "\n";
        return 1;
    }
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const double dpi = level_dpi(options->level);

    // The size of the first page is replaced page by page before anything is drawn.
    Surface pdf(cairo_pdf_surface_create(options->scan_pdf.c_str(), 595.0, 842.0));
    cairo_t* cr = cairo_create(pdf.get());
    const int pages = document->pages();
    for (int index = 0; index < pages; ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) {
            std::cerr << "cannot read page " << index + 1 << " of " << source << "\n";
            return 1;
        }
        const poppler::rectf box = page->page_rect();
        const poppler::image rendered = renderer.render_page(page.get(), dpi, dpi);
        if (!rendered.is_valid()) {
            std::cerr << "cannot render page " << index + 1 << " of " << source << "\n";
            return 1;
        }
        // Every page is a sheet of its own, with its own skew, stain and noise.
        Random random(options->seed * 1000003ULL + static_cast<std::uint64_t>(index));
        GreyImage grey = from_poppler(rendered);
        degrade(grey, options->level, random);
        const Surface image = to_cairo_image(grey);
        if (const int quality = jpeg_quality(options->level, random); quality > 0) {
            attach_jpeg(image.get(), encode_jpeg(grey, quality));
        }
        cairo_pdf_surface_set_size(pdf.get(), box.width(), box.height());
        cairo_save(cr);
        cairo_scale(cr, kPointsPerInch / dpi, kPointsPerInch / dpi);
        cairo_set_source_surface(cr, image.get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf.get());
    const cairo_status_t status = cairo_surface_status(pdf.get());
    if (status != CAIRO_STATUS_SUCCESS) {
        std::cerr << "cannot write " << options->scan_pdf << ": " << cairo_status_to_string(status)
                  << "\n";
        return 1;
    }
    return 0;
}
