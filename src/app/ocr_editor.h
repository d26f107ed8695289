#pragma once

#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/dialogs.h"
#include "app/event_queue.h"
#include "app/text_value.h"
#include "core/statement.h"

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace vyp {

// The result of one OCR load, handed from the worker to the window.
struct LoadOk {
    Statement statement;
    std::size_t page_count = 1;
};
struct LoadError {
    std::string message;
};
using LoadEvent = std::variant<LoadOk, LoadError>;
using LoadEvents = EventQueue<LoadEvent>;

// The correction window for one scanned statement: recognises the PDF on a worker thread,
// shows the header and transactions for editing with a live totals check, and writes the
// output file once the totals agree.
class OcrEditor : public QWidget {
    Q_OBJECT

  public:
    static constexpr int POLL_INTERVAL_MS = 100;

    // The path of the written file and the number of its transactions.
    using SavedCallback = std::function<void(const std::filesystem::path&, std::size_t)>;
    // Where the statement text comes from: OCR of the PDF, or a fixed text in tests.
    using TextSource = std::function<std::string(const std::filesystem::path&)>;

    // Builds the window over `main_window` and starts the first load at once; `dialogs`
    // must outlive the editor.
    OcrEditor(QWidget* main_window, Dialogs& dialogs, std::filesystem::path source,
              std::filesystem::path target_dir, std::string output_format, SavedCallback on_saved,
              TextSource text_source = nullptr);
    ~OcrEditor() override;

    const std::filesystem::path source;
    const std::filesystem::path target_dir;
    const std::string output_format;
    SavedCallback on_saved;
    TextSource text_source;
    std::shared_ptr<LoadEvents> load_events;
    std::optional<Statement> statement;
    std::size_t page_count = 0;
    std::map<std::string, std::unique_ptr<TextValue>> header_vars;
    bool closed = false;
    // The style the status view shows its text in: "info", "ok" or "error".
    QString status_style;

    QTreeWidget* table = nullptr;
    QPlainTextEdit* status_view = nullptr;
    QPushButton* reload_button = nullptr;
    QPushButton* edit_button = nullptr;
    QPushButton* add_button = nullptr;
    QPushButton* delete_button = nullptr;
    QPushButton* check_button = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* close_button = nullptr;
    QTimer poll_timer;

    void _confirm_reload();
    void _start_ocr_load();
    void _poll_ocr_load();
    void _load_header_fields();
    // Takes the entries over into the statement; throws ConversionError at the first
    // entry that cannot be read, the entries before it already taken over.
    void _apply_header_fields();
    void _refresh_table(std::optional<std::size_t> select = std::nullopt);
    bool _check_statement();
    void _save();
    void _close();
    void _show_status(const QString& text, const QString& style);

    // Position of the first selected table row (in table order), if a row is selected.
    std::optional<std::size_t> selected_position() const;
    // The selected position, or none after telling the user to select a row first.
    std::optional<std::size_t> selected_position_or_ask();
    void _edit_selected_transaction();
    void _add_transaction();
    void _delete_selected_transaction();
    void _open_transaction_dialog(const Transaction& transaction,
                                  std::optional<std::size_t> position);
    // The dialog was saved with a readable transaction: store it and show the change.
    void _transaction_saved(const Transaction& transaction, std::optional<std::size_t> position);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void _build();
    void _set_action_buttons(bool enabled);

    Dialogs& dialogs_;
};

}  // namespace vyp
