// SPDX-License-Identifier: GPL-3.0-or-later
// Draws a table cell's check box in the middle of the cell and toggles it with a click
// anywhere in the cell or with the space bar.
#pragma once

#include <QStyledItemDelegate>

namespace kestrin {

class CheckBoxDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace kestrin
