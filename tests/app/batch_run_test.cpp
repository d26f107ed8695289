// Batch runs in the real main window: rows, progress, status, summary and selection.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "app/app.h"
#include "app_test_support.h"
#include "support/test_support.h"

using namespace vyp;
using test::qs;

namespace {

// Upper limit for one run, 120 seconds. The wait returns as soon as its condition holds, so a
// quick run does not spend this time; only a run that hangs does.
constexpr int RUN_TIMEOUT_MS = 120000;
// The output name that the January fixture gives: account 19-2000145399, period end 31.01.2024,
// statement number 1. Copies of the fixture under other file names give the same output name, so
// tests tell their rows apart by the source name in column 0.
const QString GOOD_OUTPUT = QStringLiteral("19-2000145399_20240131_001_CSOB.GPC");

// Takes the three columns a row shows: source name, result and number of transactions. The row
// must exist, because topLevelItem() gives null outside the table; the tests therefore compare the
// row count first.
QStringList row_texts(const QTreeWidget* table, int row) {
    const QTreeWidgetItem* item = table->topLevelItem(row);
    return {item->text(0), item->text(1), item->text(2)};
}

}  // namespace

// Each private slot is one test with a newly opened window. Most of them click through a real
// conversion and wait for the run button to come back; poll_shows_waiting_events_and_the_summary
// instead puts events into the queue by hand and calls _poll() itself, so it can check the states
// between two events.
class BatchRunTest : public QObject {
    Q_OBJECT

  private:
    // Shared by the slots and opened anew for each: it gives the window, its input and output
    // folders, and the list of dialog requests that the tests read in place of real message boxes.
    test::MainWindowFixture w_;

    // Waits by running the event loop, which the poll timer needs to fire and to bring results
    // into the table. A plain sleep here would keep the run from ever showing its end. On a
    // timeout the macro records the failure and returns from this helper, not from the test that
    // called it.
    void wait_for_the_end_of_the_run() {
        QTRY_VERIFY_WITH_TIMEOUT(w_.run_button()->isEnabled(), RUN_TIMEOUT_MS);
    }

    // Looks the label up by its object name at each call, so it reads the text shown now. Renaming
    // the label in the window breaks the tests that use this.
    QString status_line() const {
        return w_.app->findChild<QLabel*>(QStringLiteral("status"))->text();
    }

    // Turns the selected items into row numbers, so that a test can compare the selection with a
    // plain list; an empty list means that nothing is selected.
    std::vector<int> selected_rows() const {
        std::vector<int> rows;
        for (QTreeWidgetItem* item : w_.table()->selectedItems()) {
            rows.push_back(w_.table()->indexOfTopLevelItem(item));
        }
        return rows;
    }

    // Sends the click to the viewport, because visualItemRect() gives viewport coordinates and the
    // viewport is what receives mouse events in a scrolling view. The row has to be in view,
    // otherwise there is no rectangle to click.
    void double_click_row(int row) const {
        const QRect rect = w_.table()->visualItemRect(w_.table()->topLevelItem(row));
        QTest::mouseDClick(w_.table()->viewport(), Qt::LeftButton, {}, rect.center());
    }

  private slots:
    // Qt Test calls init() before each test slot and cleanup() after it, also after a failed one,
    // so rows, dialogs and files of one test do not reach the next.
    void init() { w_.open(); }
    void cleanup() { w_.close(); }

    // The numbers at the start of the file names fix the row order: 1 converts, 2 is readable but
    // its totals disagree, 3 is no PDF. One run thus shows a success and two kinds of failure.
    void folder_with_a_good_a_mismatched_and_a_corrupt_statement() {
        std::filesystem::copy_file(test::fixture_pdf("csob/leden-2024.pdf"),
                                   w_.folders.INPUT_DIR / "1-leden.pdf");
        test::write_totals_mismatch_pdf(w_.folders.INPUT_DIR / "2-soucty.pdf");
        test::write_file(w_.folders.INPUT_DIR / "3-poskozeny.pdf", "toto není PDF");

        // Chosen explicitly, since the window starts with automatic recognition.
        w_.click("recognition_text_radio");
        w_.click("run_button");
        // The run has started: buttons off, progress and status at zero, first poll pending.
        QVERIFY(!w_.run_button()->isEnabled());
        QVERIFY(!w_.edit_button()->isEnabled());
        QVERIFY(w_.progress()->isVisible());
        // The maximum is the number of files found, three, and is known before the first result
        // arrives.
        QCOMPARE(w_.progress()->maximum(), 3);
        QCOMPARE(w_.progress()->value(), 0);
        QCOMPARE(status_line(), QStringLiteral("Převádím 0 z 3…"));
        QVERIFY(w_.app->is_polling());
        QCOMPARE(w_.poll_timer()->interval(), 80);

        wait_for_the_end_of_the_run();
        QCOMPARE(w_.table()->topLevelItemCount(), 3);
        // A converted row shows the output name and its 12 transactions. The failed rows below
        // show "CHYBA: " with the error's message, and a dash where the count would be.
        QCOMPARE(row_texts(w_.table(), 0), (QStringList{"1-leden.pdf", GOOD_OUTPUT, "12"}));
        QCOMPARE(row_texts(w_.table(), 1),
                 (QStringList{"2-soucty.pdf",
                              "CHYBA: Kontrola součtů selhala: výdaje 45318.40 != 45318.41", "—"}));
        QCOMPARE(row_texts(w_.table(), 2),
                 (QStringList{"3-poskozeny.pdf", "CHYBA: PDF nelze načíst: soubor není PDF", "—"}));
        // The window keeps the source path of each row beside the table, which shows just the file
        // name. The two must stay in step, as a row number is what leads back to the file.
        QCOMPARE(w_.app->row_count(), std::size_t{3});
        QCOMPARE(w_.app->row_source(0), w_.folders.INPUT_DIR / "1-leden.pdf");
        QCOMPARE(w_.app->row_source(2), w_.folders.INPUT_DIR / "3-poskozeny.pdf");
        QVERIFY(std::filesystem::exists(w_.folders.OUTPUT_DIR / GOOD_OUTPUT.toStdString()));

        // The end: progress full, both buttons back, the summary, the last failure selected.
        QCOMPARE(w_.progress()->value(), 3);
        QVERIFY(w_.edit_button()->isEnabled());
        QCOMPARE(status_line(), QStringLiteral("Hotovo: 1 z 3 souborů převedeno."));
        // Exactly one box for the whole run, not one for each failed file. It is a warning because
        // two of the three files failed; the later run without a failure adds none.
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{1});
        QCOMPARE(w_.dialogs.calls[0].kind, QStringLiteral("warning"));
        QCOMPARE(w_.dialogs.calls[0].title, QStringLiteral("Převod dokončen"));
        QCOMPARE(w_.dialogs.calls[0].text,
                 QStringLiteral("Převedeno 1 z 3 souborů. Podrobnosti jsou v tabulce."));
        QCOMPARE(w_.dialogs.calls[0].parent, w_.app.get());
        // Rows 1 and 2 both failed; the selection ends on 2, the later one, and
        // selected_row_source() gives that row's file.
        QCOMPARE(selected_rows(), std::vector<int>{2});
        QCOMPARE(w_.app->selected_row_source(), w_.folders.INPUT_DIR / "3-poskozeny.pdf");
        QVERIFY(!w_.app->is_polling());

        // A picture of the window after a run, for a person to look at.
        const QString picture = QCoreApplication::applicationDirPath() + "/main-window.png";
        // The picture goes beside the test program. A failed save fails the test, so that
        // directory has to be writable.
        QVERIFY(w_.app->grab().save(picture));
        qInfo("window picture: %s", qPrintable(picture));

        // A new run starts with an empty table.
        w_.click("source_file_radio");
        w_.app->set_source_path(qs(w_.folders.INPUT_DIR / "1-leden.pdf"));
        w_.click("run_button");
        // Checked before waiting: the click itself empties the table and the row sources, not the
        // arrival of the first new result. Otherwise old rows would stand under a new run's
        // progress.
        QCOMPARE(w_.table()->topLevelItemCount(), 0);
        QVERIFY(w_.app->row_count() == 0);
        wait_for_the_end_of_the_run();
        QCOMPARE(w_.table()->topLevelItemCount(), 1);
        // The output file of the first run is still in the folder, and converting the same
        // statement again gives the same name and count, not an error.
        QCOMPARE(row_texts(w_.table(), 0), (QStringList{"1-leden.pdf", GOOD_OUTPUT, "12"}));
        QCOMPARE(status_line(), QStringLiteral("Hotovo: 1 z 1 souborů převedeno."));
        QVERIFY(selected_rows().empty());
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{1});  // no second summary warning
    }

    // "Zastavit" begins no further file, lets the files in work finish and counts what was
    // converted.
    void stop_finishes_the_files_in_work_and_begins_no_more() {
        // Many more files than two workers can finish before the stop, so that some are surely
        // left unbegun.
        constexpr int FILES = 24;
        // Pads the number to two digits: 3 gives "vypis-03.pdf". Without the zero, "vypis-10.pdf"
        // would sort before "vypis-2.pdf" and row i would no longer be file i.
        const auto name = [](int i) {
            return QStringLiteral("vypis-%1.pdf").arg(i, 2, 10, QChar('0'));
        };
        for (int i = 0; i < FILES; ++i) {
            std::filesystem::copy_file(test::fixture_pdf("csob/leden-2024.pdf"),
                                       w_.folders.INPUT_DIR / name(i).toStdString());
        }
        auto* stop = w_.find<QPushButton>("stop_button");
        QCOMPARE(stop->text(), QStringLiteral("Zastavit"));
        QVERIFY(!stop->isEnabled());
        // Two workers keep the number of files in work at the stop small, while still covering
        // files that are converted side by side.
        w_.app->set_workers(2);
        w_.click("recognition_text_radio");
        w_.click("run_button");
        QVERIFY(stop->isEnabled());
        w_.click("stop_button");
        // The button goes off with the first click, so a stop cannot be asked for twice while the
        // files in work finish.
        QVERIFY(!stop->isEnabled());
        QCOMPARE(status_line(),
                 QStringLiteral("Zastavuji: rozpracované soubory se dokončí, další se nezačnou…"));
        wait_for_the_end_of_the_run();

        // How many files get done depends on timing, so the checks below are written in terms of
        // this number. Zero rows would pass too, with the status counting 0 of 24.
        const int rows = w_.table()->topLevelItemCount();
        QVERIFY2(rows < FILES, qPrintable(QString::number(rows)));
        for (int row = 0; row < rows; ++row) {
            // The rows are the first files in name order without a gap, although two workers may
            // finish in either order: a file that was begun is never left out.
            QCOMPARE(row_texts(w_.table(), row)[0], name(row));
            QCOMPARE(row_texts(w_.table(), row)[1], GOOD_OUTPUT);
        }
        // The total stays the 24 files found, not those begun. With two rows the line reads
        // "Zastaveno: 2 z 24 souborů převedeno."
        QCOMPARE(status_line(),
                 QStringLiteral("Zastaveno: %1 z %2 souborů převedeno.").arg(rows).arg(FILES));
        QVERIFY(!stop->isEnabled());
        QVERIFY(w_.dialogs.calls.empty());  // the user asked for the stop: no summary box
    }

    void automatic_recognition_reads_text_pdfs_and_scans_in_one_run() {
        std::filesystem::copy_file(test::fixture_pdf("csob/leden-2024.pdf"),
                                   w_.folders.INPUT_DIR / "1-leden.pdf");
        std::filesystem::copy_file(test::fixture_pdf("csob/brezen-2024.scan.pdf"),
                                   w_.folders.INPUT_DIR / "2-brezen-sken.pdf");
        QVERIFY(w_.app->recognition() == Recognition::Automatic);  // the choice at start
        // Enter in the source entry starts the run; a second Enter in the run does nothing.
        QTest::keyClick(w_.app->findChild<QLineEdit*>(QStringLiteral("source_path")),
                        Qt::Key_Return);
        // The button being off is the proof that Enter in the source entry did start a run.
        QVERIFY(!w_.run_button()->isEnabled());
        QTest::keyClick(w_.app->findChild<QLineEdit*>(QStringLiteral("output_dir")),
                        Qt::Key_Return);
        wait_for_the_end_of_the_run();
        QVERIFY(w_.progress()->isVisible());
        QCOMPARE(w_.table()->topLevelItemCount(), 2);
        QCOMPARE(row_texts(w_.table(), 0), (QStringList{"1-leden.pdf", GOOD_OUTPUT, "12"}));
        const QStringList scan = row_texts(w_.table(), 1);
        QCOMPARE(scan[0], QStringLiteral("2-brezen-sken.pdf"));
        // The scan converts; its row asks to check the counter account that fails its
        // checksum (the fixture's own number).
        QCOMPARE(scan[1],
                 QStringLiteral("19-2000145399_20240331_003_CSOB.GPC (OCR) – k ověření: 1 údaj"));
        // The row number in the tooltip counts from one: "řádek 3" is the transaction with index
        // 2. Only the end is compared, because other text stands before the list of fields.
        QVERIFY2(w_.table()->topLevelItem(1)->toolTip(1).endsWith(QStringLiteral(
                     "\nřádek 3: Číslo protiúčtu neprojde kontrolou podle modulo 11.")),
                 qPrintable(w_.table()->topLevelItem(1)->toolTip(1)));
        // The count of the scan is not fixed here; it must merely not be the dash that a failed
        // row shows.
        QVERIFY(scan[2] != QStringLiteral("—"));
        QCOMPARE(status_line(), QStringLiteral("Hotovo: 2 z 2 souborů převedeno."));
        // A field to check is no failure: both files count as converted and no warning appears.
        QVERIFY(w_.dialogs.calls.empty());

        // The output folder opens from its button, and a double click on a written row
        // shows that file in it.
        QVERIFY(w_.app->findChild<QPushButton*>(QStringLiteral("open_output_button"))->isEnabled());
        w_.click("open_output_button");
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{1});
        QCOMPARE(w_.dialogs.calls[0].kind, QStringLiteral("open_folder"));
        QCOMPARE(w_.dialogs.calls[0].folder, qs(w_.folders.OUTPUT_DIR));
        // From the button the folder opens with no file marked; the double click below passes the
        // full path of the row's output file as well.
        QCOMPARE(w_.dialogs.calls[0].select_file, QString());
        double_click_row(0);
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{2});
        QCOMPARE(w_.dialogs.calls[1].kind, QStringLiteral("open_folder"));
        QCOMPARE(w_.dialogs.calls[1].folder, qs(w_.folders.OUTPUT_DIR));
        QCOMPARE(w_.dialogs.calls[1].select_file, qs(w_.folders.OUTPUT_DIR) + "/" + GOOD_OUTPUT);
    }

    void dropped_pdfs_are_converted_exactly() {
        for (const char* name : {"1-leden.pdf", "2-leden.pdf"}) {
            std::filesystem::copy_file(test::fixture_pdf("csob/leden-2024.pdf"),
                                       w_.folders.INPUT_DIR / name);
        }
        // A damaged file in the same folder that is not dropped. If the run read the folder and
        // not the dropped list, it would appear as a third row.
        test::write_file(w_.folders.INPUT_DIR / "3-poskozeny.pdf", "toto není PDF");
        // Dropped in reverse name order, so that the rows can show whether the order of the drop
        // is kept.
        QVERIFY(w_.app->drop_source(
            {w_.folders.INPUT_DIR / "2-leden.pdf", w_.folders.INPUT_DIR / "1-leden.pdf"}));
        // The source entry shows the folder the files share, so its text alone does not tell a
        // drop from a chosen folder; the dropped list is remembered apart from it.
        QCOMPARE(w_.app->source_path(), qs(w_.folders.INPUT_DIR));
        w_.click("recognition_text_radio");
        w_.click("run_button");
        wait_for_the_end_of_the_run();
        QCOMPARE(w_.table()->topLevelItemCount(), 2);
        QCOMPARE(row_texts(w_.table(), 0), (QStringList{"2-leden.pdf", GOOD_OUTPUT, "12"}));
        QCOMPARE(row_texts(w_.table(), 1), (QStringList{"1-leden.pdf", GOOD_OUTPUT, "12"}));
        QCOMPARE(status_line(), QStringLiteral("Hotovo: 2 z 2 souborů převedeno."));
        QVERIFY(w_.dialogs.calls.empty());

        // Typing another source forgets the drop: the whole folder converts.
        w_.app->set_source_path(qs(w_.folders.INPUT_DIR) + "/");
        w_.click("run_button");
        wait_for_the_end_of_the_run();
        // The typed path names the same folder and differs from the shown one just by its last
        // slash, yet that ends the drop. The damaged third file now gets its row too.
        QCOMPARE(w_.table()->topLevelItemCount(), 3);
    }

    void choices_are_fixed_when_the_run_starts() {
        // Six files, so that most of the run is still ahead when the choices change below.
        for (int i = 1; i <= 6; ++i) {
            std::filesystem::copy_file(
                test::fixture_pdf("csob/leden-2024.pdf"),
                w_.folders.INPUT_DIR / ("vypis-" + std::to_string(i) + ".pdf"));
        }
        w_.click("recognition_text_radio");
        w_.click("run_button");
        // Changed at once, while the first file is still in work.
        w_.app->findChild<QComboBox*>(QStringLiteral("output_format"))->setCurrentIndex(5);
        w_.app->set_output_dir(qs(w_.dir->path() / "jinam"));
        wait_for_the_end_of_the_run();
        QCOMPARE(w_.table()->topLevelItemCount(), 6);
        for (int row = 0; row < 6; ++row) {
            // The rows that finish after the change still carry the GPC name, so the format was
            // taken at the start and is not asked for again with each file.
            QCOMPARE(w_.table()->topLevelItem(row)->text(1), GOOD_OUTPUT);
        }
        QVERIFY(std::filesystem::exists(w_.folders.OUTPUT_DIR / GOOD_OUTPUT.toStdString()));
        // The new folder must not even be created: the output folder is fixed for the run as well.
        QVERIFY(!std::filesystem::exists(w_.dir->path() / "jinam"));
        QCOMPARE(status_line(), QStringLiteral("Hotovo: 6 z 6 souborů převedeno."));
        QVERIFY(w_.dialogs.calls.empty());
    }

    void poll_shows_waiting_events_and_the_summary() {
        // Five files, two of them failing, fed straight into the queue as a worker would.
        std::vector<std::filesystem::path> files;
        // The files are never written; the events need nothing but their paths.
        for (int i = 1; i <= 5; ++i) {
            files.push_back(w_.dir->path() / ("f" + std::to_string(i) + ".pdf"));
        }
        // No run is started in this test, so the range that a start would set is set by hand.
        w_.progress()->setRange(0, 5);
        // Builds the event for file i, counted from zero, as number i + 1 of 5. The index is also
        // the transaction count and part of the output name, so row(2, true) gives "/out/X_2.GPC"
        // and the count 2, and a mixed-up row would show. A failed row has no result, only the
        // message "zlé".
        const auto row = [&files](std::size_t i, bool ok) {
            // The last row's statement has a field to check.
            ConversionResult written{.written = "/out/X_" + std::to_string(i) + ".GPC",
                                     .transaction_count = i,
                                     .used_ocr = true,
                                     .doubtful = {}};
            // The field's transaction index is 1, which the tooltip below shows as "řádek 2".
            if (i == 4) {
                written.doubtful.push_back({1, "date", "Datum leží mimo období výpisu."});
            }
            return RowEvent{files[i], i + 1, 5, ok ? std::optional(written) : std::nullopt,
                            ok ? "" : "zlé"};
        };
        // There is nothing to open yet; the button comes on below with the first written file.
        QVERIFY(
            !w_.app->findChild<QPushButton*>(QStringLiteral("open_output_button"))->isEnabled());
        w_.app->batch_events()->put(FileStarted{files[0], 1, 5});
        w_.app->_poll();
        QCOMPARE(status_line(), QStringLiteral("Převádím 1 z 5: f1.pdf…"));
        w_.app->batch_events()->put(row(0, true));
        w_.app->_poll();
        QCOMPARE(status_line(), QStringLiteral("Převádím 1 z 5…"));
        QVERIFY(w_.app->findChild<QPushButton*>(QStringLiteral("open_output_button"))->isEnabled());
        // The timer is stopped before _poll(), so that is_polling() afterwards can be true only
        // because _poll() started it again.
        w_.app->batch_events()->put(FileStarted{files[1], 2, 5});
        w_.poll_timer()->stop();
        w_.app->_poll();
        QCOMPARE(status_line(), QStringLiteral("Převádím 2 z 5: f2.pdf…"));
        // Progress counts finished files: the second one has begun, but one is done.
        QCOMPARE(w_.progress()->value(), 1);
        QVERIFY(selected_rows().empty());
        QVERIFY(w_.app->is_polling());  // no done yet: polled again

        // Four rows and the end wait in the queue together, and one _poll() has to take them all
        // in order, the rows before the summary.
        w_.app->batch_events()->put(row(1, false));
        w_.app->batch_events()->put(row(2, true));
        w_.app->batch_events()->put(row(3, false));
        w_.app->batch_events()->put(row(4, true));
        // Three of five: files 0, 2 and 4 converted, 1 and 3 failed.
        w_.app->batch_events()->put(DoneEvent{3, 5});
        w_.poll_timer()->stop();
        w_.app->_poll();
        QCOMPARE(w_.table()->topLevelItemCount(), 5);
        QCOMPARE(row_texts(w_.table(), 0), (QStringList{"f1.pdf", "X_0.GPC (OCR)", "0"}));
        QCOMPARE(row_texts(w_.table(), 3), (QStringList{"f4.pdf", "CHYBA: zlé", "—"}));
        QCOMPARE(row_texts(w_.table(), 4),
                 (QStringList{"f5.pdf", "X_4.GPC (OCR) – k ověření: 1 údaj", "4"}));
        QCOMPARE(w_.table()->topLevelItem(4)->toolTip(1),
                 QStringLiteral("Zkontrolujte tyto údaje (tlačítko „Opravit OCR údaje…“):\n"
                                "řádek 2: Datum leží mimo období výpisu."));
        // A row with a field to check is coloured, with the list in its tooltip; row 0, also read
        // by OCR but without such a field, has neither.
        QCOMPARE(w_.table()->topLevelItem(4)->background(1).color(), QColor(0xff, 0xe7, 0xa8));
        QVERIFY(w_.table()->topLevelItem(0)->toolTip(1).isEmpty());
        QCOMPARE(w_.table()->topLevelItem(0)->background(1).style(), Qt::NoBrush);
        QCOMPARE(w_.table()->topLevelItem(0)->textAlignment(2), int(Qt::AlignCenter));
        // Of the failed rows 1 and 3 the last one is selected, and only once the run has ended.
        QCOMPARE(selected_rows(), std::vector<int>{3});
        QCOMPARE(w_.progress()->value(), 5);
        QCOMPARE(status_line(), QStringLiteral("Hotovo: 3 z 5 souborů převedeno."));
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{1});
        QCOMPARE(w_.dialogs.calls[0].text,
                 QStringLiteral("Převedeno 3 z 5 souborů. Podrobnosti jsou v tabulce."));
        QVERIFY(!w_.app->is_polling());

        // A double click on a written row shows the file; on a failed row it opens the
        // editor, which here finds no such PDF.
        double_click_row(2);
        QCOMPARE(w_.dialogs.calls.back().kind, QStringLiteral("open_folder"));
        QCOMPARE(w_.dialogs.calls.back().folder, QStringLiteral("/out"));
        QCOMPARE(w_.dialogs.calls.back().select_file, QStringLiteral("/out/X_2.GPC"));
        double_click_row(3);
        QCOMPARE(w_.dialogs.calls.back().kind, QStringLiteral("error"));
        QCOMPARE(w_.dialogs.calls.back().title, QStringLiteral("Soubor neexistuje"));
        // The summary, the folder and the error make three calls; neither double click raised a
        // second dialog.
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{3});
    }
};

// Supplies main() with an application object, which widgets need. The generated moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(BatchRunTest)
#include "batch_run_test.moc"
