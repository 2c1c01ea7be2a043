// SPDX-License-Identifier: GPL-3.0-or-later
// The members table's model.
#include "ui/ensemble/MemberTableModel.h"

#include "files/FieldFormats.h"
#include "ui/shared/NumberText.h"

#include <QBrush>
#include <QColor>

#include <cmath>
#include <limits>

namespace kestrin {

namespace {

// Turns an ensemble's folder and its members' results into table cells, reading both by reference
// on each call. The columns run in one order, which numberAt, data and headerData count from
// statusColumn: member, varied values, status, message, stop time, measures. data fills the two
// text columns itself and gets the others from numberAt, where NaN means there is no number to
// show. When results come in, membersArrived must be called so that the views read the cells
// again.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
const QColor kFailedText(160, 0, 0);
const QColor kFailedBackground(255, 228, 228);
const QColor kMissingText(128, 128, 128);

} // namespace

MemberTableModel::MemberTableModel(const EnsembleFolder& folder, const EnsembleMembers& members, QObject* parent)
    : QAbstractTableModel(parent), mFolder(folder), mMembers(members)
{
}

int MemberTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mMembers.count());
}

int MemberTableModel::columnCount(const QModelIndex& parent) const
{
    // Two varied parameters and three measures give status column 3, message 4, stop time 5 and
    // measures 6 to 8: 3 + 3 + 3 = 9 columns.
    return parent.isValid() ? 0 : statusColumn() + 3 + static_cast<int>(mFolder.setup().measures.size());
}

double MemberTableModel::numberAt(std::size_t member, int column) const
{
    if (column == 0)
        return double(member);
    // The varied values are there whether or not the member has run, so they come before the test
    // of its head. Members count from 1, the rows of values from 0.
    if (column < statusColumn())
        return mFolder.values().row(member - 1)[static_cast<std::size_t>(column - 1)];
    const std::optional<MemberHead>& head = mMembers.head(member);
    if (!head)
        return kNotANumber;
    if (column == statusColumn() + 2)
        return head->stopTime;
    const auto measure = static_cast<std::size_t>(column - statusColumn() - 3);
    // The column test comes first because measure wraps round to a huge number for the status and
    // message columns. The size test covers a member with fewer measures than the setup names.
    if (column > statusColumn() + 2 && head->ok && measure < head->measures.size())
        return head->measures[measure];
    return kNotANumber;
}

QVariant MemberTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const std::size_t member = memberOfRow(index.row());
    const int column = index.column();
    const std::optional<MemberHead>& head = mMembers.head(member);
    const bool failed = head && !head->ok;
    const bool text = column == statusColumn() || column == statusColumn() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::UserRole: {
        if (column == statusColumn())
            return !head ? QString("missing") : head->ok ? QString("ok") : QString("failed");
        if (column == statusColumn() + 1)
            return head ? QString::fromStdString(head->message) : QString();
        const double value = numberAt(member, column);
        // Sorting gets the raw number, so 10 comes after 9, and NaN for an empty cell.
        if (role == Qt::UserRole)
            return value;
        if (std::isnan(value))
            return QString();
        return column == 0 ? QString::number(member) : toQString(formatGeneral(value, 6));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(text ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (failed)
            return QBrush(kFailedText);
        // A member without a result is greyed from the status column on; its varied values are
        // known and keep the normal colour.
        if (!head && column >= statusColumn())
            return QBrush(kMissingText);
        return {};
    case Qt::BackgroundRole:
        return failed ? QVariant(QBrush(kFailedBackground)) : QVariant();
    case Qt::ToolTipRole:
        return failed && column == statusColumn() + 1 ? QString::fromStdString(head->message) : QVariant();
    default:
        return {};
    }
}

QVariant MemberTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QString("Member");
    if (section < statusColumn())
        return QString::fromStdString(mFolder.ranges()[static_cast<std::size_t>(section - 1)].symbol);
    if (section == statusColumn())
        return QString("Status");
    if (section == statusColumn() + 1)
        return QString("Message");
    if (section == statusColumn() + 2)
        return QString("Stop time");
    return QString::fromStdString(mFolder.setup().measures[static_cast<std::size_t>(section - statusColumn() - 3)]);
}

void MemberTableModel::membersArrived(const std::vector<std::size_t>& members)
{
    if (members.empty())
        return;
    // Many at once (on opening a finished ensemble) change the rows between them in one go.
    if (members.size() > 100) {
        // One range from the first to the last member stands for them all, so the list must be in
        // ascending order. The columns before the status do not change when results come in.
        emit dataChanged(index(static_cast<int>(members.front()) - 1, statusColumn()),
                         index(static_cast<int>(members.back()) - 1, columnCount() - 1));
        return;
    }
    for (std::size_t member : members) {
        const int row = static_cast<int>(member) - 1;
        emit dataChanged(index(row, statusColumn()), index(row, columnCount() - 1));
    }
}

} // namespace kestrin
