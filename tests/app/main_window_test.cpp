// The main window's rows, initial choices, mode switch, pickers and start refusals.
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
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

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TempDir> dir_;
    WorkingFolders folders_;
    test::FakeDialogs dialogs_;
    std::unique_ptr<App> app_;

    template <typename T>
    T* find(const char* name) {
        T* widget = app_->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            qFatal("no widget %s", name);
        }
        return widget;
    }

    void click(const char* name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }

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

    void window_and_its_rows() {
        QCOMPARE(app_->windowTitle(), QStringLiteral("PDF → bankovní export"));
        QCOMPARE(app_->size(), QSize(900, 720));
        QCOMPARE(app_->minimumSize(), QSize(780, 650));

        auto* heading = find<QLabel>("heading");
        QCOMPARE(heading->text(), QStringLiteral("Převod bankovních výpisů z PDF"));
        QCOMPARE(heading->font().pointSize(), 17);
        QVERIFY(heading->font().bold());

        QStringList labels;
        for (const QLabel* label : app_->findChildren<QLabel*>()) {
            labels << label->text();
        }
        for (const char* expected : {"Podporuje textová PDF i skeny rozpoznané pomocí OCR.",
                                     "Cílová složka", "Výstupní formát"}) {
            QVERIFY2(labels.contains(QString::fromUtf8(expected)), expected);
        }
        QStringList frames;
        for (const QGroupBox* frame : app_->findChildren<QGroupBox*>()) {
            frames << frame->title();
        }
        QCOMPARE(frames,
                 (QStringList{"1. Zdroj výpisů", "2. Způsob rozpoznání (povinné)", "3. Výstup"}));

        QCOMPARE(find<QRadioButton>("source_folder_radio")->text(), QStringLiteral("Složka s PDF"));
        QCOMPARE(find<QRadioButton>("source_file_radio")->text(),
                 QStringLiteral("Jeden PDF soubor"));
        QCOMPARE(find<QRadioButton>("recognition_text_radio")->text(),
                 QStringLiteral("Originál soubor z banky"));
        QCOMPARE(find<QRadioButton>("recognition_ocr_radio")->text(),
                 QStringLiteral("Scan výpisu z banky."));
        QCOMPARE(find<QPushButton>("output_dir_button")->text(), QStringLiteral("Vybrat…"));
        QCOMPARE(app_->run_button->text(), QStringLiteral("Převést vybraný zdroj"));
        QCOMPARE(app_->edit_button->text(), QStringLiteral("Opravit OCR údaje…"));

        QTreeWidget* table = app_->table;
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->headerItem()->text(0), QStringLiteral("PDF soubor"));
        QCOMPARE(table->headerItem()->text(1), QStringLiteral("Výsledek"));
        QCOMPARE(table->headerItem()->text(2), QStringLiteral("Položek"));
        QVERIFY(!table->rootIsDecorated());
        QCOMPARE(table->columnWidth(0), 290);
        QVERIFY(table->columnWidth(1) >= 360);
        QCOMPARE(table->columnWidth(2), 70);

        // Rows top to bottom in their order.
        const auto top = [this](QWidget* widget) {
            return widget->mapTo(app_.get(), QPoint(0, 0)).y();
        };
        QVERIFY(top(heading) < top(find<QLineEdit>("source_path")));
        QVERIFY(top(find<QLineEdit>("source_path")) < top(find<QLineEdit>("output_dir")));
        QVERIFY(top(find<QLineEdit>("output_dir")) < top(find<QComboBox>("output_format")));
        QVERIFY(top(find<QComboBox>("output_format")) < top(app_->run_button));
        QVERIFY(top(app_->run_button) < top(table));
        QVERIFY(top(table) < top(find<QLabel>("status")));
        // The progress bar takes the rest of the action row.
        QVERIFY(app_->progress->geometry().right() > table->geometry().right() - 30);
    }

    void initial_choices() {
        QCOMPARE(app_->source_mode.get(), QStringLiteral("Složka s PDF"));
        QVERIFY(find<QRadioButton>("source_folder_radio")->isChecked());
        QCOMPARE(app_->source_path.get(), qs(folders_.INPUT_DIR));
        QCOMPARE(find<QLineEdit>("source_path")->text(), qs(folders_.INPUT_DIR));
        QCOMPARE(find<QLabel>("source_label")->text(), QStringLiteral("Složka s PDF"));
        QCOMPARE(find<QPushButton>("source_button")->text(), QStringLiteral("Vybrat složku…"));
        QCOMPARE(app_->output_dir.get(), qs(folders_.OUTPUT_DIR));
        QCOMPARE(find<QLineEdit>("output_dir")->text(), qs(folders_.OUTPUT_DIR));
        // No recognition choice until the user makes one.
        QCOMPARE(app_->recognition_mode.get(), QString());
        QVERIFY(!find<QRadioButton>("recognition_text_radio")->isChecked());
        QVERIFY(!find<QRadioButton>("recognition_ocr_radio")->isChecked());
        // The format drop-down lists every format in order, shows ČSOB and takes no typing.
        auto* combo = find<QComboBox>("output_format");
        QStringList formats;
        for (int i = 0; i < combo->count(); ++i) {
            formats << combo->itemText(i);
        }
        QCOMPARE(formats,
                 (QStringList{"ČSOB GPC", "Česká spořitelna GPC", "Raiffeisenbank GPC",
                              "Fio banka GPC", "Komerční banka GPC", "UniCredit Bank Gemini"}));
        QCOMPARE(combo->currentText(), QStringLiteral("ČSOB GPC"));
        QCOMPARE(app_->output_format.get(), QStringLiteral("ČSOB GPC"));
        QVERIFY(!combo->isEditable());
        QCOMPARE(find<QLabel>("status")->text(),
                 QStringLiteral("Zvolte zdroj, způsob rozpoznání a spusťte převod."));
        QVERIFY(app_->run_button->isEnabled());
        QVERIFY(app_->edit_button->isEnabled());
        QCOMPARE(app_->table->topLevelItemCount(), 0);
        QVERIFY(app_->row_sources.empty());
        QCOMPARE(app_->progress->value(), 0);
    }

    void values_and_widgets_follow_each_other() {
        QTest::keyClicks(find<QLineEdit>("output_dir"), "/jinam");
        QCOMPARE(app_->output_dir.get(), qs(folders_.OUTPUT_DIR) + "/jinam");
        app_->source_path.set(QStringLiteral("/x/y"));
        QCOMPARE(find<QLineEdit>("source_path")->text(), QStringLiteral("/x/y"));
        find<QComboBox>("output_format")->setCurrentIndex(5);
        QCOMPARE(app_->output_format.get(), QStringLiteral("UniCredit Bank Gemini"));
        click("recognition_ocr_radio");
        QCOMPARE(app_->recognition_mode.get(), QStringLiteral("Scan výpisu z banky."));
        click("recognition_text_radio");
        QCOMPARE(app_->recognition_mode.get(), QStringLiteral("Originál soubor z banky"));
        QVERIFY(!find<QRadioButton>("recognition_ocr_radio")->isChecked());
        app_->recognition_mode.set(QString());
        QVERIFY(!find<QRadioButton>("recognition_text_radio")->isChecked());
    }

    void switching_the_source_mode() {
        app_->source_path.set(qs(dir_->path()));
        click("source_file_radio");
        QCOMPARE(app_->source_mode.get(), QStringLiteral("Jeden PDF soubor"));
        QCOMPARE(find<QLabel>("source_label")->text(), QStringLiteral("Jeden PDF soubor"));
        QCOMPARE(find<QPushButton>("source_button")->text(), QStringLiteral("Vybrat PDF…"));
        QCOMPARE(find<QLineEdit>("source_path")->text(), QString());
        QCOMPARE(find<QLabel>("status")->text(),
                 QStringLiteral("Vyberte zdroj odpovídající zvolenému režimu."));

        app_->source_path.set(qs(dir_->path() / "a.pdf"));
        app_->status.set(QStringLiteral("jiný stav"));
        click("source_folder_radio");
        QCOMPARE(find<QLabel>("source_label")->text(), QStringLiteral("Složka s PDF"));
        QCOMPARE(find<QPushButton>("source_button")->text(), QStringLiteral("Vybrat složku…"));
        // Back to INPUT_DIR, not to the folder chosen before.
        QCOMPARE(find<QLineEdit>("source_path")->text(), qs(folders_.INPUT_DIR));
        QCOMPARE(app_->status.get(),
                 QStringLiteral("Vyberte zdroj odpovídající zvolenému režimu."));

        // Clicking the mode that is already on keeps what was typed.
        app_->source_path.set(QStringLiteral("/moje/slozka"));
        click("source_folder_radio");
        QCOMPARE(app_->source_path.get(), QStringLiteral("/moje/slozka"));
    }

    void source_picker_in_folder_mode() {
        // Cancelled: nothing changes.
        click("source_button");
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].kind, QStringLiteral("choose_folder"));
        QCOMPARE(dialogs_.calls[0].title, QString());
        QCOMPARE(dialogs_.calls[0].folder, qs(folders_.INPUT_DIR));
        QCOMPARE(dialogs_.calls[0].parent, app_.get());
        QCOMPARE(app_->source_path.get(), qs(folders_.INPUT_DIR));
        QCOMPARE(app_->status.get(),
                 QStringLiteral("Zvolte zdroj, způsob rozpoznání a spusťte převod."));

        dialogs_.picker_answers.push_back(QStringLiteral("/vypisy/2024"));
        click("source_button");
        QCOMPARE(app_->source_path.get(), QStringLiteral("/vypisy/2024"));
        QCOMPARE(app_->status.get(),
                 QStringLiteral("Vybrán složka. Zvolte způsob rozpoznání a spusťte převod."));
        // The folder no longer exists: the picker opens in DATA_ROOT.
        click("source_button");
        QCOMPARE(dialogs_.calls.back().folder, qs(folders_.DATA_ROOT));
    }

    void source_picker_in_file_mode() {
        click("source_file_radio");
        // Blank entry: INPUT_DIR, and DATA_ROOT once INPUT_DIR is gone.
        click("source_button");
        const auto& call = dialogs_.calls.back();
        QCOMPARE(call.kind, QStringLiteral("open_file"));
        QCOMPARE(call.title, QStringLiteral("Vyberte jeden PDF výpis"));
        QCOMPARE(call.folder, qs(folders_.INPUT_DIR));
        QCOMPARE(call.filters, (QStringList{"PDF soubory (*.pdf *.PDF)", "Všechny soubory (*)"}));
        QCOMPARE(app_->source_path.get(), QString());
        std::filesystem::remove(folders_.INPUT_DIR);
        click("source_button");
        QCOMPARE(dialogs_.calls.back().folder, qs(folders_.DATA_ROOT));

        // A PDF named in the entry that does not exist: its folder.
        app_->source_path.set(qs(dir_->path() / "nikde/vypis.pdf"));
        dialogs_.picker_answers.push_back(qs(dir_->path() / "leden.pdf"));
        click("source_button");
        QCOMPARE(dialogs_.calls.back().folder, qs(dir_->path() / "nikde"));
        QCOMPARE(app_->source_path.get(), qs(dir_->path() / "leden.pdf"));
        QCOMPARE(app_->status.get(),
                 QStringLiteral("Vybrán soubor. Zvolte způsob rozpoznání a spusťte převod."));
    }

    void target_picker() {
        const QString status = app_->status.get();
        click("output_dir_button");
        QCOMPARE(dialogs_.calls.back().kind, QStringLiteral("choose_folder"));
        QCOMPARE(dialogs_.calls.back().folder, qs(folders_.OUTPUT_DIR));
        QCOMPARE(app_->output_dir.get(), qs(folders_.OUTPUT_DIR));

        app_->output_dir.set(QStringLiteral("/jinde"));
        dialogs_.picker_answers.push_back(QStringLiteral("/vystup"));
        click("output_dir_button");
        QCOMPARE(dialogs_.calls.back().folder, QStringLiteral("/jinde"));
        QCOMPARE(app_->output_dir.get(), QStringLiteral("/vystup"));

        app_->output_dir.set(QString());
        click("output_dir_button");
        QCOMPARE(dialogs_.calls.back().folder, qs(folders_.OUTPUT_DIR));
        QCOMPARE(app_->status.get(), status);
    }

    void start_refusals_in_their_order() {
        const auto last = [this] {
            const auto& call = dialogs_.calls.back();
            return call.kind + "|" + call.title + "|" + call.text;
        };
        // Without a recognition choice only that warning shows, even for a bad source.
        app_->source_path.set(qs(dir_->path() / "chybi"));
        click("run_button");
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(last(), QStringLiteral("warning|Vyberte způsob rozpoznání|Před převodem zvolte, "
                                        "zda se má použít textová vrstva PDF, nebo OCR."));
        QCOMPARE(dialogs_.calls.back().parent, app_.get());

        click("recognition_text_radio");
        click("run_button");
        QCOMPARE(last(), QStringLiteral("error|Neplatná složka|Vyberte existující složku s PDF."));

        app_->source_path.set(qs(folders_.INPUT_DIR));
        click("run_button");
        QCOMPARE(last(), QStringLiteral(
                             "information|Žádné PDF|Ve vybrané složce nejsou žádné PDF soubory."));

        click("source_file_radio");
        test::write_file(folders_.INPUT_DIR / "vypis.txt", "x");
        app_->source_path.set(qs(folders_.INPUT_DIR / "vypis.txt"));
        click("run_button");
        QCOMPARE(last(),
                 QStringLiteral("error|Neplatný PDF soubor|Vyberte existující PDF soubor."));

        // Refusals start nothing.
        QCOMPARE(dialogs_.calls.size(), std::size_t{4});
        QVERIFY(app_->run_button->isEnabled());
        QVERIFY(!app_->poll_timer.isActive());
        QCOMPARE(app_->table->topLevelItemCount(), 0);
    }

    void editor_button_and_double_click() {
        click("edit_button");
        QCOMPARE(dialogs_.calls.size(), std::size_t{1});
        QCOMPARE(dialogs_.calls[0].kind, QStringLiteral("information"));
        QCOMPARE(dialogs_.calls[0].title, QStringLiteral("Oprava OCR"));
        QTest::mouseDClick(app_->table->viewport(), Qt::LeftButton);
        QCOMPARE(dialogs_.calls.size(), std::size_t{2});
        QTest::mouseDClick(app_->table->viewport(), Qt::RightButton);
        QCOMPARE(dialogs_.calls.size(), std::size_t{2});
    }

    void saved_file_from_the_editor_shows_in_the_status_line() {
        app_->_ocr_file_saved(folders_.OUTPUT_DIR / "19-2000145399_20240131_001_CSOB.GPC", 12);
        QCOMPARE(find<QLabel>("status")->text(),
                 QStringLiteral("Ručně opravený výpis uložen: 19-2000145399_20240131_001_CSOB.GPC "
                                "(12 položek)."));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
