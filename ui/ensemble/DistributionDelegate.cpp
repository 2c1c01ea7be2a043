// SPDX-License-Identifier: GPL-3.0-or-later
// The distribution cells' list.
#include "ui/ensemble/DistributionDelegate.h"

#include "ensemble/ParameterRange.h"

#include <QComboBox>

namespace kestrin {

// Lets a table cell be edited by choosing from a fixed list of distribution keywords. The view
// asks for the editor, has it filled from the cell's edit text and later has the chosen text
// written back, so the model sees plain keywords and does its own parsing.
QWidget* DistributionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* list = new QComboBox(parent);
    for (Distribution distribution : {Distribution::Uniform, Distribution::LogUniform, Distribution::Triangular,
                                      Distribution::Normal, Distribution::LogNormal}) {
        const std::string_view keyword = distributionKeyword(distribution);
        list->addItem(QString::fromLatin1(keyword.data(), static_cast<qsizetype>(keyword.size())));
    }
    return list;
}

void DistributionDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* list = static_cast<QComboBox*>(editor);
    // The list is not editable, so a text that matches no entry leaves it on the first one.
    list->setCurrentText(index.data(Qt::EditRole).toString());
}

void DistributionDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

} // namespace kestrin
