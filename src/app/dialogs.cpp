/*
 * Answers the windows' dialog requests with Qt's message boxes and pickers, the password dialog
 * and the desktop's file manager. The boxes, pickers and password dialog return once the user has
 * closed them, whereas showing a folder returns at once and leaves a possible D-Bus error to a
 * callback. The class holds no state, so the calls do not depend on one another.
 */
#include "app/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#ifdef QT_DBUS_LIB
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#endif

namespace vyp {

bool NativeDialogs::message(QWidget* parent, MessageKind kind, const QString& title,
                            const QString& text) {
    // These defaults serve the Information kind; the switch changes the icon for the others and
    // the buttons for a question.
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (kind) {
        case MessageKind::Information:
            break;
        case MessageKind::Warning:
            icon = QMessageBox::Warning;
            break;
        case MessageKind::Error:
            icon = QMessageBox::Critical;
            break;
        case MessageKind::Question:
            icon = QMessageBox::Question;
            buttons = QMessageBox::Yes | QMessageBox::No;
            break;
    }
    QMessageBox box(icon, title, text, buttons, parent);
    // Messages carry paths and texts read from files; never take them for markup.
    box.setTextFormat(Qt::PlainText);
    const int answer = box.exec();
    // Closing a question by any means other than Yes counts as no; the other kinds report true
    // however they are closed.
    return kind != MessageKind::Question || answer == QMessageBox::Yes;
}

QString NativeDialogs::open_file(QWidget* parent, const QString& title, const QString& folder,
                                 const QStringList& filters) {
    // Qt separates filter entries by two semicolons: "A (*.a)" and "B (*.b)" become "A (*.a);;B
    // (*.b)".
    return QFileDialog::getOpenFileName(parent, title, folder, filters.join(QStringLiteral(";;")));
}

QString NativeDialogs::choose_folder(QWidget* parent, const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

void NativeDialogs::open_folder(QWidget* parent, const QString& folder,
                                const QString& select_file) {
    const QUrl folder_url = QUrl::fromLocalFile(folder);
#ifdef QT_DBUS_LIB
    // Desktops with the freedesktop file manager interface can show the file selected;
    // asked asynchronously, and without an answer the folder opens as everywhere else.
    if (!select_file.isEmpty() && QDBusConnection::sessionBus().isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes a list of URIs and a startup id, in this order and with these types; the
        // id is left empty.
        call << QStringList{QUrl::fromLocalFile(select_file).toString()} << QString();
        // The watcher belongs to the parent widget: if that is destroyed before the reply arrives,
        // the watcher goes with it and the callback does not run.
        auto* watcher =
            new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), parent);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [folder_url](QDBusPendingCallWatcher* finished) {
                             if (finished->isError()) {
                                 QDesktopServices::openUrl(folder_url);
                             }
                             // The watcher is still emitting its signal here, so it is deleted
                             // later from the event loop and not on the spot.
                             finished->deleteLater();
                         });
        // Without this return the folder would also be opened below, before the file manager has
        // answered.
        return;
    }
#else
    Q_UNUSED(parent);
    Q_UNUSED(select_file);
#endif
    QDesktopServices::openUrl(folder_url);
}

std::optional<PasswordAnswer> NativeDialogs::ask_password(QWidget* parent, const QString& file_name,
                                                          bool retry, PasswordContext context) {
    // The result of exec is not needed, because the dialog itself holds the answer; it lives on
    // the stack until that has been read.
    PasswordDialog dialog(parent, file_name, retry, context);
    dialog.exec();
    return dialog.answer();
}

}  // namespace vyp
