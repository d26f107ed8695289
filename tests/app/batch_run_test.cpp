// Batch runs in the real main window: rows, progress, status, summary and selection.
#include <QComboBox>
#include <QLabel>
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

constexpr int RUN_TIMEOUT_MS = 120000;
const QString GOOD_OUTPUT = QStringLiteral("19-2000145399_20240131_001_CSOB.GPC");

// A statement whose printed debit total is one heller off its transactions.
void write_totals_mismatch_pdf(const std::filesystem::path& pdf) {
    std::string statement = test::fixture_text("csob/leden-2024.txt");
    const std::string printed = "Celkové výdaje:                     45 318,40";
    const auto at = statement.find(printed);
    QVERIFY(at != std::string::npos);
    statement.replace(at, printed.size(), "Celkové výdaje:                     45 318,41");
    test::make_pdf(statement, pdf);
}

QStringList row_texts(const QTreeWidget* table, int row) {
    const QTreeWidgetItem* item = table->topLevelItem(row);
    return {item->text(0), item->text(1), item->text(2)};
}

}  // namespace

class BatchRunTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TempDir> dir_;
    WorkingFolders folders_;
    test::FakeDialogs dialogs_;
    std::unique_ptr<App> app_;

    void click(const char* name) {
        auto* button = app_->findChild<QAbstractButton*>(QString::fromLatin1(name));
        QVERIFY2(button != nullptr, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void wait_for_the_end_of_the_run() {
        QTRY_VERIFY_WITH_TIMEOUT(app_->run_button->isEnabled(), RUN_TIMEOUT_MS);
    }

    QString status_line() const {
        return app_->findChild<QLabel*>(QStringLiteral("status"))->text();
    }

    std::vector<int> selected_rows() const {
        std::vector<int> rows;
        for (QTreeWidgetItem* item : app_->table->selectedItems()) {
            rows.push_back(app_->table->indexOfTopLevelItem(item));
        }
        return rows;
    }

  private slots:
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        folders_ = test::temporary_working_folders(dir_->path());
        dialogs_ = test::FakeDialogs();
        app_ = std::make_unique<App>(folders_, dialogs_);
        app_->show();
        QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
    }

    void cleanup() {
        app_.reset();
        dir_.reset();
    }

    void folder_with_a_good_a_mismatched_and_a_corrupt_statement() {
        std::filesystem::copy_file(test::fixture_pdf("csob/leden-2024.pdf"),
                                   folders_.INPUT_DIR / "1-leden.pdf");
        write_totals_mismatch_pdf(folders_.INPUT_DIR / "2-soucty.pdf");
        test::write_file(folders_.INPUT_DIR / "3-poskozeny.pdf", "toto není PDF");
        std::filesystem::remove(folders_.INPUT_DIR / "2-soucty.pdf.txt");

        click("recognition_text_radio");
        click("run_button");
        // The run has started: buttons off, progress and status at zero, first poll pending.
        QVERIFY(!app_->run_button->isEnabled());
        QVERIFY(!app_->edit_button->isEnabled());
        QCOMPARE(app_->progress->maximum(), 3);
        QCOMPARE(app_->progress->value(), 0);
        QCOMPARE(status_line(), QStringLiteral("Převádím 0 z 3…"));
        QVERIFY(app_->poll_timer.isActive());
        QCOMPARE(app_->poll_timer.interval(), 80);

        wait_for_the_end_of_the_run();
        QCOMPARE(app_->table->topLevelItemCount(), 3);
        QCOMPARE(row_texts(app_->table, 0), (QStringList{"1-leden.pdf", GOOD_OUTPUT, "12"}));
        QCOMPARE(row_texts(app_->table, 1),
                 (QStringList{"2-soucty.pdf",
                              "CHYBA: Kontrola součtů selhala: výdaje 45318.40 != 45318.41", "—"}));
        QCOMPARE(row_texts(app_->table, 2),
                 (QStringList{"3-poskozeny.pdf", "CHYBA: PDF nelze načíst: soubor není PDF", "—"}));
        QCOMPARE(app_->row_sources.size(), std::size_t{3});
        QCOMPARE(app_->row_sources.at(0), folders_.INPUT_DIR / "1-leden.pdf");
        QCOMPARE(app_->row_sources.at(2), folders_.INPUT_DIR / "3-poskozeny.pdf");
        QVERIFY(std::filesystem::exists(folders_.OUTPUT_DIR / GOOD_OUTPUT.toStdString()));

        // The end: progress full, both buttons back, the summary, the last failure selected.
        QCOMPARE(app_->progress->value(), 3);
        QVERIFY(app_->edit_button->isEnabled());
        QCOMPARE(status_line(), QStringLiteral("Hotovo: 1 z 3 souborů převedeno."));
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].kind, QStringLiteral("warning"));
        QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Převod dokončen"));
        QCOMPARE(dialogs_.calls[0].text,
                 QStringLiteral("Převedeno 1 z 3 souborů. Podrobnosti jsou v tabulce."));
        QCOMPARE(dialogs_.calls[0].parent, app_.get());
        QCOMPARE(selected_rows(), std::vector<int>{2});
        QCOMPARE(app_->selected_row_source(), folders_.INPUT_DIR / "3-poskozeny.pdf");
        QVERIFY(!app_->poll_timer.isActive());

        // A picture of the window after a run, for a person to look at.
        const QString picture = QCoreApplication::applicationDirPath() + "/main-window.png";
        QVERIFY(app_->grab().save(picture));
        qInfo("window picture: %s", qPrintable(picture));

        // A new run starts with an empty table.
        click("source_file_radio");
        app_->source_path.set(qs(folders_.INPUT_DIR / "1-leden.pdf"));
        click("run_button");
        QCOMPARE(app_->table->topLevelItemCount(), 0);
        QVERIFY(app_->row_sources.empty());
        wait_for_the_end_of_the_run();
        QCOMPARE(app_->table->topLevelItemCount(), 1);
        QCOMPARE(row_texts(app_->table, 0), (QStringList{"1-leden.pdf", GOOD_OUTPUT, "12"}));
        QCOMPARE(status_line(), QStringLiteral("Hotovo: 1 z 1 souborů převedeno."));
        QVERIFY(selected_rows().empty());
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});  // no second summary warning
    }

    void choices_are_fixed_when_the_run_starts() {
        for (int i = 1; i <= 6; ++i) {
            std::filesystem::copy_file(
                test::fixture_pdf("csob/leden-2024.pdf"),
                folders_.INPUT_DIR / ("vypis-" + std::to_string(i) + ".pdf"));
        }
        click("recognition_text_radio");
        click("run_button");
        // Changed at once, while the first file is still in work.
        app_->findChild<QComboBox*>(QStringLiteral("output_format"))->setCurrentIndex(5);
        app_->output_dir.set(qs(dir_->path() / "jinam"));
        wait_for_the_end_of_the_run();
        QCOMPARE(app_->table->topLevelItemCount(), 6);
        for (int row = 0; row < 6; ++row) {
            QCOMPARE(app_->table->topLevelItem(row)->text(1), GOOD_OUTPUT);
        }
        QVERIFY(std::filesystem::exists(folders_.OUTPUT_DIR / GOOD_OUTPUT.toStdString()));
        QVERIFY(!std::filesystem::exists(dir_->path() / "jinam"));
        QCOMPARE(status_line(), QStringLiteral("Hotovo: 6 z 6 souborů převedeno."));
        QVERIFY(dialogs_.calls.empty());
    }

    void poll_shows_waiting_events_and_the_summary() {
        // Five files, two of them failing, fed straight into the queue as a worker would.
        std::vector<std::filesystem::path> files;
        for (int i = 1; i <= 5; ++i) {
            files.push_back(dir_->path() / ("f" + std::to_string(i) + ".pdf"));
        }
        app_->progress->setRange(0, 5);
        const auto row = [&files](std::size_t i, bool ok) {
            return RowEvent{files[i], ok ? "X_" + std::to_string(i) + ".GPC (OCR)" : "CHYBA: zlé",
                            ok ? std::optional<std::size_t>(i) : std::nullopt, i + 1, 5};
        };
        app_->events->put(row(0, true));
        app_->_poll();
        QCOMPARE(status_line(), QStringLiteral("Převádím 1 z 5…"));
        QCOMPARE(app_->progress->value(), 1);
        QVERIFY(selected_rows().empty());
        QVERIFY(app_->poll_timer.isActive());  // no done yet: polled again

        app_->events->put(row(1, false));
        app_->events->put(row(2, true));
        app_->events->put(row(3, false));
        app_->events->put(row(4, true));
        app_->events->put(DoneEvent{3, 5});
        app_->poll_timer.stop();
        app_->_poll();
        QCOMPARE(app_->table->topLevelItemCount(), 5);
        QCOMPARE(row_texts(app_->table, 0), (QStringList{"f1.pdf", "X_0.GPC (OCR)", "0"}));
        QCOMPARE(row_texts(app_->table, 3), (QStringList{"f4.pdf", "CHYBA: zlé", "—"}));
        QCOMPARE(app_->table->topLevelItem(0)->textAlignment(2), int(Qt::AlignCenter));
        QCOMPARE(selected_rows(), std::vector<int>{3});
        QCOMPARE(app_->progress->value(), 5);
        QCOMPARE(status_line(), QStringLiteral("Hotovo: 3 z 5 souborů převedeno."));
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].text,
                 QStringLiteral("Převedeno 3 z 5 souborů. Podrobnosti jsou v tabulce."));
        QVERIFY(!app_->poll_timer.isActive());
    }
};

QTEST_MAIN(BatchRunTest)
#include "batch_run_test.moc"
