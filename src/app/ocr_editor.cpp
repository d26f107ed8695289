/*
 * Runs the window in which a user compares a statement read from a PDF with its page and corrects
 * it. A load runs on a worker thread and puts one event into a queue, which a timer polls on the
 * window thread; a successful event fills the statement, its places on the page and its doubts.
 * Edits change the statement, then rebuild the table and run the check, which marks doubtful cells
 * and decides whether saving is allowed. Transactions, their places and the row numbers in the
 * doubts share one index, so an insertion or deletion must adjust all three.
 */
#include "app/ocr_editor.h"

#include <QBrush>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <functional>
#include <string_view>
#include <utility>

#include "app/background.h"
#include "app/batch.h"
#include "app/editor_format.h"
#include "app/editor_load.h"
#include "app/page_view.h"
#include "app/tab_order.h"
#include "app/transaction_dialog.h"
#include "core/errors.h"
#include "core/statement_doubts.h"
#include "core/text.h"
#include "layouts/registry.h"
#include "output/files.h"
#include "output/formats.h"

namespace vyp {
namespace {

// The length is passed along because a string_view need not end in a null byte.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString qpath(const std::filesystem::path& path) {
    return QString::fromStdString(path_to_utf8(path));
}

// The table row's item identifier: the transaction's position in the list.
constexpr int POSITION_ROLE = Qt::UserRole;

// The info style keeps the base font and other styles use 11 point bold; _build_status measures
// the height of the status view with the latter.
QFont status_font(const QFont& base, const QString& style) {
    QFont font = base;
    if (style != QStringLiteral("info")) {
        font.setPointSize(11);
        font.setBold(true);
    }
    return font;
}

// A style other than "ok" and "error" falls back to the neutral colour of "info".
QColor status_colour(const QString& style) {
    if (style == QStringLiteral("ok")) {
        return QColor(0x16, 0x72, 0x3a);
    }
    if (style == QStringLiteral("error")) {
        return QColor(0xa1, 0x26, 0x22);
    }
    return QColor(0x30, 0x34, 0x3a);
}

// What a load does on the worker thread; never throws.
LoadEvent load_statement(const editor::TextReaders& readers, const std::filesystem::path& source,
                         editor::ReadingOrder order, const std::string& password) {
    try {
        editor::EditorReading reading = editor::read_statement(source, readers, order, password);
        editor::ReadingPlaces places = editor::places_of(reading);
        return LoadOk{std::move(reading), std::move(places)};
    } catch (const PdfLocked& locked) {
        // A locked PDF keeps its own branch: the flag makes _poll_ocr_load ask for a password, and
        // password_given is passed on to that question. Other failures become plain message text.
        return LoadError{locked.what(), true, locked.password_given()};
    } catch (...) {
        return LoadError{failure_message(std::current_exception())};
    }
}

// Cells and entries the user should look at, and entries the reading left empty.
const QColor DOUBT_COLOUR(0xff, 0xe7, 0xa8);
const QColor MISSING_COLOUR(0xfb, 0xd5, 0xd3);

// The dark text colour goes with the light backgrounds; with a light text colour from the system
// palette the entry would be hard to read.
QString entry_style(const QColor& colour) {
    return QStringLiteral("QLineEdit { background: %1; color: #1f2328; }").arg(colour.name());
}

}  // namespace

OcrEditor::OcrEditor(QWidget* main_window, Dialogs& dialogs, std::filesystem::path source_pdf,
                     std::filesystem::path output_dir, OutputFormat format, SavedCallback saved,
                     TextSource ocr_source, TextSource text_layer_source)
    : QWidget(main_window, Qt::Window),
      dialogs_(dialogs),
      source_(std::move(source_pdf)),
      target_dir_(std::move(output_dir)),
      output_format_(format),
      on_saved_(std::move(saved)),
      ocr_source_(std::move(ocr_source)),
      text_layer_source_(std::move(text_layer_source)) {
    // The values come first because _build_header_fields fetches them with header_vars_.at(),
    // which throws for a key that is not there.
    for (const auto& field : editor::HEADER_FIELDS) {
        auto value = std::make_unique<TextValue>();
        value->setObjectName(qs(field.key));
        header_vars_.emplace(std::string(field.key), std::move(value));
    }
    // Single shot, so polling ends by itself: a poll that finds the queue empty starts the timer
    // again, and one that takes an event does not.
    poll_timer_.setSingleShot(true);
    poll_timer_.setInterval(POLL_INTERVAL_MS);
    connect(&poll_timer_, &QTimer::timeout, this, &OcrEditor::_poll_ocr_load);
    // Creates the page view, the table and the status view, which open() and _start_load() below
    // already use.
    _build();
    page_view_->open(source_);
    _start_load(editor::ReadingOrder::TextLayerFirst);
}

OcrEditor::~OcrEditor() = default;

QSize editor_window_size(QSize available) {
    // The frame's title bar lies within the available area too.
    constexpr int TITLE_BAR = 40;
    if (available.isEmpty()) {
        return OcrEditor::ROOMY_SIZE;
    }
    // The title bar is taken off first and the minimum applied last, so the minimum wins on a very
    // small screen. With 700 pixels of available height, at most 660 are left for the window
    // before the minimum is considered.
    return OcrEditor::ROOMY_SIZE.boundedTo(available - QSize(0, TITLE_BAR))
        .expandedTo(OcrEditor::MINIMUM_SIZE);
}

void OcrEditor::_build() {
    setObjectName(QStringLiteral("ocr_editor"));
    // Closing deletes the window, so a plain pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ruční oprava OCR – ") + qpath(source_.filename()));
    // The window is sized for the screen its parent stands on. When no screen is found, the empty
    // QSize makes editor_window_size return ROOMY_SIZE.
    const QScreen* screen =
        parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    resize(editor_window_size(screen != nullptr ? screen->availableGeometry().size() : QSize()));
    setMinimumSize(MINIMUM_SIZE);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(0);

    // 1. Heading.
    auto* heading = new QLabel(QStringLiteral("Ruční oprava rozpoznaných údajů"));
    heading->setObjectName(QStringLiteral("heading"));
    QFont heading_font = heading->font();
    heading_font.setPointSize(15);
    heading_font.setBold(true);
    heading->setFont(heading_font);
    column->addWidget(heading);

    // 2. Source and output.
    auto* paths =
        new QLabel(QStringLiteral("Soubor: ") + qpath(source_) + QStringLiteral("\nVýstup: ") +
                   qs(format_name(output_format_)) + QStringLiteral(" → ") + qpath(target_dir_));
    paths->setObjectName(QStringLiteral("paths"));
    paths->setWordWrap(true);
    paths->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addSpacing(2);
    column->addWidget(paths);
    column->addSpacing(6);

    // 3. Hint.
    auto* hint = new QLabel(QStringLiteral(
        "Porovnejte údaje se stránkou PDF vpravo. Vybranou transakci opravíte dvojklikem, "
        "klávesou Enter nebo F2, klávesou Delete ji odstraníte."));
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(6);

    // 4. Header fields.
    column->addWidget(_build_header_fields());
    column->addSpacing(8);

    // 5. The transactions and the totals check on the left, the page of the PDF on the right;
    // the user moves the border between them.
    auto* left = new QWidget;
    auto* left_column = new QVBoxLayout(left);
    left_column->setContentsMargins(0, 0, 0, 0);
    left_column->setSpacing(8);
    left_column->addWidget(_build_table(), 1);
    left_column->addWidget(_build_status());
    auto* page_frame = new QGroupBox(QStringLiteral("Stránka PDF"));
    auto* page_box = new QVBoxLayout(page_frame);
    page_box->setContentsMargins(6, 6, 6, 6);
    // Assigned after the header entries have been built, which is why _show_header_place tests the
    // pointer for null.
    page_view_ = new PageView;
    page_box->addWidget(page_view_);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("splitter"));
    // Neither side can be dragged down to nothing, so the table and the page both stay in view.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(left);
    splitter->addWidget(page_frame);
    // Width gained or lost when the window is resized is shared 3 to 2. The starting split comes
    // from setSizes below, whose numbers QSplitter scales to the width it really has.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // The table gets the larger share; the page is fitted to its width.
    splitter->setSizes({880, 580});
    column->addWidget(splitter, 1);
    column->addSpacing(10);

    // 6. Buttons.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The lambda refers to the local layout and must not outlive _build. The action is moved into
    // the connection, which ends with the button or this window.
    auto button = [&buttons, this](const QString& text, const char* name,
                                   std::function<void()> action) {
        auto* created = new QPushButton(text);
        created->setObjectName(QString::fromLatin1(name));
        created->setAutoDefault(false);
        connect(created, &QPushButton::clicked, this, std::move(action));
        buttons->addWidget(created);
        return created;
    };
    reload_button_ =
        button(QStringLiteral("Načíst OCR znovu"), "reload_button", [this] { _confirm_reload(); });
    edit_button_ = button(QStringLiteral("Upravit vybranou transakci…"), "edit_button",
                          [this] { _edit_selected_transaction(); });
    add_button_ =
        button(QStringLiteral("Přidat transakci…"), "add_button", [this] { _add_transaction(); });
    delete_button_ = button(QStringLiteral("Odstranit transakci"), "delete_button",
                            [this] { _delete_selected_transaction(); });
    proposal_button_ =
        button(QStringLiteral("Použít návrh"), "proposal_button", [this] { _apply_proposal(); });
    check_button_ =
        button(QStringLiteral("Zkontrolovat"), "check_button", [this] { check_statement(); });
    save_button_ = button(QStringLiteral("Vytvořit výstup"), "save_button", [this] { _save(); });
    buttons->addStretch();
    close_button_ = button(QStringLiteral("Zavřít"), "close_button", [this] { _close(); });
    column->addLayout(buttons);
    // Both calls need the finished window: the first touches the buttons and the layout choice,
    // the second names widgets by their object names. A widget renamed above has to be renamed in
    // _set_tab_order too.
    _set_action_buttons(false);
    _set_tab_order();
}

QWidget* OcrEditor::_build_header_fields() {
    // Four label–entry pairs per row.
    auto* header_frame = new QGroupBox(QStringLiteral("Údaje výpisu"));
    header_frame->setObjectName(QStringLiteral("header_fields"));
    auto* grid = new QGridLayout(header_frame);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(6);
    const int char_width = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (std::size_t i = 0; i < editor::HEADER_FIELDS.size(); ++i) {
        const auto& field = editor::HEADER_FIELDS[i];
        // Each field takes two grid columns, its label and its entry: i = 5 gives row 1, label
        // column 2 and entry column 3.
        const int row = static_cast<int>(i / 4);
        const int label_column = static_cast<int>(2 * (i % 4));
        auto* label = new QLabel(qs(field.label));
        label->setObjectName(QStringLiteral("label_") + qs(field.key));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setContentsMargins(8, 0, 4, 0);
        auto* entry = new QLineEdit;
        // The prefix and key together are how _set_tab_order, eventFilter and _mark_doubts find
        // this entry, so the form of the name must stay the same in all of them.
        entry->setObjectName(QStringLiteral("header_") + qs(field.key));
        // The full width where the window has room; three quarters of it still show a
        // date, an amount or an account whole on the smallest window.
        entry->setMinimumWidth(char_width * field.width_chars * 3 / 4 + 8);
        label->setBuddy(entry);
        // The rest of the editor sets and reads the text through this value: _load_header_fields
        // writes it and _apply_header_fields reads it back.
        header_vars_.at(std::string(field.key))->bind(entry);
        // Lets eventFilter notice the focus arriving, so that the page shows where the field was
        // read.
        entry->installEventFilter(this);
        grid->addWidget(label, row, label_column);
        grid->addWidget(entry, row, label_column + 1);
    }
    // The bank layout the text was read with; another one reads it again.
    const int last = static_cast<int>(editor::HEADER_FIELDS.size());
    auto* layout_label = new QLabel(QStringLiteral("Banka"));
    layout_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout_label->setContentsMargins(8, 0, 4, 0);
    layout_choice_ = new QComboBox;
    layout_choice_->setObjectName(QStringLiteral("layout_choice"));
    layout_choice_->setToolTip(
        QStringLiteral("Rozvržení banky, podle kterého byl text přečten. Jiná volba přečte "
                       "text znovu."));
    for (const LayoutRow& row : layout_registry()) {
        // The item carries its layout as a number. _take_reading and _choose_layout go by that
        // number and not by the row, so the order of the registry is free to change.
        layout_choice_->addItem(qs(row.bank), static_cast<int>(row.layout));
    }
    layout_choice_->setEnabled(false);
    layout_label->setBuddy(layout_choice_);
    // The signal activated comes from the user's choice and not from setCurrentIndex, so putting
    // the index back in code does not start another reading.
    connect(layout_choice_, &QComboBox::activated, this, &OcrEditor::_choose_layout);
    // The choice takes the slot after the last field: after 10 fields, for example, the label
    // would stand in row 2, column 4, and the box in column 5.
    grid->addWidget(layout_label, last / 4, 2 * (last % 4));
    grid->addWidget(layout_choice_, last / 4, 2 * (last % 4) + 1);
    for (int c = 0; c < 4; ++c) {
        grid->setColumnStretch(2 * c, 0);
        grid->setColumnStretch(2 * c + 1, 1);
    }
    return header_frame;
}

QWidget* OcrEditor::_build_table() {
    auto* table_frame = new QGroupBox(QStringLiteral("Transakce"));
    auto* table_box = new QVBoxLayout(table_frame);
    table_box->setContentsMargins(6, 6, 6, 6);
    table_ = new QTreeWidget;
    table_->setObjectName(QStringLiteral("transactions"));
    table_->setRootIsDecorated(false);
    table_->setItemsExpandable(false);
    table_->setUniformRowHeights(true);
    // Several rows can be selected, yet the actions work on one of them, the topmost (see
    // selected_position).
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setColumnCount(static_cast<int>(editor::TRANSACTION_FIELDS.size()));
    QStringList headings;
    for (const auto& field : editor::TRANSACTION_FIELDS) {
        headings << qs(field.heading);
    }
    table_->setHeaderLabels(headings);
    QHeaderView* header = table_->header();
    header->setMinimumSectionSize(55);
    header->setStretchLastSection(false);
    // Keeps the user from dragging columns; moveSection below still works from code.
    header->setSectionsMovable(false);
    for (std::size_t c = 0; c < editor::TRANSACTION_FIELDS.size(); ++c) {
        const auto& field = editor::TRANSACTION_FIELDS[c];
        table_->setColumnWidth(static_cast<int>(c), field.column_width);
        if (field.right_aligned) {
            table_->headerItem()->setTextAlignment(static_cast<int>(c),
                                                   Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // The amounts the totals depend on stand right after the dates, where a table that
    // shares the window with the page shows them without scrolling.
    for (const std::string_view key : {"amount", "balance"}) {
        // Both keys must stand in TRANSACTION_FIELDS, because the position is computed from the
        // result directly.
        const auto field =
            std::find_if(editor::TRANSACTION_FIELDS.begin(), editor::TRANSACTION_FIELDS.end(),
                         [key](const auto& f) { return f.key == key; });
        const int logical = static_cast<int>(field - editor::TRANSACTION_FIELDS.begin());
        // Changes the visual order alone: cells, widths and doubts go on addressing columns by
        // their index in TRANSACTION_FIELDS. The amount moves to visual place 2 first, then the
        // balance to place 3.
        header->moveSection(header->visualIndex(logical), key == "amount" ? 2 : 3);
    }
    // Room for at least five rows below the headings; the table takes what the window gives.
    const int row_height = QFontMetrics(table_->font()).height() + 6;
    // The row height is estimated from the font, as there is no row yet to measure. With an
    // estimated height of 22 pixels, five rows add 110 to the heading and the frame.
    table_->setMinimumHeight(header->sizeHint().height() + 5 * row_height +
                             2 * table_->frameWidth());
    // An item view receives mouse events on its viewport and key events on itself, so eventFilter
    // has to be installed on both.
    table_->viewport()->installEventFilter(this);
    table_->installEventFilter(this);
    // With no row selected the page keeps the place it shows, but the button is refreshed in
    // either case, since the proposal on offer depends on the selection.
    connect(table_, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (const std::optional<std::size_t> row = selected_position()) {
            _show_transaction_place(*row);
        }
        _update_proposal_button();
    });
    table_box->addWidget(table_);
    return table_frame;
}

QWidget* OcrEditor::_build_status() {
    auto* status_frame = new QGroupBox(QStringLiteral("Stavová kontrola výpisu"));
    auto* status_box = new QVBoxLayout(status_frame);
    status_box->setContentsMargins(8, 6, 8, 6);
    status_view_ = new QPlainTextEdit;
    status_view_->setObjectName(QStringLiteral("status_view"));
    status_view_->setReadOnly(true);
    // Selectable and copyable after a click, but no stop for the Tab key.
    status_view_->setFocusPolicy(Qt::ClickFocus);
    status_view_->setFrameShape(QFrame::NoFrame);
    status_view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    status_view_->document()->setDocumentMargin(0);
    // Nine lines of the larger of the two styles: where the text came from, the totals
    // report and the row that explains its differences.
    const QFontMetrics status_metrics(status_font(font(), QStringLiteral("ok")));
    // The 8 matches the padding of 4 pixels above and below that _show_status sets, and 4 more are
    // added. A line spacing of 20 gives 9 * 20 + 12 = 192 pixels.
    status_view_->setFixedHeight(9 * status_metrics.lineSpacing() + 8 + 4);
    status_box->addWidget(status_view_);
    return status_frame;
}

void OcrEditor::_set_tab_order() {
    // Top to bottom: the header entries row by row, the table, the page's controls and the
    // page, then the buttons from left to right.
    QStringList names;
    for (const auto& field : editor::HEADER_FIELDS) {
        names << QStringLiteral("header_") + qs(field.key);
    }
    names << QStringLiteral("layout_choice") << QStringLiteral("transactions")
          << QStringLiteral("previous_page_button") << QStringLiteral("next_page_button")
          << QStringLiteral("zoom_out_button") << QStringLiteral("zoom_in_button")
          << QStringLiteral("fit_width_button") << QStringLiteral("page_scroll")
          << QStringLiteral("reload_button") << QStringLiteral("edit_button")
          << QStringLiteral("add_button") << QStringLiteral("delete_button")
          << QStringLiteral("proposal_button") << QStringLiteral("check_button")
          << QStringLiteral("save_button") << QStringLiteral("close_button");
    set_tab_order(*this, names);
}

// The close button is not in the list, so the window can be closed while a load is running. After
// a load _take_reading enables single buttons itself, because saving and the proposal depend on
// the check.
void OcrEditor::_set_action_buttons(bool enabled) {
    for (QPushButton* b : {reload_button_, edit_button_, add_button_, delete_button_,
                           proposal_button_, check_button_, save_button_}) {
        b->setEnabled(enabled);
    }
    layout_choice_->setEnabled(enabled);
}

// Replaces the whole status text. The style, "ok", "error" or "info", picks the font and the
// colour and is kept in status_style_.
void OcrEditor::_show_status(const QString& text, const QString& style) {
    status_style_ = style;
    status_view_->setReadOnly(false);
    status_view_->setFont(status_font(font(), style));
    status_view_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: none; padding: 4px 6px; color: %1; }")
            .arg(status_colour(style).name()));
    status_view_->setPlainText(text);
    status_view_->setReadOnly(true);
}

// Needs a loaded statement, which it dereferences without a test; check_statement, its caller,
// returns early when there is none.
void OcrEditor::_show_loaded_status(const std::string& text, const QString& style) {
    _show_status(QString::fromStdString(editor::loaded_status(*statement_, text)), style);
}

void OcrEditor::_confirm_reload() {
    // The question comes whenever a statement is loaded, edited or not. After a failed load there
    // is nothing to lose, and OCR starts at once.
    if (statement_ &&
        !dialogs_.message(this, MessageKind::Question, QStringLiteral("Načíst OCR znovu"),
                          QStringLiteral("Aktuální ruční úpravy tabulky budou nahrazeny novým "
                                         "OCR. Pokračovat?"))) {
        return;
    }
    // The button promises OCR, also for a PDF whose text layer was read.
    _start_load(editor::ReadingOrder::OcrOnly);
}

void OcrEditor::_start_load(editor::ReadingOrder order) {
    // Kept so that a load repeated with a password takes the same order.
    last_order_ = order;
    // Built anew for each load, so that the readers carry the current password. A source given to
    // the constructor then takes the place of the matching reader.
    editor::TextReaders readers = editor::pdf_text_readers(password_);
    if (ocr_source_) {
        readers.ocr = editor::ocr_reader_of_text(ocr_source_);
    }
    if (text_layer_source_) {
        readers.text_layer = text_layer_source_;
    }
    // The old state goes before the table is cleared: clearing drops the selection and so runs the
    // selection handler, which could enable the proposal button again from old doubts.
    statement_.reset();
    page_count_ = 0;
    reading_.reset();
    places_ = {};
    missing_fields_.clear();
    reading_doubts_.clear();
    doubts_ = {};
    explaining_.reset();
    page_view_->clear_place();
    _set_action_buttons(false);
    table_->clear();
    _show_status(QStringLiteral("Načítám a rozpoznávám PDF pomocí OCR…"), QStringLiteral("info"));
    // A fresh queue per load: the worker holds it, never the window, which may be gone
    // before the worker ends.
    load_events_ = std::make_shared<LoadEvents>();
    // The captures are copies, so a password entered later does not reach a load under way. A load
    // that has been replaced still fills its own queue, which is no longer polled, so a late
    // result cannot overwrite a newer one.
    start_background_thread(
        [queue = load_events_, readers = std::move(readers), pdf = source_, order,
         password = password_] { queue->put(load_statement(readers, pdf, order, password)); });
    poll_timer_.start();
}

void OcrEditor::_poll_ocr_load() {
    // The object lives on for a moment after _close, until the event loop deletes it; a poll
    // arriving then must do nothing.
    if (closed_) {
        return;
    }
    std::optional<LoadEvent> event = load_events_->try_take();
    if (!event) {
        poll_timer_.start();
        return;
    }
    // Enabled after a failure too, so that the user can try OCR again. A repeated load with a
    // password switches it off once more in _start_load.
    reload_button_->setEnabled(true);
    if (const auto* failure = std::get_if<LoadError>(&*event)) {
        // On true a new load is running and has set its own status, which must not be overwritten
        // here. When the user declines or the attempts are used up, the lock is reported like
        // another failure.
        if (failure->locked && _ask_password_and_reload(*failure)) {
            return;
        }
        _show_status(QStringLiteral("OCR nelze převést do strukturovaných údajů:\n") +
                         QString::fromStdString(failure->message),
                     QStringLiteral("error"));
        return;
    }
    // A successful load clears the count, so that a later locked load gets the full number of
    // attempts.
    password_asks_ = 0;
    auto& loaded = std::get<LoadOk>(*event);
    _take_reading(std::move(loaded.reading), std::move(loaded.places));
}

// Shared by a finished load and a new choice of bank. The statement, missing fields and doubts are
// copied out because edits change them, while reading_ keeps them as they were read.
void OcrEditor::_take_reading(editor::EditorReading reading, editor::ReadingPlaces places) {
    statement_ = reading.statement;
    page_count_ = reading.page_count;
    places_ = std::move(places);
    missing_fields_ = reading.missing_fields;
    reading_doubts_ = reading.doubtful;
    edited_ = false;
    layout_choice_->setCurrentIndex(layout_choice_->findData(static_cast<int>(reading.layout)));
    // The move must follow the lines above, which still read from `reading`. The text and layout
    // kept here serve _choose_layout and the search for unread movements.
    reading_ = std::move(reading);
    page_view_->clear_place();
    // The entries must be filled before check_statement, which writes their texts back into the
    // statement; texts left from an earlier reading would overwrite the new values.
    _load_header_fields();
    _refresh_table();
    // The save and proposal buttons are missing here because check_statement below sets them by
    // its result.
    for (QPushButton* b : {edit_button_, add_button_, delete_button_, check_button_}) {
        b->setEnabled(true);
    }
    layout_choice_->setEnabled(true);
    check_statement();
}

void OcrEditor::_choose_layout(int index) {
    if (!reading_) {
        return;
    }
    const auto layout = static_cast<Layout>(layout_choice_->itemData(index).toInt());
    // The signal also comes when the user picks the bank already shown; reading again would then
    // throw the edits away for nothing.
    if (layout == reading_->layout) {
        return;
    }
    const QString bank = layout_choice_->itemText(index);
    if (edited_ &&
        !dialogs_.message(this, MessageKind::Question, QStringLiteral("Změnit banku"),
                          QStringLiteral("Text bude přečten znovu podle rozvržení banky %1 a "
                                         "ruční úpravy tabulky budou ztraceny. Pokračovat?")
                              .arg(bank))) {
        // The box already shows the new bank when this slot runs, so a refusal has to put back the
        // one the text was read with.
        layout_choice_->setCurrentIndex(
            layout_choice_->findData(static_cast<int>(reading_->layout)));
        return;
    }
    try {
        // Reading and places are complete before _take_reading changes a member, so a text that
        // cannot be read with the new layout leaves the current statement and its edits in place.
        // places_of must run before `again` is moved.
        editor::EditorReading again = editor::read_with_layout(*reading_, layout);
        editor::ReadingPlaces places = editor::places_of(again);
        _take_reading(std::move(again), std::move(places));
    } catch (...) {
        layout_choice_->setCurrentIndex(
            layout_choice_->findData(static_cast<int>(reading_->layout)));
        dialogs_.message(
            this, MessageKind::Error, QStringLiteral("Text nelze přečíst"),
            QStringLiteral("Podle rozvržení banky %1 text přečíst nelze:\n").arg(bank) +
                QString::fromStdString(failure_message(std::current_exception())));
    }
}

// Returns true when a new load was started. With a limit of 3, for example, three locked loads
// each bring a question and the fourth returns false and sets the count back to 0, so that a
// reload by the user asks afresh.
bool OcrEditor::_ask_password_and_reload(const LoadError& failure) {
    if (password_asks_ == PASSWORD_ATTEMPTS) {
        password_asks_ = 0;
        return false;
    }
    ++password_asks_;
    const std::optional<PasswordAnswer> answer = dialogs_.ask_password(
        this, qpath(source_.filename()), failure.password_given, PasswordContext::Editor);
    if (!answer) {
        password_asks_ = 0;
        return false;
    }
    // Stays in the window, so a later reload opens the PDF without asking again.
    password_ = answer->password;
    // The page view opens the PDF by itself and needs the password as well as the readers.
    page_view_->open(source_, password_);
    _start_load(last_order_);
    return true;
}

void OcrEditor::_load_header_fields() {
    if (!statement_) {
        return;
    }
    for (const auto& field : editor::HEADER_FIELDS) {
        // A missing field is shown blank, not with the value the statement holds for it, since the
        // reading did not find one. _apply_header_fields in turn takes a blank entry as not filled
        // in yet.
        const bool missing = _is_missing(field.key);
        header_vars_.at(std::string(field.key))
            ->set(missing
                      ? QString()
                      : QString::fromStdString(editor::header_field_text(*statement_, field.key)));
    }
}

// Takes the entries over into the statement in the order of HEADER_FIELDS. An exception from
// apply_header_field ends the loop: the fields before it are already applied, those after it keep
// their old values.
void OcrEditor::_apply_header_fields() {
    if (!statement_) {
        throw ConversionError("Výpis není načten.");
    }
    for (const auto& field : editor::HEADER_FIELDS) {
        const std::string text = header_vars_.at(std::string(field.key))->utf8();
        const auto missing = std::find(missing_fields_.begin(), missing_fields_.end(), field.key);
        if (missing != missing_fields_.end()) {
            // A field the reading did not find counts once the user has filled it in.
            if (trim(text).empty()) {
                continue;
            }
            // Applied before the key is erased, so a text refused with an exception leaves the
            // field on the missing list. After the erase the iterator is no longer valid, hence
            // the immediate continue.
            editor::apply_header_field(*statement_, field.key, text);
            missing_fields_.erase(missing);
            continue;
        }
        // Compared before the value is applied, as afterwards the new value would be compared with
        // itself. A doubt is settled by a changed text alone, so a check without typing leaves the
        // marks where they are.
        const bool changed = text != editor::header_field_text(*statement_, field.key);
        editor::apply_header_field(*statement_, field.key, text);
        if (changed) {
            editor::settle_reading_doubts(reading_doubts_, std::nullopt, field.key);
        }
    }
}

// Rebuilds the rows from the statement, so that the position stored in each row matches the list
// again after an insertion or deletion. New rows carry no marks; the callers run check_statement
// afterwards, which sets them.
void OcrEditor::_refresh_table(std::optional<std::size_t> select) {
    table_->clear();
    if (!statement_) {
        return;
    }
    QTreeWidgetItem* selected = nullptr;
    for (std::size_t i = 0; i < statement_->transactions.size(); ++i) {
        QStringList cells;
        for (const std::string& cell : editor::table_cells(statement_->transactions[i])) {
            cells << QString::fromStdString(cell);
        }
        auto* item = new QTreeWidgetItem(cells);
        // Stored as text and read back with toULongLong in _mark_doubts and selected_position.
        item->setData(0, POSITION_ROLE, QString::number(i));
        for (std::size_t c = 0; c < editor::TRANSACTION_FIELDS.size(); ++c) {
            if (editor::TRANSACTION_FIELDS[c].right_aligned) {
                item->setTextAlignment(static_cast<int>(c), Qt::AlignRight | Qt::AlignVCenter);
            }
        }
        table_->addTopLevelItem(item);
        if (select && *select == i) {
            selected = item;
        }
    }
    if (selected) {
        // Selecting the row runs the selection handler, which shows its place on the page. Callers
        // therefore bring places_ in line with the list before they refresh the table.
        table_->setCurrentItem(selected, 0,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table_->scrollToItem(selected);
    }
}

// The one way in which saving becomes allowed: the save button goes off first and comes on again
// only when the header is valid, no field is missing and the totals agree. The return value tells
// the same to _save.
bool OcrEditor::check_statement() {
    if (!statement_) {
        return false;
    }
    save_button_->setEnabled(false);
    // Held back instead of returned at once, so that the doubts are worked out and marked even
    // when a header entry is invalid.
    std::optional<std::string> header_error;
    try {
        _apply_header_fields();
    } catch (const ConversionError& error) {
        header_error = error.what();
    }
    // Marked again on every check: rows may have moved since the last one.
    const bool opening_known = !_is_missing("opening_balance");
    // Follows _apply_header_fields, which may just have settled a header doubt or taken the
    // opening balance off the missing list.
    doubts_ =
        editor::editor_doubts(*statement_, places_.transactions, opening_known, reading_doubts_);
    explaining_.reset();
    // An amount that would explain the totals is not sought while a header entry is invalid,
    // because the statement then lacks what the user typed.
    if (!header_error) {
        explaining_ = amount_explaining_totals(*statement_, doubts_);
    }
    // The marks and the button read doubts_ and explaining_, so both must be up to date by now.
    _mark_doubts();
    _update_proposal_button();
    if (header_error) {
        _show_loaded_status("Údaje výpisu nejsou platné:\n" + *header_error,
                            QStringLiteral("error"));
        return false;
    }
    // These lines go below the missing fields or the totals report; a header error is shown
    // without them.
    const std::string unread =
        reading_ ? editor::unread_movements_text(unread_movement_lines(*statement_, reading_->text))
                 : std::string();
    const auto with_unread = [&](std::string text) {
        return unread.empty() ? text : text + "\n" + unread;
    };
    // Ends the check before the totals, since comparing sums with a header value that was not
    // found would tell the user nothing.
    if (!missing_fields_.empty()) {
        _show_loaded_status(with_unread(editor::missing_fields_report(missing_fields_)),
                            QStringLiteral("error"));
        return false;
    }
    editor::TotalsReport report;
    try {
        report = editor::totals_report(*statement_, page_count_);
    } catch (...) {
        // Amounts too large to add up, say: the window stays and tells why.
        _show_loaded_status("Součty nelze spočítat:\n" + failure_message(std::current_exception()),
                            QStringLiteral("error"));
        return false;
    }
    std::string text = report.text;
    if (explaining_) {
        text += "\n" + editor::explanation_line(*statement_, *explaining_);
    }
    _show_loaded_status(with_unread(text),
                        report.ok ? QStringLiteral("ok") : QStringLiteral("error"));
    save_button_->setEnabled(report.ok);
    return report.ok;
}

// Sets or clears the mark of each cell and entry, so it can run again over rows marked by an
// earlier check. When several doubts name the same field, the first one found gives the tooltip.
void OcrEditor::_mark_doubts() {
    for (int row = 0; row < table_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = table_->topLevelItem(row);
        const std::size_t position = item->data(0, POSITION_ROLE).toString().toULongLong();
        for (std::size_t c = 0; c < editor::TRANSACTION_FIELDS.size(); ++c) {
            const std::string_view key = editor::TRANSACTION_FIELDS[c].key;
            const auto doubt = std::find_if(doubts_.fields.begin(), doubts_.fields.end(),
                                            [&](const DoubtfulField& f) {
                                                return f.transaction == position && f.field == key;
                                            });
            const int column = static_cast<int>(c);
            if (doubt == doubts_.fields.end()) {
                // An empty QVariant removes the colour of an earlier check and brings back the
                // table's own background.
                item->setData(column, Qt::BackgroundRole, QVariant());
                item->setToolTip(column, QString());
                continue;
            }
            item->setBackground(column, QBrush(DOUBT_COLOUR));
            item->setToolTip(column, QString::fromStdString(editor::doubt_tooltip(
                                         *statement_, *doubt, doubts_.proposals)));
        }
        // A sign at the row's start: a marked cell may be out of sight to the right.
        const std::string line = editor::row_doubts_line(doubts_.fields, position);
        if (line.empty()) {
            item->setIcon(0, QIcon());
        } else {
            item->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
            // The loop above has just set or emptied this tooltip, so the row's line is added to
            // fresh text and does not pile up from check to check.
            const QString own = item->toolTip(0);
            item->setToolTip(0, (own.isEmpty() ? QString() : own + QStringLiteral("\n")) +
                                    QString::fromStdString(line));
        }
    }
    for (const auto& field : editor::HEADER_FIELDS) {
        auto* entry = findChild<QLineEdit*>(QStringLiteral("header_") + qs(field.key));
        const bool missing = _is_missing(field.key);
        const auto doubt = std::find_if(
            doubts_.fields.begin(), doubts_.fields.end(),
            [&](const DoubtfulField& f) { return !f.transaction && f.field == field.key; });
        // A field can be missing and doubtful at once; the missing mark then wins, because there
        // is no value yet to doubt.
        if (missing) {
            entry->setStyleSheet(entry_style(MISSING_COLOUR));
            entry->setToolTip(QStringLiteral(
                "Údaj se ve výpisu nepodařilo najít. Doplňte jej podle stránky PDF."));
        } else if (doubt != doubts_.fields.end()) {
            entry->setStyleSheet(entry_style(DOUBT_COLOUR));
            entry->setToolTip(QString::fromStdString(doubt->reason));
        } else {
            entry->setStyleSheet(QString());
            entry->setToolTip(QString());
        }
    }
}

// The proposal for the selected row comes first. Without one, the amount that explains the totals
// is offered whichever row it belongs to: with row 2 selected, the proposal may well change row 7.
std::optional<AmountProposal> OcrEditor::_current_proposal() const {
    if (!statement_) {
        return std::nullopt;
    }
    if (const std::optional<std::size_t> row = selected_position()) {
        for (const AmountProposal& proposal : doubts_.proposals) {
            if (proposal.transaction == *row) {
                return proposal;
            }
        }
    }
    return explaining_;
}

// Called after a change of selection and after each check of a loaded statement, because the
// proposal depends on both.
void OcrEditor::_update_proposal_button() {
    const std::optional<AmountProposal> proposal = _current_proposal();
    proposal_button_->setEnabled(proposal.has_value());
    proposal_button_->setToolTip(
        proposal ? QString::fromStdString(editor::proposal_text(*statement_, *proposal))
                 : QStringLiteral("Vyberte řádek, u kterého program navrhuje jinou částku."));
}

void OcrEditor::_apply_proposal() {
    const std::optional<AmountProposal> proposal = _current_proposal();
    // A proposal implies a loaded statement, since _current_proposal returns none without one; the
    // index still has to be tested against the list.
    if (!proposal || proposal->transaction >= statement_->transactions.size()) {
        return;
    }
    statement_->transactions[proposal->transaction].amount = proposal->amount;
    // The user has looked at the amount: OCR's doubt about it is settled.
    if (proposal->transaction < places_.transactions.size()) {
        // OCR's doubt can come from two stores, this confidence and reading_doubts_ below;
        // clearing just one could leave the amount marked. The size is tested because a text layer
        // has no places.
        places_.transactions[proposal->transaction].amount_confidence.reset();
    }
    editor::settle_reading_doubts(reading_doubts_, proposal->transaction, "amount");
    edited_ = true;
    _refresh_table(proposal->transaction);
    check_statement();
}

void OcrEditor::_show_header_place(std::string_view key) {
    if (page_view_ == nullptr) {
        return;  // focus moves while the window is still being built
    }
    const auto place = std::find_if(places_.header.begin(), places_.header.end(),
                                    [&](const FieldEvidence& f) { return f.field == key; });
    // Clearing matters here: otherwise the place of the field visited before would stay marked and
    // seem to belong to this one.
    if (place == places_.header.end()) {
        page_view_->clear_place();
        return;
    }
    _show_ocr_place(place->page, place->box);
}

void OcrEditor::_show_ocr_place(int page, const OcrBox& box) {
    if (!reading_ || !reading_->ocr || page < 1 ||
        page > static_cast<int>(reading_->ocr->pages.size())) {
        page_view_->clear_place();
        return;
    }
    // Pages are counted from 1 and the vector from 0, so page 3 takes pages[2]. The resolution
    // goes along because the box is measured on the recognised page and not on the page as
    // displayed.
    page_view_->show_place(page, QRect(box.left, box.top, box.width, box.height),
                           reading_->ocr->pages[static_cast<std::size_t>(page - 1)].dpi);
}

bool OcrEditor::_is_missing(std::string_view key) const {
    return std::find(missing_fields_.begin(), missing_fields_.end(), key) != missing_fields_.end();
}

void OcrEditor::_save() {
    // Checked again because the user may have typed into a header entry since the last check; the
    // check also takes these texts over into the statement that is written.
    if (!check_statement()) {
        dialogs_.message(this, MessageKind::Warning, QStringLiteral("Výpis nesedí"),
                         QStringLiteral("Výstup lze vytvořit až poté, co budou součty v pořádku."));
        return;
    }
    std::filesystem::path written;
    try {
        // A failure leaves the window open with the edits intact, so the user can try to save
        // again.
        written = write_statement(*statement_, target_dir_, output_format_);
    } catch (...) {
        dialogs_.message(this, MessageKind::Error, QStringLiteral("Výstup se nepodařilo uložit"),
                         QString::fromStdString(failure_message(std::current_exception())));
        return;
    }
    // The callback may be empty. It is told of the file before the message box appears, not after
    // the user has answered it.
    if (on_saved_) {
        on_saved_(ConversionResult{.written = written,
                                   .transaction_count = statement_->transactions.size(),
                                   .used_ocr = statement_->used_ocr,
                                   .doubtful = {}});
    }
    dialogs_.message(this, MessageKind::Information, QStringLiteral("Výstup vytvořen"),
                     QStringLiteral("Soubor byl uložen:\n") + qpath(written));
}

// Reached from the close button and from closeEvent. deleteLater leaves the deletion to the event
// loop, because this code runs inside a handler of the window or of its button. A worker still
// running keeps its queue through its own share.
void OcrEditor::_close() {
    closed_ = true;
    poll_timer_.stop();
    hide();
    deleteLater();
}

void OcrEditor::closeEvent(QCloseEvent* event) {
    // Closing by the window frame takes the same path as the button, so the timer is stopped there
    // too.
    event->accept();
    _close();
}

bool OcrEditor::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps these keys from the table, which would otherwise handle them in its own
    // way as well; other keys still reach it for moving about.
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_F2:
                _edit_selected_transaction();
                return true;
            case Qt::Key_Delete:
                _delete_selected_transaction();
                return true;
            default:
                break;
        }
    }
    if (event->type() == QEvent::FocusIn &&
        watched->objectName().startsWith(QStringLiteral("header_"))) {
        // Cuts off the seven characters of the prefix: "header_opening_balance" gives
        // "opening_balance". The event is passed on afterwards, so the entry takes the focus as
        // usual.
        _show_header_place(watched->objectName().mid(7).toStdString());
    }
    // The pointer is tested first because the header entries, built before the table, already send
    // their events through this filter.
    if (table_ != nullptr && watched == table_->viewport() &&
        event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        _edit_selected_transaction();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The selected items need not come in the order of the rows, so the lowest position is searched
// for: with positions 4 and 2 selected the result is 2. Nothing is returned when no row is
// selected.
std::optional<std::size_t> OcrEditor::selected_position() const {
    std::optional<std::size_t> first;
    for (QTreeWidgetItem* item : table_->selectedItems()) {
        const std::size_t position = item->data(0, POSITION_ROLE).toString().toULongLong();
        if (!first || position < *first) {
            first = position;
        }
    }
    return first;
}

// For actions the user has asked for, where silence would be puzzling; the selection handler uses
// selected_position, which shows no message.
std::optional<std::size_t> OcrEditor::selected_position_or_ask() {
    const std::optional<std::size_t> position = selected_position();
    if (!position) {
        dialogs_.message(this, MessageKind::Information, QStringLiteral("Vyberte transakci"),
                         QStringLiteral("Nejprve vyberte řádek v tabulce."));
    }
    return position;
}

void OcrEditor::_show_transaction_place(std::size_t row) {
    const std::vector<TransactionEvidence>& places = places_.transactions;
    // A text layer gives no places, and a transaction added by hand has a place without lines. In
    // both cases the mark of the row shown before must go.
    if (row >= places.size() || places[row].lines.empty()) {
        page_view_->clear_place();
        return;
    }
    // A movement may take several lines on the page; one box around them is shown.
    _show_ocr_place(places[row].page, bounding_box(places[row].lines));
}

void OcrEditor::_edit_selected_transaction() {
    if (!statement_) {
        return;
    }
    const std::optional<std::size_t> position = selected_position_or_ask();
    if (!position) {
        return;
    }
    // The position travels through the dialog and back to _transaction_saved, which replaces the
    // transaction there.
    _open_transaction_dialog(statement_->transactions.at(*position), position);
}

void OcrEditor::_add_transaction() {
    if (!statement_) {
        return;
    }
    // Without a position _transaction_saved inserts the transaction instead of replacing one.
    _open_transaction_dialog(editor::new_transaction(*statement_), std::nullopt);
}

void OcrEditor::_delete_selected_transaction() {
    if (!statement_) {
        return;
    }
    const std::optional<std::size_t> position = selected_position_or_ask();
    if (!position) {
        return;
    }
    auto& transactions = statement_->transactions;
    // Refers into the list and must not be used after remove_transaction below; it serves the
    // question alone.
    const Transaction& doomed = transactions.at(*position);
    const QString question = QStringLiteral("Opravdu odstranit transakci %1 v částce %2?")
                                 .arg(QString::fromStdString(editor::date_text(doomed.date)),
                                      QString::fromStdString(editor::_plain_money(doomed.amount)));
    if (!dialogs_.message(this, MessageKind::Question, QStringLiteral("Odstranit transakci"),
                          question)) {
        return;
    }
    editor::remove_transaction(*statement_, *position);
    if (*position < places_.transactions.size()) {
        places_.transactions.erase(places_.transactions.begin() +
                                   static_cast<std::ptrdiff_t>(*position));
    }
    // The list, the places and the doubts must lose the row together. With position 3 removed, a
    // doubt about transaction 5 becomes one about transaction 4, matching its new place in the
    // list.
    editor::settle_reading_doubts(reading_doubts_, *position, {}, true);
    edited_ = true;
    std::optional<std::size_t> select;
    if (!transactions.empty()) {
        // Selects the row that moved up into the gap, or the new last one: removing position 4 of
        // 5 transactions leaves 4, and min(4, 3) selects 3.
        select = std::min(*position, transactions.size() - 1);
    }
    _refresh_table(select);
    check_statement();
}

void OcrEditor::_open_transaction_dialog(const Transaction& transaction,
                                         std::optional<std::size_t> position) {
    auto* dialog =
        new TransactionDialog(this, dialogs_, transaction, position,
                              [this](const Transaction& changed, std::optional<std::size_t> at) {
                                  _transaction_saved(changed, at);
                              });
    // show() returns at once and the result arrives later through the callback, which is why
    // _transaction_saved tests the statement and the position again.
    dialog->show();
}

void OcrEditor::_transaction_saved(const Transaction& transaction,
                                   std::optional<std::size_t> position) {
    if (!statement_) {
        return;
    }
    auto& transactions = statement_->transactions;
    std::size_t select = 0;
    // A position past the end of the list is treated like none, and the transaction is inserted as
    // a new one.
    if (position && *position < transactions.size()) {
        transactions[*position] = transaction;
        select = *position;
        // The user has checked the row against the page: OCR's doubts about it are settled.
        if (*position < places_.transactions.size()) {
            TransactionEvidence& place = places_.transactions[*position];
            place.amount_confidence.reset();
            place.date_confidence.reset();
            place.symbol_confidence.reset();
        }
        editor::settle_reading_doubts(reading_doubts_, *position);
    } else {
        // insert_transaction chooses the place and returns it; places and doubts then make room at
        // that same index. After an insertion at 2, a doubt about transaction 2 belongs to
        // transaction 3.
        select = editor::insert_transaction(*statement_, transaction);
        if (select <= places_.transactions.size()) {
            places_.transactions.insert(
                places_.transactions.begin() + static_cast<std::ptrdiff_t>(select),
                TransactionEvidence{});
        }
        // Gives each transaction a place again when there were too few. A text layer starts with
        // none: after an insertion at 5 into 12 transactions the insert above is skipped and 13
        // empty places are made here.
        places_.transactions.resize(transactions.size());
        editor::make_room_in_reading_doubts(reading_doubts_, select);
    }
    edited_ = true;
    _refresh_table(select);
    check_statement();
}

}  // namespace vyp
