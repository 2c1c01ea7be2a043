// SPDX-License-Identifier: GPL-3.0-or-later
// The tabs of a DREAM(ZS) fit's views.
#include "ui/ensemble/DreamViews.h"

#include "ensemble/FitGenerations.h"
#include "ensemble/GenerationalSearch.h"
#include "fitting/RhatHistory.h"
#include "ui/display/ChartFileCommands.h"
#include "ui/ensemble/DreamHistogramChart.h"
#include "ui/ensemble/DreamPairChart.h"
#include "ui/ensemble/DreamTraceChart.h"
#include "ui/ensemble/PredictiveBandsChart.h"
#include "ui/ensemble/RhatChart.h"
#include "ui/ensemble/RhatTableModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin {

namespace {

// Shows a fit folder's results as tabs of charts and follows its files while they change.
// refresh() compares the time and size of the search file and of the predictive file with those
// last seen, and reads a file again only when they differ. The search file's sampler goes through
// showChains() to the traces, histograms, pairs and R-hat; when it can't be had, showWaiting()
// gives those the reason. The predictive file fills mBands, and the combo box picks which of its
// series the last tab draws.
constexpr const char* kPredictiveFile = "posterior-predictive.nc";

// The area takes ownership of the chart. Being resizable, it stretches the chart to the viewport
// but not below the chart's minimum size, so a minimum height larger than the viewport brings a
// scroll bar.
QScrollArea* scrolled(QWidget* chart)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(chart);
    return area;
}

} // namespace

DreamViews::DreamViews(const FitFolder& folder, DialogService& dialogs, QWidget* parent)
    : QTabWidget(parent), mFolder(folder), mDialogs(dialogs)
{
    setObjectName("DreamViews");
    mTraces = new DreamTraceChart;
    addTab(scrolled(mTraces), "Traces");
    mHistograms = new DreamHistogramChart;
    addTab(scrolled(mHistograms), "Posteriors");
    mPairs = new DreamPairChart;
    addTab(mPairs, "Pairs");

    auto* rhat = new QSplitter(Qt::Vertical);
    mRhatChart = new RhatChart;
    rhat->addWidget(mRhatChart);
    // A view doesn't own its model, so the model gets this widget as its parent to be deleted with
    // it.
    mRhatTable = new RhatTableModel(this);
    mRhatView = new QTableView;
    mRhatView->setObjectName("RhatTable");
    mRhatView->setModel(mRhatTable);
    mRhatView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    rhat->addWidget(mRhatView);
    rhat->setStretchFactor(0, 3);
    rhat->setStretchFactor(1, 2);
    addTab(rhat, "R-hat");

    auto* predictive = new QWidget;
    auto* predictiveLayout = new QVBoxLayout(predictive);
    auto* choiceRow = new QHBoxLayout;
    mSeriesChoice = new QComboBox;
    mSeriesChoice->setObjectName("CBPredictiveSeries");
    mSeriesChoice->setEnabled(false);
    auto* choiceLabel = new QLabel("Se&ries:");
    choiceLabel->setBuddy(mSeriesChoice);
    choiceRow->addWidget(choiceLabel);
    choiceRow->addWidget(mSeriesChoice, 1);
    predictiveLayout->addLayout(choiceRow);
    mPredictive = new PredictiveBandsChart;
    predictiveLayout->addWidget(mPredictive, 1);
    addTab(predictive, "Predictive bands");
    // Fires for a choice by the user; showPredictive() blocks it while it refills the box.
    connect(mSeriesChoice, &QComboBox::currentIndexChanged, this, [this] { showChosenSeries(); });

    // The chart commands beside the tabs, so that the views carry them into any window.
    auto* commands = new QWidget;
    auto* commandRow = new QHBoxLayout(commands);
    commandRow->setContentsMargins(0, 0, 4, 0);
    auto* print = new QToolButton;
    print->setObjectName("BPrintChart");
    print->setText("Print Chart...");
    connect(print, &QToolButton::clicked, this, &DreamViews::printShownChart);
    auto* save = new QToolButton;
    save->setObjectName("BSaveChart");
    save->setText("Save Chart As...");
    connect(save, &QToolButton::clicked, this, &DreamViews::saveShownChart);
    commandRow->addWidget(print);
    commandRow->addWidget(save);
    // One pair of buttons serves all the tabs, as both commands ask shownChart() for their chart
    // at the time of the click.
    setCornerWidget(commands, Qt::TopRightCorner);
    // Comes last, as it draws into the charts, the table and the combo box made above.
    refresh();
}

DreamViews::~DreamViews() = default;

// The calls that take an error code don't throw, so a missing file simply gives nothing. The file
// can also vanish between the two calls, hence the second check. With the size beside the time, a
// write that leaves the time the same still shows when the length differs.
std::optional<DreamViews::Seen> DreamViews::seenOf(const std::string& file)
{
    std::error_code error;
    Seen seen;
    seen.time = std::filesystem::last_write_time(file, error);
    if (error)
        return std::nullopt;
    seen.size = std::filesystem::file_size(file, error);
    if (error)
        return std::nullopt;
    return seen;
}

void DreamViews::refresh()
{
    // Two empty values compare equal, so a file that is still missing triggers no reading, while
    // one that appears, changes or disappears does.
    const std::optional<Seen> search = seenOf(mFolder.searchFile());
    if (search != mSearchSeen) {
        // Noted before reading: a write that comes during the reading differs from this at the
        // next refresh. It also means that a failed reading isn't tried again until the time or
        // size changes.
        mSearchSeen = search;
        readChains();
    }
    refreshPredictive();
}

void DreamViews::refreshPredictive()
{
    const std::optional<Seen> bands = seenOf(mFolder.file(kPredictiveFile));
    if (bands != mBandsSeen) {
        mBandsSeen = bands;
        showPredictive();
    }
}

void DreamViews::readChains()
{
    if (!mSearchSeen) {
        showWaiting("No generation of the chains is done yet.");
        return;
    }
    try {
        const FitGenerations generations(mFolder, std::vector<FactorPrior>{});
        // The cast to a pointer gives null for another kind of search, which is then reported as a
        // message and not as an exception.
        const auto* search = dynamic_cast<const DreamSearch*>(&generations.search());
        if (!search) {
            showWaiting("This fit is not sampled by DREAM(ZS).");
            return;
        }
        showChains(search->sampler());
    } catch (const std::exception& failure) {
        // Shown, not thrown: a folder that runs is read again at the next refresh.
        showWaiting(QString::fromStdString(failure.what()));
    }
}

// Leaves the predictive tab alone, as that depends on the other file. The empty history takes old
// rows out of the table.
void DreamViews::showWaiting(const QString& why)
{
    mTraces->showWaiting("Traces", why);
    mHistograms->showWaiting("Marginal posteriors", why);
    mPairs->showWaiting("Pairs", why);
    mRhatChart->showWaiting("R-hat", why);
    mRhatTable->setHistory({}, {});
}

void DreamViews::showChains(const DreamZs& dream)
{
    mTraces->showChains(dream);
    // Asked for once the chains are handed over. With this minimum the scroll area scrolls the
    // plots and doesn't squeeze them.
    mTraces->setMinimumHeight(mTraces->neededHeight());
    mHistograms->showChains(dream);
    mHistograms->setMinimumHeight(mHistograms->neededHeight());
    mPairs->showChains(dream);
    // The names are in the order of the priors, and the chart and the table get the same list.
    std::vector<std::string> names;
    for (const FactorPrior& prior : dream.priors())
        names.push_back(prior.name);
    const RhatHistory history = rhatOverGenerations(dream);
    mRhatChart->showHistory(history, names);
    mRhatTable->setHistory(history, names);
    // The values now in sight, once the table has its size.
    QTimer::singleShot(0, mRhatView, &QTableView::scrollToBottom);
}

void DreamViews::showPredictive()
{
    // Cleared first, so that after a failed reading the old bands don't stay in sight beside the
    // reason: from here mBands has a value only if this reading succeeded.
    mBands.reset();
    QString why = "Run analyse to draw the predictive bands";
    if (mBandsSeen) {
        try {
            mBands = readPredictiveBands(mFolder.file(kPredictiveFile));
        } catch (const std::exception& failure) {
            why = QString::fromStdString(failure.what());
        }
    }
    // Kept by title and not by index, as the new file may hold other series or another order.
    const QString chosen = mSeriesChoice->currentText();
    {
        // Clearing and filling the box would each change its index and so draw a series in
        // between; the chosen one is drawn once below.
        const QSignalBlocker quiet(mSeriesChoice);
        mSeriesChoice->clear();
        if (mBands)
            for (const PredictiveSeries& series : mBands->series)
                mSeriesChoice->addItem(predictiveSeriesTitle(series));
        // findText() gives -1 for a title that is gone, and the first series is taken then. If the
        // title stood at 1 and now stands at 2, 2 is chosen.
        const int again = mSeriesChoice->findText(chosen);
        mSeriesChoice->setCurrentIndex(again >= 0 ? again : 0);
    }
    mSeriesChoice->setEnabled(mBands.has_value());
    if (mBands)
        showChosenSeries();
    else
        mPredictive->showWaiting("Predictive bands", why);
}

void DreamViews::showChosenSeries()
{
    // The index is -1 for an empty box; it is tested before the cast, which would turn it into a
    // huge number.
    const int index = mSeriesChoice->currentIndex();
    if (mBands && index >= 0 && static_cast<std::size_t>(index) < mBands->series.size())
        mPredictive->showSeries(*mBands, static_cast<std::size_t>(index));
}

// The charts sit at different depths of their tabs, in a scroll area, a splitter or a layout, so
// the shown one is found by ancestry and not by tab index. Gives null when there is no current
// tab.
QCustomPlot* DreamViews::shownChart() const
{
    const QCustomPlot* charts[] = {mTraces, mHistograms, mPairs, mRhatChart, mPredictive};
    for (const QCustomPlot* chart : charts)
        if (currentWidget() && currentWidget()->isAncestorOf(chart))
            return const_cast<QCustomPlot*>(chart);
    return nullptr;
}

void DreamViews::printShownChart()
{
    if (QCustomPlot* chart = shownChart())
        printChartAsked(*chart, mDialogs, tabText(currentIndex()));
}

void DreamViews::saveShownChart()
{
    if (QCustomPlot* chart = shownChart())
        saveChartAsked(*chart, mDialogs);
}

} // namespace kestrin
