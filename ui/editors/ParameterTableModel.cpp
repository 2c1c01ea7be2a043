// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter table of one process.
#include "ui/editors/ParameterTableModel.h"

#include "files/ParamFile.h"
#include "model/stypes.h"
#include "ui/shared/NumberText.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include <stdexcept>

namespace kestrin {

namespace {

// Presents a run of consecutive ParamArray entries as a table whose value column is typed text,
// held in mValueTexts apart from the stored numbers. An edit changes only the text; storeValues
// parses the texts into ParamArray, and showStoredValues overwrites them from it. Call
// firstInvalidRow first and store only if it finds no row, since storeValues does not catch a
// failed parse. The file values, when set, only decide which values are marked as different.
std::optional<double> numberIn(const QString& text)
{
    try {
        return numberFromText(text);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

} // namespace

ParameterTableModel::ParameterTableModel(int firstParam, int count, QObject* parent)
    : QAbstractTableModel(parent), mFirstParam(firstParam)
{
    // The list gets its full length first, because showStoredValues replaces existing entries and
    // appends none.
    for (int row = 0; row < count; ++row)
        mValueTexts << QString();
    showStoredValues();
}

int ParameterTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mValueTexts.size());
}

int ParameterTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ParameterTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Row 2 of a table whose mFirstParam is 5 reads ParamArray[7]. Symbol, name and units come
    // straight from that entry, but the value comes from the typed text.
    const Tparamvariable& parameter = ParamArray[parameterIndex(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case SymbolColumn:
            return QString::fromStdString(parameter.symbol);
        case NameColumn:
            return QString::fromStdString(parameter.name);
        case ValueColumn:
            return mValueTexts.at(index.row());
        case UnitsColumn:
            return QString::fromStdString(parameter.units);
        }
        return {};
    case Qt::FontRole:
        if (index.column() == ValueColumn && differsFromFile(index.row())) {
            QFont bold = QApplication::font();
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        // The cells that refuse the cursor are drawn as ordinary text, not greyed out.
        return QApplication::palette().text();
    case Qt::ToolTipRole:
        if (index.column() == ValueColumn && differsFromFile(index.row()))
            return QStringLiteral("Differs from the parameter file");
        return {};
    }
    return {};
}

QVariant ParameterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const headers[ColumnCount] = {"Parameter", "Parameter Name", "Parameter Value",
                                                     "Parameter Units"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString(headers[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ParameterTableModel::flags(const QModelIndex& index) const
{
    if (index.column() == ValueColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    return Qt::NoItemFlags;
}

bool ParameterTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != ValueColumn || role != Qt::EditRole)
        return false;
    // Text that is not a number is accepted here too; firstInvalidRow finds it later.
    mValueTexts[index.row()] = value.toString();
    // Without a role list the signal covers every role, so the bold font and the tooltip are
    // refreshed along with the text.
    emit dataChanged(index, index);
    return true;
}

void ParameterTableModel::showStoredValues()
{
    for (int row = 0; row < mValueTexts.size(); ++row)
        mValueTexts[row] = g15Text(ParamArray[parameterIndex(row)].value);
    // With no rows, rowCount() - 1 would be -1 and name no cell.
    if (!mValueTexts.isEmpty())
        emit dataChanged(index(0, ValueColumn), index(rowCount() - 1, ValueColumn));
}

std::optional<int> ParameterTableModel::firstInvalidRow() const
{
    for (int row = 0; row < mValueTexts.size(); ++row) {
        if (!numberIn(mValueTexts.at(row)))
            return row;
    }
    return std::nullopt;
}

void ParameterTableModel::storeValues() const
{
    // A text that fails to parse throws here with the rows above it already stored, hence the
    // check beforehand.
    for (int row = 0; row < mValueTexts.size(); ++row)
        ParamArray[parameterIndex(row)].value = numberFromText(mValueTexts.at(row));
}

void ParameterTableModel::setFileValues(const ParamFileValues* fileValues)
{
    // Only the pointer is kept, so the values must outlive their use here or be replaced by
    // another call, with null to stop marking.
    mFileValues = fileValues;
    if (!mValueTexts.isEmpty())
        emit dataChanged(index(0, ValueColumn), index(rowCount() - 1, ValueColumn));
}

bool ParameterTableModel::differsFromFile(int row) const
{
    if (!mFileValues)
        return false;
    const std::optional<double> value = numberIn(mValueTexts.at(row));
    // Text that is not a number counts as different. Numbers are compared, not spellings: "1.50"
    // against a file value of 1.5 is not marked.
    return !value || *value != mFileValues->params[static_cast<std::size_t>(parameterIndex(row))];
}

} // namespace kestrin
