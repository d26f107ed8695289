/*
 * Keeps one string and the widgets bound to it in step through Qt signals. Every change goes
 * through set(), which emits changed; the bound widgets redraw from that signal, and the two-way
 * ones connect their own change signal back to set(). Each bind first shows the current value and
 * only then connects.
 */
#include "app/text_value.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <utility>
#include <vector>

namespace vyp {

TextValue::TextValue(const QString& initial, QObject* parent) : QObject(parent), value_(initial) {}

void TextValue::set(const QString& value) {
    // Ends the round trip between value and widget: a widget that reports back the text it was
    // just given stops here.
    if (value == value_) {
        return;
    }
    value_ = value;
    emit changed(value_);
}

void TextValue::bind(QLabel* label) {
    label->setText(value_);
    connect(this, &TextValue::changed, label, &QLabel::setText);
}

void TextValue::bind_caption(QAbstractButton* button) {
    button->setText(value_);
    connect(this, &TextValue::changed, button, &QAbstractButton::setText);
}

void TextValue::bind(QLineEdit* entry) {
    entry->setText(value_);
    connect(this, &TextValue::changed, entry, [entry](const QString& value) {
        // After typing, the entry already holds the value; calling setText() again would move the
        // cursor to the end in the middle of an edit.
        if (entry->text() != value) {
            entry->setText(value);
        }
    });
    connect(entry, &QLineEdit::textChanged, this, &TextValue::set);
}

void TextValue::bind(QComboBox* combo) {
    // findText() gives -1 for a value that is not in the list, which leaves nothing selected.
    combo->setCurrentIndex(combo->findText(value_));
    connect(this, &TextValue::changed, combo,
            [combo](const QString& value) { combo->setCurrentIndex(combo->findText(value)); });
    connect(combo, &QComboBox::currentTextChanged, this, &TextValue::set);
}

void TextValue::bind_radios(std::initializer_list<QAbstractButton*> buttons) {
    // Each button stands for its caption as first given; a style that adds keyboard
    // accelerators to captions later does not change the values.
    std::vector<std::pair<QAbstractButton*, QString>> list;
    for (QAbstractButton* button : buttons) {
        list.emplace_back(button, button->text());
    }
    auto show = [list](const QString& value) {
        for (const auto& [button, button_value] : list) {
            // Auto-exclusive radio buttons cannot all be turned off; lift that briefly.
            const bool exclusive = button->autoExclusive();
            button->setAutoExclusive(false);
            button->setChecked(button_value == value);
            button->setAutoExclusive(exclusive);
        }
    };
    show(value_);
    // The connection belongs to this object, not to a button, so the buttons must exist whenever
    // changed is emitted. The lambda holds its own copy of the list.
    connect(this, &TextValue::changed, this, show);
    for (const auto& [button, button_value] : list) {
        connect(button, &QAbstractButton::toggled, this, [this, value = button_value](bool on) {
            // Switching radios also toggles the old button off; only the one turned on carries the
            // new value.
            if (on) {
                set(value);
            }
        });
    }
}

}  // namespace vyp
