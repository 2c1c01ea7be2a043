// SPDX-License-Identifier: GPL-3.0-or-later
// A table of a fit's numbers for a view: each row's leading texts (a parameter's name, a
// treatment and state), then its numbers, shown to a few significant digits; the exact number
// is the cell's Qt::UserRole, which sorting and tests read.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace kestrin {

struct FitNumbersRow {
    QStringList texts;
    std::vector<double> numbers;
};

class FitNumbersModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // `digits`: the significant digits a number is shown with.
    explicit FitNumbersModel(int digits, QObject* parent = nullptr) : QAbstractTableModel(parent), mDigits(digits) {}

    // The headings name every column, the texts' first.
    void setTable(const QStringList& headings, std::vector<FitNumbersRow> rows);
    const FitNumbersRow& row(int row) const { return mRows[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int mDigits;
    QStringList mHeadings;
    std::vector<FitNumbersRow> mRows;
};

} // namespace kestrin
