// SPDX-License-Identifier: GPL-3.0-or-later
// Check boxes in the middle of their cells.
#include "ui/shared/CheckBoxDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace kestrin {

// Draws a checkable cell in two passes and turns clicks and the space bar into changes of the
// model's check state. Painting and editing both read Qt::CheckStateRole from the index, and a
// cell without a value there gets no box and ignores input. The delegate stores no state itself: a
// toggle goes to the model through setData.
void CheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QVariant checked = index.data(Qt::CheckStateRole);
    // Left set, this flag would make the style draw a second box at its usual place beside the
    // text.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget); // the background
    if (!checked.isValid())
        return;
    QStyleOptionViewItem box = cell;
    box.features |= QStyleOptionViewItem::HasCheckIndicator;
    // The flag is back on so that the style reports an indicator; only its size is used, and the
    // position comes from centring it in the cell.
    const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, widget);
    box.rect = QStyle::alignedRect(option.direction, Qt::AlignCenter, indicator.size(), option.rect);
    box.state = box.state & ~QStyle::State_HasFocus;
    // A partially checked value is drawn as off, and toggling it gives checked.
    box.state |= checked.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool CheckBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    const QVariant checked = index.data(Qt::CheckStateRole);
    if (!checked.isValid())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton
            || !option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            return false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton; // toggles on release only
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space)
            return false;
        break;
    default:
        return false;
    }
    const int toggled = checked.toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    // A change the model refuses is reported as an unhandled event.
    return model->setData(index, toggled, Qt::CheckStateRole);
}

} // namespace kestrin
