// A scanned statement with one amount misread, corrected in the editor through the main
// window's button, the transaction dialog and the save button, with real OCR; and a text PDF
// that the editor reads from its text layer until OCR is asked for.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>
#include <memory>

#include "app/app.h"
#include "app/background.h"
#include "app/ocr_editor.h"
#include "app/page_view.h"
#include "app/transaction_dialog.h"
#include "app_test_support.h"
#include "core/text.h"
#include "support/test_support.h"

using namespace vyp;
using test::button_of;
using test::dialog_field;
using test::qs;
using test::status_view_of;
using test::transaction_table;

namespace {

// Five minutes, as an upper bound only: the waits return as soon as their condition holds. It has
// to cover real recognition, the drawing of the page picture and background threads that are still
// at work when a test ends.
constexpr int OCR_TIMEOUT_MS = 300000;

}  // namespace

// Qt Test calls init() before each test slot and cleanup() after it, so a test starts with its own
// folder, its own scripted dialogs and its own main window. The tests reach the editor by clicking
// in that window and then read it through object names and accessors.
class OcrEditorScanTest : public QObject {
    Q_OBJECT

  private:
    // Declared before app_ so that it is destroyed after it: the main window's working folders lie
    // inside this directory.
    std::unique_ptr<test::TempDir> dir_;
    // The main window and its editors share this object: the tests queue answers in it before a
    // click and read the recorded calls after it.
    test::FakeDialogs dialogs_;
    std::unique_ptr<App> app_;

    // Picks `pdf` for the editor button and waits until the editor has loaded it; null
    // when no editor opened (the test then fails).
    OcrEditor* open_editor_on(const std::filesystem::path& pdf) {
        // The answer has to be queued before the click, because the picker is asked while the
        // click is still being handled.
        dialogs_.picker_answers = {qs(pdf)};
        QTest::mouseClick(app_->findChild<QPushButton*>(QStringLiteral("edit_button")),
                          Qt::LeftButton);
        auto* editor = app_->findChild<OcrEditor*>();
        // The result of the wait is dropped, so a load that takes too long does not fail at this
        // point; the callers check the reload button or the statement themselves. The button is
        // enabled again after a failed load too, so it tells that a load has ended, not that it
        // worked.
        if (editor != nullptr) {
            (void)QTest::qWaitFor(
                [editor] { return button_of(editor, "reload_button")->isEnabled(); },
                OCR_TIMEOUT_MS);
        }
        return editor;
    }

  private slots:
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        // A fresh object drops the calls and answers left by the test before. It is replaced while
        // no main window exists, as cleanup() has already destroyed the last one.
        dialogs_ = test::FakeDialogs();
        app_ = std::make_unique<App>(test::temporary_working_folders(dir_->path()), dialogs_);
        app_->show();
    }

    void cleanup() {
        // The window goes first, and its editors with it as its children; then the wait lets
        // recognition threads run out, so that none works on into the next test.
        app_.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!background_threads_running(), OCR_TIMEOUT_MS);
    }

    void a_missing_pdf_opens_no_editor() {
        // The file is never created. The picker hands its path over all the same, so the check for
        // its existence is the main window's own.
        const std::filesystem::path missing = dir_->path() / "chybí.pdf";
        dialogs_.picker_answers = {qs(missing)};
        QTest::mouseClick(app_->findChild<QPushButton*>(QStringLiteral("edit_button")),
                          Qt::LeftButton);
        QCOMPARE(dialogs_.calls.size(), std::size_t{2});
        QCOMPARE(dialogs_.calls[0].kind, QStringLiteral("open_file"));
        QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Vyberte PDF pro ruční opravu OCR"));
        QCOMPARE(dialogs_.calls[0].folder, qs(app_->folders().INPUT_DIR));
        QCOMPARE(dialogs_.calls[0].filters,
                 QStringList({QStringLiteral("PDF soubory (*.pdf *.PDF)"),
                              QStringLiteral("Všechny soubory (*)")}));
        QCOMPARE(dialogs_.calls[1].kind, QStringLiteral("error"));
        QCOMPARE(dialogs_.calls[1].title, QStringLiteral("Soubor neexistuje"));
        QCOMPARE(dialogs_.calls[1].text, "PDF soubor nelze najít:\n" + qs(missing));
        QVERIFY(app_->findChild<OcrEditor*>() == nullptr);

        // Cancelling the picker ends silently.
        dialogs_.calls.clear();
        QTest::mouseClick(app_->findChild<QPushButton*>(QStringLiteral("edit_button")),
                          Qt::LeftButton);
        // No answer was queued for this second click, which the picker takes as a cancel: its own
        // call is recorded and no error follows.
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QVERIFY(app_->findChild<OcrEditor*>() == nullptr);
    }

    void the_selected_row_opens_its_pdf() {
        const std::filesystem::path pdf =
            test::make_pdf(test::fixture_text("csob/leden-2024.txt"), dir_->path() / "vybraný.pdf");
        // The PDF has a text layer: the editor reads it and never asks for OCR.
        auto ocr_runs = std::make_shared<std::atomic<int>>(0);
        // The counter is shared and atomic because the editor reads PDFs on a background thread,
        // while the test looks at the count from the main one. The text returned is no statement,
        // so a run of this function would also spoil the status checked below.
        app_->set_editor_text_source([ocr_runs](const std::filesystem::path&) {
            ++*ocr_runs;
            return std::string("nečteno");
        });
        // Set before the editor opens, and different from the bank of the statement, so that the
        // check of output_format() below shows the main window's choice arriving.
        app_->set_output_format(FORMAT_KB);
        app_->_add_row(RowEvent{pdf, 1, 1, std::nullopt, "x"});
        QTreeWidgetItem* item =
            app_->findChild<QTreeWidget*>(QStringLiteral("table"))->topLevelItem(0);
        item->setSelected(true);
        QTest::mouseClick(app_->findChild<QPushButton*>(QStringLiteral("edit_button")),
                          Qt::LeftButton);
        QVERIFY(dialogs_.calls.empty());
        auto* editor = app_->findChild<OcrEditor*>();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->source(), pdf);
        QCOMPARE(editor->target_dir(), app_->folders().OUTPUT_DIR);
        QVERIFY(editor->output_format() == FORMAT_KB);
        QTRY_VERIFY(button_of(editor, "reload_button")->isEnabled());
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));
        QVERIFY(status_view_of(editor)->toPlainText().startsWith(
            QStringLiteral("Načteno z textové vrstvy PDF\nVÝPIS SEDÍ – výstup lze vytvořit\n")));
        QCOMPARE(ocr_runs->load(), 0);
    }

    void a_misread_amount_is_corrected_and_saved() {
        const std::filesystem::path scan = test::fixture_pdf("csob/oprava.scan.pdf");
        auto* editor = open_editor_on(scan);
        QVERIFY(editor != nullptr);
        QVERIFY(button_of(editor, "reload_button")->isEnabled());
        QVERIFY2(editor->statement(), qPrintable(status_view_of(editor)->toPlainText()));
        QCOMPARE(editor->page_count(), std::size_t{1});
        QVERIFY(editor->statement()->used_ocr);
        QVERIFY(status_view_of(editor)->toPlainText().startsWith(
            QStringLiteral("Načteno pomocí OCR\nSOUČTY NESOUHLASÍ – opravte údaje v tabulce\n")));
        QCOMPARE(editor->status_style(), QStringLiteral("error"));
        // The totals disagree by 72,00: the amount was read as -3408,20 where the page has
        // -3480,20. Until they agree the save button stays off.
        QVERIFY(!button_of(editor, "save_button")->isEnabled());
        QCOMPARE(transaction_table(editor)->topLevelItemCount(), 4);
        const QString picture = QCoreApplication::applicationDirPath() + "/ocr-editor-scan.png";
        QVERIFY(editor->grab().save(picture));
        qInfo("editor picture: %s", qPrintable(picture));

        // The debit that OCR got wrong, found by its printed amount.
        QTreeWidget* table = transaction_table(editor);
        // The row is looked up by its amount in column 9 instead of by a fixed index; -1 stands
        // for not found, and the check after the loop then fails with the status text.
        int row = -1;
        for (int i = 0; i < table->topLevelItemCount(); ++i) {
            if (table->topLevelItem(i)->text(9) == QStringLiteral("-3408,20")) {
                row = i;
            }
        }
        QVERIFY2(row >= 0, qPrintable(status_view_of(editor)->toPlainText()));
        // On the row's first cell: the row runs on beyond the visible columns.
        const QRect rect = table->visualItemRect(table->topLevelItem(row));
        const QPoint centre(rect.left() + table->columnWidth(0) / 2, rect.center().y());
        // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not
        // to the table itself.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseClick(button_of(editor, "edit_button"), Qt::LeftButton);
        auto* dialog = editor->findChild<TransactionDialog*>();
        QVERIFY(dialog != nullptr);
        QLineEdit* amount = dialog_field(dialog, "amount");
        // With the whole text selected, the first key typed replaces the old amount; otherwise the
        // new one would be added to it.
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("-3 480,20"));
        QTest::mouseClick(button_of(dialog, "save_button"), Qt::LeftButton);
        // The dialog may go away only once events are processed, so this waits instead of checking
        // at once.
        QTRY_VERIFY(editor->findChild<TransactionDialog*>() == nullptr);
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));
        QVERIFY(button_of(editor, "save_button")->isEnabled());

        QTest::mouseClick(button_of(editor, "save_button"), Qt::LeftButton);
        const std::filesystem::path written =
            app_->folders().OUTPUT_DIR / "19-2000145399_20240430_004_CSOB.GPC";
        QVERIFY(std::filesystem::exists(written));
        QCOMPARE(app_->status(),
                 QStringLiteral("Ručně opravený výpis uložen: 19-2000145399_20240430_004_CSOB.GPC "
                                "(4 položek)."));
        QVERIFY(editor->isVisible());
        // The file holds the amount in hundredths, padded with zeros to twelve digits: 3480,20
        // becomes 348020 and then 000000348020. The misread 3408,20 would give 000000340820.
        QVERIFY(test::read_file(written).find("000000348020") != std::string::npos);
    }

    // The balance after the misread debit does not follow: its amount cell is marked with the
    // amount that would make it follow, the status names the row, the page shows where it
    // stands, and one click makes the totals agree.
    void the_doubtful_row_is_pointed_out_and_one_click_corrects_it() {
        auto* editor = open_editor_on(test::fixture_pdf("csob/oprava.scan.pdf"));
        QVERIFY(editor != nullptr);
        QVERIFY2(editor->statement(), qPrintable(status_view_of(editor)->toPlainText()));
        QTreeWidget* table = transaction_table(editor);
        QTreeWidgetItem* misread = table->topLevelItem(1);
        QCOMPARE(misread->text(9), QStringLiteral("-3408,20"));
        QVERIFY(misread->background(9).color().isValid());
        QVERIFY2(misread->toolTip(9).contains(QStringLiteral("Zůstatek nenavazuje")),
                 qPrintable(misread->toolTip(9)));
        // The comparison stops at -3, before the separator of the thousands, which the editor's
        // money texts write as a no-break space.
        QVERIFY2(misread->toolTip(9).contains(QStringLiteral("Navržená částka: -3")),
                 qPrintable(misread->toolTip(9)));
        // Rows whose balance follows are not marked in their amount.
        QCOMPARE(table->topLevelItem(0)->toolTip(9), QString());
        const QStringList lines = status_view_of(editor)->toPlainText().split('\n');
        QVERIFY2(
            lines.last().startsWith(QStringLiteral("Rozdíly vysvětluje řádek 2 (09.04.2024): -3")),
            qPrintable(lines.last()));

        // Selecting the row points the page at its lines.
        table->setCurrentItem(misread, 0,
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QVERIFY(editor->page_view()->place().has_value());
        QCOMPARE(editor->page_view()->place()->page, 1);
        QVERIFY(!editor->page_view()->place()->box.isEmpty());
        const QRect place_of_row = editor->page_view()->place()->box;
        // The page is drawn in the background; without this wait the picture below could lack it.
        QTRY_VERIFY_WITH_TIMEOUT(!editor->page_view()->is_rendering(), OCR_TIMEOUT_MS);
        const QString picture =
            QCoreApplication::applicationDirPath() + "/ocr-editor-doubtful-row.png";
        QVERIFY(editor->grab().save(picture));
        qInfo("editor picture: %s", qPrintable(picture));

        // A header entry points the page at where its value was read.
        editor->page_view()->clear_place();
        QLineEdit* closing =
            editor->findChild<QLineEdit*>(QStringLiteral("header_closing_balance"));
        // An entry gets its focus event only in an active window, and activation may take a
        // moment, hence the wait for the place below. clear_place() came first so that the place
        // found is the entry's and not the row's.
        editor->activateWindow();
        closing->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(editor->page_view()->place().has_value());
        QVERIFY(editor->page_view()->place()->box.top() < place_of_row.top());

        QPushButton* proposal = button_of(editor, "proposal_button");
        QVERIFY(proposal->isEnabled());
        // One click puts -3480,20 into the row and checks the totals again, so the mark, the save
        // button and the proposal button all change without a separate check.
        QTest::mouseClick(proposal, Qt::LeftButton);
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));
        QCOMPARE(table->topLevelItem(1)->text(9), QStringLiteral("-3480,20"));
        QCOMPARE(table->topLevelItem(1)->toolTip(9), QString());
        QVERIFY(button_of(editor, "save_button")->isEnabled());
        QVERIFY(!proposal->isEnabled());
    }

    // A scan whose opening balance is not printed opens with the entry empty and marked; once
    // the user types it, the output is written.
    void a_missing_header_field_is_typed_and_the_output_written() {
        std::string text = test::fixture_text("csob/brezen-2024.scan.txt");
        const std::size_t line = text.find("Počáteční zůstatek:");
        QVERIFY(line != std::string::npos);
        const std::string opening = "Počáteční zůstatek:";
        const std::size_t end = text.find('\n', line);
        // The printed value is kept before its line is cut out, since the test types it back in
        // later. It runs from the end of the label to the line break, with the spaces around it
        // trimmed.
        const std::string printed(
            trim(text.substr(line + opening.size(), end - line - opening.size())));
        // The + 1 takes the line break along, so no blank line is left where the balance stood.
        text.erase(line, end - line + 1);
        const std::filesystem::path scan =
            test::make_scan_pdf(text, dir_->path() / "bez-zůstatku.pdf");

        auto* editor = open_editor_on(scan);
        QVERIFY(editor != nullptr);
        QVERIFY2(editor->statement(), qPrintable(status_view_of(editor)->toPlainText()));
        QCOMPARE(editor->missing_fields(), std::vector<std::string>{"opening_balance"});
        QVERIFY2(status_view_of(editor)->toPlainText().contains(
                     QStringLiteral("Ve výpisu se nepodařilo najít: Počáteční zůstatek.")),
                 qPrintable(status_view_of(editor)->toPlainText()));
        QLineEdit* entry = editor->findChild<QLineEdit*>(QStringLiteral("header_opening_balance"));
        QCOMPARE(entry->text(), QString());
        QVERIFY(!entry->styleSheet().isEmpty());
        QVERIFY(!entry->toolTip().isEmpty());
        QVERIFY(!button_of(editor, "save_button")->isEnabled());
        // Without the opening balance the first balance cannot be checked, so the first
        // amount is no doubt and nothing is proposed for it.
        QCOMPARE(transaction_table(editor)->topLevelItem(0)->toolTip(9), QString());
        QVERIFY(!button_of(editor, "proposal_button")->isEnabled());
        // Checking with the entry still empty keeps the output off.
        QTest::mouseClick(button_of(editor, "check_button"), Qt::LeftButton);
        QVERIFY(!button_of(editor, "save_button")->isEnabled());
        const QString picture =
            QCoreApplication::applicationDirPath() + "/ocr-editor-missing-field.png";
        QVERIFY(editor->grab().save(picture));
        qInfo("editor picture: %s", qPrintable(picture));

        // The entry is empty, so nothing needs selecting before the typing. Typing alone changes
        // no status; the check button takes the value over.
        QTest::keyClicks(entry, QString::fromStdString(printed));
        QTest::mouseClick(button_of(editor, "check_button"), Qt::LeftButton);
        QVERIFY2(editor->status_style() == QStringLiteral("ok"),
                 qPrintable(status_view_of(editor)->toPlainText()));
        QVERIFY(editor->missing_fields().empty());
        QVERIFY(entry->styleSheet().isEmpty());
        QTest::mouseClick(button_of(editor, "save_button"), Qt::LeftButton);
        QVERIFY(!std::filesystem::is_empty(app_->folders().OUTPUT_DIR));
        QVERIFY2(app_->status().startsWith(QStringLiteral("Ručně opravený výpis uložen: ")),
                 qPrintable(app_->status()));
    }

    // The text PDF opens from its text layer; "Načíst OCR znovu" recognises its pages.
    void a_text_pdf_is_recognised_on_request() {
        // The debit total printed in this PDF, 45318,41, is one hundredth off the sum of its
        // movements, so the text layer reads well but the totals disagree.
        const std::filesystem::path pdf =
            test::write_totals_mismatch_pdf(dir_->path() / "textový.pdf");
        auto* editor = open_editor_on(pdf);
        QVERIFY(editor != nullptr);
        QVERIFY(button_of(editor, "reload_button")->isEnabled());
        QVERIFY2(editor->statement(), qPrintable(status_view_of(editor)->toPlainText()));
        QVERIFY(!editor->statement()->used_ocr);
        QVERIFY(status_view_of(editor)->toPlainText().startsWith(
            QStringLiteral("Načteno z textové vrstvy PDF\n")));
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("header_debit_total"))->text(),
                 QStringLiteral("45318,41"));

        dialogs_.question_answers = {true};
        QTest::mouseClick(button_of(editor, "reload_button"), Qt::LeftButton);
        QCOMPARE(editor->status_style(), QStringLiteral("info"));
        // The long limit is for the two pages that are now really recognised.
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), OCR_TIMEOUT_MS);
        QVERIFY2(editor->statement(), qPrintable(status_view_of(editor)->toPlainText()));
        QVERIFY(editor->statement()->used_ocr);
        QVERIFY(status_view_of(editor)->toPlainText().startsWith(
            QStringLiteral("Načteno pomocí OCR\n")));
        QCOMPARE(editor->page_count(), std::size_t{2});
    }
};

QTEST_MAIN(OcrEditorScanTest)
#include "ocr_editor_scan_test.moc"
