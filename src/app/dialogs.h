#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "app/message.h"
#include "app/password_dialog.h"

class QWidget;

namespace vyp {

// Every message box and file or folder picker of the windows goes through this seam, so
// that tests can answer them from a script instead of blocking on a modal window.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // A message box over `parent`; for MessageKind::Question the answer is whether the
    // user said yes, for the other kinds it is always true.
    virtual bool message(QWidget* parent, MessageKind kind, const QString& title,
                         const QString& text) = 0;
    // A file-open picker; `filters` in QFileDialog's form ("PDF soubory (*.pdf *.PDF)").
    // Returns the chosen path, or an empty text when cancelled.
    virtual QString open_file(QWidget* parent, const QString& title, const QString& folder,
                              const QStringList& filters) = 0;
    // A folder picker; returns the chosen folder, or an empty text when cancelled.
    virtual QString choose_folder(QWidget* parent, const QString& title, const QString& folder) = 0;
    // Shows `folder` in the platform's file manager, with `select_file` (a path inside it)
    // selected where the platform can; an empty `select_file` only opens the folder.
    // Returns at once, without waiting for the file manager.
    virtual void open_folder(QWidget* parent, const QString& folder,
                             const QString& select_file) = 0;
    // Asks for the password of the locked PDF `file_name` (see PasswordDialog); none when
    // the user skips the file or cancels.
    virtual std::optional<PasswordAnswer> ask_password(QWidget* parent, const QString& file_name,
                                                       bool retry, PasswordContext context) = 0;
};

// The real message boxes and the platform's native pickers.
class NativeDialogs : public Dialogs {
  public:
    bool message(QWidget* parent, MessageKind kind, const QString& title,
                 const QString& text) override;
    QString open_file(QWidget* parent, const QString& title, const QString& folder,
                      const QStringList& filters) override;
    QString choose_folder(QWidget* parent, const QString& title, const QString& folder) override;
    void open_folder(QWidget* parent, const QString& folder, const QString& select_file) override;
    std::optional<PasswordAnswer> ask_password(QWidget* parent, const QString& file_name,
                                               bool retry, PasswordContext context) override;
};

}  // namespace vyp
