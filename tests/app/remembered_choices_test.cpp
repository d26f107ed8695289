// The main window's choices kept from one start to the next, in a settings file of the
// test's own: no test reads or writes the user's settings.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QtTest>
#include <memory>

#include "app/app.h"
#include "app/choices.h"
#include "app_test_support.h"
#include "support/test_support.h"

using namespace vyp;
using test::qs;

// Opens the main window several times over one settings file and checks which choices the next
// window starts with. A test saves choices through a window or straight with save_choices, then
// builds another window or calls restored_choices to read them back. The settings object is
// created before its window in each block, so the window is destroyed first and its pointer to the
// settings stays valid. Working folders, settings file and source paths lie in a temporary folder
// that is new for each test.
class RememberedChoicesTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TempDir> dir_;
    WorkingFolders folders_;
    test::FakeDialogs dialogs_;

    // Gives the same path for the whole of one test, which is how a later QSettings finds what an
    // earlier one wrote. Needs dir_, so call it only between init() and cleanup().
    QString settings_file() const { return qs(dir_->path() / "nastaveni.ini"); }

    // Attaches the settings before the window is shown. The window goes on using them after this
    // returns, as when a run starts, so `settings` must outlive the returned window.
    std::unique_ptr<App> open_window(QSettings& settings) {
        auto app = std::make_unique<App>(folders_, dialogs_);
        app->use_settings(&settings);
        app->show();
        return app;
    }

  private slots:
    // Qt Test calls this before each test slot. The new folder holds no settings file yet, and the
    // new FakeDialogs drops whatever the last test left in the old one.
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        folders_ = test::temporary_working_folders(dir_->path());
        dialogs_ = test::FakeDialogs();
    }
    // Runs after each test slot, also after a failed check has returned early. The windows are
    // locals of the slot, so they are gone before the folder is released.
    void cleanup() { dir_.reset(); }

    // Each block stands for one start of the program. At its end the window goes first, then the
    // QSettings, whose destructor writes pending changes to the file, so the next block reads what
    // is really stored there.
    void choices_come_back_at_the_next_start() {
        const auto source = dir_->path() / "vypisy";
        const auto target = dir_->path() / "ucetnictvi";
        std::filesystem::create_directories(source);
        // Both folders have to exist: a saved path that has vanished is replaced by the working
        // folder at the next start.
        std::filesystem::create_directories(target);
        {
            QSettings settings(settings_file(), QSettings::IniFormat);
            auto first = open_window(settings);
            // Nothing saved yet: the choices of a first start.
            QVERIFY(first->recognition() == Recognition::Automatic);
            QCOMPARE(first->source_path(), qs(folders_.INPUT_DIR));
            first->set_source_path(qs(source));
            first->set_output_dir(qs(target));
            first->set_output_format(FORMAT_FIO);
            first->set_recognition(Recognition::Ocr);
            // Nothing has been run in this window, so closing it is the moment left for the
            // choices to be saved.
            QVERIFY(first->close());
        }
        {
            QSettings settings(settings_file(), QSettings::IniFormat);
            auto second = open_window(settings);
            QVERIFY(second->source_mode() == SourceMode::Folder);
            QCOMPARE(second->source_path(), qs(source));
            QCOMPARE(second->findChild<QLineEdit*>(QStringLiteral("output_dir"))->text(),
                     qs(target));
            QCOMPARE(second->findChild<QComboBox*>(QStringLiteral("output_format"))->currentText(),
                     QStringLiteral("Fio banka GPC"));
            QVERIFY(second->findChild<QRadioButton*>(QStringLiteral("recognition_ocr_radio"))
                        ->isChecked());
            // Restoring is no choice of the user's: the status line is the first one.
            QCOMPARE(second->status(),
                     QStringLiteral("Zvolte zdroj, způsob rozpoznání a spusťte převod."));

            // A single file, kept when a run starts (the window is not closed here).
            test::write_file(source / "leden.pdf", "toto není PDF");
            second->set_source_mode(SourceMode::File);
            second->set_source_path(qs(source / "leden.pdf"));
            second->set_recognition(Recognition::TextLayer);
            QTest::mouseClick(second->findChild<QPushButton*>(QStringLiteral("run_button")),
                              Qt::LeftButton);
            // The run button being enabled again marks the end of the run. The macro keeps
            // handling events while it waits, and the window must not be destroyed before that.
            // The file is no PDF, yet the choices have to be kept all the same.
            QTRY_VERIFY_WITH_TIMEOUT(
                second->findChild<QPushButton*>(QStringLiteral("run_button"))->isEnabled(), 60000);
        }
        {
            QSettings settings(settings_file(), QSettings::IniFormat);
            auto third = open_window(settings);
            QVERIFY(third->source_mode() == SourceMode::File);
            QCOMPARE(third->source_path(), qs(source / "leden.pdf"));
            // The label shows that the restored mode reached the widgets too, not just the value
            // behind source_mode().
            QCOMPARE(third->findChild<QLabel*>(QStringLiteral("source_label"))->text(),
                     QStringLiteral("Jeden PDF soubor"));
            QVERIFY(third->recognition() == Recognition::TextLayer);
        }
    }

    // Writes the choices without a window, so that they can name a file that is deleted afterwards
    // and a folder that never existed.
    void vanished_paths_fall_back_to_the_working_folders() {
        const auto source = dir_->path() / "vypisy";
        std::filesystem::create_directories(source);
        test::write_file(source / "leden.pdf", "x");
        {
            QSettings settings(settings_file(), QSettings::IniFormat);
            Choices kept = default_choices(folders_);
            kept.source_mode = SourceMode::File;
            kept.source_path = qs(source / "leden.pdf");
            kept.output_dir = qs(dir_->path() / "ucetnictvi");  // never made
            save_choices(settings, kept);
        }
        // The file goes after the choices are saved and before the window opens, so the window
        // meets a path that was good when it was stored.
        std::filesystem::remove(source / "leden.pdf");
        QSettings settings(settings_file(), QSettings::IniFormat);
        auto app = open_window(settings);
        // Mode and path fall back together: the input folder would make no sense as the source of
        // a single-file choice.
        QVERIFY(app->source_mode() == SourceMode::Folder);
        QCOMPARE(app->source_path(), qs(folders_.INPUT_DIR));
        QCOMPARE(app->output_dir(), qs(folders_.OUTPUT_DIR));

        // Unknown or damaged values mean the first start's choices.
        settings.setValue(QStringLiteral("output/format"), QStringLiteral("neznamy"));
        settings.setValue(QStringLiteral("recognition"), QStringLiteral("neco"));
        settings.setValue(QStringLiteral("source/mode"), QStringLiteral("folder"));
        // The source is valid beside the two damaged values. Each value is judged on its own, so
        // the folder must come back while format and recognition return to their defaults.
        settings.setValue(QStringLiteral("source/path"), qs(source));
        const Choices restored = restored_choices(settings, folders_);
        QVERIFY(restored.output_format == FORMAT_CSOB);
        QVERIFY(restored.recognition == Recognition::Automatic);
        QVERIFY(restored.source_mode == SourceMode::Folder);
        QCOMPARE(restored.source_path, qs(source));

        // Every format and recognition survives a round trip.
        for (OutputFormat format : OUTPUT_FORMATS) {
            // All passes share one settings object and overwrite the same keys. A recognition that
            // was not saved would therefore come back as that of the pass before, for instance
            // TextLayer where Ocr is expected.
            for (Recognition recognition :
                 {Recognition::TextLayer, Recognition::Ocr, Recognition::Automatic}) {
                Choices kept = default_choices(folders_);
                kept.output_format = format;
                kept.recognition = recognition;
                save_choices(settings, kept);
                const Choices back = restored_choices(settings, folders_);
                QVERIFY(back.output_format == format);
                QVERIFY(back.recognition == recognition);
            }
        }
    }

    // Builds the windows directly instead of through open_window(), so use_settings() is never
    // called.
    void a_window_without_settings_remembers_nothing() {
        const auto source = dir_->path() / "vypisy";
        std::filesystem::create_directories(source);
        // Any user settings this process would touch land here instead.
        const auto config = dir_->path() / "config";
        // Applies to QSettings objects created from here on, in the whole process, and is not
        // undone. The other tests are unaffected because they open their file by its full path.
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, qs(config));
        }
        {
            App first(folders_, dialogs_);
            first.set_source_path(qs(source));
            first.show();
            // Closing is when a window with settings saves its choices, so it has to happen before
            // the checks below can mean anything.
            QVERIFY(first.close());
        }
        App second(folders_, dialogs_);
        QCOMPARE(second.source_path(), qs(folders_.INPUT_DIR));
        // The test only names this folder and never creates it, so it would exist only if
        // something had written settings there.
        QVERIFY(!std::filesystem::exists(config));
    }
};

QTEST_MAIN(RememberedChoicesTest)
#include "remembered_choices_test.moc"
