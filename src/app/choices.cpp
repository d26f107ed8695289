/*
 * Carries the main window's choices between QSettings and the Choices struct. Loading begins with
 * the defaults and replaces a choice when its stored value is recognised and, for a path, still
 * exists on disk, so one bad value does not spoil the others. Saving writes the same keys and
 * short names that loading compares against, so the two functions have to change together.
 */
#include "app/choices.h"

#include <QSettings>
#include <array>
#include <string>
#include <system_error>
#include <utility>

#include "core/statement.h"

namespace vyp {
namespace {

// Renaming a key makes the value saved under the old name unreachable, and that choice then falls
// back to its default.
const QString SOURCE_MODE_KEY = QStringLiteral("source/mode");
const QString SOURCE_PATH_KEY = QStringLiteral("source/path");
const QString OUTPUT_DIR_KEY = QStringLiteral("output/folder");
const QString OUTPUT_FORMAT_KEY = QStringLiteral("output/format");
const QString RECOGNITION_KEY = QStringLiteral("recognition");

// Stored by short names, not by the window's texts, so a reworded caption keeps them.
constexpr std::array<std::pair<Recognition, const char*>, 3> RECOGNITION_NAMES = {{
    {Recognition::TextLayer, "text"},
    {Recognition::Ocr, "ocr"},
    {Recognition::Automatic, "auto"},
}};

// Paths travel through UTF-8 in both directions, here and in to_path, so they do not depend on the
// system's 8-bit encoding.
QString qpath(const std::filesystem::path& path) {
    return QString::fromStdString(path_to_utf8(path));
}

std::filesystem::path to_path(const QString& text) {
    return path_from_utf8(text.toStdString());
}

}  // namespace

// Sets the paths alone; mode, format and recognition come from the member initialisers of Choices.
Choices default_choices(const WorkingFolders& folders) {
    Choices choices;
    choices.source_path = qpath(folders.INPUT_DIR);
    choices.output_dir = qpath(folders.OUTPUT_DIR);
    return choices;
}

Choices restored_choices(const QSettings& settings, const WorkingFolders& folders) {
    Choices choices = default_choices(folders);
    // Selects the overloads that do not throw: a path that cannot be examined counts as gone.
    std::error_code error;

    const QString mode = settings.value(SOURCE_MODE_KEY).toString();
    const QString source = settings.value(SOURCE_PATH_KEY).toString();
    // Mode and path are accepted as a pair. A stored "file" whose path is now a folder matches
    // neither branch and leaves the default folder and mode; the folder branch need not set the
    // mode, as it is the default.
    if (mode == QLatin1String("file") && !source.isEmpty() &&
        std::filesystem::is_regular_file(to_path(source), error)) {
        choices.source_mode = SourceMode::File;
        choices.source_path = source;
    } else if (mode == QLatin1String("folder") && !source.isEmpty() &&
               std::filesystem::is_directory(to_path(source), error)) {
        choices.source_path = source;
    }

    const QString output = settings.value(OUTPUT_DIR_KEY).toString();
    if (!output.isEmpty() && std::filesystem::is_directory(to_path(output), error)) {
        choices.output_dir = output;
    }

    const std::string format = settings.value(OUTPUT_FORMAT_KEY).toString().toStdString();
    // An unknown or missing name matches no row, which leaves the default format in place.
    for (const OutputFormatRow& row : output_format_table()) {
        if (row.cli_name == format) {
            choices.output_format = row.format;
        }
    }

    const QString recognition = settings.value(RECOGNITION_KEY).toString();
    for (const auto& [value, name] : RECOGNITION_NAMES) {
        if (recognition == QLatin1String(name)) {
            choices.recognition = value;
        }
    }
    return choices;
}

void save_choices(QSettings& settings, const Choices& choices) {
    settings.setValue(SOURCE_MODE_KEY, choices.source_mode == SourceMode::File
                                           ? QStringLiteral("file")
                                           : QStringLiteral("folder"));
    settings.setValue(SOURCE_PATH_KEY, choices.source_path);
    settings.setValue(OUTPUT_DIR_KEY, choices.output_dir);
    // A string view need not end in a zero byte, so its length is passed along below.
    const std::string_view format = output_format_row(choices.output_format).cli_name;
    settings.setValue(OUTPUT_FORMAT_KEY,
                      QString::fromUtf8(format.data(), static_cast<qsizetype>(format.size())));
    // No choice at all is not kept: the next start offers the automatic one again.
    settings.remove(RECOGNITION_KEY);
    // An empty optional equals none of the values, so the key removed above then stays absent.
    for (const auto& [value, name] : RECOGNITION_NAMES) {
        if (choices.recognition == value) {
            settings.setValue(RECOGNITION_KEY, QLatin1String(name));
        }
    }
}

}  // namespace vyp
