// SPDX-License-Identifier: GPL-3.0-or-later
// The table of the import dialog: each climate driver, the source's column it is read from and
// that column's unit, both editable.
#pragma once

#include "exchange/ColumnMapping.h"

#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace kestrin {

class DriverColumnModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DriverColumn, SourceColumn, UnitColumn, ColumnCount };

    explicit DriverColumnModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Fills the columns from a table's header: a column named as the driver's symbol, or as the
    // common names of the field (tmax, tmin, prcp, srad, co2, tsoil), is taken, in the model's
    // unit until the user gives another. Clears the table for a source that needs no mapping.
    void guessFrom(const std::vector<std::string>& header);
    // Shows what a reader of a known format takes for each driver; nothing is editable then.
    void showReaderColumns(const std::vector<ColumnMapping>& columns);
    void clear();
    bool readOnly() const { return mReadOnly; }

    // The rows with a column: what --column would say (nothing when read-only).
    std::vector<ColumnMapping> mappings() const;

private:
    struct Row {
        std::string symbol;
        std::string column;
        std::string unit;
    };
    std::vector<Row> mRows;
    bool mReadOnly = false;
};

} // namespace kestrin
