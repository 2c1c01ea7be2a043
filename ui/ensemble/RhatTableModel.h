// SPDX-License-Identifier: GPL-3.0-or-later
// R-hat over the generations as a table: a row per step of the generations, a column per factor,
// the last row (the values now) bold where it is above 1.2.
#pragma once

#include "fitting/RhatHistory.h"

#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace kestrin {

class RhatTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setHistory(RhatHistory history, std::vector<std::string> factors);
    const RhatHistory& history() const { return mHistory; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    RhatHistory mHistory;
    std::vector<std::string> mFactors;
};

} // namespace kestrin
