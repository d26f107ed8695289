#pragma once

#include <QString>
#include <optional>

#include "app/batch.h"
#include "app/folders.h"
#include "output/formats.h"

class QSettings;

namespace vyp {

// The main window's choices that are kept from one start to the next.
struct Choices {
    SourceMode source_mode = SourceMode::Folder;
    QString source_path;
    QString output_dir;
    OutputFormat output_format = FORMAT_CSOB;
    std::optional<Recognition> recognition = Recognition::Automatic;
};

// The choices of a first start: the working folders, ČSOB GPC, automatic recognition.
Choices default_choices(const WorkingFolders& folders);
// The saved choices; whatever is missing, unknown or names a path that is gone falls back
// to default_choices (a vanished single file falls back to the input folder).
Choices restored_choices(const QSettings& settings, const WorkingFolders& folders);
void save_choices(QSettings& settings, const Choices& choices);

}  // namespace vyp
