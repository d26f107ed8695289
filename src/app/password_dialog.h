#pragma once

#include <QDialog>
#include <optional>

#include "batch/runner.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vyp {

// Where a PDF's password is asked for: in a run of the main window (the file can be
// skipped and the password kept for the rest of the run) or in the correction editor.
enum class PasswordContext { Run, Editor };

// Asks for the password of one locked PDF: the file's name in the question, a masked entry,
// "Otevřít"; in a run also "Použít pro všechny" and "Přeskočit", in the editor "Zrušit".
// The password lives only in the entry and in the answer.
class PasswordDialog : public QDialog {
    Q_OBJECT

  public:
    // `retry`: the last password given did not open the file.
    PasswordDialog(QWidget* parent, const QString& file_name, bool retry, PasswordContext context);

    // The answer once the dialog has ended: the password, or none for skip or cancel.
    const std::optional<PasswordAnswer>& answer() const { return answer_; }

  private:
    void _accept(bool for_all);

    QLineEdit* entry_ = nullptr;
    QPushButton* open_button_ = nullptr;
    QPushButton* for_all_button_ = nullptr;
    std::optional<PasswordAnswer> answer_;
};

}  // namespace vyp
