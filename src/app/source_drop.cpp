/*
 * Turns a list of dropped paths into one source, choosing by how many distinct PDFs and folders it
 * holds.
 */
#include "app/source_drop.h"

#include <algorithm>
#include <system_error>

#include "app/folders.h"

namespace vyp {
namespace {

// The deepest folder that holds all the files.
std::filesystem::path common_folder(const std::vector<std::filesystem::path>& files) {
    // Needs at least one file. Compares whole path components, not characters: for /a/b/x.pdf and
    // /a/bc/y.pdf, common starts as /a/b, the walk stops at b against bc, and /a remains. Paths
    // with nothing in common give an empty path.
    std::filesystem::path common = files.front().parent_path();
    for (const auto& file : files) {
        const std::filesystem::path folder = file.parent_path();
        std::filesystem::path shared;
        auto a = common.begin();
        auto b = folder.begin();
        for (; a != common.end() && b != folder.end() && *a == *b; ++a, ++b) {
            shared /= *a;
        }
        common = shared;
    }
    return common;
}

}  // namespace

std::optional<DroppedSource> dropped_source(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::filesystem::path> pdfs;
    std::vector<std::filesystem::path> folders;
    for (const auto& path : paths) {
        std::error_code error;
        // The error_code overloads report a failed lookup as false instead of throwing, so a path
        // that cannot be examined is passed over.
        if (std::filesystem::is_directory(path, error)) {
            folders.push_back(path);
        } else if (std::filesystem::is_regular_file(path, error) && has_pdf_extension(path)) {
            // The same file dropped twice is converted once.
            if (std::find(pdfs.begin(), pdfs.end(), path) == pdfs.end()) {
                pdfs.push_back(path);
            }
        }
    }
    // Counted after duplicates are dropped, so one PDF dropped twice is still a single file.
    // Folders dropped along with it are ignored.
    if (pdfs.size() == 1) {
        return DroppedSource{SourceMode::File, pdfs.front(), {}};
    }
    if (pdfs.size() > 1) {
        return DroppedSource{SourceMode::Folder, common_folder(pdfs), pdfs};
    }
    if (folders.size() == 1) {
        return DroppedSource{SourceMode::Folder, folders.front(), {}};
    }
    return std::nullopt;
}

std::string status_files_chosen(std::size_t count) {
    return "Vybráno " + std::to_string(count) +
           " souborů. Zvolte způsob rozpoznání a spusťte převod.";
}

}  // namespace vyp
