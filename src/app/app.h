#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch.h"
#include "app/dialogs.h"
#include "app/folders.h"
#include "app/text_value.h"

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace vyp {

// The file types of the PDF pickers: PDFs first, then every file.
QStringList pdf_picker_filters();

// The main window: the source, target, recognition and format choices, the batch run
// with its results table, and the way into the OCR correction editor.
class App : public QWidget {
    Q_OBJECT

  public:
    static constexpr std::string_view SOURCE_FOLDER = vyp::SOURCE_FOLDER;
    static constexpr std::string_view SOURCE_FILE = vyp::SOURCE_FILE;
    static constexpr std::string_view RECOGNITION_TEXT = vyp::RECOGNITION_TEXT;
    static constexpr std::string_view RECOGNITION_OCR = vyp::RECOGNITION_OCR;
    static constexpr int POLL_INTERVAL_MS = 80;

    // Builds the whole window; `dialogs` must outlive it.
    App(WorkingFolders folders, Dialogs& dialogs, QWidget* parent = nullptr);
    ~App() override;

    const WorkingFolders& folders() const { return folders_; }
    Dialogs& dialogs() const { return dialogs_; }

    // The choices, bound to their widgets.
    TextValue source_mode;
    TextValue source_path;
    TextValue source_label;
    TextValue source_button_text;
    TextValue output_dir;
    TextValue output_format;
    TextValue recognition_mode;
    TextValue status;

    // From the batch worker to the window; the worker holds its own reference.
    std::shared_ptr<BatchEvents> events = std::make_shared<BatchEvents>();
    // Results-table row (0-based) to the PDF that the row reports on.
    std::map<int, std::filesystem::path> row_sources;

    QPushButton* run_button = nullptr;
    QPushButton* edit_button = nullptr;
    QProgressBar* progress = nullptr;
    QTreeWidget* table = nullptr;
    QTimer poll_timer;
    // Where the OCR editors get their statement text; empty means OCR of the PDF.
    std::function<std::string(const std::filesystem::path&)> editor_text_source;

    // The PDF of the first selected results row (in table order), if a row is selected.
    std::optional<std::filesystem::path> selected_row_source() const;

    void _source_mode_changed();
    std::filesystem::path _source_initial_dir() const;
    void _choose_source();
    void _choose_output();
    void _start();
    void _start_files(const std::vector<std::filesystem::path>& files, const std::string& ocr_mode);
    void _poll();
    void _open_ocr_editor();
    void _ocr_file_saved(const std::filesystem::path& written, std::size_t count);

  signals:
    // The user closed the window.
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void _build();
    void _folder_row(QBoxLayout* parent, const QString& caption, TextValue& value,
                     void (App::*action)());
    void _add_row(const RowEvent& row);
    QLabel* _caption(const QString& text);

    WorkingFolders folders_;
    Dialogs& dialogs_;
};

}  // namespace vyp
