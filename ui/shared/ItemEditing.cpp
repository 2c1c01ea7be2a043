// SPDX-License-Identifier: GPL-3.0-or-later
// Committing an open cell editor.
#include "ui/shared/ItemEditing.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>

namespace kestrin {

void commitOpenEditor(QAbstractItemView& view)
{
    QWidget* focused = QApplication::focusWidget();
    // Climbs from the focused widget to the viewport's direct child, as an editor made of several
    // widgets may have the focus on an inner one. With no focus, or focus elsewhere, nothing is
    // committed.
    for (QWidget* widget = focused; widget; widget = widget->parentWidget()) {
        if (widget->parentWidget() == view.viewport()) {
            emit view.itemDelegate()->commitData(widget);
            return;
        }
    }
}

namespace {

void selectCellBelow(QAbstractItemView& view)
{
    const QModelIndex current = view.currentIndex();
    // In the last row, or with no current cell, this index is invalid and the current cell stays.
    const QModelIndex below = current.sibling(current.row() + 1, current.column());
    if (below.isValid())
        view.setCurrentIndex(below);
}

} // namespace

void moveDownAfterEnter(QAbstractItemView& view)
{
    // A cell editor closes with this hint on Enter alone: not on Tab, Escape or a click away.
    QObject::connect(view.itemDelegate(), &QAbstractItemDelegate::closeEditor, &view,
                     [&view](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                         if (hint == QAbstractItemDelegate::SubmitModelCache)
                             selectCellBelow(view);
                     });
}

bool enterMovesDown(QAbstractItemView& view)
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || (focused != &view && !view.isAncestorOf(focused)))
        return false;
    // Commits before moving, while the editor still has the focus that commitOpenEditor looks for.
    commitOpenEditor(view);
    selectCellBelow(view);
    // The key counts as taken even in the last row, where nothing moves.
    return true;
}

} // namespace kestrin
