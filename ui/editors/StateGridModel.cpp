// SPDX-License-Identifier: GPL-3.0-or-later
// The state and process grid's table.
#include "ui/editors/StateGridModel.h"

#include "model/stypes.h"
#include "ui/shared/NumberText.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include <stdexcept>

namespace kestrin {

// Feeds one table from either of two global arrays, as mView says: the states, which can be
// edited, or the process entries, which cannot. showStates and showProcesses switch between them
// inside a model reset, since rows, headers and flags change together. Typed state values wait in
// mValueTexts and reach StateArray only through storeValues, which relies on firstInvalidRow
// having found no bad text. Process values are not kept here but read from ProcessArray whenever
// the view asks, so refreshing them takes only a change signal.
StateGridModel::StateGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int StateGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mRows;
}

int StateGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StateGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The arrays are used from index 1, so row 0 shows entry 1.
    const int entry = index.row() + 1;
    const int column = index.column();
    const bool states = mView == View::States;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (column == HoldColumn || column == ResetColumn)
            return {};
        // A state shows its text as typed, which may not be a number yet; a process entry is
        // formatted afresh from the array on each request.
        if (column == ValueColumn)
            return states ? mValueTexts.at(index.row()) : g15Text(ProcessArray[entry].value);
        const std::string& text = states ? (column == SymbolColumn  ? StateArray[entry].symbol
                                            : column == NameColumn ? StateArray[entry].name
                                                                   : StateArray[entry].units)
                                         : (column == SymbolColumn  ? ProcessArray[entry].symbol
                                            : column == NameColumn ? ProcessArray[entry].name
                                                                   : ProcessArray[entry].units);
        return QString::fromStdString(text);
    }
    // Only the state view returns a check state, so process rows have no tick to show.
    if (role == Qt::CheckStateRole && states && (column == HoldColumn || column == ResetColumn)) {
        const bool ticked = column == HoldColumn ? StateArray[entry].holdconstant : StateArray[entry].reset;
        return ticked ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::TextAlignmentRole && (column == HoldColumn || column == ResetColumn))
        return QVariant::fromValue(Qt::AlignCenter);
    // The button colour marks cells that take no typing: all of them in the process view, all but
    // the values in the state view.
    if (role == Qt::BackgroundRole && (!states || column != ValueColumn))
        return QApplication::palette().button(); // only the state values are typed into
    if (role == Qt::ForegroundRole)
        return QApplication::palette().text(); // cells that refuse the cursor are not greyed out
    return {};
}

QVariant StateGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const stateHeaders[ColumnCount] = {"HoldConstant?",       "Reset?",
                                                          "State Symbol",        "State Variable Name",
                                                          "State Variable Value", "State Variable Units"};
    static const char* const processHeaders[ColumnCount] = {"", "", "Process Symbol", "Process Name",
                                                            "Process Value", "Process Units"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString(mView == View::States ? stateHeaders[section] : processHeaders[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags StateGridModel::flags(const QModelIndex& index) const
{
    if (mView != View::States)
        return Qt::NoItemFlags;
    switch (index.column()) {
    case HoldColumn:
    case ResetColumn:
        // The flags can be ticked but not selected, so the selection stays in the value column.
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    case ValueColumn:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }
    return Qt::NoItemFlags;
}

bool StateGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || mView != View::States)
        return false;
    const int entry = index.row() + 1;
    if (role == Qt::CheckStateRole && (index.column() == HoldColumn || index.column() == ResetColumn)) {
        // A flag is stored the moment it is clicked; Cancel puts the saved states back.
        const bool ticked = value.toInt() == Qt::Checked;
        (index.column() == HoldColumn ? StateArray[entry].holdconstant : StateArray[entry].reset) = ticked;
        // Naming the role tells the view that nothing but the tick has changed.
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    if (role == Qt::EditRole && index.column() == ValueColumn) {
        // Any text is taken; StateArray keeps its old value until storeValues runs.
        mValueTexts[index.row()] = value.toString();
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

void StateGridModel::showStates()
{
    beginResetModel();
    mView = View::States;
    // mRows and the number of texts must agree in this view, because data looks up a text by row.
    mRows = ModelDef.numstate;
    mValueTexts.clear();
    for (int i = 1; i <= mRows; ++i)
        mValueTexts << g15Text(StateArray[i].value);
    endResetModel();
}

void StateGridModel::showProcesses()
{
    beginResetModel();
    mView = View::Processes;
    mRows = ModelDef.numprocess;
    // With no texts left, firstInvalidRow finds nothing and storeValues stores nothing while
    // processes are shown.
    mValueTexts.clear();
    endResetModel();
}

void StateGridModel::refreshProcessValues()
{
    // The row check keeps mRows - 1 from becoming -1 when the model has no process entries.
    if (mView == View::Processes && mRows > 0)
        emit dataChanged(index(0, ValueColumn), index(mRows - 1, ValueColumn));
}

void StateGridModel::clear()
{
    beginResetModel();
    // mView is left as it was, so the headers stay those of the last view.
    mRows = 0;
    mValueTexts.clear();
    endResetModel();
}

std::optional<int> StateGridModel::firstInvalidRow() const
{
    for (int row = 0; row < mValueTexts.size(); ++row) {
        try {
            // The number itself is dropped; all that matters is whether the parse throws.
            numberFromText(mValueTexts.at(row));
        } catch (const std::runtime_error&) {
            return row;
        }
    }
    return std::nullopt;
}

void StateGridModel::storeValues() const
{
    // Row 0 goes to StateArray[1]. Only the values are written, as setData has already stored the
    // flags.
    for (int row = 0; row < mValueTexts.size(); ++row)
        StateArray[row + 1].value = numberFromText(mValueTexts.at(row));
}

} // namespace kestrin
