#pragma once

#include <QStringList>

class QWidget;

namespace vyp {

// Makes Tab visit the children of `window` named in `object_names`, in that order; a
// name without a child is passed over.
void set_tab_order(QWidget& window, const QStringList& object_names);

}  // namespace vyp
