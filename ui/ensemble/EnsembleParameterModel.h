// SPDX-License-Identifier: GPL-3.0-or-later
// Every parameter of the model for the New Ensemble dialog's table: a tick to vary it, its
// symbol, name, units and value in the parameter file, and its range as low and high (mean
// and standard deviation for the normal distributions), as a percentage, a distribution and the
// group it moves with.
#pragma once

#include <QAbstractTableModel>

namespace kestrin {

class EnsembleChoices;

class EnsembleParameterModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        VaryColumn,
        SymbolColumn,
        NameColumn,
        UnitsColumn,
        ValueColumn,
        FirstColumn,
        SecondColumn,
        PercentColumn,
        DistributionColumn,
        GroupColumn,
        ColumnCount
    };

    // The choices must outlive the model.
    explicit EnsembleParameterModel(EnsembleChoices& choices, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A range typed that is not a number, a percentage not above 0, and a group name with a
    // blank, a comma or a "#" are refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    static int parameterOfRow(int row) { return row + 1; }
    static int rowOfParameter(int parameter) { return parameter - 1; }

    // After the choices changed as a whole (a ranges file loaded).
    void reload();

signals:
    // A tick or a range changed, so the number of runs may have.
    void choicesChanged();

private:
    EnsembleChoices& mChoices;
};

} // namespace kestrin
