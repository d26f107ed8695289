#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/batch.h"

namespace vyp {

// What a drop of files and folders on the main window makes the source.
struct DroppedSource {
    SourceMode mode = SourceMode::Folder;
    // The file of a single PDF, the folder dropped, or the folder the dropped PDFs share.
    std::filesystem::path path;
    // The PDFs to convert when several were dropped; empty otherwise.
    std::vector<std::filesystem::path> files;
};

// PDFs win over folders: one PDF is a single file, several PDFs are converted exactly as
// dropped; without a PDF, one folder is the source folder. Anything else is refused.
std::optional<DroppedSource> dropped_source(const std::vector<std::filesystem::path>& paths);

// The status line after a drop of several PDFs.
std::string status_files_chosen(std::size_t count);

}  // namespace vyp
