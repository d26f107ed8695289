#pragma once

#include <QSize>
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
#include "app/editor_load.h"
#include "app/event_queue.h"
#include "app/text_value.h"
#include "batch/convert.h"
#include "core/statement.h"
#include "core/statement_doubts.h"
#include "output/formats.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace vyp {

class PageView;

// The result of one load, handed from the worker to the window.
struct LoadOk {
    editor::EditorReading reading;
    editor::ReadingPlaces places;
};
struct LoadError {
    std::string message;
    bool locked = false;          // the PDF needs a password
    bool password_given = false;  // and the one tried did not open it
};
using LoadEvent = std::variant<LoadOk, LoadError>;
using LoadEvents = EventQueue<LoadEvent>;

// The editor's first size: roomy where the screen allows it, within the screen's `available`
// area less a window title bar, never below the minimum. An empty `available` (no screen
// known) gives the roomy size.
QSize editor_window_size(QSize available);

// The correction window for one statement: reads the PDF on a worker thread (its text layer
// when that makes a statement, OCR otherwise or on request), shows the header and
// transactions for editing with a live totals check, and writes the output file once the
// totals agree.
class OcrEditor : public QWidget {
    Q_OBJECT

  public:
    static constexpr int POLL_INTERVAL_MS = 100;
    static constexpr QSize ROOMY_SIZE{1600, 900};
    static constexpr QSize MINIMUM_SIZE{980, 650};

    // The written file, its number of transactions and whether its text came from OCR.
    using SavedCallback = std::function<void(const ConversionResult&)>;
    // A reading of the PDF's text: OCR or the text layer, or a fixed text in tests.
    using TextSource = editor::TextReader;

    // Builds the window over `main_window` and starts the first load at once; `dialogs`
    // must outlive the editor. An empty `ocr_source` recognises the PDF by OCR, an empty
    // `text_layer_source` reads its text layer.
    OcrEditor(QWidget* main_window, Dialogs& dialogs, std::filesystem::path source,
              std::filesystem::path target_dir, OutputFormat output_format, SavedCallback on_saved,
              TextSource ocr_source = nullptr, TextSource text_layer_source = nullptr);
    ~OcrEditor() override;

    const std::filesystem::path& source() const { return source_; }
    const std::filesystem::path& target_dir() const { return target_dir_; }
    OutputFormat output_format() const { return output_format_; }
    // The statement being edited; none while a load runs or after one failed.
    const std::optional<Statement>& statement() const { return statement_; }
    std::size_t page_count() const { return page_count_; }
    // The style the status view shows its text in: "info", "ok" or "error".
    const QString& status_style() const { return status_style_; }
    bool is_closed() const { return closed_; }
    // Whether the result of a load is still being awaited.
    bool is_polling() const { return poll_timer_.isActive(); }

    // Takes the header entries over and checks the totals, as the "Zkontrolovat" button
    // does: only agreeing totals enable the output. False while no statement is loaded.
    bool check_statement();

    // The pages of the PDF beside the table.
    PageView* page_view() const { return page_view_; }
    // The fields to look at, as the table and the header entries mark them.
    const StatementDoubts& doubts() const { return doubts_; }
    // The header fields (JSON keys) the reading did not find and the user has not filled in.
    const std::vector<std::string>& missing_fields() const { return missing_fields_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void _build();
    QWidget* _build_header_fields();
    QWidget* _build_table();
    QWidget* _build_status();
    void _set_tab_order();
    void _set_action_buttons(bool enabled);
    void _confirm_reload();
    void _start_load(editor::ReadingOrder order);
    void _poll_ocr_load();
    // The load failed on a locked PDF: asks for its password and loads again; false
    // when the user gives none or has been asked too often.
    bool _ask_password_and_reload(const LoadError& failure);
    // Shows a reading that was loaded or read again with another layout.
    void _take_reading(editor::EditorReading reading, editor::ReadingPlaces places);
    // The user chose a bank layout: reads the text again with it.
    void _choose_layout(int index);
    void _load_header_fields();
    // Takes the entries over into the statement; throws ConversionError at the first
    // entry that cannot be read, the entries before it already taken over.
    void _apply_header_fields();
    void _refresh_table(std::optional<std::size_t> select = std::nullopt);
    // Colours the doubtful cells and header entries and the missing ones, with the reason
    // as their tooltip.
    void _mark_doubts();
    // The amount proposal the button applies: the selected row's, else the one that
    // explains the totals.
    std::optional<AmountProposal> _current_proposal() const;
    void _update_proposal_button();
    void _apply_proposal();
    // Points the page view at where a header entry's value was read.
    void _show_header_place(std::string_view key);
    // Outlines a box of an OCR page image; clears the place when the page is not one read.
    void _show_ocr_place(int page, const OcrBox& box);
    // Whether the header field (JSON key) is one the reading did not find and the user has
    // not filled in yet.
    bool _is_missing(std::string_view key) const;
    void _save();
    void _close();
    void _show_status(const QString& text, const QString& style);
    // _show_status below the line that says where the loaded statement was read from.
    void _show_loaded_status(const std::string& text, const QString& style);

    // Position of the first selected table row (in table order), if a row is selected.
    std::optional<std::size_t> selected_position() const;
    // The selected position, or none after telling the user to select a row first.
    std::optional<std::size_t> selected_position_or_ask();
    // A transaction row was selected: points the page view at where the transaction stands
    // on its page, when that is known.
    void _show_transaction_place(std::size_t row);
    void _edit_selected_transaction();
    void _add_transaction();
    void _delete_selected_transaction();
    void _open_transaction_dialog(const Transaction& transaction,
                                  std::optional<std::size_t> position);
    // The dialog was saved with a readable transaction: store it and show the change.
    void _transaction_saved(const Transaction& transaction, std::optional<std::size_t> position);

    Dialogs& dialogs_;
    const std::filesystem::path source_;
    const std::filesystem::path target_dir_;
    const OutputFormat output_format_;
    SavedCallback on_saved_;
    // Readings put in place of the real ones (tests); empty: the PDF's own.
    TextSource ocr_source_;
    TextSource text_layer_source_;
    // The password the user gave for this PDF, kept only while the editor is open.
    std::string password_;
    int password_asks_ = 0;  // questions since the last successful load
    editor::ReadingOrder last_order_ = editor::ReadingOrder::TextLayerFirst;
    std::shared_ptr<LoadEvents> load_events_;
    std::optional<Statement> statement_;
    std::size_t page_count_ = 0;
    // What the last load read, for reading it again with another layout.
    std::optional<editor::EditorReading> reading_;
    // Where each transaction of statement_ stands on its page (kept in step with it) and
    // where the header fields were read.
    editor::ReadingPlaces places_;
    std::vector<std::string> missing_fields_;
    // What the comparison of the scan's readings named to check and the user has not
    // changed yet (see editor::settle_reading_doubts).
    std::vector<DoubtfulField> reading_doubts_;
    StatementDoubts doubts_;
    std::optional<AmountProposal> explaining_;
    bool edited_ = false;  // the user changed a transaction since the load
    std::map<std::string, std::unique_ptr<TextValue>> header_vars_;
    bool closed_ = false;
    QString status_style_;

    QComboBox* layout_choice_ = nullptr;
    QTreeWidget* table_ = nullptr;
    PageView* page_view_ = nullptr;
    QPlainTextEdit* status_view_ = nullptr;
    QPushButton* reload_button_ = nullptr;
    QPushButton* edit_button_ = nullptr;
    QPushButton* add_button_ = nullptr;
    QPushButton* delete_button_ = nullptr;
    QPushButton* check_button_ = nullptr;
    QPushButton* proposal_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QTimer poll_timer_;
};

}  // namespace vyp
