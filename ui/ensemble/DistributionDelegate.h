// SPDX-License-Identifier: GPL-3.0-or-later
// Edits a table cell holding a distribution's keyword with a list of the ranges file's
// distributions.
#pragma once

#include <QStyledItemDelegate>

namespace kestrin {

class DistributionDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

} // namespace kestrin
