// SPDX-License-Identifier: GPL-3.0-or-later
// The output table for a table view: every cell's text made when the view asks for it, from
// the numbers the table keeps, so a century of daily output costs no more than its numbers.
#pragma once

#include <QAbstractTableModel>

namespace kestrin {

class OutputCells;

class OutputTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit OutputTableModel(const OutputCells& cells, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Rows 0 to 2 are the column numbers, names and units; rows from 3 on the records.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The view's headers repeat the first three rows above each column (number, name, units)
    // and the time beside each record, so both stay in sight while scrolling.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Call around every change of the cells.
    void beginReload() { beginResetModel(); }
    void endReload() { endResetModel(); }

private:
    const OutputCells& mCells;
};

} // namespace kestrin
