// SPDX-License-Identifier: GPL-3.0-or-later
// The table of R-hat over the generations.
#include "ui/ensemble/RhatTableModel.h"

#include <QFont>

#include <cmath>

namespace kestrin {

// Holds its own history and factor names and serves them as cells, so the table changes only
// through setHistory. The reset around the assignment makes attached views drop their old indexes
// before rows and columns change. Row and column index straight into rhat, so it needs a row per
// generation and in each a value per factor.
void RhatTableModel::setHistory(RhatHistory history, std::vector<std::string> factors)
{
    beginResetModel();
    mHistory = std::move(history);
    mFactors = std::move(factors);
    endResetModel();
}

int RhatTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mHistory.generations.size());
}

int RhatTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mFactors.size());
}

QVariant RhatTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const double value = mHistory.rhat[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // Only NaN becomes a dash; an infinite value is written as inf.
        return std::isnan(value) ? QString("-") : QString::number(value, 'f', 3);
    case Qt::UserRole:
        return value;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        // Compares the full value, so 1.2004 is bold though it reads 1.200. NaN is not above 1.2
        // and stays plain.
        if (index.row() + 1 == rowCount() && value > 1.2) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant RhatTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return QString::fromStdString(mFactors[static_cast<std::size_t>(section)]);
    return QString("Generation %1").arg(mHistory.generations[static_cast<std::size_t>(section)]);
}

} // namespace kestrin
