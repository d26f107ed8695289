/*
 * Derives the program's folders from its root and the desktop, prepares them, and picks the folder
 * in which a source picker opens. Building the paths creates nothing on disk; that is a separate
 * step, which may throw.
 */
#include "app/folders.h"

#include <system_error>

#include "core/statement.h"
#include "core/text.h"

namespace vyp {

WorkingFolders working_folders(const std::filesystem::path& app_root,
                               const std::filesystem::path& desktop) {
    const std::filesystem::path data_root = desktop / "Vypisovna";
    return {std::filesystem::absolute(app_root), data_root, data_root / "input",
            data_root / "output"};
}

void prepare_working_folders(const WorkingFolders& folders) {
    std::filesystem::current_path(folders.APP_ROOT);
    std::filesystem::create_directories(folders.INPUT_DIR);
    std::filesystem::create_directories(folders.OUTPUT_DIR);
}

bool has_pdf_extension(const std::filesystem::path& path) {
    std::string extension = path_to_utf8(path.extension());
    // Folds ASCII letters without a locale, so ".PDF" and ".Pdf" match; a path without an
    // extension gives an empty string and false.
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension == ".pdf";
}

std::filesystem::path source_initial_dir(std::string_view source_path,
                                         const WorkingFolders& folders) {
    const std::filesystem::path path =
        trim(source_path).empty() ? folders.INPUT_DIR : path_from_utf8(source_path);
    // With an error_code a failed lookup counts as false instead of throwing, so a mistyped path
    // falls through to DATA_ROOT.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error) || has_pdf_extension(path)) {
        // A bare file name lies in the working directory.
        return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    }
    if (std::filesystem::is_directory(path, error)) {
        return path;
    }
    return folders.DATA_ROOT;
}

}  // namespace vyp
