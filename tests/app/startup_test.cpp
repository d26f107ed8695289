// Start-up and the end of the program, each in a child process of this test program:
// the working folders under a temporary home, and closing the window during a run.
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <iostream>

#include "app/app.h"
#include "app/background.h"
#include "app/run.h"
#include "app_test_support.h"
#include "support/test_support.h"

using namespace vyp;

namespace {

// Starts this same program again as a child and judges start-up by the child's exit code, its
// output and the folders left in a temporary home. run_child() passes this flag and a scenario
// name, main() recognises the pair and hands over to child_main(), which prints the folders and
// closes the window. A separate process is needed because HOME, the working directory and the
// QApplication belong to a whole process. Only "close-during-run" is treated specially; with
// another name the window just opens and closes.
constexpr const char* CHILD_FLAG = "--child";

// Runs inside the child: start-up, then the scenario on the shown window.
int child_main(const std::string& scenario) {
    test::FakeDialogs dialogs;
    return run(dialogs, [&scenario](App& window) {
        // The tests search the output for these labels, so "input: " and "cwd: " must stay as they
        // are. The final std::endl flushes the lines, so they reach the parent even if the child
        // dies later.
        std::cout << "input: " << path_to_utf8(window.folders().INPUT_DIR) << '\n'
                  << "output: " << path_to_utf8(window.folders().OUTPUT_DIR) << '\n'
                  << "cwd: " << path_to_utf8(std::filesystem::current_path()) << '\n'
                  << "app root: " << path_to_utf8(window.folders().APP_ROOT) << std::endl;
        if (scenario == "close-during-run") {
            window.findChild<QRadioButton*>(QStringLiteral("recognition_text_radio"))->click();
            window.findChild<QPushButton*>(QStringLiteral("run_button"))->click();
            // aboutToQuit is emitted when the event loop is about to end, so the line is printed
            // only if the window was closed while the run was still working.
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
                if (background_threads_running()) {
                    std::cout << "worker still running at exit" << std::endl;
                }
            });
        }
        // Queued rather than called directly: the window closes once the event loop handles its
        // timers, after this callback has returned.
        QTimer::singleShot(0, &window, &QWidget::close);
    });
}

// The defaults describe a failure. A child that never finished keeps -1 and CrashExit, so the
// callers need no separate check for a timeout.
struct ChildResult {
    int exit_code = -1;
    QProcess::ExitStatus exit_status = QProcess::CrashExit;
    QString out;
    QString err;
};

// The child sees `home` as the user's home. XDG_CONFIG_HOME is removed because it would take
// precedence over the .config folder there, and the offscreen platform lets the window open
// without a display.
ChildResult run_child(const QString& scenario, const std::filesystem::path& home) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), test::qs(home));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(CHILD_FLAG), scenario});
    ChildResult result;
    // False after two minutes, or if the child could not be started. The second wait lets the
    // killed process end before the QProcess is destroyed.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return result;
    }
    result.exit_code = child.exitCode();
    result.exit_status = child.exitStatus();
    result.out = QString::fromUtf8(child.readAllStandardOutput());
    result.err = QString::fromUtf8(child.readAllStandardError());
    return result;
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

  private slots:
    void start_up_creates_the_working_folders_on_the_desktop() {
        test::TempDir home;
        const auto data_root = home / "Desktop/Vypisovna";
        // The second start finds the folders already made and a file in the input folder. It has
        // to succeed as well and leave that file alone.
        for (int start = 1; start <= 2; ++start) {
            const ChildResult result = run_child(QStringLiteral("start-and-close"), home.path());
            QCOMPARE(result.exit_status, QProcess::NormalExit);
            QVERIFY2(result.exit_code == 0, qPrintable(result.err));
            QVERIFY(std::filesystem::is_directory(data_root / "input"));
            QVERIFY(std::filesystem::is_directory(data_root / "output"));
            QVERIFY2(result.out.contains("input: " + test::qs(data_root / "input")),
                     qPrintable(result.out));
            // The program's own folder is the working directory.
            const auto program_folder = test::qs(
                std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()));
            // The child is the same executable, so its program folder equals the one of this
            // process.
            QVERIFY2(result.out.contains("cwd: " + program_folder), qPrintable(result.out));
            if (start == 1) {
                test::write_file(data_root / "input/leden.pdf", "x");
            } else {
                QVERIFY(std::filesystem::exists(data_root / "input/leden.pdf"));
            }
        }
    }

    void start_up_follows_the_user_dirs_file() {
        test::TempDir home;
        std::filesystem::create_directories(home / ".config");
        // $HOME stands for the temporary home here, so the desktop becomes Plocha inside it.
        // Plocha is not created beforehand; start-up has to make the whole path.
        test::write_file(home / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Plocha\"\n");
        const ChildResult result = run_child(QStringLiteral("start-and-close"), home.path());
        QCOMPARE(result.exit_code, 0);
        QVERIFY(std::filesystem::is_directory(home / "Plocha/Vypisovna/input"));
        QVERIFY(std::filesystem::is_directory(home / "Plocha/Vypisovna/output"));
    }

    void a_failed_start_up_ends_before_the_window_opens() {
        // The desktop is a file, so the working folders cannot be created.
        test::TempDir home;
        test::write_file(home / "Desktop", "not a folder");
        const ChildResult result = run_child(QStringLiteral("start-and-close"), home.path());
        // Must be checked beside the exit code: a child that timed out has -1, which would pass as
        // a failed start-up on the next line.
        QCOMPARE(result.exit_status, QProcess::NormalExit);
        QVERIFY(result.exit_code != 0);
        // The child prints "input:" first thing in its callback, so its absence shows that the
        // callback was never reached.
        QVERIFY2(!result.out.contains("input:"), qPrintable(result.out));
    }

    void closing_the_window_during_a_run_ends_the_program_cleanly() {
        test::TempDir home;
        const auto input = home / "Desktop/Vypisovna/input";
        std::filesystem::create_directories(input);
        // Forty files, vypis-1.pdf to vypis-40.pdf, keep the run busy long enough for the close to
        // arrive in the middle of it. The numbers also keep the names distinct, as copy_file fails
        // on an existing target.
        for (int i = 1; i <= 40; ++i) {
            std::filesystem::copy_file(test::fixture_pdf("csob/leden-2024.pdf"),
                                       input / ("vypis-" + std::to_string(i) + ".pdf"));
        }
        const ChildResult result = run_child(QStringLiteral("close-during-run"), home.path());
        QCOMPARE(result.exit_status, QProcess::NormalExit);
        QVERIFY2(result.exit_code == 0, qPrintable(result.err));
        // Proves that the case really occurred. Had the run ended before the close, the other
        // checks would pass without testing anything.
        QVERIFY2(result.out.contains("worker still running at exit"), qPrintable(result.out));
        // Looks for the message of std::terminate, as when a joinable thread is destroyed, and for
        // sanitizer reports, which need not change the exit code.
        QVERIFY2(!result.err.contains("terminate") && !result.err.contains("Sanitizer"),
                 qPrintable(result.err));
    }
};

int main(int argc, char** argv) {
    // Decided before qExec, which would take the flag for an option of its own and reject it.
    if (argc == 3 && std::strcmp(argv[1], CHILD_FLAG) == 0) {
        QApplication application(argc, argv);
        try {
            return child_main(argv[2]);
        } catch (const std::exception& error) {
            // Turns a failed start-up into an ordinary exit with code 1. Uncaught, the exception
            // would abort the child, and the parent would see a crash instead of NormalExit.
            std::cerr << "start-up failed: " << error.what() << '\n';
            return 1;
        }
    }
    QApplication application(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "startup_test.moc"
