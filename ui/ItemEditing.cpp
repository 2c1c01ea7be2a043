// Committing an open cell editor.
#include "ui/ItemEditing.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>

namespace kestrin {

// Walks up from the focused widget to the direct child of the viewport, which is the open editor;
// without one it does nothing.
void commitOpenEditor(QAbstractItemView& view)
{
    QWidget* focused = QApplication::focusWidget();
    for (QWidget* widget = focused; widget; widget = widget->parentWidget()) {
        if (widget->parentWidget() == view.viewport()) {
            emit view.itemDelegate()->commitData(widget);
            return;
        }
    }
}

} // namespace kestrin
