// Any bytes given as a PDF must either yield the text layer or fail with the core's
// Czech error; nothing may crash, hang or leak.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/pdf_text.h"

namespace {

// The reader takes a path, as the program does; one file per process is rewritten.
const std::filesystem::path& input_file() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("vyp-fuzz-pdf-" + std::to_string(::getpid()) + ".pdf");
    return path;
}

struct RemoveAtExit {
    ~RemoveAtExit() {
        std::error_code ignored;
        std::filesystem::remove(input_file(), ignored);
    }
} remove_at_exit;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(input_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        vyp::extract_pdf_text(input_file());
    } catch (const std::invalid_argument&) {
        // ConversionError: the file is not a readable PDF.
    }
    return 0;
}
