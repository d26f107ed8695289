/*
 * Builds the converter's main window and runs batch conversions from it. The widgets hold the
 * user's choices; a start turns them into a plan, hands copies to a background worker and then
 * polls on a timer. Each poll takes the worker's queued events, fills the results table, answers a
 * pending password question and re-arms the timer until the final event arrives. Window and worker
 * share just the event queue, the password exchange and the stop flag, so the widgets are touched
 * on the window's thread alone. The results table and `rows_` must stay in the same order, because
 * a row's index is used for both.
 */
#include "app/app.h"

#include <QBrush>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "app/background.h"
#include "app/ocr_editor.h"
#include "app/source_drop.h"
#include "app/tab_order.h"
#include "core/statement.h"

namespace vyp {
namespace {

// A string_view need not end in a null character, so the length is passed along with the pointer.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString qpath(const std::filesystem::path& path) {
    return QString::fromStdString(path_to_utf8(path));
}

std::vector<std::filesystem::path> local_paths(const QMimeData* mime) {
    std::vector<std::filesystem::path> paths;
    // No data gives an empty list, which callers handle like a drop without files.
    if (mime == nullptr) {
        return paths;
    }
    for (const QUrl& url : mime->urls()) {
        // Other URLs, such as a link dragged from a web page, are skipped, so a mixed drop is
        // judged by its local files alone.
        if (url.isLocalFile()) {
            paths.push_back(path_from_utf8(url.toLocalFile().toStdString()));
        }
    }
    return paths;
}

// A drag is welcome only when its files make a source, so the cursor tells the user
// before the drop.
void accept_usable_drag(QDropEvent* event) {
    // This is the same test that drop_source applies, so the cursor's answer and the result of the
    // drop agree.
    if (dropped_source(local_paths(event->mimeData()))) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// A plain enum, so that the names convert to the int column numbers that Qt's calls take.
enum Column { FILE_COLUMN = 0, RESULT_COLUMN = 1, TRANSACTIONS_COLUMN = 2 };

// A labelled frame with the given inner margin around a row of widgets.
QGroupBox* framed_row(const QString& title, QHBoxLayout*& row) {
    // `row` is an output: the new layout belongs to the frame, and the caller fills it. The frame
    // has no parent until the caller adds it to a layout.
    auto* frame = new QGroupBox(title);
    row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(0);
    return frame;
}

// The object name must be the one that _set_tab_order lists for the button.
struct RadioChoice {
    QString text;
    QString object_name;
};

// A labelled frame with radio buttons side by side, none of them on.
QGroupBox* radio_row(const QString& title,
                     std::initializer_list<std::pair<RadioChoice, QRadioButton**>> choices) {
    QHBoxLayout* row = nullptr;
    QGroupBox* frame = framed_row(title, row);
    bool first = true;
    // Each pointer is the address of a map slot that operator[] created in the caller's argument
    // list. std::map does not move its nodes, so the earlier addresses stay valid while later
    // slots are inserted.
    for (const auto& [choice, radio] : choices) {
        if (!first) {
            // The gap goes in front of each button but the first, so three buttons get two gaps.
            row->addSpacing(22);
        }
        first = false;
        *radio = new QRadioButton(choice.text);
        (*radio)->setObjectName(choice.object_name);
        row->addWidget(*radio);
    }
    row->addStretch();
    return frame;
}

// Turns `chosen` on and every other button of the group off; no button at all when
// `chosen` is null (auto-exclusive buttons cannot all be off, so that is lifted briefly).
template <typename Key>
void check_only(const std::map<Key, QRadioButton*>& buttons, QRadioButton* chosen) {
    for (const auto& [key, button] : buttons) {
        // The setting is remembered and put back for each button, because with it on Qt refuses to
        // uncheck the one button that is on.
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(button == chosen);
        button->setAutoExclusive(exclusive);
    }
}

template <typename Key>
std::optional<Key> checked_key(const std::map<Key, QRadioButton*>& buttons) {
    // The buttons exclude each other, so at most one key can match. No match means that nothing is
    // chosen, a valid state for the way of recognition.
    for (const auto& [key, button] : buttons) {
        if (button->isChecked()) {
            return key;
        }
    }
    return std::nullopt;
}

// Room around a button's caption, so captions never touch the button's edge.
void pad(QPushButton* button, const QString& longest_caption) {
    // The longest caption is put on for a moment so that sizeHint measures it, then the real one
    // returns. The button thus keeps its width when its caption changes later.
    const QString caption = button->text();
    button->setText(longest_caption);
    button->setMinimumWidth(button->sizeHint().width() + 16);
    button->setText(caption);
}

// Captions of the source picker button; the folder one is the longer, and both picker
// buttons get its width so that the entries of the two rows align.
const QString FOLDER_PICKER_CAPTION = QStringLiteral("Vybrat složku…");
const QString FILE_PICKER_CAPTION = QStringLiteral("Vybrat PDF…");
// The background of a converted row whose statement has fields to check (the editor's
// colour of a doubtful field).
const QColor DOUBTFUL_ROW_COLOUR(0xff, 0xe7, 0xa8);

}  // namespace

// Both spellings of the extension are listed because name matching can be case-sensitive,
// depending on the system.
QStringList pdf_picker_filters() {
    return {QStringLiteral("PDF soubory (*.pdf *.PDF)"), QStringLiteral("Všechny soubory (*)")};
}

// `folders_` is declared before the text values and so is filled first. The paths below read the
// member, since the parameter has already been moved from.
App::App(WorkingFolders folders, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      folders_(std::move(folders)),
      dialogs_(dialogs),
      source_path_(qpath(folders_.INPUT_DIR)),
      source_label_(qs(SOURCE_FOLDER)),
      source_button_text_(FOLDER_PICKER_CAPTION),
      output_dir_(qpath(folders_.OUTPUT_DIR)),
      status_(qs(STATUS_INITIAL)) {
    // The entries take these names too, so tests find the widgets by them.
    for (auto [value, name] : {std::pair{&source_path_, "source_path"},
                               {&source_label_, "source_label"},
                               {&source_button_text_, "source_button_text"},
                               {&output_dir_, "output_dir"},
                               {&status_, "status"}}) {
        // This has to come before _build, because _folder_row derives widget names from the
        // value's name: "output_dir" also yields "output_dir_button".
        value->setObjectName(QString::fromLatin1(name));
    }
    // The timer is a member, so it is destroyed before the QWidget base deletes its children. It
    // leaves the parent's child list at that point and is not deleted twice.
    poll_timer_.setParent(this);  // found by its name, like the widgets
    poll_timer_.setObjectName(QStringLiteral("poll_timer"));
    // One shot per start: _poll starts the timer again as its last step, so it cannot be entered a
    // second time by the timer while a dialog it opened is still running its own event loop.
    poll_timer_.setSingleShot(true);
    poll_timer_.setInterval(POLL_INTERVAL_MS);
    connect(&poll_timer_, &QTimer::timeout, this, &App::_poll);
    _build();
}

App::~App() {
    // A worker waiting for a password must not wait for a window that is gone.
    passwords_->close();
}

QLabel* App::_caption(const QString& text) {
    // Created without a parent; the window becomes its owner once the caller's layout is in place.
    auto* caption = new QLabel(text);
    // As wide as 16 digits of the window's font, like the other captions.
    caption->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);
    return caption;
}

// Runs once, from the constructor. The order inside matters: a widget must exist before it is
// bound, padded, connected or given a place in the tab order.
void App::_build() {
    setObjectName(QStringLiteral("main_window"));
    setWindowTitle(QStringLiteral("PDF → bankovní export"));
    setAcceptDrops(true);
    resize(900, 720);
    setMinimumSize(780, 650);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);

    // Rows 1 and 2: heading and subtitle.
    auto* heading = new QLabel(QStringLiteral("Převod bankovních výpisů z PDF"));
    heading->setObjectName(QStringLiteral("heading"));
    QFont heading_font = heading->font();
    heading_font.setPointSize(17);
    heading_font.setBold(true);
    heading->setFont(heading_font);
    column->addWidget(heading);
    column->addSpacing(4);
    column->addWidget(
        new QLabel(QStringLiteral("Podporuje textová PDF i skeny rozpoznané pomocí OCR.")));
    column->addSpacing(18);

    // Row 3: the kind of source.
    column->addWidget(radio_row(QStringLiteral("1. Zdroj výpisů"),
                                {{{qs(SOURCE_FOLDER), QStringLiteral("source_folder_radio")},
                                  &source_radios_[SourceMode::Folder]},
                                 {{qs(SOURCE_FILE), QStringLiteral("source_file_radio")},
                                  &source_radios_[SourceMode::File]}}));
    // Folder mode matches the path, label and button caption set in the constructor, so the window
    // starts consistent without a call of _source_mode_changed.
    check_only(source_radios_, source_radios_.at(SourceMode::Folder));
    // The file button toggles at every real change of the mode, never on a click of the
    // button that is already on.
    connect(source_radios_.at(SourceMode::File), &QRadioButton::toggled, this,
            &App::_source_mode_changed);
    column->addSpacing(10);

    // Row 4: the source path.
    auto* source_row = new QHBoxLayout;
    source_row->setSpacing(0);
    QLabel* source_caption = _caption(QString());
    source_caption->setObjectName(QStringLiteral("source_label"));
    source_label_.bind(source_caption);
    auto* source_entry = new QLineEdit;
    source_entry->setObjectName(QStringLiteral("source_path"));
    source_path_.bind(source_entry);
    // Enter in either path entry starts the run, as the run button does.
    connect(source_entry, &QLineEdit::returnPressed, this, &App::_start);
    // A file dropped here would only become its URL's text; the window takes it instead.
    source_entry->setAcceptDrops(false);
    auto* source_button = new QPushButton;
    source_button->setObjectName(QStringLiteral("source_button"));
    source_button_text_.bind_caption(source_button);
    connect(source_button, &QPushButton::clicked, this, &App::_choose_source);
    source_row->addWidget(source_caption);
    // The stretch factor gives the entry all the spare width; the caption and the button keep
    // theirs.
    source_row->addWidget(source_entry, 1);
    source_row->addSpacing(8);
    // Done after the caption is bound, since pad saves the current caption and puts it back.
    pad(source_button, FOLDER_PICKER_CAPTION);
    source_row->addWidget(source_button);
    column->addLayout(source_row);
    column->addSpacing(12);

    // Row 5: the target folder.
    _folder_row(column, QStringLiteral("Cílová složka"), output_dir_, &App::_choose_output);
    column->addSpacing(12);

    // Row 6: the way of recognition; the automatic one reads both kinds of PDF, so a new
    // user can start without knowing which kind they have.
    column->addWidget(radio_row(QStringLiteral("2. Způsob rozpoznání (povinné)"),
                                {{{qs(RECOGNITION_TEXT), QStringLiteral("recognition_text_radio")},
                                  &recognition_radios_[Recognition::TextLayer]},
                                 {{qs(RECOGNITION_OCR), QStringLiteral("recognition_ocr_radio")},
                                  &recognition_radios_[Recognition::Ocr]},
                                 {{qs(RECOGNITION_AUTO), QStringLiteral("recognition_auto_radio")},
                                  &recognition_radios_[Recognition::Automatic]}}));
    // This is only the starting choice: set_recognition can later turn all three buttons off, and
    // recognition() then returns no value.
    check_only(recognition_radios_, recognition_radios_.at(Recognition::Automatic));
    column->addSpacing(10);

    // Row 7: the output format.
    QHBoxLayout* output_row = nullptr;
    column->addWidget(framed_row(QStringLiteral("3. Výstup"), output_row));
    format_combo_ = new QComboBox;
    format_combo_->setObjectName(QStringLiteral("output_format"));
    // Free text would have no matching entry in OUTPUT_FORMATS, so the user can only pick from the
    // list.
    format_combo_->setEditable(false);
    // Entry i is OUTPUT_FORMATS[i].
    for (OutputFormat format : OUTPUT_FORMATS) {
        format_combo_->addItem(qs(format_name(format)));
    }
    // Together with the size policy below, this fixes the width at about 27 characters, so a long
    // format name does not widen the row.
    format_combo_->setMinimumContentsLength(27);
    format_combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Must follow the loop above: in an empty combo box there is no entry to select.
    set_output_format(FORMAT_CSOB);
    output_row->addWidget(_caption(QStringLiteral("Výstupní formát")));
    output_row->addWidget(format_combo_);
    output_row->addStretch();
    column->addSpacing(12 + 6);

    // Row 8: actions and progress.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(0);
    run_button_ = new QPushButton(QStringLiteral("Převést vybraný zdroj"));
    run_button_->setObjectName(QStringLiteral("run_button"));
    run_button_->setDefault(true);
    connect(run_button_, &QPushButton::clicked, this, &App::_start);
    stop_button_ = new QPushButton(QStringLiteral("Zastavit"));
    stop_button_->setObjectName(QStringLiteral("stop_button"));
    stop_button_->setToolTip(
        QStringLiteral("Nezačne další soubor; rozpracované soubory se dokončí."));
    // Enabled by _start_files and turned off again by a stop or by the end of the run.
    stop_button_->setEnabled(false);
    connect(stop_button_, &QPushButton::clicked, this, &App::_stop);
    edit_button_ = new QPushButton(QStringLiteral("Opravit OCR údaje…"));
    edit_button_->setObjectName(QStringLiteral("edit_button"));
    connect(edit_button_, &QPushButton::clicked, this, &App::_open_ocr_editor);
    open_output_button_ = new QPushButton(QStringLiteral("Otevřít výstupní složku"));
    open_output_button_->setObjectName(QStringLiteral("open_output_button"));
    // Nothing to show until something has been written.
    open_output_button_->setEnabled(false);
    connect(open_output_button_, &QPushButton::clicked, this, &App::_open_output_folder);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("progress"));
    // A range of 0 to 0 would make Qt show a moving busy bar, so the idle bar gets one step and
    // stands at zero.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    // An empty bar looks like one more entry to fill in; it shows from the first run on,
    // and keeps its room meanwhile so that nothing moves when it appears.
    QSizePolicy progress_policy = progress_->sizePolicy();
    progress_policy.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(progress_policy);
    progress_->hide();
    // The captions of these four buttons do not change, so each is measured with its own text.
    pad(run_button_, run_button_->text());
    pad(stop_button_, stop_button_->text());
    pad(edit_button_, edit_button_->text());
    pad(open_output_button_, open_output_button_->text());
    actions->addWidget(run_button_);
    actions->addSpacing(10);
    actions->addWidget(stop_button_);
    actions->addSpacing(10);
    actions->addWidget(edit_button_);
    actions->addSpacing(10);
    actions->addWidget(open_output_button_);
    actions->addSpacing(14);
    actions->addWidget(progress_, 1);
    column->addLayout(actions);
    column->addSpacing(12);

    // Row 9: the results table, one row per file of the last run.
    table_ = new QTreeWidget;
    table_->setObjectName(QStringLiteral("table"));
    table_->setRootIsDecorated(false);
    table_->setItemsExpandable(false);
    table_->setUniformRowHeights(true);
    // Several rows can be selected at once; selected_row_source then settles on the topmost one.
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setColumnCount(3);
    table_->setHeaderLabels(
        {QStringLiteral("PDF soubor"), QStringLiteral("Výsledek"), QStringLiteral("Položek")});
    table_->headerItem()->setTextAlignment(TRANSACTIONS_COLUMN, Qt::AlignCenter);
    QHeaderView* header = table_->header();
    // Otherwise the last column would stretch as well and compete with the result column for the
    // spare width.
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    table_->setColumnWidth(FILE_COLUMN, 290);
    table_->setColumnWidth(RESULT_COLUMN, 360);
    table_->setColumnWidth(TRANSACTIONS_COLUMN, 70);
    // The result column takes the width the window grows by; the others keep theirs.
    header->setSectionResizeMode(RESULT_COLUMN, QHeaderView::Stretch);
    header->setSectionResizeMode(TRANSACTIONS_COLUMN, QHeaderView::Fixed);
    // Item views receive mouse events on their viewport, so a filter on the tree widget itself
    // would not see the double clicks.
    table_->viewport()->installEventFilter(this);
    column->addWidget(table_, 1);
    column->addSpacing(10);

    // Row 10: the status line.
    auto* status_line = new QLabel;
    status_line->setObjectName(QStringLiteral("status"));
    status_line->setTextFormat(Qt::PlainText);  // it shows file names and messages
    status_.bind(status_line);
    column->addWidget(status_line);

    // Last, because the widgets are looked up by name and all of them must already be in the
    // window.
    _set_tab_order();
}

void App::_set_tab_order() {
    // Top to bottom, left to right, as the rows stand.
    const QStringList names = {
        QStringLiteral("source_folder_radio"),
        QStringLiteral("source_file_radio"),
        QStringLiteral("source_path"),
        QStringLiteral("source_button"),
        QStringLiteral("output_dir"),
        QStringLiteral("output_dir_button"),
        QStringLiteral("recognition_text_radio"),
        QStringLiteral("recognition_ocr_radio"),
        QStringLiteral("recognition_auto_radio"),
        QStringLiteral("output_format"),
        QStringLiteral("run_button"),
        QStringLiteral("stop_button"),
        QStringLiteral("edit_button"),
        QStringLiteral("open_output_button"),
        QStringLiteral("table"),
    };
    // A name in the list must equal the widget's object name exactly, so renaming a widget means
    // changing both places.
    set_tab_order(*this, names);
}

// Builds a caption, an entry and a picker button for one folder. `value` supplies the entry's text
// and both object names, and `action` is the method that the button calls.
void App::_folder_row(QBoxLayout* parent, const QString& caption, TextValue& value,
                      void (App::*action)()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* entry = new QLineEdit;
    value.bind(entry);
    connect(entry, &QLineEdit::returnPressed, this, &App::_start);
    auto* button = new QPushButton(QStringLiteral("Vybrat…"));
    connect(button, &QPushButton::clicked, this, action);
    pad(button, FOLDER_PICKER_CAPTION);
    entry->setObjectName(value.objectName());
    button->setObjectName(value.objectName() + QStringLiteral("_button"));
    row->addWidget(_caption(caption));
    row->addWidget(entry, 1);
    row->addSpacing(8);
    row->addWidget(button);
    parent->addLayout(row);
}

// Catches left double clicks on the results table and passes everything else to the base class.
bool App::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // The event position is relative to the viewport, which is what itemAt expects. Empty
        // space below the rows gives no item and becomes row -1, which leads to the OCR editor.
        QTreeWidgetItem* item = table_->itemAt(at);
        _row_activated(item != nullptr ? table_->indexOfTopLevelItem(item) : -1);
        // The event counts as handled, so the tree does not act on the double click as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void App::closeEvent(QCloseEvent* event) {
    // The base class runs first because it settles whether the close is accepted; a refused close
    // neither saves the choices nor emits the signal.
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        if (settings_ != nullptr) {
            save_choices(*settings_, choices());
        }
        emit closed();
    }
}

void App::dragEnterEvent(QDragEnterEvent* event) {
    accept_usable_drag(event);
}

// Qt asks again while the drag moves over the window, so the answer has to be the same as on
// entering.
void App::dragMoveEvent(QDragMoveEvent* event) {
    accept_usable_drag(event);
}

void App::dropEvent(QDropEvent* event) {
    if (drop_source(local_paths(event->mimeData()))) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// The pointer is kept but not owned. Passing null switches off both restoring and later saving.
void App::use_settings(QSettings* settings) {
    settings_ = settings;
    if (settings_ != nullptr) {
        apply_choices(restored_choices(*settings_, folders_));
    }
}

Choices App::choices() const {
    // The values are positional, so their order must follow the fields of Choices. Both paths are
    // the raw text of the entries, which may be empty.
    return {source_mode(), source_path_.get(), output_dir_.get(), output_format(), recognition()};
}

void App::apply_choices(const Choices& choices) {
    const QString status = status_.get();  // a restored choice is no new choice
    // The mode goes first, because a change runs _source_mode_changed at once, and that replaces
    // the source path and clears the dropped files. A path set before it would be lost.
    if (source_mode() != choices.source_mode) {
        set_source_mode(choices.source_mode);
    }
    source_path_.set(choices.source_path);
    output_dir_.set(choices.output_dir);
    set_output_format(choices.output_format);
    set_recognition(choices.recognition);
    // Puts back the text that a mode change above has overwritten with STATUS_MODE_CHANGED.
    status_.set(status);
}

bool App::drop_source(const std::vector<std::filesystem::path>& paths) {
    const std::optional<DroppedSource> dropped = dropped_source(paths);
    if (!dropped) {
        return false;
    }
    // As in apply_choices, the mode is switched before the path and the file list are stored,
    // since the switch resets both.
    if (source_mode() != dropped->mode) {
        set_source_mode(dropped->mode);
    }
    source_path_.set(qpath(dropped->path));
    dropped_files_ = dropped->files;
    // Read back from the value instead of from the dropped path, so that _start later compares
    // exactly the text that the entry holds.
    dropped_source_text_ = source_path_.get();
    // An empty list means that the path itself is the source; otherwise the status gives the
    // number of PDFs, for example 3 for three dropped files.
    status_.set(qs(dropped_files_.empty() ? status_source_chosen(dropped->mode)
                                          : status_files_chosen(dropped_files_.size())));
    return true;
}

SourceMode App::source_mode() const {
    // Folder mode stands in should neither button be on.
    return checked_key(source_radios_).value_or(SourceMode::Folder);
}

void App::set_source_mode(SourceMode mode) {
    // Auto-exclusion turns the other button off. On a real change _source_mode_changed has already
    // run when this returns, so callers set their own path afterwards.
    source_radios_.at(mode)->setChecked(true);
}

std::optional<Recognition> App::recognition() const {
    return checked_key(recognition_radios_);
}

void App::set_recognition(std::optional<Recognition> recognition) {
    // No value leads to a null button, which turns all of them off.
    check_only(recognition_radios_, recognition ? recognition_radios_.at(*recognition) : nullptr);
}

OutputFormat App::output_format() const {
    const int index = format_combo_->currentIndex();
    // With no current entry the index is -1, and CSOB is used instead of reading outside the list.
    return index >= 0 ? OUTPUT_FORMATS.at(static_cast<std::size_t>(index)) : FORMAT_CSOB;
}

void App::set_output_format(OutputFormat format) {
    const auto found = std::find(OUTPUT_FORMATS.begin(), OUTPUT_FORMATS.end(), format);
    // The position in OUTPUT_FORMATS serves as the combo index, because _build added the entries
    // in that order.
    format_combo_->setCurrentIndex(static_cast<int>(found - OUTPUT_FORMATS.begin()));
}

void App::_source_mode_changed() {
    // The dropped files belong to the previous source and must not survive a change of mode.
    dropped_files_.clear();
    if (source_mode() == SourceMode::File) {
        source_label_.set(qs(SOURCE_FILE));
        source_button_text_.set(FILE_PICKER_CAPTION);
        // There is no default file to offer, so the entry is emptied; going back to folder mode
        // fills in the input folder again, whatever was typed before.
        source_path_.set(QString());
    } else {
        source_label_.set(qs(SOURCE_FOLDER));
        source_button_text_.set(FOLDER_PICKER_CAPTION);
        source_path_.set(qpath(folders_.INPUT_DIR));
    }
    status_.set(qs(STATUS_MODE_CHANGED));
}

std::filesystem::path App::_source_initial_dir() const {
    return source_initial_dir(source_path_.utf8(), folders_);
}

void App::_choose_source() {
    const bool file_mode = source_mode() == SourceMode::File;
    const QString folder = qpath(_source_initial_dir());
    const QString chosen = file_mode
                               ? dialogs_.open_file(this, QStringLiteral("Vyberte jeden PDF výpis"),
                                                    folder, pdf_picker_filters())
                               : dialogs_.choose_folder(this, QString(), folder);
    // An empty result means the dialog was cancelled, and the current source stays, dropped files
    // included.
    if (chosen.isEmpty()) {
        return;
    }
    source_path_.set(chosen);
    // Picking the very folder the dropped PDFs came from gives the same entry text, which _start
    // could not tell apart. Clearing the list makes the pick mean the whole folder.
    dropped_files_.clear();
    status_.set(qs(status_source_chosen(source_mode())));
}

void App::_choose_output() {
    // With an empty entry the dialog opens at the default output folder.
    const QString folder =
        output_dir_.get().isEmpty() ? qpath(folders_.OUTPUT_DIR) : output_dir_.get();
    const QString chosen = dialogs_.choose_folder(this, QString(), folder);
    if (!chosen.isEmpty()) {
        output_dir_.set(chosen);
    }
}

void App::_start() {
    // The run button's enabled state doubles as the sign that no run is in progress; Enter reaches
    // this method without going through the button.
    if (!run_button_->isEnabled()) {
        return;  // Enter in an entry while a run is in work
    }
    // Dropped PDFs hold while the entry still shows their folder; a typed or picked
    // source replaces them.
    const bool dropped = source_mode() == SourceMode::Folder && !dropped_files_.empty() &&
                         source_path_.get() == dropped_source_text_;
    // With two PDFs dropped and the entry untouched, just those two are planned. Editing the text
    // does not clear the list, it only stops the match, so typing the same text back brings the
    // two files into use again.
    auto plan = dropped ? plan_start_files(recognition(), dropped_files_)
                        : plan_start(recognition(), source_mode(), source_path_.utf8());
    // A refusal leaves before anything has changed: the old results stay in the table and this
    // attempt saves no choices.
    if (const auto* refusal = std::get_if<StartRefusal>(&plan)) {
        dialogs_.message(this, refusal->kind, qs(refusal->title), qs(refusal->text));
        return;
    }
    const auto& start = std::get<StartPlan>(plan);
    if (settings_ != nullptr) {
        save_choices(*settings_, choices());
    }
    _start_files(start.files, start.ocr_mode);
}

void App::_start_files(const std::vector<std::filesystem::path>& files,
                       const std::string& ocr_mode) {
    const std::filesystem::path target_dir = path_from_utf8(output_dir_.utf8());
    last_output_dir_ = target_dir;
    table_->clear();
    // Cleared together with the table, since both are read with the same row index.
    rows_.clear();
    progress_->setRange(0, static_cast<int>(files.size()));
    progress_->setValue(0);
    progress_->show();
    // These button states last until _poll takes the DoneEvent, which reverses them.
    run_button_->setEnabled(false);
    stop_button_->setEnabled(true);
    edit_button_->setEnabled(false);
    status_.set(qs(status_converting(0, files.size())));

    // The worker gets copies of everything it needs and only the queues to report into and
    // to ask through; it never sees the window, which may be gone before it ends.
    passwords_->close();
    // A new exchange and a new stop flag for each run, instead of resetting the old ones: a worker
    // that still holds the old pair is not revived or disturbed by this run.
    passwords_ = std::make_shared<PasswordExchange>();
    stop_ = std::make_shared<std::atomic<bool>>(false);
    // Designated initializers must stand in the order in which BatchJob declares its fields. The
    // password callback runs on the worker's side and captures the shared exchange, not `this`.
    BatchJob job{
        .files = files,
        .target_dir = target_dir,
        .output_format = output_format(),
        .ocr_mode = ocr_mode,
        .password = {},
        .ask_password = [passwords = passwords_](
                            const PasswordRequest& request) { return passwords->ask(request); },
        .workers = workers_,
        .stop = stop_};
    // The thread's closure owns the job and a reference to the queue, so both last as long as the
    // batch even if the window is destroyed. The inner lambda may borrow `queue` because run_batch
    // is called inside that closure.
    start_background_thread([queue = events_, job = std::move(job)] {
        run_batch(job, [&queue](BatchEvent event) { queue->put(std::move(event)); });
    });
    poll_timer_.start();
}

void App::_poll() {
    // Takes everything that is waiting in one go, so several files finished since the last tick
    // appear together. An empty queue ends the loop, not the polling.
    while (std::optional<BatchEvent> event = events_->try_take()) {
        if (const auto* row = std::get_if<RowEvent>(&*event)) {
            _add_row(*row);
            continue;
        }
        if (const auto* started = std::get_if<FileStarted>(&*event)) {
            // After a stop, start events still in the queue must not replace the stopping text.
            if (!stop_->load()) {
                status_.set(
                    qs(status_converting_file(started->index, started->total, started->source)));
            }
            continue;
        }
        const auto& done = std::get<DoneEvent>(*event);
        // The buttons return to their idle state before any dialog opens. Both returns below skip
        // the timer restart at the end of the method, and that is what ends the polling.
        run_button_->setEnabled(true);
        stop_button_->setEnabled(false);
        edit_button_->setEnabled(true);
        if (done.stopped) {
            // The user knows why files are missing; the table shows the ones begun.
            status_.set(qs(status_stopped(done.converted, done.total)));
            return;
        }
        status_.set(qs(status_done(done.converted, done.total)));
        // With 3 of 5 files converted a warning follows the status text; with 5 of 5 the status
        // line is enough.
        if (done.converted != done.total) {
            dialogs_.message(this, MessageKind::Warning, qs(SUMMARY_TITLE),
                             qs(summary_text(done.converted, done.total)));
        }
        return;
    }
    // Questions come after the queue is drained, so the table is up to date behind the dialog. One
    // question at most is handled per pass; another one waits for the next tick.
    if (const std::optional<PasswordRequest> request = passwords_->pending()) {
        passwords_->answer(dialogs_.ask_password(this, qpath(request->source.filename()),
                                                 request->retry, PasswordContext::Run));
    }
    // Reached only when no DoneEvent was taken, so the run is still in progress.
    poll_timer_.start();
}

void App::_stop() {
    if (stop_ && stop_button_->isEnabled()) {
        // The worker reads this flag through its own reference. The run button stays disabled
        // until the DoneEvent arrives, because files already begun are still being finished.
        stop_->store(true);
        stop_button_->setEnabled(false);
        status_.set(qs(STATUS_STOPPING));
    }
}

void App::_add_row(const RowEvent& row) {
    const QString result = qs(result_text(row));
    auto* item = new QTreeWidgetItem({qpath(row.source.filename()), result, qs(count_text(row))});
    item->setTextAlignment(TRANSACTIONS_COLUMN, Qt::AlignCenter);
    // The tooltip repeats the whole text, since the column may cut a long failure message. The
    // other branch relies on a row that has not failed carrying `converted`.
    if (row.failed()) {
        item->setToolTip(RESULT_COLUMN, result);
    } else if (!row.converted->doubtful.empty()) {
        // Converted, but OCR may have misread these fields: the row says so and lists them.
        QStringList lines{
            QStringLiteral("Zkontrolujte tyto údaje (tlačítko „Opravit OCR údaje…“):")};
        for (const std::string& line : doubt_lines(*row.converted)) {
            lines << qs(line);
        }
        item->setToolTip(RESULT_COLUMN, lines.join(QLatin1Char('\n')));
        item->setBackground(RESULT_COLUMN, QBrush(DOUBTFUL_ROW_COLOUR));
    }
    // The table takes ownership of the item. The entry in `rows_` follows directly, so that both
    // get the same index.
    table_->addTopLevelItem(item);
    rows_.push_back({row.source, row.failed(),
                     row.converted ? row.converted->written : std::filesystem::path()});
    if (!row.failed()) {
        // One written file is enough, and the button then stays enabled for later runs too.
        open_output_button_->setEnabled(true);
    }
    if (row.failed()) {
        // The newest failure becomes the only selected row, so the edit button opens that file. If
        // rows 2 and 5 fail, row 5 is selected at the end.
        table_->setCurrentItem(item, 0,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table_->scrollToItem(item);
    }
    // The index is used as a count of files: 2 of 4 puts the bar at the halfway point.
    progress_->setValue(static_cast<int>(row.index));
    status_.set(qs(status_converting(row.index, row.total)));
}

std::optional<std::filesystem::path> App::row_source(int row) const {
    // The sign is checked before the cast, because a negative int would turn into a huge unsigned
    // number.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return std::nullopt;
    }
    return rows_[static_cast<std::size_t>(row)].source;
}

std::optional<std::filesystem::path> App::selected_row_source() const {
    // Qt does not promise the selected items in table order, so the smallest index is searched
    // for: with rows 4 and 1 selected the result is row 1.
    std::optional<int> first;
    for (QTreeWidgetItem* item : table_->selectedItems()) {
        const int index = table_->indexOfTopLevelItem(item);
        if (!first || index < *first) {
            first = index;
        }
    }
    return first ? row_source(*first) : std::nullopt;
}

void App::_open_ocr_editor() {
    // A selected row decides the PDF; the file dialog is only the way in when nothing is selected.
    std::optional<std::filesystem::path> source = selected_row_source();
    if (!source) {
        const QString chosen = dialogs_.open_file(
            this, QStringLiteral("Vyberte PDF pro ruční opravu OCR"), qpath(_source_initial_dir()),
            {QStringLiteral("PDF soubory (*.pdf *.PDF)"), QStringLiteral("Všechny soubory (*)")});
        if (chosen.isEmpty()) {
            return;
        }
        source = path_from_utf8(chosen.toStdString());
    }
    std::error_code error;
    // The overload with an error code does not throw. A path that cannot be examined counts as
    // missing, for instance when the PDF was moved after the run.
    if (!std::filesystem::is_regular_file(*source, error)) {
        dialogs_.message(this, MessageKind::Error, QStringLiteral("Soubor neexistuje"),
                         QStringLiteral("PDF soubor nelze najít:\n") + qpath(*source));
        return;
    }
    // The target folder and format are taken as they stand now. The callback keeps its own copy of
    // the path, because show() returns at once and `source` is gone by the time the user saves.
    auto* editor = new OcrEditor(
        this, dialogs_, *source, path_from_utf8(output_dir_.utf8()), output_format(),
        [this, pdf = *source](const ConversionResult& saved) { _editor_saved(pdf, saved); },
        editor_text_source_);
    editor->show();
}

void App::_ocr_file_saved(const std::filesystem::path& written, std::size_t count) {
    status_.set(qs(status_ocr_file_saved(written, count)));
    // The folder button follows the latest write, so it now opens the folder of this file even if
    // the last run wrote elsewhere.
    last_output_dir_ = written.parent_path();
    open_output_button_->setEnabled(true);
}

void App::_editor_saved(const std::filesystem::path& source, const ConversionResult& saved) {
    // Rows are found by path at the time of saving, because a new run may have rebuilt the table
    // since the editor opened. The loop goes on after a match, so a PDF listed twice is updated in
    // both rows.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        ResultRow& row = rows_[i];
        std::error_code error;
        // Equal paths are settled without touching the disk; equivalent() then catches two
        // spellings of the same file. On an error it returns false and the row is left alone.
        if (row.source != source && !std::filesystem::equivalent(row.source, source, error)) {
            continue;
        }
        // From now on a double click on this row shows the written file instead of opening the
        // editor.
        row.failed = false;
        row.written = saved.written;
        QTreeWidgetItem* item = table_->topLevelItem(static_cast<int>(i));
        item->setText(RESULT_COLUMN, qs(converted_text(saved)));
        item->setToolTip(RESULT_COLUMN, QString());
        // An empty brush removes the doubtful colour, as clearing the tooltip removes the list of
        // fields or the failure text.
        item->setBackground(RESULT_COLUMN, QBrush());
        item->setText(TRANSACTIONS_COLUMN, qs(count_text(saved.transaction_count)));
    }
    // Runs even when no row matched, as for a PDF picked in the file dialog that was not part of
    // the run.
    _ocr_file_saved(saved.written, saved.transaction_count);
}

void App::_open_output_folder() {
    // The path is empty until a run starts or the editor saves, and then there is nothing to open.
    if (!last_output_dir_.empty()) {
        dialogs_.open_folder(this, qpath(last_output_dir_), QString());
    }
}

void App::_row_activated(int row) {
    // The range is checked before `failed` is read, so row -1 from a click on empty space does not
    // index the vector.
    if (row >= 0 && static_cast<std::size_t>(row) < rows_.size() &&
        !rows_[static_cast<std::size_t>(row)].failed) {
        const std::filesystem::path& written = rows_[static_cast<std::size_t>(row)].written;
        dialogs_.open_folder(this, qpath(written.parent_path()), qpath(written));
        return;
    }
    // The editor goes by the table's selection, not by `row`. If several rows are selected it
    // opens the topmost, and with none it asks for a file.
    _open_ocr_editor();
}

}  // namespace vyp
