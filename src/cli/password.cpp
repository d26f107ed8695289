#include <cstdlib>
#include <fstream>
#include <iterator>

#include "cli/cli.h"
#include "core/errors.h"
#include "core/page_image.h"
#include "core/statement.h"

namespace vyp::cli {

std::string pdf_password(const ParsedArgs& parsed) {
    if (parsed.has(PASSWORD_FILE_OPTION)) {
        const std::string name = parsed.value(PASSWORD_FILE_OPTION);
        std::ifstream in(path_from_utf8(name), std::ios::binary);
        std::string content;
        if (in) {
            // Reads one byte past the limit, so that a longer file is told apart.
            content.resize(MAX_PASSWORD_BYTES + 2);
            in.read(content.data(), static_cast<std::streamsize>(content.size()));
            content.resize(static_cast<std::size_t>(in.gcount()));
        }
        if (!in && !in.eof()) {
            throw ConversionError("Soubor s heslem nelze přečíst: " + name);
        }
        // The first line is the password; editors end it with LF or CR LF.
        if (const auto end = content.find('\n'); end != std::string::npos) {
            content.resize(end);
        }
        if (!content.empty() && content.back() == '\r') {
            content.pop_back();
        }
        if (content.size() > MAX_PASSWORD_BYTES) {
            throw ConversionError("Heslo v souboru " + name + " je příliš dlouhé.");
        }
        return content;
    }
    if (const char* from_environment = std::getenv(std::string(PASSWORD_VARIABLE).c_str())) {
        return from_environment;
    }
    return {};
}

}  // namespace vyp::cli
