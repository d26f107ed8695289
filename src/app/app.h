#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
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
#include "app/choices.h"
#include "app/dialogs.h"
#include "app/folders.h"
#include "app/password_exchange.h"
#include "app/text_value.h"
#include "output/formats.h"

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSettings;
class QTreeWidget;

namespace vyp {

// The file types of the PDF pickers: PDFs first, then every file.
QStringList pdf_picker_filters();

// The main window: the source, target, recognition and format choices, the batch run
// with its results table, and the way into the OCR correction editor.
class App : public QWidget {
    Q_OBJECT

  public:
    static constexpr int POLL_INTERVAL_MS = 80;
    // Where the OCR editors get their OCR reading; empty means OCR of the PDF.
    using EditorTextSource = std::function<std::string(const std::filesystem::path&)>;

    // Builds the whole window; `dialogs` must outlive it.
    App(WorkingFolders folders, Dialogs& dialogs, QWidget* parent = nullptr);
    ~App() override;

    const WorkingFolders& folders() const { return folders_; }
    Dialogs& dialogs() const { return dialogs_; }

    // The choices, as the window's widgets show them.
    SourceMode source_mode() const;
    void set_source_mode(SourceMode mode);
    std::optional<Recognition> recognition() const;
    void set_recognition(std::optional<Recognition> recognition);
    OutputFormat output_format() const;
    void set_output_format(OutputFormat format);
    QString source_path() const { return source_path_.get(); }
    void set_source_path(const QString& path) { source_path_.set(path); }
    QString output_dir() const { return output_dir_.get(); }
    void set_output_dir(const QString& path) { output_dir_.set(path); }
    QString status() const { return status_.get(); }
    void set_status(const QString& text) { status_.set(text); }

    // Whether the results of a run are still being awaited.
    bool is_polling() const { return poll_timer_.isActive(); }
    // From the batch worker to the window; the worker holds its own reference.
    const std::shared_ptr<BatchEvents>& batch_events() const { return events_; }
    void set_editor_text_source(EditorTextSource source) {
        editor_text_source_ = std::move(source);
    }

    // The PDF that a results-table row (0-based, table order) reports on.
    std::optional<std::filesystem::path> row_source(int row) const;
    std::size_t row_count() const { return rows_.size(); }
    // The PDF of the first selected results row (in table order), if a row is selected.
    std::optional<std::filesystem::path> selected_row_source() const;

    void _source_mode_changed();
    std::filesystem::path _source_initial_dir() const;
    void _choose_source();
    void _choose_output();
    void _start();
    void _start_files(const std::vector<std::filesystem::path>& files, const std::string& ocr_mode);
    void _poll();
    void _stop();
    void _add_row(const RowEvent& row);
    void _open_ocr_editor();
    void _open_output_folder();
    // A double click on a results row: a written file is shown in its folder, a failed
    // file (or no row) opens the OCR editor.
    void _row_activated(int row);
    void _ocr_file_saved(const std::filesystem::path& written, std::size_t count);
    // The editor opened on `source` wrote `saved`: the rows of that PDF show the written
    // file in place of their failure, and the status line tells of it.
    void _editor_saved(const std::filesystem::path& source, const ConversionResult& saved);

    // Takes the choices kept in `settings` now and keeps them there at each start of a
    // run and when the window closes; `settings` must outlive the window. Without it the
    // window remembers nothing.
    void use_settings(QSettings* settings);
    Choices choices() const;
    void apply_choices(const Choices& choices);

    // How many files a run converts at the same time; the machine's cores by default.
    std::size_t workers() const { return workers_; }
    void set_workers(std::size_t workers) { workers_ = std::max<std::size_t>(workers, 1); }

    // PDFs or a folder dropped on the window become the source; false when nothing of
    // the drop can be one (and then nothing changes).
    bool drop_source(const std::vector<std::filesystem::path>& paths);
    // The PDFs a drop of several chose, while the source entry still shows their folder.
    const std::vector<std::filesystem::path>& dropped_files() const { return dropped_files_; }

  signals:
    // The user closed the window.
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // What a results-table row stands for, whatever its texts say.
    struct ResultRow {
        std::filesystem::path source;
        bool failed = false;
        std::filesystem::path written;  // empty for a failed file
    };

    void _build();
    void _set_tab_order();
    void _folder_row(QBoxLayout* parent, const QString& caption, TextValue& value,
                     void (App::*action)());
    QLabel* _caption(const QString& text);

    WorkingFolders folders_;
    Dialogs& dialogs_;

    TextValue source_path_;
    TextValue source_label_;
    TextValue source_button_text_;
    TextValue output_dir_;
    TextValue status_;
    std::map<SourceMode, QRadioButton*> source_radios_;
    std::map<Recognition, QRadioButton*> recognition_radios_;
    QComboBox* format_combo_ = nullptr;

    std::shared_ptr<BatchEvents> events_ = std::make_shared<BatchEvents>();
    // The running batch's questions for passwords; a fresh one per run.
    std::shared_ptr<PasswordExchange> passwords_ = std::make_shared<PasswordExchange>();
    // Set by "Zastavit": the running batch begins no further file.
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::size_t workers_ = default_workers();
    std::vector<ResultRow> rows_;  // one per results-table row, in table order
    EditorTextSource editor_text_source_;

    QPushButton* run_button_ = nullptr;
    QPushButton* stop_button_ = nullptr;
    QPushButton* edit_button_ = nullptr;
    QPushButton* open_output_button_ = nullptr;
    std::filesystem::path last_output_dir_;  // where the last run or the editor wrote
    std::vector<std::filesystem::path> dropped_files_;
    QString dropped_source_text_;  // the source entry's text that goes with them
    QSettings* settings_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTreeWidget* table_ = nullptr;
    QTimer poll_timer_;
};

}  // namespace vyp
