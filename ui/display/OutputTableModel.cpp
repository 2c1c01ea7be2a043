// SPDX-License-Identifier: GPL-3.0-or-later
// The output table model.
#include "ui/display/OutputTableModel.h"

#include "files/OutputCells.h"

namespace kestrin {

namespace {

// Serves the output table to a view straight from the cells, keeping no text of its own. Header
// rows and records come from different calls on the cells, so a record's number is its row less
// the header rows. Both the table body and the headers turn their text from UTF-8 into Qt strings
// through one helper.
QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Only a reference is kept, so the cells must outlive the model.
OutputTableModel::OutputTableModel(const OutputCells& cells, QObject* parent)
    : QAbstractTableModel(parent), mCells(cells)
{
}

// A valid parent is a cell, and cells in a flat table have no children.
int OutputTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mCells.rowCount());
}

int OutputTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mCells.columnCount());
}

QVariant OutputTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const auto column = static_cast<std::size_t>(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(row < OutputCells::headerRows ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (row < OutputCells::headerRows)
        return qText(mCells.text(row, column));
    // The check above keeps this unsigned subtraction from wrapping. With three header rows, row 5
    // shows record 2.
    return qText(mCells.recordText(row - OutputCells::headerRows, column).view());
}

QVariant OutputTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole && orientation == Qt::Vertical)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // Negative sections go to the base class, as the cast below would turn them into huge indexes.
    if (role != Qt::DisplayRole || section < 0)
        return QAbstractTableModel::headerData(section, orientation, role);
    const auto at = static_cast<std::size_t>(section);
    if (orientation == Qt::Horizontal)
        return qText(mCells.text(0, at) + "\n" + mCells.text(1, at) + "\n" + mCells.text(2, at));
    if (at < OutputCells::headerRows)
        return QString(); // these rows are in the column headers
    return qText(mCells.recordText(at - OutputCells::headerRows, 0).view());
}

} // namespace kestrin
