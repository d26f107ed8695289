// The OCR correction editor over a fixture text: loading (by OCR, or from the text layer of a
// text PDF), the header entries, the totals status, transaction editing, saving (and the main
// window's row of the saved PDF) and closing.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "app/app.h"
#include "app/background.h"
#include "app/editor_format.h"
#include "app/ocr_editor.h"
#include "app/transaction_dialog.h"
#include "app_test_support.h"
#include "core/errors.h"
#include "layouts/pipeline.h"
#include "output/files.h"
#include "support/test_support.h"

using namespace vyp;
using test::button_of;
using test::dialog_field;
using test::qs;
using test::status_view_of;
using test::transaction_table;

namespace {

// Upper bound in milliseconds for a load to end. The waits poll and go on as soon as the condition
// holds, so a generous value costs time only when a load hangs.
constexpr int LOAD_TIMEOUT_MS = 20000;
// The file name that saving the statement of csob/leden-2024.txt gives: account 19-2000145399, the
// date 31 January 2024, statement number 1 as 001, then the format. Tests that change none of
// these expect the file under this name.
const QString OUTPUT_NAME = QStringLiteral("19-2000145399_20240131_001_CSOB.GPC");
const QString READ_BY_OCR = QStringLiteral("Načteno pomocí OCR");
const QString READ_FROM_TEXT_LAYER = QStringLiteral("Načteno z textové vrstvy PDF");

// The indexes of the selected rows in ascending order. selectedItems() promises no order by place
// in the table, so the sort is what lets the tests compare with a plain vector.
std::vector<int> selected_rows(const QTreeWidget* table) {
    std::vector<int> rows;
    for (QTreeWidgetItem* item : table->selectedItems()) {
        rows.push_back(table->indexOfTopLevelItem(item));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace

// Qt Test runs each private slot as one test, with init() before it and cleanup() after it. Each
// test works on a fresh App, temporary folder and copied PDF, while the fake dialogs record every
// message and give prepared answers. A test opens an editor, waits until "reload_button" is
// enabled, which marks the end of a load whether it succeeded or failed, and then acts through
// widgets found by object name. What is checked right after opening or reloading, before the event
// loop runs again, is the loading state.
class OcrEditorTest : public QObject {
    Q_OBJECT

  private:
    // Members are destroyed in reverse order, so the App goes before the dialogs it was given and
    // before the folder that holds its files.
    std::unique_ptr<test::TempDir> dir_;
    // The windows work with this very object: what they report shows up in dialogs_.calls, and
    // question_answers set here decides their questions. init() therefore assigns a new value into
    // it and never replaces the object.
    test::FakeDialogs dialogs_;
    std::unique_ptr<App> app_;
    // The PDF the next open_editor() call takes. Tests that need another file set it before they
    // open the editor.
    std::filesystem::path pdf_;
    std::filesystem::path out_;

    // An editor over the main window whose OCR gives `text`, counting its runs in `ocr_runs`
    // when given; the text layer is the PDF's own.
    OcrEditor* open_editor(const std::string& text,
                           std::shared_ptr<std::atomic<int>> ocr_runs = nullptr) {
        // Created without an owner here because the main window is its parent and deletes it, at
        // the latest in cleanup().
        auto* editor = new OcrEditor(
            app_.get(), dialogs_, pdf_, out_, FORMAT_CSOB,
            [this](const ConversionResult& saved) { app_->_editor_saved(pdf_, saved); },
            [text, ocr_runs](const std::filesystem::path&) {
                if (ocr_runs) {
                    ++*ocr_runs;
                }
                return text;
            });
        editor->show();
        return editor;
    }

    // Opens the editor on the statement whose totals agree and waits for the load, so the caller
    // starts with 12 transactions, the status "ok" and saving enabled. Tests that look at the
    // loading state use open_editor() instead.
    OcrEditor* open_loaded_editor() {
        OcrEditor* editor = open_editor(test::fixture_text("csob/leden-2024.txt"));
        // On failure the QTRY macro runs a bare "return;", which does not compile in a function
        // that returns a pointer. The lambda gives it a void function to leave. The failure is
        // still recorded, but the caller gets the editor and goes on.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(),
                                     LOAD_TIMEOUT_MS);
        }();
        return editor;
    }

    // Adds a transaction through the editor's dialog, with the entries given.
    static void add_transaction(OcrEditor* editor,
                                const std::vector<std::pair<const char*, QString>>& entries) {
        // Goes the user's way, through the button, the entries and the dialog's own save, so the
        // dialog's validation and the editor's new check of the totals both run. Entries not named
        // keep the values the dialog proposes.
        QTest::mouseClick(button_of(editor, "add_button"), Qt::LeftButton);
        TransactionDialog* dialog = dialog_of(editor);
        // A failing check leaves only this helper. The test is marked as failed, but its own next
        // lines still run.
        QVERIFY(dialog != nullptr);
        for (const auto& [key, text] : entries) {
            dialog_field(dialog, key)->setText(text);
        }
        QTest::mouseClick(button_of(dialog, "save_button"), Qt::LeftButton);
        // The closed dialog is deleted by the event loop a little later, so its absence has to be
        // waited for. Without the wait a following dialog_of() could find the old dialog.
        QTRY_VERIFY(dialog_of(editor) == nullptr);
    }

    // toPlainText() turns the no-break spaces inside amounts into plain ones, so expected texts
    // are written with ordinary spaces.
    static QString status_text(const OcrEditor* editor) {
        return status_view_of(editor)->toPlainText();
    }

    static QStringList status_lines(const OcrEditor* editor) {
        return status_text(editor).split('\n');
    }

    // Header entries carry the object name "header_" plus the field's key, for example
    // "header_closing_balance". A key that does not exist gives a null pointer.
    static QLineEdit* header_entry(const OcrEditor* editor, const char* key) {
        return editor->findChild<QLineEdit*>(QStringLiteral("header_") + QLatin1String(key));
    }

    // Replaces the selection with exactly these rows. The order in the list has no effect, and
    // every index must exist, because topLevelItem() gives null beyond the last row.
    static void select_rows(OcrEditor* editor, std::initializer_list<int> rows) {
        QTreeWidget* table = transaction_table(editor);
        table->clearSelection();
        for (int row : rows) {
            table->topLevelItem(row)->setSelected(true);
        }
    }

    // The open transaction dialog, found as a child of the editor, or null when there is none.
    // Tests use the null both to see that no dialog opened and to wait until a closed one is gone.
    static TransactionDialog* dialog_of(const OcrEditor* editor) {
        return editor->findChild<TransactionDialog*>();
    }

    // A point on the row's first cell: the row runs on beyond the visible columns.
    static QPoint row_centre(const QTreeWidget* table, int row) {
        // The x coordinate is half the width of column 0 from the row's left edge and the y
        // coordinate is the middle of the row. The centre of the whole rectangle could lie to the
        // right of what the viewport shows.
        const QRect rect = table->visualItemRect(table->topLevelItem(row));
        return {rect.left() + table->columnWidth(0) / 2, rect.center().y()};
    }

  private slots:
    // Builds the state anew before every test. The order matters: the folder must exist before the
    // App gets its working folders in it, and the dialogs are reset while no App is using them, as
    // cleanup() has already deleted the one before.
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        dialogs_ = test::FakeDialogs();
        app_ = std::make_unique<App>(test::temporary_working_folders(dir_->path()), dialogs_);
        app_->show();
        // A real scan: without a text layer, the statement text is what the test's OCR gives.
        pdf_ = dir_->path() / "leden.pdf";
        // Each test works on its own copy, named leden.pdf, and that name is what the window title
        // and the main window's row show.
        std::filesystem::copy_file(test::fixture_pdf("csob/oprava.scan.pdf"), pdf_);
        // Taken from the App, so that the editors opened here write to the same folder as an
        // editor the main window opens.
        out_ = app_->folders().OUTPUT_DIR;
    }

    void cleanup() {
        // Deleting the main window deletes the editors still open in it. Only then does the wait
        // make sense: a reader still at work has to end before the next init() replaces the folder
        // its PDF lies in.
        app_.reset();
        QTRY_VERIFY(!background_threads_running());
    }

    void a_load_that_agrees_enables_the_output_at_once() {
        // Not open_loaded_editor(), because the first half of the test needs the editor while it
        // is still loading. The result can only arrive once the event loop runs, which first
        // happens in the QTRY wait below.
        OcrEditor* editor = open_editor(test::fixture_text("csob/leden-2024.txt"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Ruční oprava OCR – leden.pdf"));
        QCOMPARE(editor->size(), editor_window_size(editor->screen()->availableGeometry().size()));
        QCOMPARE(editor->minimumSize(), QSize(980, 650));
        // The editor is a window of its own although the main window is its parent: the parent
        // gives it an owner and does not embed it.
        QVERIFY(editor->isWindow());
        QCOMPARE(editor->parentWidget(), app_.get());
        QCOMPARE(editor->findChild<QLabel*>(QStringLiteral("paths"))->text(),
                 "Soubor: " + qs(pdf_) + "\nVýstup: ČSOB GPC → " + qs(out_));
        // Loading: only "Zavřít" works.
        QCOMPARE(status_text(editor), QStringLiteral("Načítám a rozpoznávám PDF pomocí OCR…"));
        QCOMPARE(editor->status_style(), QStringLiteral("info"));
        for (QPushButton* b :
             {button_of(editor, "reload_button"), button_of(editor, "edit_button"),
              button_of(editor, "add_button"), button_of(editor, "delete_button"),
              button_of(editor, "check_button"), button_of(editor, "save_button")}) {
            QVERIFY(!b->isEnabled());
        }
        QVERIFY(button_of(editor, "close_button")->isEnabled());
        // No statement exists until a load succeeds, so code that reads editor->statement() has to
        // come after the wait.
        QVERIFY(!editor->statement());

        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        QVERIFY(editor->statement());
        // The scan has one page. The count comes from the PDF, as the fixture text has no page
        // markers.
        QCOMPARE(editor->page_count(), std::size_t{1});
        for (QPushButton* b :
             {button_of(editor, "edit_button"), button_of(editor, "add_button"),
              button_of(editor, "delete_button"), button_of(editor, "check_button"),
              button_of(editor, "save_button")}) {
            QVERIFY(b->isEnabled());
        }
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));
        // Only the start is compared: the source of the text, then the verdict. The figures that
        // follow are checked in the tests that change them.
        QVERIFY(status_text(editor).startsWith(
            READ_BY_OCR + QStringLiteral("\nVÝPIS SEDÍ – výstup lze vytvořit\n")));
        QVERIFY(editor->statement()->used_ocr);
        QCOMPARE(status_view_of(editor)->font().pointSize(), 11);
        QVERIFY(status_view_of(editor)->font().bold());
        QCOMPARE(header_entry(editor, "account")->text(), QStringLiteral("19-2000145399"));
        QCOMPARE(header_entry(editor, "owner")->text(), QStringLiteral("NOVÁK TRADING s.r.o."));
        QCOMPARE(header_entry(editor, "closing_balance")->text(), QStringLiteral("167312,10"));
        QTreeWidget* table = transaction_table(editor);
        // Column 9 is the amount, shown without grouping and with a decimal comma, so the printed
        // "-4 318,40" appears as "-4318,40". Rows count from 0, so row 1 is the second
        // transaction.
        QCOMPARE(table->topLevelItemCount(), 12);
        QCOMPARE(table->topLevelItem(1)->text(9), QStringLiteral("-4318,40"));
        // Each row keeps its index as text in the first cell's user data, so row 10 gives "10".
        QCOMPARE(table->topLevelItem(10)->data(0, Qt::UserRole).toString(), QStringLiteral("10"));
        QVERIFY(selected_rows(table).empty());
        // Once the result has been taken over, the editor must stop asking the background work for
        // it.
        QVERIFY(!editor->is_polling());
        QVERIFY(dialogs_.calls.empty());

        // A picture of the loaded editor, for a person to look at.
        const QString picture = QCoreApplication::applicationDirPath() + "/ocr-editor.png";
        QVERIFY(editor->grab().save(picture));
        qInfo("editor picture: %s", qPrintable(picture));
    }

    // A text in which no bank's markers are found opens as the layout that reads the most;
    // another choice reads the same text again, marking what that layout cannot find.
    void the_bank_layout_can_be_chosen() {
        std::string text = test::fixture_text("fio/brezen-2025.txt");
        // Spoils every "Fio banka", as a single one left would still give the bank away. Both
        // texts have nine characters, so the columns of the statement do not shift. The search can
        // resume at the same place because the new text no longer matches.
        for (std::size_t at = text.find("Fio banka"); at != std::string::npos;
             at = text.find("Fio banka", at)) {
            text.replace(at, 9, "Fio b4nka");
        }
        OcrEditor* editor = open_editor(text);
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        auto* choice = editor->findChild<QComboBox*>(QStringLiteral("layout_choice"));
        QVERIFY(choice->isEnabled());
        QCOMPARE(choice->currentText(), QStringLiteral("Fio banka"));
        // With the bank's name unreadable, the layout is picked by how much it reads, and the
        // right one reads everything, so no field is missing and the totals agree.
        QVERIFY(editor->missing_fields().empty());
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));

        // setCurrentIndex() does not emit activated(), which Qt sends only for a choice made by
        // the user, so the lambda emits it itself. A name not in the list gives index -1 and an
        // empty current text, which the comparisons after the calls would show.
        const auto choose = [choice](const QString& bank) {
            const int index = choice->findText(bank);
            choice->setCurrentIndex(index);
            emit choice->activated(index);
        };
        choose(QStringLiteral("UniCredit Bank"));
        QCOMPARE(choice->currentText(), QStringLiteral("UniCredit Bank"));
        QVERIFY(!editor->missing_fields().empty());
        QVERIFY(status_text(editor).contains(QStringLiteral("CHYBÍ ÚDAJE VÝPISU")));
        // A statement with missing fields cannot be saved, even though the editor has loaded it
        // and shows it.
        QVERIFY(!button_of(editor, "save_button")->isEnabled());
        // Nothing was edited yet, so changing the bank loses no work and no question may appear.
        QVERIFY(dialogs_.calls.empty());

        // After a change of a row, choosing again asks first; a no keeps everything.
        select_rows(editor, {0});
        // The first answer lets the Delete key remove the row, which counts as an edit. The second
        // one is for the question about changing the bank.
        dialogs_.question_answers = {true};
        QTest::keyClick(transaction_table(editor), Qt::Key_Delete);
        dialogs_.question_answers = {false};
        choose(QStringLiteral("Fio banka"));
        // The last call is looked at, because the question about deleting the row was recorded
        // before it.
        QCOMPARE(dialogs_.calls.back().title, QStringLiteral("Změnit banku"));
        // The combo box already showed the new bank when the question came, so after a no the
        // editor has to set it back to the layout in use.
        QCOMPARE(choice->currentText(), QStringLiteral("UniCredit Bank"));
        dialogs_.question_answers = {true};
        choose(QStringLiteral("Fio banka"));
        QCOMPARE(choice->currentText(), QStringLiteral("Fio banka"));
        // Reading the text again also brings back the deleted row. Without it the totals could not
        // agree and the status would not be "ok".
        QVERIFY(editor->missing_fields().empty());
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));
    }

    // The marks follow their rows when a row goes while a header entry cannot be read.
    void doubtful_marks_follow_their_rows() {
        OcrEditor* editor = open_editor(test::fixture_text("csob/oprava.scan.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        QTreeWidget* table = transaction_table(editor);
        // Before the deletion row 1 has a doubtful amount and row 2 has none, so afterwards the
        // mark must be found on row 0 and must be missing on row 1.
        QVERIFY(!table->topLevelItem(1)->toolTip(9).isEmpty());
        QVERIFY(table->topLevelItem(2)->toolTip(9).isEmpty());
        // An entry that is no amount makes the check stop at the header, before the totals. The
        // marks must be brought up to date on this path too and not only after a full check.
        header_entry(editor, "opening_balance")->setText(QStringLiteral("nečitelné"));
        select_rows(editor, {0});
        dialogs_.question_answers = {true};
        QTest::keyClick(table, Qt::Key_Delete);
        QVERIFY(status_text(editor).contains(QStringLiteral("Údaje výpisu nejsou platné")));
        // Shows that the old row 1 has really moved up to place 0, so the tooltip checks below
        // look at the right transaction.
        QCOMPARE(table->topLevelItem(0)->text(9), QStringLiteral("-3408,20"));
        QVERIFY(!table->topLevelItem(0)->toolTip(9).isEmpty());
        QVERIFY(table->topLevelItem(1)->toolTip(9).isEmpty());
    }

    // An identifier that mixes letters and digits is marked wherever OCR may have read an O
    // for a 0; a row numbered by its place is not.
    void identifiers_that_mix_letters_and_digits_are_marked() {
        // Row 0 has the identifier "SEPA00017ABC", in which a 0 could be a misread O, so the cell
        // is marked. The identifier of row 1 gives no such doubt.
        OcrEditor* editor = open_editor(test::fixture_text("ucb/leden-2025.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        QTreeWidget* table = transaction_table(editor);
        constexpr int identifier_column = 11;
        // Ties the fixed column number to its heading, so a change in the order of columns fails
        // here and not with a puzzling cell text.
        QCOMPARE(table->headerItem()->text(identifier_column), QStringLiteral("Identifikace"));
        QCOMPARE(table->topLevelItem(0)->text(identifier_column), QStringLiteral("SEPA00017ABC"));
        QVERIFY(
            table->topLevelItem(0)->toolTip(identifier_column).contains(QStringLiteral("O s 0")));
        QVERIFY(table->topLevelItem(1)->toolTip(identifier_column).isEmpty());
    }

    // A speck read as "#" within a message (one read as "=" the tidied text blanks out; one
    // at an end of the field is taken out of it).
    void text_that_ocr_added_to_is_marked() {
        std::string text = test::fixture_text("ucb/leden-2025.txt");
        const std::string message = "Popis: Fond oprav leden";
        // If the fixture lost this message, find() would give npos and replace() would throw
        // std::out_of_range, so the test cannot go on silently with an unchanged text.
        text.replace(text.find(message), message.size(), "Popis: Fond oprav # leden");
        OcrEditor* editor = open_editor(text);
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        QTreeWidget* table = transaction_table(editor);
        // The column is looked up by its heading, and -1 stays when no heading matches, which the
        // check after the loop catches before the value is used as an index.
        int message_column = -1;
        for (int c = 0; c < table->columnCount(); ++c) {
            if (table->headerItem()->text(c) == QStringLiteral("Zpráva")) {
                message_column = c;
            }
        }
        QVERIFY(message_column >= 0);
        // Counts the marked messages, so that the test also fails when the mark appears on other
        // rows or on none, in which case the checks inside the loop would not run at all.
        int marked = 0;
        for (int row = 0; row < table->topLevelItemCount(); ++row) {
            const QString tip = table->topLevelItem(row)->toolTip(message_column);
            if (!tip.isEmpty()) {
                ++marked;
                // In sight for the picture below.
                table->setCurrentItem(table->topLevelItem(row), message_column);
                table->clearSelection();
                QCOMPARE(table->topLevelItem(row)->text(message_column),
                         QStringLiteral("Fond oprav # leden"));
                QVERIFY2(tip.startsWith(QStringLiteral("OCR v textu přečetlo osamocené znaky „#“")),
                         qPrintable(tip));
                // The row's start tells of the cell, which may be out of sight.
                QVERIFY(table->topLevelItem(row)->toolTip(0).endsWith(QStringLiteral(", Zpráva.")));
            }
        }
        QCOMPARE(marked, 1);
        // Only a row with a marked cell has the sign.
        for (int row = 0; row < table->topLevelItemCount(); ++row) {
            bool any_marked = false;
            // Starts at column 1, because the tooltip of column 0 is the row's summary and not a
            // mark of its own. The comparison below works both ways: an icon without a marked cell
            // fails just as a marked cell without an icon does.
            for (int c = 1; c < table->columnCount(); ++c) {
                any_marked = any_marked || !table->topLevelItem(row)->toolTip(c).isEmpty();
            }
            QCOMPARE(!table->topLevelItem(row)->icon(0).isNull(), any_marked);
        }
        // A picture of the marked cell, for a person to look at.
        const QString picture =
            QCoreApplication::applicationDirPath() + "/ocr-editor-text-doubt.png";
        QVERIFY(editor->grab().save(picture));
        qInfo("editor picture: %s", qPrintable(picture));
    }

    // A movement whose start line OCR ran into the text above is named in the status with
    // that line, until the user adds it.
    void a_movement_line_no_row_was_read_from_is_named() {
        std::string text = test::fixture_text("ucb/leden-2025.txt");
        // Removing the blank line and the wide gap joins the start of the movement to the end of
        // the message above it. The reader then sees no new movement and gives five transactions
        // where the text has six.
        const std::string start = "\n\n20.1.2025             Splátka úvěru";
        QVERIFY(text.find(start) != std::string::npos);
        text.replace(text.find(start), start.size(), " 20.1.2025 Splátka úvěru");
        OcrEditor* editor = open_editor(text);
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        QCOMPARE(editor->statement()->transactions.size(), std::size_t{5});
        const QString line = QStringLiteral(
            "Řádek vypadá jako pohyb, který chybí mezi transakcemi: „Popis: Fond oprav leden "
            "20.1.2025 Splátka úvěru -1.200,00“. Pokud na výpisu je, přidejte jej.");
        // The hint must be the last line of the status. It quotes the whole joined line, so the
        // user can find the place on the statement.
        QVERIFY2(status_text(editor).endsWith(line), qPrintable(status_text(editor)));
        const QString picture =
            QCoreApplication::applicationDirPath() + "/ocr-editor-unread-movement.png";
        QVERIFY(editor->grab().save(picture));
        qInfo("editor picture: %s", qPrintable(picture));

        // The date, amount and label are those of the quoted line, with the printed "-1.200,00"
        // typed as "-1 200,00". Saving the dialog checks the statement again, and as a row now
        // accounts for the line, the hint goes away.
        add_transaction(editor, {{"date", QStringLiteral("20.01.2025")},
                                 {"amount", QStringLiteral("-1 200,00")},
                                 {"label", QStringLiteral("Splátka úvěru")}});
        QCOMPARE(editor->statement()->transactions.size(), std::size_t{6});
        QVERIFY2(!status_text(editor).contains(QStringLiteral("chybí mezi transakcemi")),
                 qPrintable(status_text(editor)));
    }

    void a_load_that_fails_leaves_only_reload_and_close() {
        // A text no layout can read as a statement. The OCR itself succeeds here and only the
        // conversion fails.
        OcrEditor* editor = open_editor("Nic, co by připomínalo výpis.\n");
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        QCOMPARE(editor->status_style(), QStringLiteral("error"));
        QVERIFY2(status_text(editor).startsWith(QStringLiteral(
                     "OCR nelze převést do strukturovaných údajů:\nV PDF chybí údaj: ")),
                 qPrintable(status_text(editor)));
        // All of these buttons work on a statement. Reload stays available, as it is the way to
        // try again from here.
        for (QPushButton* b :
             {button_of(editor, "edit_button"), button_of(editor, "add_button"),
              button_of(editor, "delete_button"), button_of(editor, "check_button"),
              button_of(editor, "save_button")}) {
            QVERIFY(!b->isEnabled());
        }
        QVERIFY(!editor->statement());
        QCOMPARE(transaction_table(editor)->topLevelItemCount(), 0);
        // A check without a statement must simply give false.
        QVERIFY(!editor->check_statement());

        // Without a statement the reload asks nothing.
        QTest::mouseClick(button_of(editor, "reload_button"), Qt::LeftButton);
        QVERIFY(dialogs_.calls.empty());
        QCOMPARE(editor->status_style(), QStringLiteral("info"));
        // The reload sets the loading state before the click returns, so the next wait really
        // waits for the second load and does not pass on the state left by the first.
        QVERIFY(!button_of(editor, "reload_button")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        QCOMPARE(editor->status_style(), QStringLiteral("error"));
    }

    void any_failure_of_a_load_is_reported() {
        // The callback for a saved file is left empty, since nothing is saved. The editor is not
        // shown either, which the load does not need.
        auto* editor = new OcrEditor(app_.get(), dialogs_, pdf_, out_, FORMAT_CSOB, {},
                                     [](const std::filesystem::path&) -> std::string {
                                         throw std::runtime_error("out of pages");
                                     });
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        // An exception that is no ConversionError still ends the load in order. Its text is shown
        // after "Neočekávaná chyba:", while the message of a ConversionError stands without that
        // prefix.
        QCOMPARE(status_text(editor), QStringLiteral("OCR nelze převést do strukturovaných "
                                                     "údajů:\nNeočekávaná chyba: out of pages"));
    }

    void amounts_too_large_to_add_up_are_told_and_the_editor_stays() {
        // Two credits 36 digits long: each is exact, their sum is beyond the range.
        std::string text = test::fixture_text("csob/leden-2024.txt");
        // Replaces the first place each amount is printed at, which belongs to rows 0 and 4. With
        // two decimals each value takes 38 digits, but the sum of the two begins with 1 999… and
        // takes 39.
        for (const std::string printed : {"12 000,00", "35 200,00"}) {
            text.replace(text.find(printed), printed.size(), std::string(36, '9') + ",00");
        }
        OcrEditor* editor = open_editor(text);
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        // The sums fail only after the statement was read, so the editor keeps it and the user can
        // mend the amounts. A failed load would leave no statement.
        QVERIFY(editor->statement());
        const QString huge_cell = QString(36, QLatin1Char('9')) + QStringLiteral(",00");
        QTreeWidget* table = transaction_table(editor);
        QCOMPARE(table->topLevelItem(0)->text(9), huge_cell);
        const QString told = READ_BY_OCR + QStringLiteral(
                                               "\nSoučty nelze spočítat:\n"
                                               "Součet částek výpisu je příliš velký, program s "
                                               "ním neumí počítat.");
        QCOMPARE(status_text(editor), told);
        QCOMPARE(editor->status_style(), QStringLiteral("error"));
        // Saving needs sums that agree. Checking stays possible, because the statement is there
        // and can be corrected.
        QVERIFY(!button_of(editor, "save_button")->isEnabled());
        QVERIFY(button_of(editor, "check_button")->isEnabled());

        // Checking again tells the same and the window stays.
        QTest::mouseClick(button_of(editor, "check_button"), Qt::LeftButton);
        QCOMPARE(status_text(editor), told);
        QVERIFY(editor->isVisible());
        QVERIFY(!editor->is_closed());
        QVERIFY(dialogs_.calls.empty());

        // An amount that cannot be shown with two decimals is refused by the dialog.
        select_rows(editor, {0});
        QTest::mouseClick(button_of(editor, "edit_button"), Qt::LeftButton);
        TransactionDialog* dialog = dialog_of(editor);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog_field(dialog, "amount")->text(), huge_cell);
        // 38 digits before the decimal comma would need 40 with the two decimals, two more than
        // the 36 nines in the cell take.
        const QString too_large(38, QLatin1Char('9'));
        dialog_field(dialog, "amount")->setText(too_large);
        QTest::mouseClick(button_of(dialog, "save_button"), Qt::LeftButton);
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].kind, QStringLiteral("error"));
        QCOMPARE(dialogs_.calls[0].text, "Částka je příliš velká: " + too_large);
        // After a refused value the dialog stays open with everything typed, so the same dialog is
        // used for the correction below.
        QVERIFY(dialog->isVisible());

        // Mending the amounts one by one brings the report back.
        dialog_field(dialog, "amount")->setText(QStringLiteral("12 000,00"));
        QTest::mouseClick(button_of(dialog, "save_button"), Qt::LeftButton);
        QTRY_VERIFY(dialog_of(editor) == nullptr);
        // One huge amount is left, in row 4. Alone it can be added up again, so the status changes
        // from "cannot be computed" to an ordinary disagreement.
        QCOMPARE(status_lines(editor)[1],
                 QStringLiteral("SOUČTY NESOUHLASÍ – opravte údaje v tabulce"));
        select_rows(editor, {4});
        QTest::mouseClick(button_of(editor, "edit_button"), Qt::LeftButton);
        dialog = dialog_of(editor);
        QVERIFY(dialog != nullptr);
        dialog_field(dialog, "amount")->setText(QStringLiteral("35 200,00"));
        QTest::mouseClick(button_of(dialog, "save_button"), Qt::LeftButton);
        QTRY_VERIFY(dialog_of(editor) == nullptr);
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));
        QVERIFY(button_of(editor, "save_button")->isEnabled());
    }

    // The PDF counts the pages; the OCR page markers stand in only for a file that is no PDF,
    // which a test can give when it gives both readers.
    void pages_are_counted_by_the_pdf_or_the_page_markers() {
        // The text claims two pages while the scan has one. The first editor must therefore tell
        // 1, taken from the PDF, and the second one, whose file is no PDF, must tell 2, taken from
        // the markers.
        const std::string text = "--- OCR STRANA 1/2 ---\n" +
                                 test::fixture_text("csob/leden-2024.txt") +
                                 "\n--- OCR STRANA 2/2 ---\n";
        OcrEditor* scan = open_editor(text);
        QTRY_VERIFY_WITH_TIMEOUT(button_of(scan, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        QCOMPARE(scan->page_count(), std::size_t{1});
        QVERIFY(status_text(scan).contains(QStringLiteral("Načtených stran OCR: 1    ")));

        pdf_ = dir_->path() / "text.pdf";
        // The content does not matter because both readers are given, but it must not be a PDF, or
        // its own page count would win over the markers.
        test::write_file(pdf_, "not read: the text comes from the test");
        auto* editor = new OcrEditor(
            app_.get(), dialogs_, pdf_, out_, FORMAT_CSOB, {},
            [text](const std::filesystem::path&) { return text; },
            [](const std::filesystem::path&) -> std::string {
                // This failure of the text reader sends the editor on to OCR. The test has to give
                // it, because the real reader would refuse the file as no PDF and no OCR would
                // run.
                throw ConversionError("PDF neobsahuje textovou vrstvu (sken vyžaduje OCR).");
            });
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        QCOMPARE(editor->page_count(), std::size_t{2});
        QVERIFY(status_text(editor).contains(QStringLiteral("Načtených stran OCR: 2    ")));
    }

    // A bank's own text PDF whose totals disagree, as a failed row of the main window gives
    // it: the editor shows the exact text of the file, with no OCR run, and the corrected
    // statement is written as one read from the text layer.
    void a_text_pdf_is_read_from_its_text_layer_corrected_and_saved() {
        std::string text = test::fixture_text("csob/leden-2024.txt");
        const std::string printed = "-4 318,40";
        // Swaps two digits of one debit, 18 to 81, so the debits are 63,00 too high and no longer
        // agree with the printed totals. The length of the text stays the same, so the columns
        // keep their places.
        text.replace(text.find(printed), printed.size(), "-4 381,40");
        pdf_ = test::make_pdf(text, dir_->path() / "leden-text.pdf");
        auto ocr_runs = std::make_shared<std::atomic<int>>(0);
        // The OCR text is the correct statement while the PDF holds the altered one. Had the
        // editor used OCR, the totals would agree and the checks below would fail even without the
        // counter.
        OcrEditor* editor = open_editor(test::fixture_text("csob/leden-2024.txt"), ocr_runs);
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        QVERIFY2(editor->statement(), qPrintable(status_text(editor)));
        QCOMPARE(ocr_runs->load(), 0);
        QVERIFY(!editor->statement()->used_ocr);
        QCOMPARE(editor->page_count(), std::size_t{2});

        // The fields are those of the file's text, the transposed amount included.
        const Statement expected = parse_statement_text(pdf_, text, false);
        for (const auto& field : editor::HEADER_FIELDS) {
            QCOMPARE(header_entry(editor, field.key.data())->text(),
                     QString::fromStdString(editor::header_field_text(expected, field.key)));
        }
        QTreeWidget* table = transaction_table(editor);
        // The counts are compared first, because the loop takes the expected transaction by the
        // row's index.
        QCOMPARE(static_cast<std::size_t>(table->topLevelItemCount()),
                 expected.transactions.size());
        for (int row = 0; row < table->topLevelItemCount(); ++row) {
            const auto cells =
                editor::table_cells(expected.transactions[static_cast<std::size_t>(row)]);
            for (std::size_t column = 0; column < cells.size(); ++column) {
                QCOMPARE(table->topLevelItem(row)->text(static_cast<int>(column)),
                         QString::fromStdString(cells[column]));
            }
        }
        QCOMPARE(table->topLevelItem(1)->text(9), QStringLiteral("-4381,40"));

        QStringList lines = status_lines(editor);
        // A disagreement in the totals alone takes eight lines, numbered 0 to 7. The ninth,
        // lines[8], is there because one change of one row explains the differences.
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[0], READ_FROM_TEXT_LAYER);
        QCOMPARE(lines[1], QStringLiteral("SOUČTY NESOUHLASÍ – opravte údaje v tabulce"));
        QCOMPARE(lines[3], QStringLiteral("Načtených stran OCR: 2    Transakcí v tabulce: 12"));
        // The transposed digits are the one change that explains every difference.
        QVERIFY2(lines[8].startsWith(QStringLiteral("Rozdíly vysvětluje řádek 2 (")),
                 qPrintable(lines[8]));
        const auto money = [](const char* amount) {
            // The status view gives no-break spaces as plain ones.
            return QString::fromStdString(editor::_money(*Decimal::parse(amount)))
                .replace(QChar(0xA0), QLatin1Char(' '));
        };
        QVERIFY2(lines[8].endsWith("): " + money("-4318.40") + " místo " + money("-4381.40") + "."),
                 qPrintable(lines[8]));
        QCOMPARE(editor->status_style(), QStringLiteral("error"));
        QVERIFY(!button_of(editor, "save_button")->isEnabled());
        // A picture of the editor over a text PDF, for a person to look at.
        const QString picture =
            QCoreApplication::applicationDirPath() + "/ocr-editor-text-layer.png";
        QVERIFY(editor->grab().save(picture));
        qInfo("editor picture: %s", qPrintable(picture));

        // A click on the viewport, which is the widget that gets the mouse in an item view.
        // Selecting by mouse as a user would shows that the edit button works on the row clicked.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row_centre(table, 1));
        QTest::mouseClick(button_of(editor, "edit_button"), Qt::LeftButton);
        TransactionDialog* dialog = dialog_of(editor);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog_field(dialog, "amount")->text(), QStringLiteral("-4381,40"));
        dialog_field(dialog, "amount")->setText(QStringLiteral("-4 318,40"));
        QTest::mouseClick(button_of(dialog, "save_button"), Qt::LeftButton);
        // Saving the dialog puts the amount into the statement and checks the totals again. The
        // status lines have to be read anew afterwards, because the list above is a copy.
        QTRY_VERIFY(dialog_of(editor) == nullptr);
        lines = status_lines(editor);
        QCOMPARE(lines[0], READ_FROM_TEXT_LAYER);
        QCOMPARE(lines[1], QStringLiteral("VÝPIS SEDÍ – výstup lze vytvořit"));
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));

        QTest::mouseClick(button_of(editor, "save_button"), Qt::LeftButton);
        const std::filesystem::path written = out_ / OUTPUT_NAME.toStdString();
        // The single call is the message about the saved file, so neither the load nor the
        // correction has reported anything through the dialogs.
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Výstup vytvořen"));
        QCOMPARE(dialogs_.calls[0].text, "Soubor byl uložen:\n" + qs(written));
        QCOMPARE(app_->status(),
                 QStringLiteral("Ručně opravený výpis uložen: %1 (12 položek).").arg(OUTPUT_NAME));
        // Correcting by hand does not change where the statement was read from, and this flag
        // decides whether "(OCR)" is told of it.
        QVERIFY(!editor->statement()->used_ocr);
        // The same file the text road writes for the PDF without the transposition.
        const std::string bytes = test::read_file(written);
        // The statement to compare with is written to dir_ and not to the output folder, so the
        // file under test is not touched.
        QCOMPARE(bytes,
                 test::read_file(write_statement(
                     parse_statement(test::fixture_pdf("csob/leden-2024.pdf")), dir_->path())));
        // The amount is written in hundredths, padded with zeros to 12 digits: 4318,40 gives
        // 000000431840. The transposed amount would have given 000000438140.
        QVERIFY(bytes.find("000000431840") != std::string::npos);
        QVERIFY(bytes.find("(OCR)") == std::string::npos);
        QVERIFY(!app_->status().contains(QStringLiteral("OCR")));
        // Checked once more at the end, so that neither the correction nor the save has started an
        // OCR run.
        QCOMPARE(ocr_runs->load(), 0);
    }

    // "Načíst OCR znovu" keeps its word on a text PDF too.
    void the_reload_button_reads_a_text_pdf_by_ocr() {
        // The debit total in this PDF is 45318,41 and in the OCR text 45318,40. The entry
        // therefore shows at each step which of the two sources was read.
        pdf_ = test::write_totals_mismatch_pdf(dir_->path() / "leden-text.pdf");
        auto ocr_runs = std::make_shared<std::atomic<int>>(0);
        OcrEditor* editor = open_editor(test::fixture_text("csob/leden-2024.txt"), ocr_runs);
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        QCOMPARE(ocr_runs->load(), 0);
        QCOMPARE(status_lines(editor)[0], READ_FROM_TEXT_LAYER);
        QCOMPARE(header_entry(editor, "debit_total")->text(), QStringLiteral("45318,41"));
        QCOMPARE(editor->status_style(), QStringLiteral("error"));

        // A loaded statement makes the reload ask first, and without this yes nothing would be
        // read.
        dialogs_.question_answers = {true};
        QTest::mouseClick(button_of(editor, "reload_button"), Qt::LeftButton);
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Načíst OCR znovu"));
        QCOMPARE(status_text(editor), QStringLiteral("Načítám a rozpoznávám PDF pomocí OCR…"));
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        // Exactly one run: the reload goes to OCR directly, although the text layer of this PDF is
        // readable and was used by the first load.
        QCOMPARE(ocr_runs->load(), 1);
        QVERIFY(editor->statement()->used_ocr);
        const QStringList lines = status_lines(editor);
        QCOMPARE(lines[0], READ_BY_OCR);
        QCOMPARE(lines[1], QStringLiteral("VÝPIS SEDÍ – výstup lze vytvořit"));
        // The text OCR gave has no page markers; the pages are still the PDF's.
        QCOMPARE(lines[3], QStringLiteral("Načtených stran OCR: 2    Transakcí v tabulce: 12"));
        QCOMPARE(header_entry(editor, "debit_total")->text(), QStringLiteral("45318,40"));
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));
    }

    // A file that is not a PDF at all is not recognised either.
    void an_unreadable_pdf_runs_no_ocr() {
        // A file that cannot be opened as a PDF is a failure, unlike a PDF that merely has no text
        // layer. Only the second kind goes on to OCR, so the count stays 0 even though the OCR
        // given here would have succeeded.
        pdf_ = dir_->path() / "text.pdf";
        test::write_file(pdf_, "jen text");
        auto ocr_runs = std::make_shared<std::atomic<int>>(0);
        OcrEditor* editor = open_editor(test::fixture_text("csob/leden-2024.txt"), ocr_runs);
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        QCOMPARE(status_text(editor), QStringLiteral("OCR nelze převést do strukturovaných údajů:\n"
                                                     "PDF nelze načíst: soubor není PDF"));
        QCOMPARE(editor->status_style(), QStringLiteral("error"));
        QVERIFY(!editor->statement());
        QCOMPARE(ocr_runs->load(), 0);
    }

    void a_header_entry_breaks_and_restores_the_totals() {
        OcrEditor* editor = open_loaded_editor();
        QLineEdit* closing = header_entry(editor, "closing_balance");
        // One hundredth more than the balance the transactions lead to, the smallest difference
        // the totals can show.
        closing->setText(QStringLiteral("167 312,11"));
        // Typing decides nothing until the next check.
        QVERIFY(button_of(editor, "save_button")->isEnabled());
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));

        // The button is still enabled from the last check, so the save has to check again by
        // itself. It finds the difference, warns and writes nothing.
        QTest::mouseClick(button_of(editor, "save_button"), Qt::LeftButton);
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].kind, QStringLiteral("warning"));
        QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Výpis nesedí"));
        QCOMPARE(dialogs_.calls[0].text,
                 QStringLiteral("Výstup lze vytvořit až poté, co budou součty v pořádku."));
        QCOMPARE(dialogs_.calls[0].parent, editor);
        QVERIFY(!std::filesystem::exists(out_ / OUTPUT_NAME.toStdString()));
        // The refused save leaves the result of its check behind: from now on the button is
        // disabled until a check succeeds.
        QVERIFY(!button_of(editor, "save_button")->isEnabled());
        QCOMPARE(editor->status_style(), QStringLiteral("error"));
        const QStringList lines = status_lines(editor);
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[0], READ_BY_OCR);
        QCOMPARE(lines[1], QStringLiteral("SOUČTY NESOUHLASÍ – opravte údaje v tabulce"));
        // toPlainText() gives the no-break spaces of the figures as plain spaces.
        QCOMPARE(lines[7], QStringLiteral("Konečný zůstatek na výpisu: 167 312,11 Kč    "
                                          "Rozdíl: -0,01 Kč"));
        // The entry is taken into the statement even though the totals disagree. Only an entry
        // that cannot be read is kept out of it.
        QCOMPARE(editor->statement()->closing_balance.to_string(), std::string("167312.11"));

        closing->setText(QStringLiteral("167312,10"));
        QTest::mouseClick(button_of(editor, "check_button"), Qt::LeftButton);
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));
        QVERIFY(button_of(editor, "save_button")->isEnabled());
    }

    // Qt Test calls this function, found by the suffix _data, to fill the table for the test of
    // the same name. Each row is a run of its own with its own init() and cleanup(), so no entry
    // made by one row reaches the next.
    void invalid_entries_are_reported_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Two hyphens: an account number has at most one, between the prefix and the number.
        QTest::newRow("account") << "account"
                                 << "12-34-56"
                                 << "Neplatné číslo účtu: 12-34-56";
        // A prefix of seven digits, one more than a Czech account number allows.
        QTest::newRow("account prefix") << "account"
                                        << "1234567-1"
                                        << "Neplatné číslo účtu: 1234567-1";
        QTest::newRow("number") << "number"
                                << "první"
                                << "Neplatné číslo výpisu: první";
        // Slashes are refused rather than guessed at, as 01/02 could mean January or February.
        QTest::newRow("date") << "period_end"
                              << "01/02/2024"
                              << "Neplatné datum: 01/02/2024";
        QTest::newRow("amount") << "debit_total"
                                << "abc"
                                << "Neplatná částka: abc";
        // An empty amount is an error and not zero, so a cleared entry cannot pass as a total of
        // 0,00.
        QTest::newRow("empty amount") << "credit_total"
                                      << ""
                                      << "Neplatná částka: ";
        // 38 digits are exact, but not with the two decimals every amount is shown with.
        const QString too_large(38, QLatin1Char('9'));
        QTest::newRow("amount too large")
            << "opening_balance" << too_large << "Částka je příliš velká: " + too_large;
    }
    void invalid_entries_are_reported() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, message);
        OcrEditor* editor = open_loaded_editor();
        // The temporary byte array lives until the end of this statement, which is long enough for
        // the lookup by key.
        header_entry(editor, key.toLatin1().constData())->setText(text);
        QVERIFY(!editor->check_statement());
        // The whole status is compared: the source of the text stays on the first line, and below
        // the heading there is only the one message of the entry that failed.
        QCOMPARE(status_text(editor), READ_BY_OCR + "\nÚdaje výpisu nejsou platné:\n" + message);
        QCOMPARE(editor->status_style(), QStringLiteral("error"));
        QVERIFY(!button_of(editor, "save_button")->isEnabled());
    }

    // The entries are taken over one after another, and the first that cannot be read stops the
    // rest. The statement then holds the new values up to that entry and the old ones from it on.
    void entries_before_a_failing_one_are_taken_over() {
        OcrEditor* editor = open_loaded_editor();
        // Spaces are dropped, so "123 456" becomes 123456. The bank code below keeps only its
        // digits, so "01 00a" becomes 0100.
        header_entry(editor, "account")->setText(QStringLiteral("123 456"));
        header_entry(editor, "bank_code")->setText(QStringLiteral("01 00a"));
        header_entry(editor, "number")->setText(QStringLiteral("x"));
        header_entry(editor, "currency")->setText(QStringLiteral(" eur "));
        QTest::mouseClick(button_of(editor, "check_button"), Qt::LeftButton);
        QCOMPARE(editor->statement()->account, std::string("123456"));
        QCOMPARE(editor->statement()->bank_code, std::string("0100"));
        // The failing entry leaves its field alone: the number is still the 1 read from the
        // statement and not some default.
        QCOMPARE(editor->statement()->number, 1);
        QCOMPARE(editor->statement()->currency, std::string("CZK"));  // after the failing one
        // The entries keep what was typed.
        QCOMPARE(header_entry(editor, "account")->text(), QStringLiteral("123 456"));
    }

    void reloading_a_loaded_statement_asks_first() {
        OcrEditor* editor = open_loaded_editor();
        header_entry(editor, "owner")->setText(QStringLiteral("Upraveno"));
        // The check moves the typed owner into the statement. Without it the comparison after the
        // refused reload would say nothing, because typing alone does not change the statement.
        QTest::mouseClick(button_of(editor, "check_button"), Qt::LeftButton);
        // No answer means no.
        QTest::mouseClick(button_of(editor, "reload_button"), Qt::LeftButton);
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].kind, QStringLiteral("question"));
        QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Načíst OCR znovu"));
        QCOMPARE(dialogs_.calls[0].text, QStringLiteral("Aktuální ruční úpravy tabulky budou "
                                                        "nahrazeny novým OCR. Pokračovat?"));
        QCOMPARE(editor->statement()->owner, std::string("Upraveno"));
        QVERIFY(button_of(editor, "reload_button")->isEnabled());

        dialogs_.question_answers = {true};
        QTest::mouseClick(button_of(editor, "reload_button"), Qt::LeftButton);
        // After a yes the old statement goes at once and not only when the new one arrives, so
        // nothing can be edited or saved in between.
        QVERIFY(!editor->statement());
        QCOMPARE(transaction_table(editor)->topLevelItemCount(), 0);
        // The entries keep their texts until the new statement arrives.
        QCOMPARE(header_entry(editor, "owner")->text(), QStringLiteral("Upraveno"));
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), LOAD_TIMEOUT_MS);
        // The same OCR text is read again, so the original owner returns and the manual change is
        // gone, as the question warned.
        QCOMPARE(header_entry(editor, "owner")->text(), QStringLiteral("NOVÁK TRADING s.r.o."));
    }

    void editing_needs_a_selected_row() {
        OcrEditor* editor = open_loaded_editor();
        for (QPushButton* button :
             {button_of(editor, "edit_button"), button_of(editor, "delete_button")}) {
            // Cleared in each round, so that the count of 1 and calls[0] belong to the button just
            // clicked.
            dialogs_.calls.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(dialogs_.calls.size(), std::size_t{1});
            QCOMPARE(dialogs_.calls[0].kind, QStringLiteral("information"));
            QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Vyberte transakci"));
            QCOMPARE(dialogs_.calls[0].text, QStringLiteral("Nejprve vyberte řádek v tabulce."));
        }
        // A double click below the last row selects nothing.
        dialogs_.calls.clear();
        QWidget* viewport = transaction_table(editor)->viewport();
        // Three pixels above the lower edge, where the 12 rows leave the viewport empty. The click
        // meets no row, and with nothing selected the editor answers as the edit button does.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 3));
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Vyberte transakci"));
        QVERIFY(dialog_of(editor) == nullptr);
        QCOMPARE(editor->statement()->transactions.size(), std::size_t{12});
    }

    void editing_a_transaction() {
        OcrEditor* editor = open_loaded_editor();
        // The first one is the topmost and not the one selected first: of rows 3 and 1, row 1 is
        // edited, which the title counts from 1 as "transakce 2".
        select_rows(editor, {3, 1});  // several rows: the first one counts
        QTest::mouseClick(button_of(editor, "edit_button"), Qt::LeftButton);
        TransactionDialog* dialog = dialog_of(editor);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Úprava transakce 2"));
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog_field(dialog, "date")->text(), QStringLiteral("03.01.2024"));
        QCOMPARE(dialog_field(dialog, "value_date")->text(), QStringLiteral("03.01.2024"));
        QCOMPARE(dialog_field(dialog, "amount")->text(), QStringLiteral("-4318,40"));
        QCOMPARE(dialog_field(dialog, "counter_account")->text(), QStringLiteral("19-123457"));

        // A bad amount keeps the dialog open and changes nothing.
        dialog_field(dialog, "date")->setText(QStringLiteral("4.1.2024"));
        dialog_field(dialog, "amount")->setText(QStringLiteral("-4 318,4O"));
        QTest::mouseClick(button_of(dialog, "save_button"), Qt::LeftButton);
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].kind, QStringLiteral("error"));
        QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Neplatná hodnota"));
        QCOMPARE(dialogs_.calls[0].text, QStringLiteral("Neplatná částka: -4 318,4O"));
        QCOMPARE(dialogs_.calls[0].parent, dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(editor->statement()->transactions[1].date, make_date(2024, 1, 3));
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));

        // A readable amount: stored, row selected, totals checked again.
        dialog_field(dialog, "amount")->setText(QStringLiteral("-4 318,41 Kč"));
        QTest::mouseClick(button_of(dialog, "save_button"), Qt::LeftButton);
        QTRY_VERIFY(dialog_of(editor) == nullptr);
        // A reference into the statement's list of transactions. It is read before the next edit,
        // as a later change of the list could make it invalid.
        const Transaction& t = editor->statement()->transactions[1];
        QCOMPARE(t.amount.to_string(), std::string("-4318.41"));
        QCOMPARE(t.date, make_date(2024, 1, 4));
        // The value date was absent; the dialog offered the old booking date.
        QCOMPARE(t.value_date, std::optional(make_date(2024, 1, 3)));
        QTreeWidget* table = transaction_table(editor);
        QCOMPARE(table->topLevelItem(1)->text(9), QStringLiteral("-4318,41"));
        QCOMPARE(selected_rows(table), std::vector<int>{1});
        QCOMPARE(editor->status_style(), QStringLiteral("error"));
        QVERIFY(!button_of(editor, "save_button")->isEnabled());

        // A double click on a row edits it; Enter in an entry saves.
        const QPoint centre = row_centre(table, 1);
        // The single click comes first, as in a real double click, and selects the row the editor
        // is to open.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
        dialog = dialog_of(editor);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Úprava transakce 2"));
        dialog_field(dialog, "amount")->setText(QStringLiteral("-4318,40"));
        dialog_field(dialog, "message")->setFocus();
        QTest::keyClick(dialog_field(dialog, "message"), Qt::Key_Return);
        QTRY_VERIFY(dialog_of(editor) == nullptr);
        // Only the amount was put back and the date stays 4 January. The totals do not depend on
        // the date, so they agree again.
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));
        QVERIFY(button_of(editor, "save_button")->isEnabled());

        // Escape closes without saving.
        QTest::mouseClick(button_of(editor, "edit_button"), Qt::LeftButton);
        dialog = dialog_of(editor);
        QVERIFY(dialog != nullptr);
        dialog_field(dialog, "label")->setText(QStringLiteral("Jinak"));
        QTest::keyClick(dialog_field(dialog, "label"), Qt::Key_Escape);
        QTRY_VERIFY(dialog_of(editor) == nullptr);
        QCOMPARE(editor->statement()->transactions[1].label, std::string("Odchozí úhrada"));
    }

    void adding_a_transaction() {
        OcrEditor* editor = open_loaded_editor();
        // The new transaction comes filled with 31.01.2024 as both dates, a zero amount and the
        // balance 167312,10, equal to the closing balance in the header. The text entries are
        // empty.
        QTest::mouseClick(button_of(editor, "add_button"), Qt::LeftButton);
        TransactionDialog* dialog = dialog_of(editor);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Nová transakce"));
        QCOMPARE(dialog_field(dialog, "date")->text(), QStringLiteral("31.01.2024"));
        QCOMPARE(dialog_field(dialog, "value_date")->text(), QStringLiteral("31.01.2024"));
        QCOMPARE(dialog_field(dialog, "amount")->text(), QStringLiteral("0,00"));
        QCOMPARE(dialog_field(dialog, "balance")->text(), QStringLiteral("167312,10"));
        for (const char* key :
             {"label", "counterparty", "counter_account", "bank_code", "variable_symbol",
              "constant_symbol", "specific_symbol", "identifier", "message"}) {
            QVERIFY2(dialog_field(dialog, key)->text().isEmpty(), key);
        }
        // A picture of the dialog, for a person to look at.
        const QString picture = QCoreApplication::applicationDirPath() + "/transaction-dialog.png";
        QVERIFY(dialog->grab().save(picture));
        qInfo("dialog picture: %s", qPrintable(picture));
        // Resizable in width only.
        QCOMPARE(dialog->minimumHeight(), dialog->maximumHeight());
        QVERIFY(dialog->maximumWidth() > dialog->minimumWidth());

        // Cancelling adds nothing.
        QTest::mouseClick(button_of(dialog, "cancel_button"), Qt::LeftButton);
        QTRY_VERIFY(dialog_of(editor) == nullptr);
        QCOMPARE(editor->statement()->transactions.size(), std::size_t{12});

        // No date is given, so the proposed 31.01.2024 stays and the row goes to the end, at index
        // 12. The spaces around the label are cut off and "Kč" is not part of the amount.
        add_transaction(editor, {{"amount", QStringLiteral("1 234,56 Kč")},
                                 {"label", QStringLiteral("  Vklad  ")}});
        QCOMPARE(editor->statement()->transactions.size(), std::size_t{13});
        const Transaction& added = editor->statement()->transactions.back();
        QCOMPARE(added.amount.to_string(), std::string("1234.56"));
        QCOMPARE(added.label, std::string("Vklad"));
        QTreeWidget* table = transaction_table(editor);
        QCOMPARE(table->topLevelItem(12)->text(9), QStringLiteral("1234,56"));
        QCOMPARE(selected_rows(table), std::vector<int>{12});
        // The movement is not covered by the printed totals, so adding it to a statement that
        // agreed has to break the agreement.
        QCOMPARE(editor->status_style(), QStringLiteral("error"));
        QVERIFY(status_text(editor).contains(QStringLiteral("Transakcí v tabulce: 13")));

        // A movement of an earlier day goes to its date, after those of the same day.
        add_transaction(
            editor, {{"date", QStringLiteral("5.1.2024")}, {"amount", QStringLiteral("10,00")}});
        // The place is not assumed: the editor selects the row it has inserted, and its index is
        // taken from there.
        const std::vector<int> rows = selected_rows(table);
        QCOMPARE(rows.size(), std::size_t{1});
        const auto& transactions = editor->statement()->transactions;
        const auto at = static_cast<std::size_t>(rows[0]);
        QCOMPARE(transactions[at].amount.to_string(), std::string("10.00"));
        // The neighbours prove the place: nothing later than 5 January before it, and a strictly
        // later date after it, so it stands behind the other movements of that day. The test of at
        // > 0 comes first and keeps at - 1 in range.
        QVERIFY(at > 0 && transactions[at - 1].date <= make_date(2024, 1, 5));
        QVERIFY(transactions[at + 1].date > make_date(2024, 1, 5));
    }

    void deleting_transactions() {
        OcrEditor* editor = open_loaded_editor();
        QTreeWidget* table = transaction_table(editor);
        // Answering no keeps the row.
        select_rows(editor, {2});
        QTest::mouseClick(button_of(editor, "delete_button"), Qt::LeftButton);
        QCOMPARE(dialogs_.calls.back().kind, QStringLiteral("question"));
        QCOMPARE(dialogs_.calls.back().title, QStringLiteral("Odstranit transakci"));
        // The question names the date and amount of the transaction, so the user can see which row
        // is meant before agreeing.
        QCOMPARE(dialogs_.calls.back().text,
                 QStringLiteral("Opravdu odstranit transakci 05.01.2024 v částce -15000,00?"));
        QCOMPARE(editor->statement()->transactions.size(), std::size_t{12});

        // A middle row: the row that moved into its place is selected.
        dialogs_.question_answers = {true};
        // Two rows are selected but only the topmost, row 2, is deleted, so 12 becomes 11 and not
        // 10.
        select_rows(editor, {4, 2});
        QTest::mouseClick(button_of(editor, "delete_button"), Qt::LeftButton);
        QCOMPARE(editor->statement()->transactions.size(), std::size_t{11});
        // The transaction that was at index 3 is now at index 2. Its identifier shows that the
        // right row went.
        QCOMPARE(editor->statement()->transactions[2].identifier, std::string("5015"));
        QCOMPARE(selected_rows(table), std::vector<int>{2});
        QCOMPARE(editor->status_style(), QStringLiteral("error"));

        // The last row: the new last row is selected.
        dialogs_.question_answers = {true};
        // With 11 rows left, index 10 is the last one. After the deletion there are 10, and the
        // selection moves back to index 9, as no row takes the old place.
        select_rows(editor, {10});
        QTest::mouseClick(button_of(editor, "delete_button"), Qt::LeftButton);
        QCOMPARE(selected_rows(table), std::vector<int>{9});

        // Down to none: nothing selected, zero sums.
        while (!editor->statement()->transactions.empty()) {
            // The answer is prepared anew in each round, since every deletion asks its own
            // question.
            dialogs_.question_answers = {true};
            select_rows(editor, {0});
            QTest::mouseClick(button_of(editor, "delete_button"), Qt::LeftButton);
        }
        QCOMPARE(table->topLevelItemCount(), 0);
        QVERIFY(selected_rows(table).empty());
        // An empty statement still has totals: the sums are computed as 0,00 and shown, and the
        // status does not turn into an error about missing data.
        QVERIFY(status_text(editor).contains(QStringLiteral("Příjmy z položek: 0,00 Kč    ")));
        QVERIFY(status_text(editor).contains(QStringLiteral("Transakcí v tabulce: 0")));
    }

    void saving_writes_the_file_and_keeps_the_editor_open() {
        OcrEditor* editor = open_loaded_editor();
        QTest::mouseClick(button_of(editor, "save_button"), Qt::LeftButton);
        const std::filesystem::path written = out_ / OUTPUT_NAME.toStdString();
        QVERIFY(std::filesystem::exists(written));
        // The main window's status is set through the callback given to the editor in
        // open_editor(), so this also shows that the callback ran.
        QCOMPARE(app_->status(),
                 QStringLiteral("Ručně opravený výpis uložen: %1 (12 položek).").arg(OUTPUT_NAME));
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].kind, QStringLiteral("information"));
        QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Výstup vytvořen"));
        QCOMPARE(dialogs_.calls[0].text, "Soubor byl uložen:\n" + qs(written));
        QVERIFY(editor->isVisible());
        const std::string first = test::read_file(written);

        // The written bytes are the statement's; a second save overwrites the same file.
        Statement expected = *editor->statement();
        QTest::mouseClick(button_of(editor, "save_button"), Qt::LeftButton);
        QCOMPARE(test::read_file(written), first);
        // The same statement written directly, into another folder, gives the same bytes. So the
        // editor adds nothing of its own to the file.
        QCOMPARE(test::read_file(write_statement(expected, dir_->path())), first);
    }

    void a_saved_file_replaces_the_failure_in_its_row() {
        const std::filesystem::path other = dir_->path() / "jiný.pdf";
        std::filesystem::copy_file(pdf_, other);
        // This editor is opened by the main window and not by open_editor(), so its OCR text has
        // to be set on the App, and it must be done before the editor opens.
        app_->set_editor_text_source([text = test::fixture_text("csob/leden-2024.txt")](
                                         const std::filesystem::path&) { return text; });
        // An event with no result and with a message makes a failed row, shown as "CHYBA: …" with
        // "—" for the count. Two rows are needed to see that a save changes only the row of its
        // own PDF.
        app_->_add_row(RowEvent{pdf_, 1, 2, std::nullopt, "Součty nesouhlasí."});
        app_->_add_row(RowEvent{other, 2, 2, std::nullopt, "Součty nesouhlasí."});
        auto* rows = app_->findChild<QTreeWidget*>(QStringLiteral("table"));
        rows->clearSelection();
        rows->topLevelItem(0)->setSelected(true);
        QTest::mouseClick(app_->findChild<QPushButton*>(QStringLiteral("edit_button")),
                          Qt::LeftButton);
        auto* editor = app_->findChild<OcrEditor*>();
        QVERIFY(editor != nullptr);
        // Waits for the save button and not for the reload button, because the test needs a
        // statement whose totals agree and not merely a load that has ended.
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "save_button")->isEnabled(), LOAD_TIMEOUT_MS);
        QTest::mouseClick(button_of(editor, "save_button"), Qt::LeftButton);
        const std::filesystem::path written =
            app_->folders().OUTPUT_DIR / OUTPUT_NAME.toStdString();
        QVERIFY(std::filesystem::exists(written));

        // The row of the saved PDF shows the written file as a converted row does.
        QTreeWidgetItem* saved = rows->topLevelItem(0);
        QCOMPARE(saved->text(0), QStringLiteral("leden.pdf"));
        // "(OCR)" follows the name because the statement was read from a scan. The 12 in the next
        // column is the number of its transactions.
        QCOMPARE(saved->text(1), OUTPUT_NAME + QStringLiteral(" (OCR)"));
        QCOMPARE(saved->text(2), QStringLiteral("12"));
        QVERIFY(saved->toolTip(1).isEmpty());
        QCOMPARE(rows->topLevelItem(1)->text(1), QStringLiteral("CHYBA: Součty nesouhlasí."));
        QCOMPARE(rows->topLevelItem(1)->text(2), QStringLiteral("—"));
        QCOMPARE(app_->status(),
                 QStringLiteral("Ručně opravený výpis uložen: %1 (12 položek).").arg(OUTPUT_NAME));

        // Activated, it shows the written file in its folder instead of opening the editor.
        dialogs_.calls.clear();
        // What activating a row does depends on its current state. The save has turned this row
        // into a converted one, so the folder opens with the written file selected.
        app_->_row_activated(0);
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].kind, QStringLiteral("open_folder"));
        QCOMPARE(dialogs_.calls[0].select_file, qs(written));
        // One editor is the one opened above, which stays open after saving. So activating the
        // first row has opened none, and the second row then brings the count to 2.
        QCOMPARE(app_->findChildren<OcrEditor*>().size(), 1);
        // The other row still fails and opens the editor.
        app_->_row_activated(1);
        QCOMPARE(app_->findChildren<OcrEditor*>().size(), 2);
    }

    void a_pdf_picked_outside_the_table_changes_no_row() {
        // The only row belongs to another PDF than the one the editor opens, so the save finds no
        // row to change. The status of the main window must tell of the save all the same.
        app_->_add_row(RowEvent{dir_->path() / "jiný.pdf", 1, 1, std::nullopt, "x"});
        OcrEditor* editor = open_loaded_editor();
        QVERIFY(editor != nullptr);
        QTest::mouseClick(button_of(editor, "save_button"), Qt::LeftButton);
        auto* rows = app_->findChild<QTreeWidget*>(QStringLiteral("table"));
        QCOMPARE(rows->topLevelItem(0)->text(1), QStringLiteral("CHYBA: x"));
        QCOMPARE(app_->status(),
                 QStringLiteral("Ručně opravený výpis uložen: %1 (12 položek).").arg(OUTPUT_NAME));
    }
    void a_failed_save_keeps_the_edits() {
        OcrEditor* editor = open_loaded_editor();
        // The changed currency does not disturb the totals, so the check before the save passes,
        // and it is the writing of the file that then fails.
        header_entry(editor, "currency")->setText(QStringLiteral("eur"));
        header_entry(editor, "owner")->setText(QStringLiteral("Nový majitel"));
        const QString status_before = app_->status();
        QTest::mouseClick(button_of(editor, "save_button"), Qt::LeftButton);
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].kind, QStringLiteral("error"));
        // This title, unlike "Výpis nesedí", shows that the failure came from the writing and not
        // from the check. The message itself is only required not to be empty.
        QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Výstup se nepodařilo uložit"));
        QVERIFY(!dialogs_.calls[0].text.isEmpty());
        // The failure must not leave a partly written file in the output folder.
        QVERIFY(std::filesystem::is_empty(out_));
        // The callback to the main window runs only after a successful save, so its status has to
        // be the text remembered before the click.
        QCOMPARE(app_->status(), status_before);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->statement()->owner, std::string("Nový majitel"));
        QCOMPARE(header_entry(editor, "currency")->text(), QStringLiteral("eur"));
    }

    void closing_during_a_load_shows_nothing_later() {
        // The flag holds the reader back until the test lets it go, so the editor is certain to be
        // closed during the load. It is shared by value because the reader goes on using it after
        // the editor is gone.
        auto release = std::make_shared<std::atomic<bool>>(false);
        auto* editor =
            new OcrEditor(app_.get(), dialogs_, pdf_, out_, FORMAT_CSOB, {},
                          [release](const std::filesystem::path&) -> std::string {
                              while (!release->load()) {
                                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
                              }
                              throw ConversionError("V PDF chybí údaj: účet");
                          });
        editor->show();
        // A QPointer becomes null when its object is deleted, so the test can watch for the
        // deletion without touching a dangling pointer.
        QPointer<OcrEditor> watched(editor);
        QTest::qWait(250);  // a poll or two found nothing yet
        QTest::mouseClick(button_of(editor, "close_button"), Qt::LeftButton);
        QVERIFY(editor->is_closed());
        // The editor is deleted while its reader is still waiting for the flag, so closing does
        // not wait for the background thread.
        QTRY_VERIFY(watched.isNull());
        // Only now does the reader end, with an error that no window is left to show.
        release->store(true);
        QTRY_VERIFY(!background_threads_running());
        // Gives the event loop time to deliver anything the finished reader may have left behind.
        // Without this pause the check for no dialogs could pass too early.
        QTest::qWait(250);
        QVERIFY(dialogs_.calls.empty());
        QVERIFY(app_->isVisible());
    }

    void closing_by_the_window_manager() {
        OcrEditor* editor = open_loaded_editor();
        QPointer<OcrEditor> watched(editor);
        // close() gives true when the window accepts it, so the editor closes without a question.
        // Its deletion waits for the event loop, which is why is_closed() can still be called on
        // the next line.
        QVERIFY(editor->close());
        QVERIFY(editor->is_closed());
        QTRY_VERIFY(watched.isNull());
    }
};

// Gives the program a main() that creates the application object the widgets need and runs the
// private slots. The .moc include below is needed because the class with Q_OBJECT is declared in a
// .cpp file, and it must come after the class.
QTEST_MAIN(OcrEditorTest)
#include "ocr_editor_test.moc"
