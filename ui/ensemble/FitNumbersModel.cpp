// SPDX-License-Identifier: GPL-3.0-or-later
// A table of a fit's numbers.
#include "ui/ensemble/FitNumbersModel.h"

#include <cmath>

namespace kestrin {

void FitNumbersModel::setTable(const QStringList& headings, std::vector<FitNumbersRow> rows)
{
    // Rows and columns may both change in number, so the whole model is reset; headings and rows
    // are replaced together between the two calls, and a view never sees new headings over old
    // rows.
    beginResetModel();
    mHeadings = headings;
    mRows = std::move(rows);
    endResetModel();
}

int FitNumbersModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(mRows.size());
}

int FitNumbersModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mHeadings.size());
}

QVariant FitNumbersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::UserRole && role != Qt::TextAlignmentRole))
        return {};
    const FitNumbersRow& row = mRows[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    // The row's own count of texts decides where its numbers begin. With two texts, columns 0 and
    // 1 are texts and column 3 is numbers[1].
    if (column < static_cast<std::size_t>(row.texts.size())) {
        if (role == Qt::TextAlignmentRole)
            return {};
        return row.texts[index.column()];
    }
    const std::size_t number = column - static_cast<std::size_t>(row.texts.size());
    // A row may have fewer cells than there are headings; the cells beyond its numbers stay empty.
    if (number >= row.numbers.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    const double value = row.numbers[number];
    // The unrounded double is returned before any formatting, so a sort on this role compares
    // numbers, not their shortened texts.
    if (role == Qt::UserRole)
        return value;
    // Undefined statistics (a constant series' NSE) are written "nan" in the files too.
    return std::isnan(value) ? QString("nan") : QString::number(value, 'g', mDigits);
}

QVariant FitNumbersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= mHeadings.size())
        return {};
    return mHeadings[section];
}

} // namespace kestrin
