// The OCR editor as a window on a small screen: the scanned page beside the rows, every
// button in reach at 1366×768, and the keyboard.
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "app/app.h"
#include "app/background.h"
#include "app/editor_format.h"
#include "app/ocr_editor.h"
#include "app/page_display.h"
#include "app/page_view.h"
#include "app/transaction_dialog.h"
#include "app_test_support.h"
#include "support/test_support.h"

using namespace vyp;
using test::button_of;
using test::transaction_table;

namespace {

constexpr int LOAD_TIMEOUT_MS = 20000;

// The rectangle of `widget` in the coordinates of `window`.
QRect rect_in(const QWidget* widget, const QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

}  // namespace

class OcrEditorWindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TempDir> dir_;
    test::FakeDialogs dialogs_;
    std::unique_ptr<App> app_;
    std::filesystem::path pdf_;

    // The editor over the main window on the scan, its OCR giving the fixture's `text`,
    // loaded and its page drawn; null when either failed (the test then fails).
    OcrEditor* open_loaded_editor(const std::string& fixture = "csob/leden-2024.txt") {
        const std::string text = test::fixture_text(fixture);
        auto* editor =
            new OcrEditor(app_.get(), dialogs_, pdf_, app_->folders().OUTPUT_DIR, FORMAT_CSOB, {},
                          [text](const std::filesystem::path&) { return text; });
        editor->show();
        const bool ready = QTest::qWaitFor(
            [editor] {
                return button_of(editor, "reload_button")->isEnabled() &&
                       !editor->page_view()->is_rendering();
            },
            LOAD_TIMEOUT_MS);
        return ready && editor->statement() && editor->page_view()->shown_image() != nullptr
                   ? editor
                   : nullptr;
    }

    static void select_row(OcrEditor* editor, int row) {
        QTreeWidget* table = transaction_table(editor);
        table->clearSelection();
        table->setCurrentItem(table->topLevelItem(row), 0,
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    static void save_picture(QWidget* window, const QString& name) {
        const QString picture = QCoreApplication::applicationDirPath() + "/" + name;
        QVERIFY(window->grab().save(picture));
        qInfo("editor picture: %s", qPrintable(picture));
    }

  private slots:
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        dialogs_ = test::FakeDialogs();
        app_ = std::make_unique<App>(test::temporary_working_folders(dir_->path()), dialogs_);
        app_->show();
        pdf_ = dir_->path() / "leden.pdf";
        std::filesystem::copy_file(test::fixture_pdf("csob/oprava.scan.pdf"), pdf_);
    }

    void cleanup() {
        app_.reset();
        QTRY_VERIFY(!background_threads_running());
    }

    void the_first_size_fits_the_screen_data() {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("size");
        QTest::newRow("a large screen") << QSize(1920, 1040) << QSize(1600, 900);
        QTest::newRow("1366×768 with a taskbar") << QSize(1366, 728) << QSize(1366, 688);
        QTest::newRow("smaller than the minimum") << QSize(800, 560) << QSize(980, 650);
        QTest::newRow("no screen known") << QSize() << QSize(1600, 900);
    }
    void the_first_size_fits_the_screen() {
        QFETCH(QSize, available);
        QFETCH(QSize, size);
        QCOMPARE(editor_window_size(available), size);
    }

    void the_page_is_beside_the_rows() {
        OcrEditor* editor = open_loaded_editor("csob/oprava.scan.txt");
        QVERIFY(editor != nullptr);
        PageView* pages = editor->page_view();
        auto* splitter = editor->findChild<QSplitter*>(QStringLiteral("splitter"));
        QVERIFY(splitter != nullptr);
        QCOMPARE(splitter->count(), 2);
        QVERIFY(splitter->widget(0)->isAncestorOf(transaction_table(editor)));
        QVERIFY(splitter->widget(1)->isAncestorOf(pages));
        // The scan's one A4 page, drawn at the view's resolution and fitted to its width.
        QCOMPARE(pages->page_count(), 1);
        QCOMPARE(pages->page(), 1);
        QVERIFY(qAbs(pages->shown_image()->width() - 1240) <= 1);
        QVERIFY(pages->fits_width());
        QCOMPARE(pages->findChild<QLabel*>(QStringLiteral("page_label"))->text(),
                 QStringLiteral("Strana 1 / 1"));
        QVERIFY(rect_in(pages, editor).left() > rect_in(transaction_table(editor), editor).right());

        // Where a transaction stands on the page is not known yet: selecting rows leaves
        // the page as it is.
        select_row(editor, 3);
        select_row(editor, 1);
        QVERIFY(!pages->place());
        QCOMPARE(pages->page(), 1);
        QScrollBar* scroll = pages->findChild<QScrollArea*>()->verticalScrollBar();
        QCOMPARE(scroll->value(), 0);

        // Pointed at the line of the misread debit (a box of the 300 dpi scan), zoomed in, the
        // view scrolls down to it and outlines it.
        editor->resize(1366, 728);
        pages->zoom_in();
        pages->zoom_in();
        pages->show_place(1, QRect(230, 1110, 2080, 80), 300);
        QTRY_VERIFY(scroll->value() > 0);
        save_picture(editor, QStringLiteral("ocr-editor-place.png"));
    }

    void the_window_fits_a_small_screen_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("whole_status");
        // A 1366×768 screen less a taskbar, the same maximised under a title bar, and the
        // editor's minimum, where the status may scroll.
        QTest::newRow("1366x728") << QSize(1366, 728) << true;
        QTest::newRow("1366x688") << QSize(1366, 688) << true;
        QTest::newRow("980x650") << QSize(980, 650) << false;
    }
    void the_window_fits_a_small_screen() {
        QFETCH(QSize, size);
        QFETCH(bool, whole_status);
        // The text the scan was made of: the rows are those of the page beside them.
        OcrEditor* editor = open_loaded_editor("csob/oprava.scan.txt");
        QVERIFY(editor != nullptr);
        editor->resize(size);
        QTRY_COMPARE(editor->size(), size);
        QTRY_VERIFY(!editor->page_view()->is_rendering());
        QApplication::processEvents();
        // For a person to look at, taken before any check can end the test.
        save_picture(editor,
                     QStringLiteral("ocr-editor-%1x%2.png").arg(size.width()).arg(size.height()));

        const QList<QAbstractButton*> buttons = editor->findChildren<QAbstractButton*>();
        QCOMPARE(buttons.size(), 13);  // eight of the editor, five of the page view
        for (QAbstractButton* button : buttons) {
            const QString name = button->objectName();
            QVERIFY2(button->isVisible(), qPrintable(name));
            QVERIFY2(editor->rect().contains(rect_in(button, editor)), qPrintable(name));
            QVERIFY2(button->width() >= button->minimumSizeHint().width(), qPrintable(name));
            QVERIFY2(button->height() >= button->minimumSizeHint().height(), qPrintable(name));
        }
        // The header entries keep their room, apart from their labels.
        QList<QWidget*> header;
        for (QWidget* child : editor->findChild<QGroupBox*>(QStringLiteral("header_fields"))
                                  ->findChildren<QWidget*>()) {
            header << child;
        }
        // Every entry and its label, and the choice of the bank layout and its label.
        QCOMPARE(header.size(), 2 * static_cast<int>(editor::HEADER_FIELDS.size()) + 2);
        for (QWidget* one : header) {
            QVERIFY2(one->width() >= one->minimumSizeHint().width(), qPrintable(one->objectName()));
            for (QWidget* other : header) {
                QVERIFY2(one == other || !rect_in(one, editor).intersects(rect_in(other, editor)),
                         qPrintable(one->objectName() + " " + other->objectName()));
            }
        }
        // Rows and the page both have room to be read.
        QTreeWidget* table = transaction_table(editor);
        QVERIFY(table->viewport()->height() >=
                5 * table->visualItemRect(table->topLevelItem(0)).height());
        const QWidget* page = editor->findChild<QScrollArea*>(QStringLiteral("page_scroll"));
        QVERIFY(page->width() >= 360);
        QVERIFY(page->height() >= 300);
        const QPlainTextEdit* status = test::status_view_of(editor);
        if (whole_status) {
            QVERIFY(!status->verticalScrollBar()->isVisible());
        }
    }

    void keys_open_the_selected_transaction_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << static_cast<int>(Qt::Key_Return);
        QTest::newRow("Enter") << static_cast<int>(Qt::Key_Enter);
        QTest::newRow("F2") << static_cast<int>(Qt::Key_F2);
    }
    void keys_open_the_selected_transaction() {
        QFETCH(int, key);
        OcrEditor* editor = open_loaded_editor();
        QVERIFY(editor != nullptr);
        QTreeWidget* table = transaction_table(editor);
        // Without a selected row the key asks for one, as the button does.
        QTest::keyClick(table, static_cast<Qt::Key>(key));
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Vyberte transakci"));
        QVERIFY(editor->findChild<TransactionDialog*>() == nullptr);

        select_row(editor, 1);
        QTest::keyClick(table, static_cast<Qt::Key>(key));
        auto* dialog = editor->findChild<TransactionDialog*>();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Úprava transakce 2"));
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QTest::keyClick(test::dialog_field(dialog, "amount"), Qt::Key_Escape);
        QTRY_VERIFY(editor->findChild<TransactionDialog*>() == nullptr);
        QCOMPARE(editor->statement()->transactions.size(), std::size_t{12});
    }

    void the_delete_key_removes_after_asking() {
        OcrEditor* editor = open_loaded_editor();
        QVERIFY(editor != nullptr);
        QTreeWidget* table = transaction_table(editor);
        select_row(editor, 2);
        // No means no.
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].kind, QStringLiteral("question"));
        QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Odstranit transakci"));
        QCOMPARE(dialogs_.calls[0].text,
                 QStringLiteral("Opravdu odstranit transakci 05.01.2024 v částce -15000,00?"));
        QCOMPARE(editor->statement()->transactions.size(), std::size_t{12});

        dialogs_.question_answers = {true};
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(dialogs_.calls.size(), std::size_t{2});
        QCOMPARE(editor->statement()->transactions.size(), std::size_t{11});
        QCOMPARE(editor->statement()->transactions[2].identifier, std::string("5015"));
        QCOMPARE(table->topLevelItemCount(), 11);
        QCOMPARE(editor->status_style(), QStringLiteral("error"));
    }

    void the_tab_key_goes_from_top_to_bottom() {
        OcrEditor* editor = open_loaded_editor();
        QVERIFY(editor != nullptr);
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QStringList expected;
        for (const auto& field : editor::HEADER_FIELDS) {
            expected << QStringLiteral("header_") +
                            QString::fromUtf8(field.key.data(), field.key.size());
        }
        // The one page of the scan leaves the page buttons disabled, so Tab passes them by,
        // and so is the proposal button of a statement whose totals agree.
        expected << "layout_choice"
                 << "transactions"
                 << "zoom_out_button"
                 << "zoom_in_button"
                 << "fit_width_button"
                 << "page_scroll"
                 << "reload_button"
                 << "edit_button"
                 << "add_button"
                 << "delete_button"
                 << "check_button"
                 << "save_button"
                 << "close_button" << expected.front();
        QWidget* first = editor->findChild<QLineEdit*>(expected.front());
        first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QStringList visited;
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected.mid(1));
    }
};

QTEST_MAIN(OcrEditorWindowTest)
#include "ocr_editor_window_test.moc"
