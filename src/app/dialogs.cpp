#include "app/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vyp {

bool NativeDialogs::message(QWidget* parent, MessageKind kind, const QString& title,
                            const QString& text) {
    switch (kind) {
        case MessageKind::Information:
            QMessageBox::information(parent, title, text);
            return true;
        case MessageKind::Warning:
            QMessageBox::warning(parent, title, text);
            return true;
        case MessageKind::Error:
            QMessageBox::critical(parent, title, text);
            return true;
        case MessageKind::Question:
            return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
                   QMessageBox::Yes;
    }
    return false;
}

QString NativeDialogs::open_file(QWidget* parent, const QString& title, const QString& folder,
                                 const QStringList& filters) {
    return QFileDialog::getOpenFileName(parent, title, folder, filters.join(QStringLiteral(";;")));
}

QString NativeDialogs::choose_folder(QWidget* parent, const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

}  // namespace vyp
