#pragma once

#include <QObject>
#include <QString>
#include <initializer_list>
#include <string>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vyp {

// An observable text value bound to widgets: setting it shows at once in every bound
// widget, and an edit in a bound entry, radio group or drop-down sets it.
class TextValue : public QObject {
    Q_OBJECT

  public:
    explicit TextValue(const QString& initial = {}, QObject* parent = nullptr);

    const QString& get() const { return value_; }
    std::string utf8() const { return value_.toStdString(); }
    void set(const QString& value);

    // The label shows the value.
    void bind(QLabel* label);
    // The button's caption shows the value.
    void bind_caption(QAbstractButton* button);
    // Two ways: the entry shows the value and typing changes it.
    void bind(QLineEdit* entry);
    // Two ways over a non-editable drop-down whose entries are the possible values.
    void bind(QComboBox* combo);
    // Two ways: the radio button whose text equals the value is on, the others off (all
    // off for any other value); turning a button on sets the value to its text.
    void bind_radios(std::initializer_list<QAbstractButton*> buttons);

  signals:
    void changed(const QString& value);

  private:
    QString value_;
};

}  // namespace vyp
