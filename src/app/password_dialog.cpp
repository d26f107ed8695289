/*
 * Asks for the password of one PDF and keeps the reply in answer_. The constructor builds the
 * window to suit the context and ties the confirming buttons to the text field. They lead to
 * _accept, which stores the password with the choice of scope and closes the dialog as accepted;
 * giving up rejects it and leaves answer_ untouched.
 */
#include "app/password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vyp {

PasswordDialog::PasswordDialog(QWidget* parent, const QString& file_name, bool retry,
                               PasswordContext context)
    : QDialog(parent) {
    setObjectName(QStringLiteral("password_dialog"));
    setWindowTitle(QStringLiteral("PDF chráněné heslem"));
    setWindowModality(Qt::ApplicationModal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* question = new QLabel(QStringLiteral("Soubor „%1“ je chráněn heslem.\n"
                                               "Zadejte heslo, kterým se otevírá:")
                                    .arg(file_name));
    question->setObjectName(QStringLiteral("password_question"));
    // File names are text, never markup.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    column->addWidget(question);
    if (retry) {
        auto* wrong = new QLabel(QStringLiteral("Zadané heslo není správné. Zkuste to znovu."));
        wrong->setObjectName(QStringLiteral("password_wrong"));
        wrong->setStyleSheet(QStringLiteral("color: #a12622;"));
        column->addWidget(wrong);
    }
    entry_ = new QLineEdit;
    entry_->setObjectName(QStringLiteral("password_entry"));
    entry_->setEchoMode(QLineEdit::Password);
    entry_->setMinimumWidth(fontMetrics().averageCharWidth() * 52);
    column->addWidget(entry_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    open_button_ = new QPushButton(QStringLiteral("Otevřít"));
    open_button_->setObjectName(QStringLiteral("password_open"));
    // Enter in the field presses this button. The others give up autoDefault, or they would take
    // over that role when focused.
    open_button_->setDefault(true);
    buttons->addWidget(open_button_);
    connect(open_button_, &QPushButton::clicked, this, [this] { _accept(false); });
    // Outside a run this button is not created, hence the null check in update_buttons.
    if (context == PasswordContext::Run) {
        for_all_button_ = new QPushButton(QStringLiteral("Použít pro všechny"));
        for_all_button_->setObjectName(QStringLiteral("password_for_all"));
        for_all_button_->setAutoDefault(false);
        for_all_button_->setToolTip(
            QStringLiteral("Heslo se zkusí i u dalších chráněných souborů tohoto převodu."));
        buttons->addWidget(for_all_button_);
        connect(for_all_button_, &QPushButton::clicked, this, [this] { _accept(true); });
    }
    auto* give_up = new QPushButton(context == PasswordContext::Run ? QStringLiteral("Přeskočit")
                                                                    : QStringLiteral("Zrušit"));
    give_up->setObjectName(QStringLiteral("password_skip"));
    give_up->setAutoDefault(false);
    buttons->addWidget(give_up);
    connect(give_up, &QPushButton::clicked, this, &QDialog::reject);
    column->addLayout(buttons);

    // An empty password opens nothing that asks for one.
    const auto update_buttons = [this] {
        const bool typed = !entry_->text().isEmpty();
        open_button_->setEnabled(typed);
        if (for_all_button_ != nullptr) {
            for_all_button_->setEnabled(typed);
        }
    };
    connect(entry_, &QLineEdit::textChanged, this, update_buttons);
    // Called once by hand, because textChanged has not fired for the field that starts out empty.
    update_buttons();
    entry_->setFocus();
    // Only after all widgets are in place, as the hint depends on them and on the optional line
    // about a wrong password.
    setFixedHeight(sizeHint().height());
}

void PasswordDialog::_accept(bool for_all) {
    // Keeps the rule of the disabled buttons here as well, so an accepted dialog always carries a
    // password.
    if (entry_->text().isEmpty()) {
        return;
    }
    // Taken as UTF-8 before the field is cleared; accept comes last, so answer_ is complete when
    // the dialog finishes.
    answer_ = PasswordAnswer{entry_->text().toStdString(), for_all};
    entry_->clear();
    accept();
}

}  // namespace vyp
