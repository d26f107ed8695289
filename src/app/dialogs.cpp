#include "app/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vyp {

bool NativeDialogs::message(QWidget* parent, MessageKind kind, const QString& title,
                            const QString& text) {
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
    return kind != MessageKind::Question || answer == QMessageBox::Yes;
}

QString NativeDialogs::open_file(QWidget* parent, const QString& title, const QString& folder,
                                 const QStringList& filters) {
    return QFileDialog::getOpenFileName(parent, title, folder, filters.join(QStringLiteral(";;")));
}

QString NativeDialogs::choose_folder(QWidget* parent, const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

}  // namespace vyp
