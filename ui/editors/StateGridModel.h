// SPDX-License-Identifier: GPL-3.0-or-later
// The state and process grid's table: the states with their two run flags and their values,
// or every process entry read-only. State values are the text typed into the table until the
// grid stores them; the flags are stored in StateArray as soon as they are clicked.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>

namespace kestrin {

class StateGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { HoldColumn, ResetColumn, SymbolColumn, NameColumn, ValueColumn, UnitsColumn, ColumnCount };
    enum class View { States, Processes };

    explicit StateGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    View view() const { return mView; }
    // Fills the rows from StateArray (one per state) or ProcessArray (one per entry).
    void showStates();
    void showProcesses();
    // Shows the current process values.
    void refreshProcessValues();
    // Empties the table.
    void clear();

    QString valueText(int row) const { return mValueTexts.at(row); }
    // The first state row whose text is not a number.
    std::optional<int> firstInvalidRow() const;
    // Stores every row's value into StateArray; every text must be a number.
    void storeValues() const;

private:
    View mView = View::States;
    int mRows = 0;
    QStringList mValueTexts; // the states' values as typed
};

} // namespace kestrin
