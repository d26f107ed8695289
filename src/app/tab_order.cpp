/*
 * Links each widget found to the one found before it, so a missing name leaves no gap: a, missing,
 * c links a to c.
 */
#include "app/tab_order.h"

#include <QWidget>

namespace vyp {

void set_tab_order(QWidget& window, const QStringList& object_names) {
    QWidget* previous = nullptr;
    for (const QString& name : object_names) {
        auto* widget = window.findChild<QWidget*>(name);
        if (widget == nullptr) {
            continue;
        }
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }
}

}  // namespace vyp
