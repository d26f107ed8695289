// The main window's rows, initial choices, mode switch, pickers and start refusals.
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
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

// Drives the main window through clicks, keys and drops, then compares what its widgets show with
// what its getters return. The window is opened before each slot and closed after it, so every
// slot begins from the initial choices. Dialogs do not appear: w_.dialogs records each request in
// calls and answers pickers from picker_answers, where having no answer queued means the user
// cancelled. Widgets are found by object name and texts are compared literally, so renaming a
// widget or rewording a message has to be matched here.
class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    // One fixture serves all slots. It holds the window, the recorded dialogs, the working folders
    // and the temporary directory, so w_.app may be used only between init and cleanup.
    test::MainWindowFixture w_;

    // Drags the paths over the window and drops them, as a file manager would; returns
    // whether the window took the drag and the drop.
    std::pair<bool, bool> drag_and_drop(const std::vector<std::filesystem::path>& paths) {
        // The events keep just a pointer to this object, so it must live until both are handled.
        // sendEvent returns after handling, which makes a local variable enough.
        QMimeData mime;
        QList<QUrl> urls;
        for (const auto& path : paths) {
            urls << QUrl::fromLocalFile(qs(path));
        }
        mime.setUrls(urls);
        // The events go straight to the window, so no child widget under this point gets a chance
        // to take them.
        const QPoint at = w_.app->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Cleared beforehand, so that a true result can come only from the window accepting the
        // event.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(w_.app.get(), &enter);
        // The drop is sent even when the drag was refused, which a real drag would not do. The
        // second value therefore shows that the drop handler makes its own check.
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QCoreApplication::sendEvent(w_.app.get(), &drop);
        return {enter.isAccepted(), drop.isAccepted()};
    }

  private slots:
    void init() { w_.open(); }
    // Qt Test calls this even after a failed check, so the next slot does not meet a window left
    // open.
    void cleanup() { w_.close(); }

    void window_and_its_rows() {
        QCOMPARE(w_.app->windowTitle(), QStringLiteral("PDF → bankovní export"));
        QCOMPARE(w_.app->size(), QSize(900, 720));
        QCOMPARE(w_.app->minimumSize(), QSize(780, 650));

        auto* heading = w_.find<QLabel>("heading");
        QCOMPARE(heading->text(), QStringLiteral("Převod bankovních výpisů z PDF"));
        // pointSize would be -1 for a font sized in pixels, so this also fixes the unit.
        QCOMPARE(heading->font().pointSize(), 17);
        QVERIFY(heading->font().bold());

        QStringList labels;
        for (const QLabel* label : w_.app->findChildren<QLabel*>()) {
            labels << label->text();
        }
        // Only these texts are required; further labels may be present without failing the test.
        for (const char* expected : {"Podporuje textová PDF i skeny rozpoznané pomocí OCR.",
                                     "Cílová složka", "Výstupní formát"}) {
            QVERIFY2(labels.contains(QString::fromUtf8(expected)), expected);
        }
        QStringList frames;
        for (const QGroupBox* frame : w_.app->findChildren<QGroupBox*>()) {
            frames << frame->title();
        }
        // Unlike the labels, the frames must match exactly, both in number and in order. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(frames,
                 (QStringList{"1. Zdroj výpisů", "2. Způsob rozpoznání (povinné)", "3. Výstup"}));

        QCOMPARE(w_.find<QRadioButton>("source_folder_radio")->text(),
                 QStringLiteral("Složka s PDF"));
        QCOMPARE(w_.find<QRadioButton>("source_file_radio")->text(),
                 QStringLiteral("Jeden PDF soubor"));
        QCOMPARE(w_.find<QRadioButton>("recognition_text_radio")->text(),
                 QStringLiteral("Originál soubor z banky"));
        QCOMPARE(w_.find<QRadioButton>("recognition_ocr_radio")->text(),
                 QStringLiteral("Scan výpisu z banky."));
        QCOMPARE(w_.find<QRadioButton>("recognition_auto_radio")->text(),
                 QStringLiteral("Automaticky (text, jinak OCR)"));
        // The three recognition choices side by side, the automatic one last.
        const auto left = [this](const char* name) {
            // Positions are mapped to the window, because x() alone is relative to a widget's own
            // parent and could not be compared across frames.
            return w_.find<QRadioButton>(name)->mapTo(w_.app.get(), QPoint(0, 0)).x();
        };
        QVERIFY(left("recognition_text_radio") < left("recognition_ocr_radio"));
        QVERIFY(left("recognition_ocr_radio") < left("recognition_auto_radio"));
        QCOMPARE(w_.find<QPushButton>("output_dir_button")->text(), QStringLiteral("Vybrat…"));
        QCOMPARE(w_.run_button()->text(), QStringLiteral("Převést vybraný zdroj"));
        QCOMPARE(w_.edit_button()->text(), QStringLiteral("Opravit OCR údaje…"));
        QCOMPARE(w_.find<QPushButton>("open_output_button")->text(),
                 QStringLiteral("Otevřít výstupní složku"));

        QTreeWidget* table = w_.table();
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->headerItem()->text(0), QStringLiteral("PDF soubor"));
        QCOMPARE(table->headerItem()->text(1), QStringLiteral("Výsledek"));
        QCOMPARE(table->headerItem()->text(2), QStringLiteral("Položek"));
        // The tree is used as a flat table, without the indented column for expand arrows.
        QVERIFY(!table->rootIsDecorated());
        QCOMPARE(table->columnWidth(0), 290);
        // The middle column has only a lower bound, while its neighbours are checked for exact
        // widths of 290 and 70.
        QVERIFY(table->columnWidth(1) >= 360);
        QCOMPARE(table->columnWidth(2), 70);

        // Rows top to bottom in their order.
        const auto top = [this](QWidget* widget) {
            return widget->mapTo(w_.app.get(), QPoint(0, 0)).y();
        };
        // Each check compares one neighbouring pair, so together they fix the whole order from the
        // heading down to the status line.
        QVERIFY(top(heading) < top(w_.find<QLineEdit>("source_path")));
        QVERIFY(top(w_.find<QLineEdit>("source_path")) < top(w_.find<QLineEdit>("output_dir")));
        QVERIFY(top(w_.find<QLineEdit>("output_dir")) < top(w_.find<QComboBox>("output_format")));
        QVERIFY(top(w_.find<QComboBox>("output_format")) < top(w_.run_button()));
        QVERIFY(top(w_.run_button()) < top(table));
        QVERIFY(top(table) < top(w_.find<QLabel>("status")));
        // The progress bar takes the rest of the action row.
        QVERIFY(w_.progress()->geometry().right() > table->geometry().right() - 30);
    }

    void initial_choices() {
        QVERIFY(w_.app->source_mode() == SourceMode::Folder);
        QVERIFY(w_.find<QRadioButton>("source_folder_radio")->isChecked());
        // Both the getter and the widget are checked, because either could be right while the
        // other was never filled.
        QCOMPARE(w_.app->source_path(), qs(w_.folders.INPUT_DIR));
        QCOMPARE(w_.find<QLineEdit>("source_path")->text(), qs(w_.folders.INPUT_DIR));
        QCOMPARE(w_.find<QLabel>("source_label")->text(), QStringLiteral("Složka s PDF"));
        QCOMPARE(w_.find<QPushButton>("source_button")->text(), QStringLiteral("Vybrat složku…"));
        QCOMPARE(w_.app->output_dir(), qs(w_.folders.OUTPUT_DIR));
        QCOMPARE(w_.find<QLineEdit>("output_dir")->text(), qs(w_.folders.OUTPUT_DIR));
        // The automatic recognition is chosen at start.
        QVERIFY(w_.app->recognition() == Recognition::Automatic);
        // All three buttons are looked at, since the getter alone would not reveal a second one
        // shown as checked.
        QVERIFY(w_.find<QRadioButton>("recognition_auto_radio")->isChecked());
        QVERIFY(!w_.find<QRadioButton>("recognition_text_radio")->isChecked());
        QVERIFY(!w_.find<QRadioButton>("recognition_ocr_radio")->isChecked());
        // The format drop-down lists every format in order, shows ČSOB and takes no typing.
        auto* combo = w_.find<QComboBox>("output_format");
        QStringList formats;
        for (int i = 0; i < combo->count(); ++i) {
            formats << combo->itemText(i);
        }
        // The order matters beyond looks: another test selects the format by its index.
        QCOMPARE(formats,
                 (QStringList{"ČSOB GPC", "Česká spořitelna GPC", "Raiffeisenbank GPC",
                              "Fio banka GPC", "Komerční banka GPC", "UniCredit Bank Gemini"}));
        QCOMPARE(combo->currentText(), QStringLiteral("ČSOB GPC"));
        QVERIFY(w_.app->output_format() == FORMAT_CSOB);
        QVERIFY(!combo->isEditable());
        QCOMPARE(w_.find<QLabel>("status")->text(),
                 QStringLiteral("Zvolte zdroj, způsob rozpoznání a spusťte převod."));
        QVERIFY(w_.run_button()->isEnabled());
        QVERIFY(w_.edit_button()->isEnabled());
        // Nothing written yet, so no output folder to show.
        QVERIFY(!w_.find<QPushButton>("open_output_button")->isEnabled());
        QCOMPARE(w_.table()->topLevelItemCount(), 0);
        QVERIFY(w_.app->row_count() == 0);
        // The bar also has to be hidden at this point; the test of the tab order checks that.
        QCOMPARE(w_.progress()->value(), 0);
    }

    void values_and_widgets_follow_each_other() {
        // The typed text is added at the end of what the entry holds, so the result is OUTPUT_DIR
        // followed by /jinam. This is the direction from widget to value.
        QTest::keyClicks(w_.find<QLineEdit>("output_dir"), "/jinam");
        QCOMPARE(w_.app->output_dir(), qs(w_.folders.OUTPUT_DIR) + "/jinam");
        // The other direction: a value set in code has to appear in the entry.
        w_.app->set_source_path(QStringLiteral("/x/y"));
        QCOMPARE(w_.find<QLineEdit>("source_path")->text(), QStringLiteral("/x/y"));
        // Index 5 is the sixth entry, UniCredit Bank Gemini, which has to map to FORMAT_UCB.
        w_.find<QComboBox>("output_format")->setCurrentIndex(5);
        QVERIFY(w_.app->output_format() == FORMAT_UCB);
        w_.click("recognition_ocr_radio");
        QVERIFY(w_.app->recognition() == Recognition::Ocr);
        w_.click("recognition_text_radio");
        QVERIFY(w_.app->recognition() == Recognition::TextLayer);
        QVERIFY(!w_.find<QRadioButton>("recognition_ocr_radio")->isChecked());
        QVERIFY(!w_.find<QRadioButton>("recognition_auto_radio")->isChecked());
        w_.click("recognition_auto_radio");
        QVERIFY(w_.app->recognition() == Recognition::Automatic);
        QVERIFY(!w_.find<QRadioButton>("recognition_text_radio")->isChecked());
        // No choice at all is a state that clicking cannot bring back, since a click on a radio
        // button only ever moves the mark. The refusal tests use it to reach the first warning.
        w_.app->set_recognition(std::nullopt);
        QVERIFY(!w_.app->recognition());
        QVERIFY(!w_.find<QRadioButton>("recognition_text_radio")->isChecked());
        QVERIFY(!w_.find<QRadioButton>("recognition_auto_radio")->isChecked());
    }

    void switching_the_source_mode() {
        // Any folder other than INPUT_DIR will do; the check after switching back shows that it
        // was not remembered.
        w_.app->set_source_path(qs(w_.dir->path()));
        w_.click("source_file_radio");
        QVERIFY(w_.app->source_mode() == SourceMode::File);
        QCOMPARE(w_.find<QLabel>("source_label")->text(), QStringLiteral("Jeden PDF soubor"));
        QCOMPARE(w_.find<QPushButton>("source_button")->text(), QStringLiteral("Vybrat PDF…"));
        // A folder path makes no sense as a single file, so the switch blanks the entry.
        QCOMPARE(w_.find<QLineEdit>("source_path")->text(), QString());
        QCOMPARE(w_.find<QLabel>("status")->text(),
                 QStringLiteral("Vyberte zdroj odpovídající zvolenému režimu."));

        w_.app->set_source_path(qs(w_.dir->path() / "a.pdf"));
        // A different text is put in first, so that finding the usual message later proves that
        // this click wrote it.
        w_.app->set_status(QStringLiteral("jiný stav"));
        w_.click("source_folder_radio");
        QCOMPARE(w_.find<QLabel>("source_label")->text(), QStringLiteral("Složka s PDF"));
        QCOMPARE(w_.find<QPushButton>("source_button")->text(), QStringLiteral("Vybrat složku…"));
        // Back to INPUT_DIR, not to the folder chosen before.
        QCOMPARE(w_.find<QLineEdit>("source_path")->text(), qs(w_.folders.INPUT_DIR));
        QCOMPARE(w_.app->status(), QStringLiteral("Vyberte zdroj odpovídající zvolenému režimu."));

        // Clicking the mode that is already on keeps what was typed.
        w_.app->set_source_path(QStringLiteral("/moje/slozka"));
        w_.click("source_folder_radio");
        // The reset belongs to a change of mode, not to the click itself; otherwise a stray click
        // would wipe a typed path.
        QCOMPARE(w_.app->source_path(), QStringLiteral("/moje/slozka"));
    }

    void source_picker_in_folder_mode() {
        // Cancelled: nothing changes.
        w_.click("source_button");
        // No answer was queued, so the picker counts as cancelled, yet the request is still
        // recorded.
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{1});
        QCOMPARE(w_.dialogs.calls[0].kind, QStringLiteral("choose_folder"));
        QCOMPARE(w_.dialogs.calls[0].title, QString());
        QCOMPARE(w_.dialogs.calls[0].folder, qs(w_.folders.INPUT_DIR));
        // The window is passed as parent, which ties the dialog to it.
        QCOMPARE(w_.dialogs.calls[0].parent, w_.app.get());
        QCOMPARE(w_.app->source_path(), qs(w_.folders.INPUT_DIR));
        QCOMPARE(w_.app->status(),
                 QStringLiteral("Zvolte zdroj, způsob rozpoznání a spusťte převod."));

        // The answer has to be queued before the click, because the picker is called and answered
        // while the click is handled.
        w_.dialogs.picker_answers.push_back(QStringLiteral("/vypisy/2024"));
        w_.click("source_button");
        // The chosen path is taken as it is. Whether it exists is checked when the run is started.
        QCOMPARE(w_.app->source_path(), QStringLiteral("/vypisy/2024"));
        QCOMPARE(w_.app->status(),
                 QStringLiteral("Vybrán složka. Zvolte způsob rozpoznání a spusťte převod."));
        // The folder no longer exists: the picker opens in DATA_ROOT.
        w_.click("source_button");
        // The queue is empty again, so this click is cancelled and matters only for the folder it
        // asked for. /vypisy/2024 has no PDF extension, so its parent is not tried.
        QCOMPARE(w_.dialogs.calls.back().folder, qs(w_.folders.DATA_ROOT));
    }

    void source_picker_in_file_mode() {
        // Switching the mode also blanks the entry, which is what the first request below depends
        // on.
        w_.click("source_file_radio");
        // Blank entry: INPUT_DIR, and DATA_ROOT once INPUT_DIR is gone.
        w_.click("source_button");
        // This reference is used only until the next picker click, which adds another record and
        // may move this one.
        const auto& call = w_.dialogs.calls.back();
        QCOMPARE(call.kind, QStringLiteral("open_file"));
        QCOMPARE(call.title, QStringLiteral("Vyberte jeden PDF výpis"));
        QCOMPARE(call.folder, qs(w_.folders.INPUT_DIR));
        // Both spellings are listed because a pattern may be matched by exact case. A name such as
        // a.Pdf can still be reached through the second filter.
        QCOMPARE(call.filters, (QStringList{"PDF soubory (*.pdf *.PDF)", "Všechny soubory (*)"}));
        QCOMPARE(w_.app->source_path(), QString());
        // remove deletes a directory only when it is empty, so nothing may be written to INPUT_DIR
        // earlier in this slot.
        std::filesystem::remove(w_.folders.INPUT_DIR);
        w_.click("source_button");
        QCOMPARE(w_.dialogs.calls.back().folder, qs(w_.folders.DATA_ROOT));

        // A PDF named in the entry that does not exist: its folder.
        w_.app->set_source_path(qs(w_.dir->path() / "nikde/vypis.pdf"));
        // This file is never created, so the test also shows that the picker's answer is accepted
        // without looking at the disk.
        w_.dialogs.picker_answers.push_back(qs(w_.dir->path() / "leden.pdf"));
        w_.click("source_button");
        // The folder nikde does not exist either. The PDF extension is enough for its parent to be
        // proposed.
        QCOMPARE(w_.dialogs.calls.back().folder, qs(w_.dir->path() / "nikde"));
        QCOMPARE(w_.app->source_path(), qs(w_.dir->path() / "leden.pdf"));
        QCOMPARE(w_.app->status(),
                 QStringLiteral("Vybrán soubor. Zvolte způsob rozpoznání a spusťte převod."));
    }

    void target_picker() {
        // Kept for the last check: choosing a target must leave the status line alone, while
        // choosing a source rewrites it.
        const QString status = w_.app->status();
        w_.click("output_dir_button");
        QCOMPARE(w_.dialogs.calls.back().kind, QStringLiteral("choose_folder"));
        QCOMPARE(w_.dialogs.calls.back().folder, qs(w_.folders.OUTPUT_DIR));
        QCOMPARE(w_.app->output_dir(), qs(w_.folders.OUTPUT_DIR));

        // The entry's text is handed to the picker unchanged, so it opens where the user last
        // pointed.
        w_.app->set_output_dir(QStringLiteral("/jinde"));
        w_.dialogs.picker_answers.push_back(QStringLiteral("/vystup"));
        w_.click("output_dir_button");
        QCOMPARE(w_.dialogs.calls.back().folder, QStringLiteral("/jinde"));
        QCOMPARE(w_.app->output_dir(), QStringLiteral("/vystup"));

        // With a blank entry the picker starts in OUTPUT_DIR, and cancelling it does not write
        // that folder into the entry.
        w_.app->set_output_dir(QString());
        w_.click("output_dir_button");
        QCOMPARE(w_.dialogs.calls.back().folder, qs(w_.folders.OUTPUT_DIR));
        QCOMPARE(w_.app->status(), status);
    }

    void start_refusals_in_their_order() {
        // Joins kind, title and text, so that one comparison covers the whole message, including
        // whether it was a warning, an error or plain information.
        const auto last = [this] {
            const auto& call = w_.dialogs.calls.back();
            return call.kind + "|" + call.title + "|" + call.text;
        };
        // Without a recognition choice only that warning shows, even for a bad source.
        w_.app->set_recognition(std::nullopt);
        // The source is made bad as well, so that two refusals are possible and the order of the
        // checks shows.
        w_.app->set_source_path(qs(w_.dir->path() / "chybi"));
        w_.click("run_button");
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{1});
        QCOMPARE(last(), QStringLiteral("warning|Vyberte způsob rozpoznání|Před převodem zvolte, "
                                        "zda se má použít textová vrstva PDF, nebo OCR."));
        QCOMPARE(w_.dialogs.calls.back().parent, w_.app.get());

        // Only the recognition changes here. The same missing folder, hidden behind the first
        // warning until now, is reported next.
        w_.click("recognition_text_radio");
        w_.click("run_button");
        QCOMPARE(last(), QStringLiteral("error|Neplatná složka|Vyberte existující složku s PDF."));

        // This folder exists but holds no PDF, which is reported as information and not as an
        // error.
        w_.app->set_source_path(qs(w_.folders.INPUT_DIR));
        w_.click("run_button");
        QCOMPARE(last(), QStringLiteral(
                             "information|Žádné PDF|Ve vybrané složce nejsou žádné PDF soubory."));

        // The click must come before set_source_path, because a change of mode blanks the entry.
        w_.click("source_file_radio");
        // The file really exists, so it is refused for its extension and not for being absent.
        test::write_file(w_.folders.INPUT_DIR / "vypis.txt", "x");
        w_.app->set_source_path(qs(w_.folders.INPUT_DIR / "vypis.txt"));
        w_.click("run_button");
        QCOMPARE(last(),
                 QStringLiteral("error|Neplatný PDF soubor|Vyberte existující PDF soubor."));

        // Refusals start nothing.
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{4});
        QVERIFY(w_.run_button()->isEnabled());
        QVERIFY(!w_.app->is_polling());
        QCOMPARE(w_.table()->topLevelItemCount(), 0);
    }

    void keyboard_tab_order_and_the_progress_bar_before_a_run() {
        // Tab walks the window top to bottom, left to right.
        const QStringList expected = {"source_folder_radio",
                                      "source_file_radio",
                                      "source_path",
                                      "source_button",
                                      "output_dir",
                                      "output_dir_button",
                                      "recognition_text_radio",
                                      "recognition_ocr_radio",
                                      "recognition_auto_radio",
                                      "output_format",
                                      "run_button",
                                      "stop_button",
                                      "edit_button",
                                      "table"};
        QStringList chain;
        QWidget* widget = w_.find<QWidget>("source_folder_radio");
        // The focus chain is a ring, so the walk ends once all names are found. The limit of 200
        // steps stops it when a name is missing, and the comparison below then fails instead of
        // the test hanging.
        for (int step = 0; step < 200 && chain.size() < expected.size(); ++step) {
            // The chain also runs through labels, frames and inner parts of widgets, so only the
            // listed names are collected, each on its first appearance.
            if (expected.contains(widget->objectName()) && !chain.contains(widget->objectName())) {
                chain << widget->objectName();
            }
            widget = widget->nextInFocusChain();
        }
        // The chain contains hidden and disabled widgets too, so stop_button has its place here
        // whatever its state.
        QCOMPARE(chain, expected);
        w_.app->activateWindow();
        // focusWidget returns null while the application has no active window, and the key clicks
        // below would then have no target.
        QVERIFY(QTest::qWaitForWindowActive(w_.app.get()));
        w_.find<QLineEdit>("source_path")->setFocus();
        // The key goes to whichever widget has the focus, so these steps follow real Tab presses
        // and not just the stored chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w_.find<QWidget>("source_button"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w_.find<QWidget>("output_dir"));

        // Enter in either entry starts, as the run button does (here: refused).
        w_.app->set_recognition(std::nullopt);
        QTest::keyClick(w_.find<QLineEdit>("source_path"), Qt::Key_Return);
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{1});
        QCOMPARE(w_.dialogs.calls.back().title, QStringLiteral("Vyberte způsob rozpoznání"));
        // With a recognition chosen and a missing folder set, the next refusal carries another
        // title. That tells a second start apart from a repeat of the first.
        w_.app->set_recognition(Recognition::TextLayer);
        w_.app->set_source_path(qs(w_.dir->path() / "chybi"));
        // Key_Enter is the one on the keypad and Key_Return the main one, so the two entries cover
        // both keys between them.
        QTest::keyClick(w_.find<QLineEdit>("output_dir"), Qt::Key_Enter);
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{2});
        QCOMPARE(w_.dialogs.calls.back().title, QStringLiteral("Neplatná složka"));

        // No empty bar that looks like an entry before the first run; its room is kept.
        QVERIFY(!w_.progress()->isVisible());
        // A hidden widget normally gives up its place in a layout, so the width shows that the
        // space is still reserved.
        QVERIFY(w_.progress()->width() > 100);
        // The picture is saved beside the test program for a person to look at. Only the saving is
        // checked, not the content.
        const QString picture = QCoreApplication::applicationDirPath() + "/main-window-start.png";
        QVERIFY(w_.app->grab().save(picture));
    }

    void dropping_pdfs_or_a_folder_chooses_the_source() {
        const auto dir = w_.dir->path();
        // The two PDFs lie in sibling folders, so their nearest shared folder is dir itself, which
        // the check for several files expects.
        std::filesystem::create_directories(dir / "a");
        std::filesystem::create_directories(dir / "b");
        test::write_file(dir / "a/leden.pdf", "x");
        // The upper-case extension shows that drops ignore case too.
        test::write_file(dir / "b/unor.PDF", "x");
        test::write_file(dir / "a/poznamka.txt", "x");

        // Nothing usable: refused, nothing changes.
        QCOMPARE(drag_and_drop({dir / "a/poznamka.txt", dir / "chybi.pdf"}),
                 std::pair(false, false));
        // A drag without any paths is refused in the same way as one with unusable paths.
        QCOMPARE(drag_and_drop({}), std::pair(false, false));
        QVERIFY(w_.app->source_mode() == SourceMode::Folder);
        // The path is checked as well as the mode, because a refused drop must not apply half of a
        // choice.
        QCOMPARE(w_.app->source_path(), qs(w_.folders.INPUT_DIR));
        QCOMPARE(w_.app->status(),
                 QStringLiteral("Zvolte zdroj, způsob rozpoznání a spusťte převod."));

        // One PDF (other files beside it are ignored): the single-file mode.
        QCOMPARE(drag_and_drop({dir / "a/poznamka.txt", dir / "a/leden.pdf"}),
                 std::pair(true, true));
        // The mode changes together with the path. Since a change of mode blanks the entry, the
        // dropped path has to be what remains at the end.
        QVERIFY(w_.app->source_mode() == SourceMode::File);
        QVERIFY(w_.find<QRadioButton>("source_file_radio")->isChecked());
        QCOMPARE(w_.find<QLineEdit>("source_path")->text(), qs(dir / "a/leden.pdf"));
        QCOMPARE(w_.find<QLabel>("source_label")->text(), QStringLiteral("Jeden PDF soubor"));
        QCOMPARE(w_.app->status(),
                 QStringLiteral("Vybrán soubor. Zvolte způsob rozpoznání a spusťte převod."));

        // A folder: the folder mode with that folder.
        QCOMPARE(drag_and_drop({dir / "b"}), std::pair(true, true));
        QVERIFY(w_.app->source_mode() == SourceMode::Folder);
        QCOMPARE(w_.app->source_path(), qs(dir / "b"));
        QCOMPARE(w_.find<QPushButton>("source_button")->text(), QStringLiteral("Vybrat složku…"));
        QCOMPARE(w_.app->status(),
                 QStringLiteral("Vybrán složka. Zvolte způsob rozpoznání a spusťte převod."));
        // A dropped folder is an ordinary folder source, so the separate list of files stays
        // empty.
        QVERIFY(w_.app->dropped_files().empty());

        // Several PDFs: the folder mode over exactly those, shown by their shared folder.
        QCOMPARE(drag_and_drop({dir / "a/leden.pdf", dir / "b/unor.PDF", dir / "a"}),
                 std::pair(true, true));
        QVERIFY(w_.app->source_mode() == SourceMode::Folder);
        // The entry shows only the shared folder; the files themselves are kept in dropped_files.
        QCOMPARE(w_.app->source_path(), qs(dir));
        // The folder a was part of the same drop but is left out once PDFs are chosen. The PDFs
        // keep the order in which they were dropped.
        QCOMPARE(w_.app->dropped_files(),
                 (std::vector<std::filesystem::path>{dir / "a/leden.pdf", dir / "b/unor.PDF"}));
        QCOMPARE(w_.app->status(),
                 QStringLiteral("Vybráno 2 souborů. Zvolte způsob rozpoznání a spusťte převod."));

        // Another choice of the source forgets them.
        w_.click("source_file_radio");
        // The list has to go with the old source, or a later choice would still carry the files of
        // the earlier drop.
        QVERIFY(w_.app->dropped_files().empty());

        // The source entry leaves drops to the window.
        QVERIFY(!w_.find<QLineEdit>("source_path")->acceptDrops());
        // A line edit accepts drops by default and would insert the path as text, so the entry has
        // to decline for the drop to reach the window.
        QVERIFY(w_.app->acceptDrops());
    }

    void editor_button_and_double_click() {
        // Without a selected row the editor asks for a PDF; cancelling opens nothing.
        w_.click("edit_button");
        // The cancelled picker is the only request, so no message follows it.
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{1});
        QCOMPARE(w_.dialogs.calls[0].kind, QStringLiteral("open_file"));
        QCOMPARE(w_.dialogs.calls[0].title, QStringLiteral("Vyberte PDF pro ruční opravu OCR"));
        // Item views receive mouse events through their viewport, so the click is sent there. The
        // table is empty, and the double click leads to the same request as the button.
        QTest::mouseDClick(w_.table()->viewport(), Qt::LeftButton);
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{2});
        // The count stays at two, so a double click with the right button asks for nothing.
        QTest::mouseDClick(w_.table()->viewport(), Qt::RightButton);
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{2});
    }

    void saved_file_from_the_editor_shows_in_the_status_line() {
        // Calls the handler directly in place of a real save. The file is not created, so the path
        // and the count of 12 are all the window has to go by.
        w_.app->_ocr_file_saved(w_.folders.OUTPUT_DIR / "19-2000145399_20240131_001_CSOB.GPC", 12);
        // The message gives just the file name, without its folder.
        QCOMPARE(w_.find<QLabel>("status")->text(),
                 QStringLiteral("Ručně opravený výpis uložen: 19-2000145399_20240131_001_CSOB.GPC "
                                "(12 položek)."));
        // What the editor wrote can be shown in its folder.
        auto* open_output = w_.find<QPushButton>("open_output_button");
        // This button is disabled at the start, so the save is what enabled it.
        QVERIFY(open_output->isEnabled());
        w_.click("open_output_button");
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{1});
        QCOMPARE(w_.dialogs.calls[0].kind, QStringLiteral("open_folder"));
        // The folder to open is the one holding the saved file, here OUTPUT_DIR.
        QCOMPARE(w_.dialogs.calls[0].folder, qs(w_.folders.OUTPUT_DIR));
        // No file is passed for selection, so the folder is simply opened.
        QCOMPARE(w_.dialogs.calls[0].select_file, QString());
        QCOMPARE(w_.dialogs.calls[0].parent, w_.app.get());
    }
};

// Creates a full QApplication, which widgets need, unlike the folder tests, which run without one.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
