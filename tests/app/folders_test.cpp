// Desktop lookup, working folders and the pickers' initial folder: no window involved.
#include <QtTest>
#include <map>
#include <optional>
#include <string>

#include "app/folders.h"
#include "app_test_support.h"
#include "core/statement.h"
#include "support/test_support.h"

using namespace vyp;

namespace {

// Checks how a desktop folder is worked out from variables in text, a user-dirs file and a
// registry value, and which folders follow from it. Table tests come in pairs: a slot ending in
// _data fills rows, and its namesake fetches one row per run. The text tests get their variables
// from the fixed lookup ENV, so the machine's own environment cannot change their results. The
// test of desktop_directory works on the real environment instead and puts it back through
// EnvGuard, while the working folders test changes the current directory of the process and resets
// it at its end.
EnvLookup fake_env(std::map<std::string, std::string> values) {
    // The map is moved into the closure, so the returned lookup owns its values and can outlive
    // the argument.
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        // A std::map with std::string keys and the default ordering cannot be searched by
        // string_view, hence the temporary string.
        const auto found = values.find(std::string(name));
        // An unset name gives nullopt while EMPTY gives an empty string. The expansion needs that
        // difference: a%EMPTY%b becomes ab, but %NOPE% stays as written.
        if (found == values.end()) {
            return std::nullopt;
        }
        return found->second;
    };
}

// NOPE must stay out of this table, because the "unknown" rows rely on it. X_1 is there to show
// that underscores and digits belong to a name.
const EnvLookup ENV = fake_env({{"HOME", "/home/eva"},
                                {"USERPROFILE", "C:\\Users\\Eva"},
                                {"ONEDRIVE", "D:\\OneDrive"},
                                {"EMPTY", ""},
                                {"X_1", "x"}});

QString shown(const std::optional<std::filesystem::path>& path) {
    return path ? QString::fromStdString(path_to_utf8(*path)) : QStringLiteral("<none>");
}

// Restores an environment variable when the test ends.
class EnvGuard {
  public:
    // Whether the variable was set is kept apart from its value, because qgetenv returns an empty
    // array both for an unset variable and for an empty one.
    explicit EnvGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
    }
    // A variable that was unset is removed again. Writing back the empty old_ would leave it set,
    // which code asking for its presence would notice.
    ~EnvGuard() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }
    // A copy would restore the same variable a second time, possibly over a newer value.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the guard. The string literals passed
    // here do.
    const char* name_;
    bool had_;
    QByteArray old_;
};

}  // namespace

class FoldersTest : public QObject {
    Q_OBJECT

  private slots:
    void percent_variables_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("profile") << "%USERPROFILE%\\Desktop"
                                 << "C:\\Users\\Eva\\Desktop";
        // The percent sign that closes ONEDRIVE must not be taken as the opening one of the next
        // name.
        QTest::newRow("two") << "%ONEDRIVE%\\%X_1%"
                             << "D:\\OneDrive\\x";
        QTest::newRow("unknown stays") << "%NOPE%\\Desktop"
                                       << "%NOPE%\\Desktop";
        QTest::newRow("empty value") << "a%EMPTY%b"
                                     << "ab";
        QTest::newRow("lone percent") << "50% off"
                                      << "50% off";
        // Two signs with no name between them are neither a variable nor an escape for a single
        // percent sign.
        QTest::newRow("double percent") << "a%%b"
                                        << "a%%b";
        QTest::newRow("dollar untouched") << "$HOME\\x"
                                          << "$HOME\\x";
    }
    void percent_variables() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Both conversions use UTF-8, so non-ASCII text would survive the round trip.
        QCOMPARE(QString::fromStdString(expand_percent_variables(text.toStdString(), ENV)),
                 expected);
    }

    void dollar_variables_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "$HOME/Plocha"
                               << "/home/eva/Plocha";
        QTest::newRow("braces") << "${HOME}/Plocha"
                                << "/home/eva/Plocha";
        // The hyphen ends HOME and the dot ends X_1, while the underscore and the digit are read
        // as part of the name.
        QTest::newRow("name ends at non-word") << "$HOME-x/$X_1.y"
                                               << "/home/eva-x/x.y";
        QTest::newRow("unknown stays") << "$NOPE/a ${NOPE}/b"
                                       << "$NOPE/a ${NOPE}/b";
        // Without a closing brace the text is kept whole; it is not read as $HOME with a stray
        // brace.
        QTest::newRow("unclosed brace") << "${HOME/x"
                                        << "${HOME/x";
        QTest::newRow("lone dollar") << "a$ b$"
                                     << "a$ b$";
        QTest::newRow("percent untouched") << "%HOME%"
                                           << "%HOME%";
    }
    void dollar_variables() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(expand_dollar_variables(text.toStdString(), ENV)),
                 expected);
    }

    void user_dirs_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("home variable") << "XDG_DESKTOP_DIR=\"$HOME/Plocha\"\n"
                                       << "/home/eva/Plocha";
        QTest::newRow("comments and other keys first")
            << "# "
               "user-dirs\nXDG_DOWNLOAD_DIR=\"$HOME/Stažené\"\r\nXDG_DESKTOP_DIR=\"${HOME}/"
               "Plocha\"\r\n"
            << "/home/eva/Plocha";
        // Whatever follows the closing quote is ignored, and the missing line break at the end of
        // the text does no harm.
        QTest::newRow("absolute") << "XDG_DESKTOP_DIR=\"/data/Plocha\" # comment"
                                  << "/data/Plocha";
        // The empty value does not count as a match, so the search goes on to /a and stops there
        // before reaching /b.
        QTest::newRow("first matching line wins")
            << "XDG_DESKTOP_DIR=\"\"\nXDG_DESKTOP_DIR=\"/a\"\nXDG_DESKTOP_DIR=\"/b\""
            << "/a";
        QTest::newRow("tilde") << "XDG_DESKTOP_DIR=\"~/Plocha\""
                               << "/home/eva/Plocha";
        // A relative value gives no result; it is not joined to the home folder, unlike the tilde
        // row above.
        QTest::newRow("relative") << "XDG_DESKTOP_DIR=\"Plocha\""
                                  << "<none>";
        QTest::newRow("indented") << "  XDG_DESKTOP_DIR=\"/a\""
                                  << "<none>";
        QTest::newRow("no quotes") << "XDG_DESKTOP_DIR=/a"
                                   << "<none>";
        QTest::newRow("unclosed") << "XDG_DESKTOP_DIR=\"/a"
                                  << "<none>";
        QTest::newRow("no line") << "XDG_MUSIC_DIR=\"/m\""
                                 << "<none>";
    }
    void user_dirs() {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        // The home folder is passed separately from ENV, although both name /home/eva here. The
        // next test empties the environment to show that the argument alone is enough.
        QCOMPARE(shown(desktop_from_user_dirs(file.toStdString(), "/home/eva", ENV)), expected);
    }

    void remaining_home_is_the_home_folder() {
        // Without HOME in the environment, a literal $HOME still means the home folder.
        const auto desktop =
            desktop_from_user_dirs("XDG_DESKTOP_DIR=\"$HOME/Plocha\"", "/home/eva", fake_env({}));
        QCOMPARE(shown(desktop), QStringLiteral("/home/eva/Plocha"));
    }

    void registry_value_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
#ifdef _WIN32
        // Whether a path counts as absolute depends on the system: /home/eva has no drive on
        // Windows, and C:\Users is a plain relative name elsewhere. Hence one set of rows for
        // each.
        QTest::newRow("profile") << "%USERPROFILE%\\Desktop"
                                 << "C:\\Users\\Eva\\Desktop";
        QTest::newRow("tilde") << "~\\Plocha"
                               << "C:\\Users\\Eva\\Plocha";
#else
        // Paths of this system stand in for Windows ones; the expansion is the same.
        QTest::newRow("profile") << "%HOME%/Desktop"
                                 << "/home/eva/Desktop";
        QTest::newRow("tilde") << "~/Plocha"
                               << "/home/eva/Plocha";
#endif
        // Expands to x\Desktop, which is relative on either system and therefore gives no result.
        QTest::newRow("relative after expansion") << "%X_1%\\Desktop"
                                                  << "<none>";
        // The unknown name stays in the text, which leaves a relative path, so the outcome is the
        // same as in the row above.
        QTest::newRow("unknown variable") << "%NOPE%\\Desktop"
                                          << "<none>";
        QTest::newRow("empty") << ""
                               << "<none>";
    }
    void registry_value() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
#ifdef _WIN32
        const std::filesystem::path home = "C:\\Users\\Eva";
#else
        const std::filesystem::path home = "/home/eva";
#endif
        QCOMPARE(shown(desktop_from_registry_value(value.toStdString(), home, ENV)), expected);
    }

#if !defined(_WIN32) && !defined(__APPLE__)
    void desktop_directory_reads_the_user_dirs_file() {
        // The guards restore both variables even if a check fails, since a failing QCOMPARE
        // returns from the slot and runs their destructors.
        const EnvGuard home_guard("HOME");
        const EnvGuard config_guard("XDG_CONFIG_HOME");
        test::TempDir dir;
        const auto home = dir / "domov";
        std::filesystem::create_directories(home / ".config");
        qputenv("HOME", QByteArray::fromStdString(home.string()));
        // A value inherited from the session would send the lookup away from the .config folder
        // made above.
        qunsetenv("XDG_CONFIG_HOME");

        // No file: the home folder's Desktop.
        QCOMPARE(desktop_directory(), home / "Desktop");

        test::write_file(home / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Plocha\"\n");
        QCOMPARE(desktop_directory(), home / "Plocha");

        // XDG_CONFIG_HOME moves the file looked for.
        std::filesystem::create_directories(dir / "jinde");
        test::write_file(dir / "jinde/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/Plocha\"\n");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir / "jinde").string()));
        // The file under .config still names Plocha in the home folder, so this result shows that
        // the other file was read in its place.
        QCOMPARE(desktop_directory(), std::filesystem::path("/srv/Plocha"));

        // A file that is not UTF-8 or names a relative path falls back.
        test::write_file(dir / "jinde/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/Plo\xe8ha\"\n");
        // The escape ends before h, which is no hex digit. Byte E8 would have to be followed by a
        // UTF-8 continuation byte, and h is not one.
        QCOMPARE(desktop_directory(), home / "Desktop");
        test::write_file(dir / "jinde/user-dirs.dirs", "XDG_DESKTOP_DIR=\"Plocha\"\n");
        QCOMPARE(desktop_directory(), home / "Desktop");
    }
#endif

    void working_folders_and_start_up_folders() {
        test::TempDir dir;
        const WorkingFolders folders = working_folders(dir / "program", dir / "Plocha");
        QCOMPARE(folders.DATA_ROOT, dir / "Plocha/Vypisovna");
        QCOMPARE(folders.INPUT_DIR, dir / "Plocha/Vypisovna/input");
        QCOMPARE(folders.OUTPUT_DIR, dir / "Plocha/Vypisovna/output");
        QVERIFY(folders.APP_ROOT.is_absolute());

        // Read before prepare_working_folders, which makes APP_ROOT the current directory.
        const auto previous = std::filesystem::current_path();
        // A directory must exist before it can become the current one, so the test creates
        // APP_ROOT itself.
        std::filesystem::create_directories(folders.APP_ROOT);
        prepare_working_folders(folders);
        QCOMPARE(std::filesystem::current_path(), folders.APP_ROOT);
        QVERIFY(std::filesystem::is_directory(folders.INPUT_DIR));
        QVERIFY(std::filesystem::is_directory(folders.OUTPUT_DIR));
        // A second start changes nothing and is no error.
        test::write_file(folders.INPUT_DIR / "a.pdf", "x");
        prepare_working_folders(folders);
        QVERIFY(std::filesystem::exists(folders.INPUT_DIR / "a.pdf"));
        // The current directory belongs to the whole process, so the slots that run later would
        // inherit a changed one.
        std::filesystem::current_path(previous);
    }

    void source_initial_dir_rules() {
        test::TempDir dir;
        WorkingFolders folders = working_folders(dir.path(), dir / "Plocha");
        // This also creates DATA_ROOT as the parent, which the last check of this slot needs once
        // INPUT_DIR is removed.
        std::filesystem::create_directories(folders.INPUT_DIR);
        std::filesystem::create_directories(dir / "jinde");
        test::write_file(dir / "jinde/vypis.txt", "x");
        const auto text = [](const std::filesystem::path& path) { return path_to_utf8(path); };

        const struct {
            std::string source;
            std::filesystem::path expected;
        } cases[] = {
            {"", folders.INPUT_DIR},
            {"  \t", folders.INPUT_DIR},
            {text(dir / "jinde"), dir / "jinde"},
            {text(dir / "jinde/vypis.txt"), dir / "jinde"},   // an existing file
            {text(dir / "chybi/vypis.PDF"), dir / "chybi"},   // a PDF that does not exist
            {text(dir / "chybi/slozka"), folders.DATA_ROOT},  // nothing there
            {"vypis.pdf", "."},                               // relative to the program
        };
        // Note the two missing paths: chybi/vypis.PDF leads to chybi although that folder does not
        // exist either, because the name ends in a PDF extension, while chybi/slozka falls back to
        // DATA_ROOT.
        for (const auto& c : cases) {
            QCOMPARE(source_initial_dir(c.source, folders), c.expected);
        }
        // With INPUT_DIR gone, a blank entry opens DATA_ROOT.
        std::filesystem::remove(folders.INPUT_DIR);
        QCOMPARE(source_initial_dir("", folders), folders.DATA_ROOT);
    }

    void pdf_extension_in_any_case() {
        for (const char* yes : {"a.pdf", "b.PDF", "c.Pdf", "/x/y.pDf"}) {
            QVERIFY2(has_pdf_extension(yes), yes);
        }
        // The name .pdf is refused as std::filesystem would see it: a leading dot starts the stem,
        // so there is no extension.
        for (const char* no : {"a.txt", "pdf", ".pdf", "a.pdf.txt", "a.pdfx", ""}) {
            QVERIFY2(!has_pdf_extension(no), no);
        }
    }
};

// Builds a QCoreApplication only, so these tests run without a display. The moc include below is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(FoldersTest)
#include "folders_test.moc"
