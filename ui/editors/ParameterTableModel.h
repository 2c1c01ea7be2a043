// SPDX-License-Identifier: GPL-3.0-or-later
// The parameters of one process for a table view: symbol, name, value and units, where the
// values are the text typed into the table until the editor stores them.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>

namespace kestrin {

struct ParamFileValues;

class ParameterTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SymbolColumn, NameColumn, ValueColumn, UnitsColumn, ColumnCount };

    // Parameters firstParam .. firstParam + count - 1 of ParamArray.
    ParameterTableModel(int firstParam, int count, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Only the values can be selected and edited; the other cells refuse the cursor.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    int parameterIndex(int row) const { return mFirstParam + row; }
    QString valueText(int row) const { return mValueTexts.at(row); }

    // The values column shows the values stored in ParamArray.
    void showStoredValues();
    // The first row whose text is not a number.
    std::optional<int> firstInvalidRow() const;
    // Stores every row's value into ParamArray; every text must be a number.
    void storeValues() const;

    // The values of the parameter file on disk, against which changed values are shown in
    // bold; null when there is no readable file. Not owned.
    void setFileValues(const ParamFileValues* fileValues);

private:
    bool differsFromFile(int row) const;

    int mFirstParam;
    QStringList mValueTexts;
    const ParamFileValues* mFileValues = nullptr;
};

} // namespace kestrin
