// SPDX-License-Identifier: GPL-3.0-or-later
// The measures and series an ensemble keeps.
#include "ui/ensemble/MeasuresAndSeriesPanel.h"

#include "ensemble/Measure.h"
#include "model/stypes.h"
#include "ui/ensemble/EnsembleChoices.h"
#include "ui/shared/DialogService.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace kestrin {

namespace {

// Builds the form for choosing what an ensemble keeps; its two list widgets hold the result as
// text, which measures() and series() read back. Adding checks the symbol against the model,
// passes over an entry already listed and then emits changed(). The symbols are read once, in the
// constructor, so the model's tables must be filled before the panel is made. The statistics below
// go into their box in this order and are found again by its index, and syncDays() relies on the
// single-day one being first.
constexpr std::array<std::pair<MeasureStatistic, const char*>, 6> kStatistics{{
    {MeasureStatistic::Value, "value on day"},
    {MeasureStatistic::Mean, "mean over days"},
    {MeasureStatistic::Min, "min over days"},
    {MeasureStatistic::Max, "max over days"},
    {MeasureStatistic::Sum, "sum over days"},
    {MeasureStatistic::Last, "last over days"},
}};

// Every symbol an output line shows: states, drivers and processes.
QStringList outputSymbols()
{
    QStringList symbols;
    for (int i = 1; i <= ModelDef.numstate; ++i)
        symbols << QString::fromStdString(StateArray[i].symbol);
    for (int i = 1; i <= ModelDef.numdrive; ++i)
        symbols << QString::fromStdString(DriverArray[i].symbol);
    // The tables count from 1, and the process table is read from after the states' number on:
    // with 5 states and 12 processes, entries 6 to 12.
    for (int i = ModelDef.numstate + 1; i <= ModelDef.numprocess; ++i)
        symbols << QString::fromStdString(ProcessArray[i].symbol);
    return symbols;
}

QComboBox* symbolList(const QStringList& symbols, const char* name, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(true);
    list->addItems(symbols);
    // Typed text stays out of the list; otherwise Enter could add a symbol the model does not have
    // as a choice.
    list->setInsertPolicy(QComboBox::NoInsert);
    // Finds the typed letters anywhere in a symbol, not just at its start.
    list->completer()->setFilterMode(Qt::MatchContains);
    list->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // Completed only on a choice from the list: typed in place, "LAI" would become "Laieos".
    list->completer()->setCompletionMode(QCompleter::PopupCompletion);
    return list;
}

QSpinBox* dayBox(const char* name, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    // Practically no limit until setRun() gives the days of the run.
    box->setRange(-2147483647, 2147483647);
    return box;
}

std::vector<std::string> textsOf(const QListWidget& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.item(i)->text().toStdString());
    return texts;
}

void listTexts(QListWidget& list, const std::vector<std::string>& texts)
{
    list.clear();
    for (const std::string& text : texts)
        list.addItem(QString::fromStdString(text));
}

} // namespace

MeasuresAndSeriesPanel::MeasuresAndSeriesPanel(DialogService& dialogs, QWidget* parent)
    : QGroupBox("Measures and series to keep", parent), mDialogs(dialogs)
{
    setMinimumWidth(440);
    const QStringList symbols = outputSymbols();
    mCbMeasureSymbol = symbolList(symbols, "CbMeasureSymbol", this);
    mCbStatistic = new QComboBox(this);
    mCbStatistic->setObjectName("CbStatistic");
    for (const auto& [statistic, caption] : kStatistics)
        mCbStatistic->addItem(caption);
    mSeFirstDay = dayBox("SeFirstDay", this);
    mSeLastDay = dayBox("SeLastDay", this);
    auto* addMeasure = new QPushButton("&Add", this);
    addMeasure->setObjectName("BtnAddMeasure");
    mLbMeasures = new QListWidget(this);
    mLbMeasures->setObjectName("LbMeasures");
    auto* removeMeasure = new QPushButton("Remove", this);
    removeMeasure->setObjectName("BtnRemoveMeasure");

    mCbSeriesSymbol = symbolList(symbols, "CbSeriesSymbol", this);
    auto* addSeries = new QPushButton("Add", this);
    addSeries->setObjectName("BtnAddSeries");
    mLbSeries = new QListWidget(this);
    mLbSeries->setObjectName("LbSeries");
    auto* removeSeries = new QPushButton("Remove", this);
    removeSeries->setObjectName("BtnRemoveSeries");
    // In a dialog, an auto-default button could be pressed by Enter while the user is typing in a
    // field.
    for (QPushButton* button : {addMeasure, removeMeasure, addSeries, removeSeries})
        button->setAutoDefault(false);

    connect(mCbStatistic, &QComboBox::currentIndexChanged, this, &MeasuresAndSeriesPanel::syncDays);
    connect(mSeFirstDay, &QSpinBox::valueChanged, this, &MeasuresAndSeriesPanel::syncDays);
    connect(addMeasure, &QPushButton::clicked, this, &MeasuresAndSeriesPanel::BtnAddMeasureClick);
    connect(addSeries, &QPushButton::clicked, this, &MeasuresAndSeriesPanel::BtnAddSeriesClick);
    connect(removeMeasure, &QPushButton::clicked, this, [this] {
        // Deleting an item also takes it out of its list; with no current item this deletes null,
        // which does nothing.
        delete mLbMeasures->currentItem();
        emit changed();
    });
    connect(removeSeries, &QPushButton::clicked, this, [this] {
        delete mLbSeries->currentItem();
        emit changed();
    });

    // The rows are made without a parent; addLayout() below hands them over to the panel's layout,
    // which then owns them.
    auto* measureRow = new QHBoxLayout;
    measureRow->addWidget(mCbMeasureSymbol, 1);
    measureRow->addWidget(mCbStatistic);
    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(new QLabel("day", this));
    dayRow->addWidget(mSeFirstDay, 1);
    dayRow->addWidget(new QLabel("to", this));
    dayRow->addWidget(mSeLastDay, 1);
    dayRow->addWidget(addMeasure);
    auto* seriesRow = new QHBoxLayout;
    seriesRow->addWidget(mCbSeriesSymbol, 1);
    seriesRow->addWidget(addSeries);
    auto* measureList = new QHBoxLayout;
    measureList->addWidget(mLbMeasures, 1);
    measureList->addWidget(removeMeasure, 0, Qt::AlignTop);
    auto* seriesList = new QHBoxLayout;
    seriesList->addWidget(mLbSeries, 1);
    seriesList->addWidget(removeSeries, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    auto* measureLabel = new QLabel("M&easure (a number per member, for the indices):", this);
    // Makes the label's underlined letter move the focus to the symbol box.
    measureLabel->setBuddy(mCbMeasureSymbol);
    layout->addWidget(measureLabel);
    layout->addLayout(measureRow);
    layout->addLayout(dayRow);
    layout->addLayout(measureList, 1);
    auto* seriesLabel = new QLabel("Ser&ies (over time, for the bands):", this);
    seriesLabel->setBuddy(mCbSeriesSymbol);
    layout->addWidget(seriesLabel);
    layout->addLayout(seriesRow);
    layout->addLayout(seriesList, 1);
}

void MeasuresAndSeriesPanel::setRun(int startDay, int stopDay)
{
    // The ranges come before the values, because a spin box forces a value into the range it has
    // at that moment. For a run from day 1 to 365, both boxes then show 365.
    for (QSpinBox* day : {mSeFirstDay, mSeLastDay})
        day->setRange(startDay, stopDay);
    mSeFirstDay->setValue(stopDay);
    mSeLastDay->setValue(stopDay);
    // Called directly too, since a box that already holds the value sends no signal.
    syncDays();
}

// Replaces both lists without checking the texts and without emitting changed(), which is left to
// the user's own additions and removals.
void MeasuresAndSeriesPanel::setTexts(const std::vector<std::string>& measures, const std::vector<std::string>& series)
{
    listTexts(*mLbMeasures, measures);
    listTexts(*mLbSeries, series);
}

std::vector<std::string> MeasuresAndSeriesPanel::measures() const
{
    return textsOf(*mLbMeasures);
}

std::vector<std::string> MeasuresAndSeriesPanel::series() const
{
    return textsOf(*mLbSeries);
}

void MeasuresAndSeriesPanel::syncDays()
{
    // Index 0 is the value on one day; -1, nothing chosen, is treated the same way.
    const bool period = mCbStatistic->currentIndex() > 0;
    mSeLastDay->setEnabled(period);
    // For a single day the last day follows the first. For a period it is only raised when it
    // would come before the first: with first 120, a last day of 100 becomes 120, while 200 stays.
    if (!period || mSeLastDay->value() < mSeFirstDay->value())
        mSeLastDay->setValue(mSeFirstDay->value());
}

// Tells the user itself when the symbol is unknown, so a caller just returns on false.
bool MeasuresAndSeriesPanel::knownSymbol(const QString& symbol)
{
    if (modelVariable(symbol.toStdString()))
        return true;
    mDialogs.showMessage(MessageKind::Error,
                         std::string("\"").append(symbol.toStdString()) + "\" is not the symbol of a state, driver or process.",
                         MessageButtons::Ok);
    return false;
}

void MeasuresAndSeriesPanel::BtnAddMeasureClick()
{
    const QString symbol = mCbMeasureSymbol->currentText().trimmed();
    if (!knownSymbol(symbol))
        return;
    // The max turns -1, no choice, into the first statistic; a negative index converted to size_t
    // would make at() throw.
    const auto statistic = kStatistics.at(static_cast<std::size_t>(std::max(0, mCbStatistic->currentIndex()))).first;
    const QString text = QString::fromStdString(
        EnsembleChoices::measureText(symbol.toStdString(), statistic, mSeFirstDay->value(), mSeLastDay->value()));
    // Compares the finished text, so the same symbol with another statistic or other days counts
    // as a new measure. A repeat is passed over without a message.
    if (!mLbMeasures->findItems(text, Qt::MatchExactly).isEmpty())
        return;
    mLbMeasures->addItem(text);
    emit changed();
}

void MeasuresAndSeriesPanel::BtnAddSeriesClick()
{
    const QString symbol = mCbSeriesSymbol->currentText().trimmed();
    // The symbol is tested first, so an unknown one brings up the message while a repeated one is
    // silently left out.
    if (!knownSymbol(symbol) || !mLbSeries->findItems(symbol, Qt::MatchExactly).isEmpty())
        return;
    mLbSeries->addItem(symbol);
    emit changed();
}

} // namespace kestrin
