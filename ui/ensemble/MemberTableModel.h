// SPDX-License-Identifier: GPL-3.0-or-later
// The members table of an ensemble: member, the varied parameters' values, status, message,
// stop time and the measures, one row per member; numbers are kept and formatted when shown,
// and sort as numbers (Qt::UserRole). Failed members are marked.
#pragma once

#include "ensemble/EnsembleFolder.h"
#include "ensemble/EnsembleMembers.h"

#include <QAbstractTableModel>

#include <vector>

namespace kestrin {

class MemberTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Shows `members` of `folder`, which both outlive the model.
    MemberTableModel(const EnsembleFolder& folder, const EnsembleMembers& members, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows of members whose results came in show them.
    void membersArrived(const std::vector<std::size_t>& members);

    // The member (numbered from 1) of a row.
    static std::size_t memberOfRow(int row) { return static_cast<std::size_t>(row) + 1; }

private:
    int statusColumn() const { return 1 + static_cast<int>(mFolder.ranges().size()); }
    // A number of the cell, or NaN; for the sort as for the text.
    double numberAt(std::size_t member, int column) const;

    const EnsembleFolder& mFolder;
    const EnsembleMembers& mMembers;
};

} // namespace kestrin
