// PDFs locked by a password: the question itself, a run of the main window that asks for
// the locked files, and the editor that asks before it reads one.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "app/app.h"
#include "app/background.h"
#include "app/ocr_editor.h"
#include "app/password_dialog.h"
#include "app_test_support.h"
#include "support/test_support.h"

using namespace vyp;
using test::button_of;
using test::named_child;
using test::qs;
using test::status_view_of;

namespace {

constexpr int RUN_TIMEOUT_MS = 120000;

QString result_of(const QTreeWidget* table, int row) {
    return table->topLevelItem(row)->text(1);
}

// Types `typed` (ASCII: the test keyboard has no other keys) and ends the dialog with
// `button` once its event loop runs; returns its answer.
std::optional<PasswordAnswer> answer_dialog(PasswordDialog& dialog, const QString& typed,
                                            const char* button) {
    QTimer::singleShot(0, &dialog, [&dialog, typed, button] {
        QTest::keyClicks(named_child<QLineEdit>(&dialog, QStringLiteral("password_entry")), typed);
        QTest::mouseClick(button_of(&dialog, button), Qt::LeftButton);
    });
    dialog.exec();
    return dialog.answer();
}

}  // namespace

class PasswordsTest : public QObject {
    Q_OBJECT

  private:
    test::MainWindowFixture w_;

  private slots:
    void init() { w_.open(); }
    void cleanup() {
        w_.close();
        QTRY_VERIFY_WITH_TIMEOUT(!background_threads_running(), RUN_TIMEOUT_MS);
    }

    void the_question_masks_the_password_and_offers_the_run_choices() {
        PasswordDialog dialog(w_.app.get(), QStringLiteral("výpis <b>leden</b>.pdf"), true,
                              PasswordContext::Run);
        auto* entry = named_child<QLineEdit>(&dialog, QStringLiteral("password_entry"));
        QCOMPARE(entry->echoMode(), QLineEdit::Password);
        QCOMPARE(named_child<QLabel>(&dialog, QStringLiteral("password_question"))->text(),
                 QStringLiteral("Soubor „výpis <b>leden</b>.pdf“ je chráněn heslem.\n"
                                "Zadejte heslo, kterým se otevírá:"));
        QCOMPARE(named_child<QLabel>(&dialog, QStringLiteral("password_question"))->textFormat(),
                 Qt::PlainText);
        QCOMPARE(named_child<QLabel>(&dialog, QStringLiteral("password_wrong"))->text(),
                 QStringLiteral("Zadané heslo není správné. Zkuste to znovu."));
        QCOMPARE(button_of(&dialog, "password_for_all")->text(),
                 QStringLiteral("Použít pro všechny"));
        QCOMPARE(button_of(&dialog, "password_skip")->text(), QStringLiteral("Přeskočit"));
        // Nothing typed: only skipping is possible.
        QVERIFY(!button_of(&dialog, "password_open")->isEnabled());
        QVERIFY(!button_of(&dialog, "password_for_all")->isEnabled());
        entry->setText(QStringLiteral("ukázka"));
        QVERIFY(button_of(&dialog, "password_open")->isEnabled());
        dialog.show();
        const QString picture = QCoreApplication::applicationDirPath() + "/password-dialog.png";
        QVERIFY(dialog.grab().save(picture));
        qInfo("dialog picture: %s", qPrintable(picture));
        entry->clear();
        dialog.hide();

        const struct {
            const char* button;
            std::optional<PasswordAnswer> answer;
        } cases[] = {
            {"password_open", PasswordAnswer{"tajne heslo", false}},
            {"password_for_all", PasswordAnswer{"tajne heslo", true}},
            {"password_skip", std::nullopt},
        };
        for (const auto& c : cases) {
            PasswordDialog asked(w_.app.get(), QStringLiteral("a.pdf"), false,
                                 PasswordContext::Run);
            QVERIFY(asked.findChild<QLabel*>(QStringLiteral("password_wrong")) == nullptr);
            const std::optional<PasswordAnswer> answer =
                answer_dialog(asked, QStringLiteral("tajne heslo"), c.button);
            QCOMPARE(answer.has_value(), c.answer.has_value());
            if (answer) {
                QCOMPARE(answer->password, c.answer->password);
                QCOMPARE(answer->for_all, c.answer->for_all);
            }
        }

        // The editor reads one file: no "for all", and the way out is "Zrušit".
        PasswordDialog in_editor(w_.app.get(), QStringLiteral("a.pdf"), false,
                                 PasswordContext::Editor);
        QVERIFY(in_editor.findChild<QPushButton*>(QStringLiteral("password_for_all")) == nullptr);
        QCOMPARE(button_of(&in_editor, "password_skip")->text(), QStringLiteral("Zrušit"));
    }

    // Two files locked by one password and an open one: the password given "for all" at the
    // first question opens the second file too; a skipped file stays a failed row.
    void a_run_asks_for_locked_files() {
        const auto& input = w_.folders.INPUT_DIR;
        test::make_locked_pdf(test::fixture_pdf("csob/leden-2024.pdf"), input / "1-csob.pdf",
                              "spolecne");
        std::filesystem::copy_file(test::fixture_pdf("kb/brezen-2025.pdf"), input / "2-kb.pdf");
        test::make_locked_pdf(test::fixture_pdf("fio/brezen-2025.pdf"), input / "3-fio.pdf",
                              "spolecne");
        w_.dialogs.password_answers = {PasswordAnswer{"spolecne", true}};
        // One file at a time, so that the questions come in the order of the files.
        w_.app->set_workers(1);
        w_.click("recognition_text_radio");
        w_.click("run_button");
        QTRY_VERIFY_WITH_TIMEOUT(w_.run_button()->isEnabled(), RUN_TIMEOUT_MS);

        QCOMPARE(w_.dialogs.calls.size(), std::size_t{1});
        const auto& asked = w_.dialogs.calls[0];
        QCOMPARE(asked.kind, QStringLiteral("password"));
        QCOMPARE(asked.text, QStringLiteral("1-csob.pdf"));
        QCOMPARE(asked.parent, w_.app.get());
        QVERIFY(!asked.retry);
        QCOMPARE(asked.password_context, PasswordContext::Run);
        QCOMPARE(w_.table()->topLevelItemCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QVERIFY2(!result_of(w_.table(), row).startsWith(QStringLiteral("CHYBA")),
                     qPrintable(result_of(w_.table(), row)));
        }

        // Each run asks anew; skipping leaves the file unconverted and the rest goes on.
        w_.dialogs.calls.clear();
        w_.dialogs.password_answers = {std::nullopt, PasswordAnswer{"spatne", false},
                                       PasswordAnswer{"spolecne", false}};
        w_.click("run_button");
        QTRY_VERIFY_WITH_TIMEOUT(w_.run_button()->isEnabled(), RUN_TIMEOUT_MS);
        QCOMPARE(result_of(w_.table(), 0),
                 QStringLiteral("CHYBA: Soubor přeskočen: PDF je chráněno heslem."));
        QVERIFY(!result_of(w_.table(), 2).startsWith(QStringLiteral("CHYBA")));
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{4});  // three questions, the summary
        QCOMPARE(w_.dialogs.calls[1].text, QStringLiteral("3-fio.pdf"));
        QVERIFY(!w_.dialogs.calls[1].retry);
        QVERIFY(w_.dialogs.calls[2].retry);
        QCOMPARE(w_.dialogs.calls[3].kind, QStringLiteral("warning"));
    }

    // The editor asks before it reads a locked PDF, again after a wrong password, and reads
    // the text layer with the right one.
    void the_editor_asks_for_the_password() {
        const auto locked = test::make_locked_pdf(test::fixture_pdf("csob/leden-2024.pdf"),
                                                  w_.dir->path() / "zamčený.pdf", "spravne");
        w_.dialogs.password_answers = {PasswordAnswer{"spatne", false},
                                       PasswordAnswer{"spravne", false}};
        w_.dialogs.picker_answers = {qs(locked)};
        w_.click("edit_button");
        auto* editor = w_.app->findChild<OcrEditor*>();
        QVERIFY(editor != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(editor->statement().has_value(), RUN_TIMEOUT_MS);
        QVERIFY(!editor->statement()->used_ocr);
        QCOMPARE(editor->page_count(), std::size_t{2});
        QCOMPARE(editor->status_style(), QStringLiteral("ok"));
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{3});  // the picker, two questions
        QCOMPARE(w_.dialogs.calls[1].kind, QStringLiteral("password"));
        QCOMPARE(w_.dialogs.calls[1].text, QStringLiteral("zamčený.pdf"));
        QCOMPARE(w_.dialogs.calls[1].parent, editor);
        QCOMPARE(w_.dialogs.calls[1].password_context, PasswordContext::Editor);
        QVERIFY(!w_.dialogs.calls[1].retry);
        QVERIFY(w_.dialogs.calls[2].retry);
        editor->close();
        QTRY_VERIFY(w_.app->findChild<OcrEditor*>() == nullptr);

        // Cancelled: the editor says why it has nothing to show.
        w_.dialogs.calls.clear();
        w_.dialogs.picker_answers = {qs(locked)};
        w_.click("edit_button");
        editor = w_.app->findChild<OcrEditor*>();
        QTRY_VERIFY_WITH_TIMEOUT(button_of(editor, "reload_button")->isEnabled(), RUN_TIMEOUT_MS);
        QVERIFY(!editor->statement());
        QCOMPARE(w_.dialogs.calls.size(), std::size_t{2});
        QVERIFY(status_view_of(editor)->toPlainText().contains(
            QStringLiteral("PDF nelze načíst: PDF je chráněno heslem")));
    }
};

QTEST_MAIN(PasswordsTest)
#include "passwords_test.moc"
