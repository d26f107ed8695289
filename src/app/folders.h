#pragma once

#include <filesystem>
#include <string_view>

// The desktop lookup lives in the Qt-free platform layer; the windows use it from here.
#include "platform/desktop_folder.h"

namespace vyp {

// The program's working folders.
struct WorkingFolders {
    std::filesystem::path APP_ROOT;    // the folder of the program's own files
    std::filesystem::path DATA_ROOT;   // desktop/Vypisovna
    std::filesystem::path INPUT_DIR;   // the default source folder
    std::filesystem::path OUTPUT_DIR;  // the default target folder
};
WorkingFolders working_folders(const std::filesystem::path& app_root,
                               const std::filesystem::path& desktop);

// Makes APP_ROOT the working directory and creates INPUT_DIR, then OUTPUT_DIR.
// Failures throw std::filesystem::filesystem_error.
void prepare_working_folders(const WorkingFolders& folders);

// The folder in which the source pickers open for the text of the source entry.
std::filesystem::path source_initial_dir(std::string_view source_path,
                                         const WorkingFolders& folders);

// Whether the path's extension is ".pdf" in any letter case.
bool has_pdf_extension(const std::filesystem::path& path);

}  // namespace vyp
