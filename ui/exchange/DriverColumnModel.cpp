// SPDX-License-Identifier: GPL-3.0-or-later
// The import dialog's table of drivers and their source columns.
#include "ui/exchange/DriverColumnModel.h"

#include "exchange/MetSeries.h"
#include "model/catalogue.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kestrin {

namespace {

// Keeps one row for each climate driver, with the source column and unit it is to be read from.
// The rows are made once, in the constructor, and afterwards only their column and unit change.
// guessFrom fills them from a table's header and leaves them editable, while showReaderColumns
// fills them from a known mapping and locks them. That lock, mReadOnly, governs flags, setData and
// mappings alike, so a locked table displays its columns but hands none back.
const CatalogueEntry& driverEntry(const std::string& symbol)
{
    return *std::find_if(kDriverCatalogue.begin(), kDriverCatalogue.end(),
                         [&](const CatalogueEntry& e) { return symbol == e.symbol; });
}

std::string lowered(std::string text)
{
    // A plain char may be negative, which std::tolower does not accept, hence the step through
    // unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Names the field's tables often give each driver's column.
const std::array<std::vector<std::string>, kMetQuantities> kCommonNames{{
    {"tmax", "tamax", "t_max", "tmax_c", "air_temperature_max"},
    {"tmin", "tamin", "t_min", "tmin_c", "air_temperature_min"},
    {"prcp", "ppt", "precip", "precipitation", "rain", "p"},
    {"srad", "ii", "rad", "radiation", "sw", "shortwave", "rsds"},
    {"co2", "ca"},
    {"tsoil", "ts", "soil_temperature"},
    {"dnh4", "nh4"},
    {"dno3", "no3"},
}};

} // namespace

DriverColumnModel::DriverColumnModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Row q belongs to MetQuantity q, and guessFrom uses the same index into kCommonNames; the
    // three orders must stay in step.
    for (std::size_t q = 0; q < kMetQuantities; ++q)
        mRows.push_back({std::string(metQuantityInfo(static_cast<MetQuantity>(q)).driverSymbol), {}, {}});
}

int DriverColumnModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(mRows.size());
}

int DriverColumnModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DriverColumnModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    const Row& row = mRows[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case DriverColumn:
        return QString::fromStdString(row.symbol + "  (" + driverEntry(row.symbol).name + ")");
    case SourceColumn:
        return QString::fromStdString(row.column);
    case UnitColumn:
        // The model's unit is only a displayed hint. The edit role gives the stored empty text, so
        // opening the editor does not turn the hint into an entered unit.
        if (role == Qt::DisplayRole && row.unit.empty() && !row.column.empty())
            return QString::fromStdString(driverEntry(row.symbol).units) + " (the model's)";
        return QString::fromStdString(row.unit);
    }
    return {};
}

QVariant DriverColumnModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const kHeaders[ColumnCount] = {"Driver", "Column", "Unit"};
    return kHeaders[section];
}

Qt::ItemFlags DriverColumnModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() != DriverColumn && !mReadOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DriverColumnModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Repeats the conditions of flags, because code can call setData without going through an
    // editor.
    if (!index.isValid() || role != Qt::EditRole || index.column() == DriverColumn || mReadOnly)
        return false;
    Row& row = mRows[static_cast<std::size_t>(index.row())];
    (index.column() == SourceColumn ? row.column : row.unit) = value.toString().trimmed().toStdString();
    // Both cells are announced because the unit's hint depends on the column: entering a column
    // beside an empty unit makes the hint appear.
    emit dataChanged(this->index(index.row(), SourceColumn), this->index(index.row(), UnitColumn));
    return true;
}

void DriverColumnModel::guessFrom(const std::vector<std::string>& header)
{
    beginResetModel();
    mReadOnly = false;
    for (std::size_t q = 0; q < mRows.size(); ++q) {
        Row& row = mRows[q];
        row.column.clear();
        row.unit.clear();
        // The first match in header order wins and keeps its own spelling: {"Rain", "PRCP"} gives
        // "Rain". Only the lowered copy is compared, so the names in kCommonNames must be lower
        // case.
        for (const std::string& name : header)
            if (row.column.empty()
                && std::find(kCommonNames[q].begin(), kCommonNames[q].end(), lowered(name)) != kCommonNames[q].end())
                row.column = name;
    }
    endResetModel();
}

void DriverColumnModel::showReaderColumns(const std::vector<ColumnMapping>& columns)
{
    beginResetModel();
    mReadOnly = true;
    for (Row& row : mRows) {
        row.column.clear();
        row.unit.clear();
        // A driver the mapping leaves out stays blank; if a symbol comes twice, the later entry
        // replaces the earlier.
        for (const ColumnMapping& c : columns)
            if (c.symbol == row.symbol) {
                row.column = c.column;
                row.unit = c.unit;
            }
    }
    endResetModel();
}

void DriverColumnModel::clear()
{
    // With no header nothing matches, so each row is blanked, and the table becomes editable
    // again.
    guessFrom({});
}

std::vector<ColumnMapping> DriverColumnModel::mappings() const
{
    std::vector<ColumnMapping> result;
    if (mReadOnly)
        return result;
    // A row without a column is left out even if a unit was typed; an empty unit is passed on as
    // empty, without the displayed hint.
    for (const Row& row : mRows)
        if (!row.column.empty())
            result.push_back({row.symbol, row.column, row.unit});
    return result;
}

} // namespace kestrin
