#include "app/ocr_editor.h"

#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "app/background.h"
#include "app/batch.h"
#include "app/editor_format.h"
#include "app/transaction_dialog.h"
#include "core/errors.h"
#include "core/pipeline.h"
#include "output/files.h"

namespace vyp {
namespace {

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString qpath(const std::filesystem::path& path) {
    return QString::fromStdString(path_to_utf8(path));
}

// The table row's item identifier: the transaction's position in the list.
constexpr int POSITION_ROLE = Qt::UserRole;

QFont status_font(const QFont& base, const QString& style) {
    QFont font = base;
    if (style != QStringLiteral("info")) {
        font.setPointSize(11);
        font.setBold(true);
    }
    return font;
}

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
LoadEvent load_statement(const OcrEditor::TextSource& text_source,
                         const std::filesystem::path& source) {
    try {
        const std::string text = text_source(source);
        Statement statement = parse_statement_text(source, text, false);
        return LoadOk{std::move(statement), editor::ocr_page_count(text)};
    } catch (...) {
        return LoadError{failure_message(std::current_exception())};
    }
}

}  // namespace

OcrEditor::OcrEditor(QWidget* main_window, Dialogs& dialogs, std::filesystem::path source_pdf,
                     std::filesystem::path output_dir, std::string format, SavedCallback saved,
                     TextSource source_text)
    : QWidget(main_window, Qt::Window),
      source(std::move(source_pdf)),
      target_dir(std::move(output_dir)),
      output_format(std::move(format)),
      on_saved(std::move(saved)),
      text_source(source_text ? std::move(source_text) : TextSource(extract_pdf_text_ocr)),
      dialogs_(dialogs) {
    for (const auto& field : editor::HEADER_FIELDS) {
        auto value = std::make_unique<TextValue>();
        value->setObjectName(qs(field.key));
        header_vars.emplace(std::string(field.key), std::move(value));
    }
    poll_timer.setSingleShot(true);
    poll_timer.setInterval(POLL_INTERVAL_MS);
    connect(&poll_timer, &QTimer::timeout, this, &OcrEditor::_poll_ocr_load);
    _build();
    _start_ocr_load();
}

OcrEditor::~OcrEditor() = default;

void OcrEditor::_build() {
    setObjectName(QStringLiteral("ocr_editor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ruční oprava OCR – ") + qpath(source.filename()));
    resize(1420, 850);
    setMinimumSize(980, 650);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    // 1. Heading.
    auto* heading = new QLabel(QStringLiteral("Ruční oprava rozpoznaných údajů"));
    heading->setObjectName(QStringLiteral("heading"));
    QFont heading_font = heading->font();
    heading_font.setPointSize(16);
    heading_font.setBold(true);
    heading->setFont(heading_font);
    column->addWidget(heading);

    // 2. Source and output.
    auto* paths =
        new QLabel(QStringLiteral("Soubor: ") + qpath(source) + QStringLiteral("\nVýstup: ") +
                   qs(output_format) + QStringLiteral(" → ") + qpath(target_dir));
    paths->setObjectName(QStringLiteral("paths"));
    paths->setWordWrap(true);
    paths->setMaximumWidth(1080);
    paths->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addSpacing(4);
    column->addWidget(paths);
    column->addSpacing(8);

    // 3. Hint.
    column->addWidget(new QLabel(QStringLiteral(
        "Údaje níže jsou načtené do objektů Statement a Transaction. Dvojklikem na transakci "
        "otevřete její opravu.")));
    column->addSpacing(6);

    // 4. Header fields, four label–entry pairs per row.
    auto* header_frame = new QGroupBox(QStringLiteral("Údaje výpisu"));
    auto* grid = new QGridLayout(header_frame);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(6);
    const int char_width = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (std::size_t i = 0; i < editor::HEADER_FIELDS.size(); ++i) {
        const auto& field = editor::HEADER_FIELDS[i];
        const int row = static_cast<int>(i / 4);
        const int label_column = static_cast<int>(2 * (i % 4));
        auto* label = new QLabel(qs(field.label));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setContentsMargins(8, 0, 4, 0);
        auto* entry = new QLineEdit;
        entry->setObjectName(QStringLiteral("header_") + qs(field.key));
        entry->setMinimumWidth(char_width * field.width_chars + 8);
        header_vars.at(std::string(field.key))->bind(entry);
        grid->addWidget(label, row, label_column);
        grid->addWidget(entry, row, label_column + 1);
    }
    for (int c = 0; c < 4; ++c) {
        grid->setColumnStretch(2 * c, 0);
        grid->setColumnStretch(2 * c + 1, 1);
    }
    column->addWidget(header_frame);

    // 5. Transactions.
    column->addSpacing(8);
    auto* table_frame = new QGroupBox(QStringLiteral("Transakce"));
    auto* table_box = new QVBoxLayout(table_frame);
    table_box->setContentsMargins(6, 6, 6, 6);
    table = new QTreeWidget;
    table->setObjectName(QStringLiteral("transactions"));
    table->setRootIsDecorated(false);
    table->setItemsExpandable(false);
    table->setUniformRowHeights(true);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setColumnCount(static_cast<int>(editor::TABLE_COLUMNS.size()));
    QStringList headings;
    for (const auto& col : editor::TABLE_COLUMNS) {
        headings << qs(col.heading);
    }
    table->setHeaderLabels(headings);
    QHeaderView* header = table->header();
    header->setMinimumSectionSize(55);
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    for (std::size_t c = 0; c < editor::TABLE_COLUMNS.size(); ++c) {
        const auto& col = editor::TABLE_COLUMNS[c];
        table->setColumnWidth(static_cast<int>(c), col.width);
        if (col.right_aligned) {
            table->headerItem()->setTextAlignment(static_cast<int>(c),
                                                  Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // Room for 14 rows below the headings.
    const int row_height = QFontMetrics(table->font()).height() + 6;
    table->setMinimumHeight(header->sizeHint().height() + 14 * row_height +
                            2 * table->frameWidth());
    table->viewport()->installEventFilter(this);
    table_box->addWidget(table);
    column->addWidget(table_frame, 1);

    // 6. Status of the totals check.
    column->addSpacing(12);
    auto* status_frame = new QGroupBox(QStringLiteral("Stavová kontrola výpisu"));
    auto* status_box = new QVBoxLayout(status_frame);
    status_box->setContentsMargins(8, 8, 8, 8);
    status_view = new QPlainTextEdit;
    status_view->setObjectName(QStringLiteral("status_view"));
    status_view->setReadOnly(true);
    status_view->setFrameShape(QFrame::NoFrame);
    status_view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    status_view->document()->setDocumentMargin(0);
    // Eight lines of the larger of the two styles.
    const QFontMetrics status_metrics(status_font(font(), QStringLiteral("ok")));
    status_view->setFixedHeight(8 * status_metrics.lineSpacing() + 8 + 4);
    status_box->addWidget(status_view);
    column->addWidget(status_frame);
    column->addSpacing(8);

    // 7. Buttons.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto button = [&buttons, this](const QString& text, const char* name,
                                   std::function<void()> action) {
        auto* created = new QPushButton(text);
        created->setObjectName(QString::fromLatin1(name));
        created->setAutoDefault(false);
        connect(created, &QPushButton::clicked, this, std::move(action));
        buttons->addWidget(created);
        return created;
    };
    reload_button =
        button(QStringLiteral("Načíst OCR znovu"), "reload_button", [this] { _confirm_reload(); });
    edit_button = button(QStringLiteral("Upravit vybranou transakci…"), "edit_button",
                         [this] { _edit_selected_transaction(); });
    add_button =
        button(QStringLiteral("Přidat transakci…"), "add_button", [this] { _add_transaction(); });
    delete_button = button(QStringLiteral("Odstranit transakci"), "delete_button",
                           [this] { _delete_selected_transaction(); });
    check_button =
        button(QStringLiteral("Zkontrolovat"), "check_button", [this] { _check_statement(); });
    save_button = button(QStringLiteral("Vytvořit výstup"), "save_button", [this] { _save(); });
    buttons->addStretch();
    close_button = button(QStringLiteral("Zavřít"), "close_button", [this] { _close(); });
    column->addLayout(buttons);
    _set_action_buttons(false);
}

void OcrEditor::_set_action_buttons(bool enabled) {
    for (QPushButton* b :
         {reload_button, edit_button, add_button, delete_button, check_button, save_button}) {
        b->setEnabled(enabled);
    }
}

void OcrEditor::_show_status(const QString& text, const QString& style) {
    status_style = style;
    status_view->setReadOnly(false);
    status_view->setFont(status_font(font(), style));
    status_view->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: none; padding: 4px 6px; color: %1; }")
            .arg(status_colour(style).name()));
    status_view->setPlainText(text);
    status_view->setReadOnly(true);
}

void OcrEditor::_confirm_reload() {
    if (statement &&
        !dialogs_.message(this, MessageKind::Question, QStringLiteral("Načíst OCR znovu"),
                          QStringLiteral("Aktuální ruční úpravy tabulky budou nahrazeny novým "
                                         "OCR. Pokračovat?"))) {
        return;
    }
    _start_ocr_load();
}

void OcrEditor::_start_ocr_load() {
    statement.reset();
    page_count = 0;
    _set_action_buttons(false);
    table->clear();
    _show_status(QStringLiteral("Načítám a rozpoznávám PDF pomocí OCR…"), QStringLiteral("info"));
    // A fresh queue per load: the worker holds it, never the window, which may be gone
    // before the worker ends.
    load_events = std::make_shared<LoadEvents>();
    start_background_thread([queue = load_events, read = text_source, pdf = source] {
        queue->put(load_statement(read, pdf));
    });
    poll_timer.start();
}

void OcrEditor::_poll_ocr_load() {
    if (closed) {
        return;
    }
    std::optional<LoadEvent> event = load_events->try_take();
    if (!event) {
        poll_timer.start();
        return;
    }
    reload_button->setEnabled(true);
    if (const auto* failure = std::get_if<LoadError>(&*event)) {
        _show_status(QStringLiteral("OCR nelze převést do strukturovaných údajů:\n") +
                         QString::fromStdString(failure->message),
                     QStringLiteral("error"));
        return;
    }
    auto& loaded = std::get<LoadOk>(*event);
    statement = std::move(loaded.statement);
    page_count = loaded.page_count;
    _load_header_fields();
    _refresh_table();
    for (QPushButton* b : {edit_button, add_button, delete_button, check_button}) {
        b->setEnabled(true);
    }
    _check_statement();
}

void OcrEditor::_load_header_fields() {
    if (!statement) {
        return;
    }
    for (const auto& field : editor::HEADER_FIELDS) {
        header_vars.at(std::string(field.key))
            ->set(QString::fromStdString(editor::header_field_text(*statement, field.key)));
    }
}

void OcrEditor::_apply_header_fields() {
    if (!statement) {
        throw ConversionError("Výpis není načten.");
    }
    for (const auto& field : editor::HEADER_FIELDS) {
        editor::apply_header_field(*statement, field.key,
                                   header_vars.at(std::string(field.key))->utf8());
    }
}

void OcrEditor::_refresh_table(std::optional<std::size_t> select) {
    table->clear();
    if (!statement) {
        return;
    }
    QTreeWidgetItem* selected = nullptr;
    for (std::size_t i = 0; i < statement->transactions.size(); ++i) {
        QStringList cells;
        for (const std::string& cell : editor::table_cells(statement->transactions[i])) {
            cells << QString::fromStdString(cell);
        }
        auto* item = new QTreeWidgetItem(cells);
        item->setData(0, POSITION_ROLE, QString::number(i));
        for (std::size_t c = 0; c < editor::TABLE_COLUMNS.size(); ++c) {
            if (editor::TABLE_COLUMNS[c].right_aligned) {
                item->setTextAlignment(static_cast<int>(c), Qt::AlignRight | Qt::AlignVCenter);
            }
        }
        table->addTopLevelItem(item);
        if (select && *select == i) {
            selected = item;
        }
    }
    if (selected) {
        table->setCurrentItem(selected, 0,
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table->scrollToItem(selected);
    }
}

bool OcrEditor::_check_statement() {
    if (!statement) {
        return false;
    }
    try {
        _apply_header_fields();
    } catch (const ConversionError& error) {
        save_button->setEnabled(false);
        _show_status(
            QStringLiteral("Údaje výpisu nejsou platné:\n") + QString::fromStdString(error.what()),
            QStringLiteral("error"));
        return false;
    }
    const editor::TotalsReport report = editor::totals_report(*statement, page_count);
    _show_status(QString::fromStdString(report.text),
                 report.ok ? QStringLiteral("ok") : QStringLiteral("error"));
    save_button->setEnabled(report.ok);
    return report.ok;
}

void OcrEditor::_save() {
    if (!_check_statement()) {
        dialogs_.message(this, MessageKind::Warning, QStringLiteral("Výpis nesedí"),
                         QStringLiteral("Výstup lze vytvořit až poté, co budou součty v pořádku."));
        return;
    }
    std::filesystem::path written;
    try {
        written = write_statement(*statement, target_dir, output_format);
    } catch (...) {
        dialogs_.message(this, MessageKind::Error, QStringLiteral("Výstup se nepodařilo uložit"),
                         QString::fromStdString(failure_message(std::current_exception())));
        return;
    }
    if (on_saved) {
        on_saved(written, statement->transactions.size());
    }
    dialogs_.message(this, MessageKind::Information, QStringLiteral("Výstup vytvořen"),
                     QStringLiteral("Soubor byl uložen:\n") + qpath(written));
}

void OcrEditor::_close() {
    closed = true;
    poll_timer.stop();
    hide();
    deleteLater();
}

void OcrEditor::closeEvent(QCloseEvent* event) {
    event->accept();
    _close();
}

bool OcrEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        _edit_selected_transaction();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<std::size_t> OcrEditor::selected_position() const {
    std::optional<std::size_t> first;
    for (QTreeWidgetItem* item : table->selectedItems()) {
        const std::size_t position = item->data(0, POSITION_ROLE).toString().toULongLong();
        if (!first || position < *first) {
            first = position;
        }
    }
    return first;
}

std::optional<std::size_t> OcrEditor::selected_position_or_ask() {
    const std::optional<std::size_t> position = selected_position();
    if (!position) {
        dialogs_.message(this, MessageKind::Information, QStringLiteral("Vyberte transakci"),
                         QStringLiteral("Nejprve vyberte řádek v tabulce."));
    }
    return position;
}

void OcrEditor::_edit_selected_transaction() {
    if (!statement) {
        return;
    }
    const std::optional<std::size_t> position = selected_position_or_ask();
    if (!position) {
        return;
    }
    _open_transaction_dialog(statement->transactions.at(*position), position);
}

void OcrEditor::_add_transaction() {
    if (!statement) {
        return;
    }
    _open_transaction_dialog(editor::new_transaction(*statement), std::nullopt);
}

void OcrEditor::_delete_selected_transaction() {
    if (!statement) {
        return;
    }
    const std::optional<std::size_t> position = selected_position_or_ask();
    if (!position) {
        return;
    }
    auto& transactions = statement->transactions;
    const Transaction& doomed = transactions.at(*position);
    const QString question = QStringLiteral("Opravdu odstranit transakci %1 v částce %2?")
                                 .arg(QString::fromStdString(editor::date_text(doomed.date)),
                                      QString::fromStdString(editor::_plain_money(doomed.amount)));
    if (!dialogs_.message(this, MessageKind::Question, QStringLiteral("Odstranit transakci"),
                          question)) {
        return;
    }
    transactions.erase(transactions.begin() + static_cast<std::ptrdiff_t>(*position));
    std::optional<std::size_t> select;
    if (!transactions.empty()) {
        select = std::min(*position, transactions.size() - 1);
    }
    _refresh_table(select);
    _check_statement();
}

void OcrEditor::_open_transaction_dialog(const Transaction& transaction,
                                         std::optional<std::size_t> position) {
    auto* dialog =
        new TransactionDialog(this, dialogs_, transaction, position,
                              [this](const Transaction& changed, std::optional<std::size_t> at) {
                                  _transaction_saved(changed, at);
                              });
    dialog->show();
}

void OcrEditor::_transaction_saved(const Transaction& transaction,
                                   std::optional<std::size_t> position) {
    if (!statement) {
        return;
    }
    auto& transactions = statement->transactions;
    std::size_t select = 0;
    if (position && *position < transactions.size()) {
        transactions[*position] = transaction;
        select = *position;
    } else {
        transactions.push_back(transaction);
        select = transactions.size() - 1;
    }
    _refresh_table(select);
    _check_statement();
}

}  // namespace vyp
