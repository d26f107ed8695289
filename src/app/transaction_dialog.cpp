/*
 * Builds a form with one entry per row of TRANSACTION_FIELDS and turns the typed texts back into a
 * transaction on saving. The constructor fills the entries from transaction_; _save() collects
 * their texts in the same row order, parses them into a copy, and on success closes the dialog
 * before calling on_save_. Cancelling only rejects the dialog, so the callback never runs.
 */
#include "app/transaction_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "core/errors.h"

namespace vyp {
namespace {

// Passes the length explicitly because a string_view need not end in a null character.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TransactionDialog::TransactionDialog(QWidget* editor, Dialogs& dialogs, Transaction transaction,
                                     std::optional<std::size_t> position_in_list,
                                     SaveCallback on_save)
    : QDialog(editor),
      dialogs_(dialogs),
      transaction_(std::move(transaction)),
      position_(position_in_list),
      on_save_(std::move(on_save)) {
    setObjectName(QStringLiteral("transaction_dialog"));
    // The position counts from 0 and the title from 1: position 0 shows as transaction 1.
    setWindowTitle(position_ ? QStringLiteral("Úprava transakce %1").arg(*position_ + 1)
                             : QStringLiteral("Nová transakce"));
    // Qt deletes the dialog once it closes, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    // Modal for the whole program: neither the editor nor the main window takes input.
    setWindowModality(Qt::ApplicationModal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    const int entry_width = fontMetrics().averageCharWidth() * 70;
    for (std::size_t i = 0; i < editor::TRANSACTION_FIELDS.size(); ++i) {
        const auto& field = editor::TRANSACTION_FIELDS[i];
        // Created without a parent; the dialog becomes its parent when the form layout is added to
        // the column.
        auto* entry_widget =
            new QLineEdit(qs(editor::transaction_field_text(transaction_, field.key)));
        entry_widget->setObjectName(QStringLiteral("field_") + qs(field.key));
        entry_widget->setMinimumWidth(entry_width);
        // The index in entries_ equals the row in TRANSACTION_FIELDS; _save() relies on this to
        // match texts to fields.
        entries_[i] = entry_widget;
        fields->addRow(qs(field.label), entry_widget);
    }
    column->addLayout(fields);
    column->addSpacing(10);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    auto* save_button = new QPushButton(QStringLiteral("Uložit změny"));
    save_button->setObjectName(QStringLiteral("save_button"));
    auto* cancel_button = new QPushButton(QStringLiteral("Zrušit"));
    cancel_button->setObjectName(QStringLiteral("cancel_button"));
    // Enter anywhere saves, also with the focus on "Zrušit"; Escape cancels (QDialog).
    save_button->setAutoDefault(false);
    cancel_button->setAutoDefault(false);
    save_button->setDefault(true);
    buttons->addWidget(save_button);
    buttons->addWidget(cancel_button);
    column->addLayout(buttons);
    connect(save_button, &QPushButton::clicked, this, &TransactionDialog::_save);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);

    // Resizable in width only.
    setFixedHeight(sizeHint().height());
    // The size hint covers the rows and buttons added above, so both size limits have to be set
    // after them.
    setMinimumWidth(sizeHint().width());
}

void TransactionDialog::_save() {
    std::array<std::string, editor::TRANSACTION_FIELDS.size()> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = entries_[i]->text().toStdString();
    }
    // Parsing works on a copy, so a bad value in a later field cannot leave transaction_ half
    // changed.
    Transaction changed = transaction_;
    try {
        editor::store_transaction_fields(changed, texts);
    } catch (const ConversionError& error) {
        dialogs_.message(this, MessageKind::Error, QStringLiteral("Neplatná hodnota"),
                         QString::fromStdString(error.what()));
        // The entries keep what was typed, so the user can correct the value and save again.
        return;
    }
    // Close first: the editor redraws and checks with the dialog gone.
    SaveCallback on_save = on_save_;
    // Copied to a local, like the callback, because accept() starts the deletion of the dialog and
    // its members should not be needed afterwards.
    const std::optional<std::size_t> at = position_;
    accept();
    on_save(changed, at);
}

}  // namespace vyp
