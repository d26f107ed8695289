#pragma once

#include <QDialog>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>

#include "app/dialogs.h"
#include "app/editor_format.h"
#include "core/statement.h"

class QLineEdit;

namespace vyp {

// The modal dialog that edits one transaction or a new one. Saving reads every entry;
// an unreadable date or amount keeps the dialog open with an error box, otherwise the
// changed transaction goes to `on_save` and the dialog closes.
class TransactionDialog : public QDialog {
    Q_OBJECT

  public:
    using SaveCallback = std::function<void(const Transaction&, std::optional<std::size_t>)>;

    // `position` is the transaction's place in the list, absent for a new one.
    TransactionDialog(QWidget* editor, Dialogs& dialogs, Transaction transaction,
                      std::optional<std::size_t> position, SaveCallback on_save);

  private:
    void _save();

    Dialogs& dialogs_;
    Transaction transaction_;
    const std::optional<std::size_t> position_;
    SaveCallback on_save_;
    // One entry per TRANSACTION_FIELDS row, named "field_{key}".
    std::array<QLineEdit*, editor::TRANSACTION_FIELDS.size()> entries_{};
};

}  // namespace vyp
