#include "app/run.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include "app/app.h"
#include "app/background.h"
#include "app/dialogs.h"
#include "app/folders.h"
#include "core/statement.h"

namespace vyp {
namespace {

// Qt's own texts (dialog buttons, the pickers) in Czech like the rest of the program,
// where Qt's translations are installed.
void install_czech_qt_texts() {
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace

int run() {
    NativeDialogs dialogs;
    return run(dialogs, {});
}

int run(Dialogs& dialogs, const std::function<void(App&)>& on_shown) {
    const WorkingFolders folders = working_folders(
        path_from_utf8(QCoreApplication::applicationDirPath().toStdString()), desktop_directory());
    prepare_working_folders(folders);
    install_czech_qt_texts();
    {
        // The user's choices of the last session, in the user's configuration folder.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vypisovna"),
                           QStringLiteral("Vypisovna"));
        App window(folders, dialogs);
        window.use_settings(&settings);
        // Closing the main window ends the program, also with editor windows still open.
        QApplication::setQuitOnLastWindowClosed(false);
        QObject::connect(&window, &App::closed, qApp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        window.show();
        if (on_shown) {
            on_shown(window);
        }
        QApplication::exec();
    }
    return finish_background_threads(0);
}

}  // namespace vyp
