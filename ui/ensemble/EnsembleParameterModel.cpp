// SPDX-License-Identifier: GPL-3.0-or-later
// The New Ensemble dialog's parameter table.
#include "ui/ensemble/EnsembleParameterModel.h"

#include "model/stypes.h"
#include "ui/ensemble/EnsembleChoices.h"
#include "ui/shared/NumberText.h"

#include <QBrush>
#include <QPalette>
#include <QRegularExpression>

#include <stdexcept>

namespace kestrin {

namespace {

// Presents the choices of a new ensemble as an editable table with a row per parameter. data()
// reads each cell from the choices and the parameter catalogue, and setData() checks an edit,
// hands it to the choices and then announces the row and choicesChanged(). Code that changes the
// choices by another way must call reload(), or the views keep showing the old cells. Several
// tests compare column numbers, so the order of the columns matters.
bool isNormal(Distribution distribution)
{
    return distribution == Distribution::Normal || distribution == Distribution::LogNormal;
}

} // namespace

EnsembleParameterModel::EnsembleParameterModel(EnsembleChoices& choices, QObject* parent)
    : QAbstractTableModel(parent), mChoices(choices)
{
}

int EnsembleParameterModel::rowCount(const QModelIndex& parent) const
{
    // A cell has no rows beneath it, as this is a table and not a tree.
    return parent.isValid() ? 0 : mChoices.parameterCount();
}

int EnsembleParameterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EnsembleParameterModel::data(const QModelIndex& index, int role) const
{
    // Counts from 1, as the choices and ParamArray do.
    const int parameter = parameterOfRow(index.row());
    const ParameterChoice& choice = mChoices.parameter(parameter);
    const Tparamvariable& catalogue = ParamArray[parameter];
    if (role == Qt::CheckStateRole && index.column() == VaryColumn)
        return choice.varied ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ToolTipRole && index.column() == SecondColumn && isNormal(choice.distribution))
        return "The standard deviation" + QString(choice.distribution == Distribution::LogNormal ? " of the logarithm" : "");
    if (role == Qt::ToolTipRole && index.column() == FirstColumn && isNormal(choice.distribution))
        return "The mean" + QString(choice.distribution == Distribution::LogNormal ? " of the logarithm" : "");
    // Greys the range columns of an unticked parameter; they can still be edited, which ticks it.
    if (role == Qt::ForegroundRole && !choice.varied && index.column() >= FirstColumn)
        return QPalette().brush(QPalette::Disabled, QPalette::Text);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case SymbolColumn:
        return QString::fromStdString(catalogue.symbol);
    case NameColumn:
        return QString::fromStdString(catalogue.name);
    case UnitsColumn:
        return QString::fromStdString(catalogue.units);
    case ValueColumn:
        return g15Text(choice.value);
    case FirstColumn:
        return g15Text(choice.first);
    case SecondColumn:
        return g15Text(choice.second);
    case PercentColumn: {
        const std::optional<double> percent = mChoices.percent(parameter);
        // Empty when the range isn't a plain percentage around the value, such as 8 to 14 around
        // 10.
        return percent ? g15Text(*percent) : QString();
    }
    case DistributionColumn:
        return QString::fromLatin1(distributionKeyword(choice.distribution).data(),
                                   static_cast<qsizetype>(distributionKeyword(choice.distribution).size()));
    case GroupColumn:
        return QString::fromStdString(choice.group);
    default:
        return {};
    }
}

QVariant EnsembleParameterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // In the order of the column numbers, which index it.
    static const char* const captions[ColumnCount] = {"Vary",         "Symbol",      "Name", "Units", "Value",
                                                      "Low (mean)",   "High (sd)",   "\u00b1 %", "Distribution", "Group"};
    return QString::fromUtf8(captions[section]);
}

Qt::ItemFlags EnsembleParameterModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == VaryColumn)
        flags |= Qt::ItemIsUserCheckable;
    // The columns before this one show the catalogue and the parameter file, and aren't edited
    // here.
    if (index.column() >= FirstColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// A refused edit returns false before anything is changed or announced.
bool EnsembleParameterModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int parameter = parameterOfRow(index.row());
    if (role == Qt::CheckStateRole && index.column() == VaryColumn) {
        mChoices.setVaried(parameter, value.toInt() == Qt::Checked);
    } else if (role == Qt::EditRole && index.column() == DistributionColumn) {
        Distribution distribution{};
        // An unknown keyword leaves the distribution and its range as they are.
        if (!distributionFromKeyword(value.toString().toStdString(), distribution))
            return false;
        mChoices.setDistribution(parameter, distribution);
    } else if (role == Qt::EditRole && index.column() == GroupColumn) {
        const QString group = value.toString().trimmed();
        // The group is written as one field of a ranges line, where a blank would split it and a #
        // would start the remark.
        if (group.contains(QRegularExpression("[\\s,#]")))
            return false;
        // A dash clears the group, as an empty text does.
        mChoices.setGroup(parameter, group == "-" ? std::string() : group.toStdString());
    } else if (role == Qt::EditRole && index.column() >= FirstColumn && index.column() <= PercentColumn) {
        // The bounds are taken as typed, even a low one above the high one, since they are entered
        // one at a time; EnsembleChoices::problem() checks them together. A percentage must be
        // above zero and needs a value other than zero, or the range would have no width.
        double number = 0;
        try {
            number = numberFromText(value.toString());
        } catch (const std::runtime_error&) {
            return false;
        }
        if (index.column() == FirstColumn)
            mChoices.setFirst(parameter, number);
        else if (index.column() == SecondColumn)
            mChoices.setSecond(parameter, number);
        else if (number > 0 && mChoices.parameter(parameter).value != 0)
            mChoices.setPercent(parameter, number);
        else
            return false;
    } else {
        return false;
    }
    // Any range typed is what the user wants varied.
    if (index.column() != VaryColumn)
        mChoices.setVaried(parameter, true);
    // The whole row, as one edit can change other cells: a percentage moves both bounds, a
    // distribution recomputes them, and the tick changes the grey.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    emit choicesChanged();
    return true;
}

void EnsembleParameterModel::reload()
{
    // The reset makes the views read every cell again, for instance after a ranges file is loaded
    // into the choices. The signal follows it, so that listeners find the model whole.
    beginResetModel();
    endResetModel();
    emit choicesChanged();
}

} // namespace kestrin
