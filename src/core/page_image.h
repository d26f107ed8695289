#pragma once

// Page images for OCR, rendered in a separate process so that a hostile PDF can cost at
// most a bounded time and memory: the renderer is killed when it overruns.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyp {

// A grey page image, one byte per pixel, rows `stride` bytes apart.
struct PageImage {
    int width = 0;
    int height = 0;
    int stride = 0;
    int dpi = 0;
    std::vector<std::uint8_t> pixels;
};

// How much one OCR run may take.
struct OcrLimits {
    int max_pages = 100;                        // statements have few pages
    double max_page_pixels = 36'000'000;        // an A2 page at 300 dpi
    int min_dpi = 150;                          // below this an oversize page is refused
    std::chrono::seconds render_time{30};       // per page, in the renderer process
    std::chrono::seconds recognition_time{60};  // per page, in the engine
    std::chrono::seconds document_time{15 * 60};
};

// The resolution to render a page of `width_pt` × `height_pt` points at: the OCR
// resolution, lowered so the image keeps within `limits.max_page_pixels`; none when that
// would fall below `limits.min_dpi` (or the size is not a real one).
std::optional<int> ocr_render_dpi(double width_pt, double height_pt, const OcrLimits& limits);

// A helper file of the program (the renderer, the OCR engine module): beside the
// executable, in the installed helper folder or at `build_path` in the build tree. None
// when it is in none of them.
std::optional<std::filesystem::path> helper_file(std::string_view file_name,
                                                 std::string_view build_path);

// The page renderer program, found as helper_file. None when it cannot be found.
std::optional<std::filesystem::path> renderer_program();

// Renders page `index` (0-based) of `pdf` at `dpi` in the renderer process. Throws
// ConversionError "{message_prefix}…" when the page cannot be rendered, the renderer runs
// out of memory or does not finish within `time_limit`. A PDF's `password` reaches the
// renderer through a pipe, never through its arguments, which other users can see.
PageImage render_page_isolated(const std::filesystem::path& pdf, int index, int dpi,
                               std::chrono::milliseconds time_limit,
                               const std::string& message_prefix, std::string_view password = {});

// The renderer's side: renders the page in this process and writes it to `fd` as a
// 16-byte header (width, height, stride, dpi as 32-bit integers in host order) and the
// rows. Returns the process exit status: 0, or one of the failures below.
inline constexpr int RENDER_FAILED = 2;
inline constexpr int RENDER_OUT_OF_MEMORY = 3;
int render_page_to(const std::filesystem::path& pdf, int index, int dpi, int fd,
                   std::string_view password = {});

// The renderer's argument telling it to read the PDF's password from standard input.
inline constexpr std::string_view RENDER_PASSWORD_ON_STDIN = "--password-stdin";
// The longest password the renderer reads.
inline constexpr std::size_t MAX_PASSWORD_BYTES = 4096;

}  // namespace vyp
