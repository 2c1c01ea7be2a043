// SPDX-License-Identifier: GPL-3.0-or-later
// The window of a fit's folder.
#include "ui/ensemble/TFmFit.h"

#include "ensemble/FitAnalysis.h"
#include "ensemble/FitProgress.h"
#include "ui/calibrator/SimulatedMeasuredChart.h"
#include "ui/display/ChartFileCommands.h"
#include "ui/ensemble/DreamViews.h"
#include "ui/ensemble/FitNumbersModel.h"
#include "ui/ensemble/FitObjectiveChart.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/MenuItems.h"

#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <sys/stat.h>

namespace kestrin {

namespace {

// Notifications of a changed folder come in bursts as a generation's state is renamed in.
constexpr int kSoonRefreshMs = 300;
// Shared file systems (a cluster's) may send no notification at all.
constexpr int kSlowRefreshMs = 5000;
// Milliseconds after which QStatusBar takes a message away again, for read errors and for values
// put into the model.
constexpr int kMessageMs = 10000;

QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

// Checks and loads in one expression, so the constructor can initialise mFolder with a loaded
// folder and work out mShape from it. Errors of the check and of load() pass through to whoever
// opens the window.
FitFolder loadedFitFolder(const QString& path)
{
    if (!FitFolder::holdsFit(path.toStdString()))
        throw std::runtime_error(path.toStdString() + " is not a fit's folder: it has no fit.txt.");
    FitFolder folder(path.toStdString());
    folder.load();
    return folder;
}

// setModel does not take ownership: the models belong to the window, while the table gets its
// parent from the page's layout. One whole row is selected at a time, which is why the draws page
// can take the first selected row as the choice.
QTableView* numbersTable(FitNumbersModel* model, const char* name)
{
    auto* table = new QTableView;
    table->setObjectName(name);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setDefaultSectionSize(90);
    return table;
}

// A page of a caption over its view.
QWidget* captioned(QLabel* caption, QWidget* view, QWidget* below = nullptr)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    caption->setWordWrap(true);
    caption->setContentsMargins(8, 4, 8, 4);
    caption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(caption);
    // The stretch gives spare height to the view; the caption and the row below keep their own.
    layout->addWidget(view, 1);
    if (below)
        layout->addWidget(below);
    return page;
}

// A row of buttons at the right.
QWidget* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->addStretch(1);
    for (QPushButton* button : buttons)
        layout->addWidget(button);
    return row;
}

QString numberText(double value)
{
    // Four significant digits: 0.23456 reads "0.2346".
    return std::isnan(value) ? QString("nan") : QString::number(value, 'g', 4);
}

} // namespace

// mShape is worked out from mFolder, so mFolder must stay declared before it in the class. The
// body builds the pages and menus, then the timers and the watcher, and last makes the first read.
// An error in that read leaves the constructor as an exception, whereas refresh() catches it and
// tells it in the status bar.
TFmFit::TFmFit(const QString& folder, DialogService& dialogs, QWidget* parent)
    : QMainWindow(parent), mDialogs(dialogs), mFolder(loadedFitFolder(folder)), mShape(fitShapeOf(mFolder)),
      mTrace(sampler())
{
    setObjectName("TFmFit");
    setWindowFlag(Qt::Window); // a window of its own over the one that opened it
    setWindowTitle("Fit: " + folder);
    resize(1100, 760);

    mLblStanding = new QLabel;
    mLblStanding->setObjectName("LblStanding");
    mLblStanding->setWordWrap(true);
    mLblStanding->setContentsMargins(8, 6, 8, 4);
    mLblStanding->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mObjectiveChart = new FitObjectiveChart;
    mTabs = new QTabWidget;
    mTabs->setObjectName("PcFit");
    mTabs->addTab(buildValuesPage(), sampler() ? "&Posterior" : "&Best values");
    mTabs->addTab(buildStatisticsPage(), "&Statistics");
    mTabs->addTab(mObjectiveChart, sampler() ? "Lo&g-likelihood" : "&Objective");
    mTabs->addTab(buildSimulatedPage(), "Simulated and &measured");
    // A fit without a sampler has neither page, hence the tests of mDraws and mDreamViews for null
    // in the methods below.
    if (sampler()) {
        mTabs->addTab(buildDrawsPage(), "&Draws");
        mDreamViews = new DreamViews(mFolder, dialogs);
        addView(mDreamViews, "C&hains");
    }
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mLblStanding);
    layout->addWidget(mTabs, 1);
    setCentralWidget(central);
    // Makes mMIPrintChart and mMISaveChart, which enableChartCommands uses, so it must run before
    // a tab change can reach that lambda.
    buildMenus();
    const auto enableChartCommands = [this] {
        const bool chart = shownChart() != nullptr;
        mMIPrintChart->setEnabled(chart);
        mMISaveChart->setEnabled(chart);
    };
    // Connected after the tabs are filled: QTabWidget emits currentChanged when its first page
    // goes in, and mGenerations, which refreshRuns reads, is not there until the first read below.
    connect(mTabs, &QTabWidget::currentChanged, this, [this, enableChartCommands] {
        enableChartCommands();
        // The runs are made when a view that shows them is looked at, not at every refresh.
        refreshRuns();
    });
    // Switching between the tabs inside the chains' views changes the shown chart without a signal
    // from mTabs.
    if (mDreamViews)
        connect(mDreamViews, &QTabWidget::currentChanged, this, enableChartCommands);

    mSoonRefresh = new QTimer(this);
    mSoonRefresh->setSingleShot(true);
    mSoonRefresh->setInterval(kSoonRefreshMs);
    connect(mSoonRefresh, &QTimer::timeout, this, [this] { refresh(); });
    mSlowRefresh = new QTimer(this);
    mSlowRefresh->setInterval(kSlowRefreshMs);
    connect(mSlowRefresh, &QTimer::timeout, this, [this] { refresh(); });
    // search.txt is renamed into the folder after each generation told.
    mWatcher = new QFileSystemWatcher(this);
    // The folder is watched rather than search.txt itself, since QFileSystemWatcher stops watching
    // a file that has been replaced by a rename.
    mWatcher->addPath(qText(mFolder.path()));
    connect(mWatcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        // A running timer is left alone, not restarted: notifications at 0, 100 and 250 ms give
        // one refresh at 300 ms, and a steady stream of them cannot put the refresh off for good.
        if (!mSoonRefresh->isActive())
            mSoonRefresh->start();
    });

    // From here on mGenerations is set, and the methods below use it without a test. A later
    // readSearch() replaces it once a state has been written.
    if (!readSearch())
        mGenerations = std::make_unique<FitGenerations>(mFolder, mShape.factors); // as the search starts
    // Must come before the show methods, which draw from the mTrace, mPosterior and mShown that it
    // fills.
    readNewGenerations();
    showStanding();
    showValues();
    showObjective();
    showDraws();
    // An ended fit's runs are made once the window is up, and whoever opened it has said
    // whether the model is busy.
    QTimer::singleShot(0, this, [this] { refreshRuns(); });
    // The window opens on the values page, a table, so there is no chart to print or save until
    // another tab is chosen.
    mMIPrintChart->setEnabled(false);
    mMISaveChart->setEnabled(false);
    mSlowRefresh->start();
}

// Defined here, where FitGenerations is a complete type, as std::unique_ptr needs to delete it.
TFmFit::~TFmFit() = default;

QWidget* TFmFit::buildValuesPage()
{
    mValues = new FitNumbersModel(6, this);
    mValuesTable = numbersTable(mValues, "GrValues");
    // showValues() enables the button once there are values to load. Its object name is what
    // withdrawLoadIntoOstrel() finds it by, so both must change together.
    mBtnLoad = new QPushButton(sampler() ? "&Load Medians into Ostrel" : "&Load into Ostrel");
    mBtnLoad->setObjectName("BtnLoadIntoOstrel");
    connect(mBtnLoad, &QPushButton::clicked, this, [this] { loadIntoOstrel(); });
    auto* caption = new QLabel(sampler() ? "Each factor's posterior over the second half of the chains, beside its "
                                           "prior's bounds; sd: factors are the fitted measurement errors."
                                         : "The best values so far, and their distance from the bounds in percent of "
                                           "the range: a value at a bound (0) says the bound may be too narrow.");
    caption->setObjectName("LblValues");
    return captioned(caption, mValuesTable, buttonRow({mBtnLoad}));
}

QWidget* TFmFit::buildStatisticsPage()
{
    mStatisticsModel = new FitNumbersModel(4, this);
    mStatisticsTable = numbersTable(mStatisticsModel, "GrStatistics");
    mLblStatistics = new QLabel;
    mLblStatistics->setObjectName("LblStatistics");
    // The page is kept as well as its table, because showsRuns() compares it with the current tab.
    mStatisticsPage = captioned(mLblStatistics, mStatisticsTable);
    return mStatisticsPage;
}

QWidget* TFmFit::buildSimulatedPage()
{
    mSimulatedChart = new SimulatedMeasuredChart;
    auto* scroll = new QScrollArea;
    // The chart is resized with the scroll area and scrolled where its minimum size is larger than
    // the area.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(mSimulatedChart);
    mLblSimulated = new QLabel;
    mLblSimulated->setObjectName("LblSimulated");
    // The tab holds this page and not the chart, so shownChart() has to translate the one into the
    // other.
    mSimulatedPage = captioned(mLblSimulated, scroll);
    return mSimulatedPage;
}

QWidget* TFmFit::buildDrawsPage()
{
    mDraws = new FitNumbersModel(6, this);
    mDrawsTable = numbersTable(mDraws, "GrDraws");
    auto* load = new QPushButton("Load Draw &into Ostrel");
    load->setObjectName("BtnLoadDraw");
    const auto loadChosen = [this] {
        const QModelIndexList rows = mDrawsTable->selectionModel()->selectedRows();
        if (rows.isEmpty()) {
            mDialogs.showMessage(MessageKind::Information, "Choose a draw in the table first.", MessageButtons::Ok);
            return;
        }
        // The table shows mDraws directly, without a sorting proxy between them, so the view's row
        // is the model's row.
        loadDrawIntoOstrel(rows.front().row());
    };
    connect(load, &QPushButton::clicked, this, loadChosen);
    // The clicked index is used, not the selection, so the question for a choice is not needed
    // here.
    connect(mDrawsTable, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { loadDrawIntoOstrel(index.row()); });
    auto* caption = new QLabel("The chains' states after burn-in (the second half of the generations), as "
                               "posterior.csv holds them. Load a draw into Ostrel to run it there.");
    caption->setObjectName("LblDraws");
    return captioned(caption, mDrawsTable, buttonRow({load}));
}

void TFmFit::buildMenus()
{
    QMenu* window = menuBar()->addMenu("&Window");
    addMenuItem(this, window, sampler() ? "&Load Medians into Ostrel" : "&Load into Ostrel", "MILoadIntoOstrel",
                [this] { loadIntoOstrel(); });
    window->addSeparator();
    addMenuItem(this, window, sampler() ? "Export &Posterior As CSV..." : "Export &Best Values As CSV...",
                "MIExportValues", [this] { MIExportValuesClick(); });
    addMenuItem(this, window, "Export &Statistics As CSV...", "MIExportStatistics",
                [this] { MIExportStatisticsClick(); });
    window->addSeparator();
    // Asked for, the views of the runs are brought up to the latest values too.
    addMenuItem(this, window, "&Refresh", "MIRefresh", [this] {
        // First brings mShown up to date, so that refreshRuns() makes its runs at the latest
        // values. refresh() returns early when search.txt is unchanged; refreshRuns() is still
        // called then, which makes runs put off while the model was busy.
        refresh();
        refreshRuns();
    })->setShortcut(QKeySequence(Qt::Key_F5));
    window->addSeparator();
    addMenuItem(this, window, "&Close", "MIClose", [this] { close(); });
    QMenu* chart = menuBar()->addMenu("&Chart");
    mMIPrintChart = addMenuItem(this, chart, "&Print", "MIPrintChart", [this] { MIPrintChartClick(); });
    mMISaveChart = addMenuItem(this, chart, "Save Chart &As...", "MISaveChartAs", [this] { MISaveChartAsClick(); });
}

void TFmFit::addView(QWidget* view, const QString& title)
{
    // Printing and saving work for an added view if it is a QCustomPlot or a QTabWidget with such
    // charts as its pages; shownChart() finds no chart in other widgets.
    mTabs->addTab(view, title);
}

// --- following the folder

bool TFmFit::readSearch()
{
    // Each state is renamed over the last, so a new one is a new file.
    struct stat search {};
    // Also reached when the file has gone since the last look: the state read before stays in
    // mGenerations.
    if (stat(mFolder.searchFile().c_str(), &search) != 0)
        return false; // no generation told yet: the search as it starts
    // Inode, modification time in seconds and nanoseconds, and size. The inode tells two states
    // apart even when they have equal sizes and fall into the same tick of the file system's
    // clock. The stamp is taken before the file is read, so a state renamed in between gets read
    // again at the next look.
    const std::array<long long, 4> stamp{static_cast<long long>(search.st_ino), search.st_mtim.tv_sec,
                                         search.st_mtim.tv_nsec, search.st_size};
    if (stamp == mSearchStamp)
        return false;
    // If this throws, mGenerations keeps the state read before, and the stamp below is not stored,
    // so the same file is tried again.
    mGenerations = std::make_unique<FitGenerations>(mFolder, mShape.factors);
    mSearchStamp = stamp;
    return true;
}

// Brings mTrace, mPosterior and mShown into line with the state in mGenerations. A sampler's trace
// is rebuilt whole at each call; the other search's trace grows by the generations not read yet.
void TFmFit::readNewGenerations()
{
    const GenerationalSearch& search = mGenerations->search();
    if (const auto* dream = dynamic_cast<const DreamSearch*>(&search)) {
        // The chains' states are all in the search's state.
        mTrace = chainLogLikelihoodTrace(dream->sampler());
        // At generation 0 there is nothing to sum up, and the empty posterior gives a table
        // without rows.
        mPosterior = dream->sampler().generation() == 0
                         ? std::vector<FactorSummary>{}
                         : posteriorSummary(dream->sampler(), halfOfTheChains(dream->sampler()));
        if (mDreamViews)
            mDreamViews->showChains(dream->sampler());
    } else {
        // generation() is the number of the generation the search goes on with, so with 8 there, 7
        // have been told. A trace holding 5 then reads 6 and 7. If the folder tells fewer than the
        // trace holds, say 4 against 10, the trace is emptied and 1 to 4 are read anew.
        const std::size_t told = mGenerations->generation() - 1;
        if (mTrace.generations().size() > told)
            mTrace = FitObjectiveTrace(false); // the folder's fit was made again
        // Only the generations told since the last look are read.
        for (std::size_t g = mTrace.generations().size() + 1; g <= told; ++g)
            mTrace.add(mGenerations->generationHistory(g, mShape.measureCount));
    }
    // Comes last because it takes the posterior worked out above. These are the values that the
    // load command offers and the runs are made at.
    mShown = fitShownValues(search, mPosterior);
}

// The common path of the notifications, the slow timer and F5. A look that finds no new state ends
// early; otherwise the data is read first and every view is drawn from it.
void TFmFit::refresh()
{
    // Starts the interval again, so the slow look comes 5 s after the last look of whichever kind,
    // not soon after one that a notification brought.
    mSlowRefresh->start();
    // The chains' views follow posterior-predictive.nc too, which analyse writes after the last
    // generation; their chains are drawn from the search read below.
    if (mDreamViews)
        mDreamViews->refreshPredictive();
    try {
        // Without a new state the tables are not filled again, which also leaves the chosen row of
        // the draws alone.
        if (!readSearch())
            return;
        readNewGenerations();
    } catch (const std::exception& error) {
        // A state or generation caught while it is written is read again at the next look.
        mSearchStamp = {};
        statusBar()->showMessage(qText(error.what()), kMessageMs);
    }
    // Reached after an error too: the views then show what has been read so far, under the message
    // in the status bar.
    showStanding();
    showValues();
    showObjective();
    showDraws();
    // Once ended the values stay, and the runs at them are made at once; while the fit runs
    // they are made when a view of them is looked at.
    if (mGenerations->search().ended())
        showAtValues();
    else if (showsRuns() && mShown != mRunsAt && !mRunsAt.empty()) {
        // valuesCaption() still gives the progress at which the runs were made, so the text reads,
        // for example, "At the best values after 400 evaluations." followed by the note that the
        // fit has gone on.
        const QString since = valuesCaption() + "  The fit has gone on since: Refresh (F5) shows it at the latest.";
        mLblStatistics->setText(since);
        mLblSimulated->setText(since);
    }
}

void TFmFit::showStanding()
{
    const GenerationalSearch& search = mGenerations->search();
    const std::size_t told = mGenerations->generation() - 1;
    QString text;
    if (const auto* dream = dynamic_cast<const DreamSearch*>(&search)) {
        const DreamZs& chains = dream->sampler();
        const double largest = largestRhat(chains);
        // Each arg() fills the lowest marker still left, so the calls must keep the order of the
        // numbers in the text.
        text = QString("DREAM(ZS) of %1 factors with %2 chains: %3 of %4 generations, %5 evaluations, acceptance "
                       "rate %6, largest R-hat %7.")
                   .arg(mShape.factors.size())
                   .arg(chains.chainCount())
                   .arg(chains.generation())
                   .arg(mFolder.setup().generations)
                   .arg(search.evaluations())
                   .arg(numberText(chains.acceptanceRate()))
                   .arg(numberText(largest));
        // R-hat comes near 1 as the chains agree. The comparison is false for nan, so a value not
        // known yet adds no sentence about convergence.
        if (largest > 1.2)
            text += " The chains have not converged.";
    } else {
        text = QString("SCE-UA of %1 parameters: %2 generations, %3 of at most %4 evaluations")
                   .arg(mFolder.ranges().size())
                   .arg(told)
                   .arg(search.evaluations())
                   .arg(mFolder.setup().maxEvaluations);
        // best() is empty until an evaluation has ended, and bestValue() is not asked for before
        // that.
        text += search.best().empty() ? QString(", no evaluation ended yet.")
                                      : ", best objective " + numberText(search.bestValue()) + ".";
    }
    text += search.ended() ? " Ended: " + qText(search.ending()) + "."
                           : QString(" Not ended: ostrel-ensemble run goes on with generation %1.")
                                 .arg(mGenerations->generation());
    mLblStanding->setText(text);
}

void TFmFit::showValues()
{
    std::vector<FitNumbersRow> rows;
    if (sampler()) {
        // The name fills the first column and the nine numbers the rest, so they must keep the
        // order of the ten headings below.
        for (const FactorSummary& factor : mPosterior)
            rows.push_back({{qText(factor.name)},
                            {factor.mean, factor.sd, factor.q2_5, factor.q50, factor.q97_5, factor.rhat, factor.ess,
                             factor.lower, factor.upper}});
        mValues->setTable({"Factor", "Mean", "SD", "2.5 %", "50 %", "97.5 %", "R-hat", "ESS", "Lower", "Upper"},
                          std::move(rows));
    } else {
        const std::vector<double>& best = mGenerations->search().best();
        // Stops at the shorter of the two lists: before the first evaluation best() is empty and
        // the table gets no rows.
        for (std::size_t i = 0; i < mFolder.ranges().size() && i < best.size(); ++i) {
            const ParameterRange& range = mFolder.ranges()[i];
            const BoundDistances distances = boundDistances(range, best[i]);
            rows.push_back({{qText(range.symbol)},
                            {best[i], range.first, range.second, distances.fromLower, distances.fromUpper}});
        }
        mValues->setTable({"Parameter", "Best value", "Lower", "Upper", "From lower (%)", "From upper (%)"},
                          std::move(rows));
    }
    // Follows mShown, which is what the button loads, and not the rows of the table.
    mBtnLoad->setEnabled(!mShown.empty());
}

void TFmFit::showObjective()
{
    if (mTrace.generations().empty())
        mObjectiveChart->showWaiting("No generation has been told yet.");
    else if (sampler())
        mObjectiveChart->showLogLikelihood(mTrace);
    else
        mObjectiveChart->showObjective(mTrace);
}

void TFmFit::showDraws()
{
    const auto* dream = dynamic_cast<const DreamSearch*>(&mGenerations->search());
    // Fits without a sampler leave here; they have neither chains nor a draws page.
    if (!dream || !mDraws)
        return;
    const DreamZs& chains = dream->sampler();
    QStringList headings{"Chain", "Generation"};
    // One column for each factor, between the two texts and the two log densities. The rows below
    // are put together in the same order.
    for (const FactorPrior& factor : mShape.factors)
        headings << qText(factor.name);
    headings << "Log-likelihood" << "Log-prior";
    std::vector<FitNumbersRow> rows;
    if (chains.generation() > 0) {
        const std::size_t count = chains.chainCount();
        // The samples lie generation by generation, with one for each chain. With 3 chains and a
        // half at generation 50 the loop starts at index 150; index 152 is then chain 152 % 3 + 1
        // = 3 of generation 152 / 3 = 50.
        for (std::size_t i = halfOfTheChains(chains) * count; i < chains.samples().size(); ++i) {
            const ChainSample& sample = chains.samples()[i];
            FitNumbersRow row;
            row.texts << QString::number(i % count + 1) << QString::number(i / count);
            row.numbers = sample.x;
            row.numbers.push_back(sample.logLikelihood);
            row.numbers.push_back(sample.logPrior);
            rows.push_back(std::move(row));
        }
    }
    mDraws->setTable(headings, std::move(rows));
}

// --- the runs at the values

bool TFmFit::showsRuns() const
{
    return mTabs->currentWidget() == mStatisticsPage || mTabs->currentWidget() == mSimulatedPage;
}

// mRunsAtProgress counts generations for a sampler and evaluations otherwise. It belongs to the
// runs last made, so the caption stays true of the shown statistics after the fit has moved on.
QString TFmFit::valuesCaption() const
{
    if (sampler())
        return QString("At the posterior medians after %1 generations.")
            .arg(mRunsAtProgress);
    return QString("At the best values after %1 evaluations.").arg(mRunsAtProgress);
}

void TFmFit::refreshRuns()
{
    // While the fit goes on, its values keep changing, so runs are made just for a page in view.
    // After the end they are made once, whichever page is shown.
    if (showsRuns() || mGenerations->search().ended())
        showAtValues();
}

// Makes the model runs at mShown and fills both the statistics and the simulated page from them.
// mRunsAt remembers the values used, so calling it again at the same values costs nothing.
void TFmFit::showAtValues()
{
    // Empty values do not count as done, so the captions saying that there is nothing yet are
    // still written.
    if (mShown == mRunsAt && !mRunsAt.empty())
        return;
    // The runs take the model's globals for a while; a run of the main window has them now.
    if (mModelBusy && mModelBusy() && !mShown.empty()) {
        // Returns before mRunsAt is set, so the next call tries these values again.
        const QString waiting("A run is in progress in the main window: these are made when it has ended.");
        mLblStatistics->setText(waiting);
        mLblSimulated->setText(waiting);
        return;
    }
    // Set before the runs, so that a failure counts as done: values whose runs throw are not tried
    // again at each refresh, but once the fit shows others.
    mRunsAt = mShown;
    const GenerationalSearch& search = mGenerations->search();
    const auto* dream = dynamic_cast<const DreamSearch*>(&search);
    mRunsAtProgress = dream ? dream->sampler().generation() : search.evaluations();
    // Emptied first, so that after a failure the table is blank rather than holding statistics of
    // earlier values under the new caption.
    mStatistics.clear();
    std::vector<SimulatedAndMeasuredPlot> plots;
    QString caption;
    if (mShown.empty()) {
        caption = dream ? "No posterior yet: the chains have made no generation." : "No evaluation has ended yet.";
    } else {
        try {
            FitAtValues at = fitAtValues(mFolder, mShown);
            mStatistics = std::move(at.statistics);
            plots = std::move(at.plots);
            caption = valuesCaption();
        } catch (const std::exception& error) {
            // The caption still names the values, and the reason for the failure follows it.
            caption = valuesCaption() + " " + qText(error.what());
        }
    }
    // Two texts and nine numbers make up a row, in the order of the eleven headings below.
    std::vector<FitNumbersRow> rows;
    for (const FitStatisticsRow& row : mStatistics) {
        const FitStatistics& s = row.statistics;
        rows.push_back({{qText(row.treatment), qText(row.state)},
                        {static_cast<double>(s.n), s.rmse, s.bias, s.nse, s.kge.kge, s.kge.r, s.kge.alpha, s.kge.beta, s.r2}});
    }
    mStatisticsModel->setTable({"Treatment", "State", "n", "RMSE", "Bias", "NSE", "KGE", "r", "Alpha", "Beta", "R²"},
                               std::move(rows));
    mLblStatistics->setText(caption + (mStatistics.empty() ? QString()
                                                          : QString("  Every measurement compared; \"all\" is a "
                                                                    "state over every treatment.")));
    mLblSimulated->setText(caption);
    // Called with no plots as well, after a failure or without values, so the chart does not keep
    // those of an earlier run.
    mSimulatedChart->showPlots(plots);
}

// --- loading into the model

void TFmFit::withdrawLoadIntoOstrel()
{
    // The flag is needed besides the hiding: a double click in the draws table still leads to
    // requestLoad(), which stops at it.
    mLoadOffered = false;
    // Found by name because the draws button is not kept in a field. A fit without a sampler has
    // no such button, and findChild then gives null.
    for (const char* name : {"BtnLoadIntoOstrel", "BtnLoadDraw"})
        if (auto* button = findChild<QPushButton*>(name))
            button->hide();
    if (auto* item = findChild<QAction*>("MILoadIntoOstrel"))
        item->setVisible(false);
}

// The one way to the model for the values shown and for single draws. It turns them into pairs of
// symbol and value and sends them out as a signal; the window does not touch the model here.
void TFmFit::requestLoad(const std::vector<double>& values, const QString& what)
{
    if (!mLoadOffered)
        return;
    if (values.empty()) {
        mDialogs.showMessage(MessageKind::Information, "The fit has no values to load yet.", MessageButtons::Ok);
        return;
    }
    // The fitted errors are no parameters of the model.
    QStringList symbols;
    QVector<double> parameters;
    // values[i] belongs to ranges()[i], and what comes after the last range is left out. With 5
    // ranges and 7 values the last two stay behind. A draw's log-likelihood and log-prior, at the
    // end of its numbers, drop out the same way.
    for (std::size_t i = 0; i < mFolder.ranges().size() && i < values.size(); ++i) {
        symbols << qText(mFolder.ranges()[i].symbol);
        parameters << values[i];
    }
    // Set before the signal, so it already describes the new values while the connected slots run.
    mLoadedWhat = what;
    emit loadIntoOstrelRequested(symbols, parameters);
    statusBar()->showMessage("Put into the model: " + what + ".", kMessageMs);
}

void TFmFit::loadIntoOstrel()
{
    requestLoad(mShown, sampler() ? "the fit's posterior median" : "the fit's best point");
}

void TFmFit::loadDrawIntoOstrel(int row)
{
    // Without draws there is nothing to load, and a row outside the table is ignored.
    if (!mDraws || row < 0 || row >= mDraws->rowCount())
        return;
    const FitNumbersRow& draw = mDraws->row(row);
    // texts holds the chain and then the generation, as showDraws() fills them. The numbers go on
    // whole; requestLoad() cuts them to the model's parameters.
    requestLoad(draw.numbers, QString("the fit's draw of chain %1, generation %2").arg(draw.texts[0], draw.texts[1]));
}

// --- commands

QCustomPlot* TFmFit::shownChart()
{
    // Known pages are tested first, by identity, then added views by type. The order matters for
    // the chains' views, which are a QTabWidget themselves and would otherwise be taken for plain
    // tabs of charts.
    QWidget* shown = mTabs->currentWidget();
    if (shown == mObjectiveChart)
        return mObjectiveChart;
    if (shown == mSimulatedPage)
        return mSimulatedChart;
    // The chains' views hold their charts in pages of their own.
    if (mDreamViews && shown == mDreamViews)
        return mDreamViews->shownChart();
    // A view added from elsewhere: a chart, or tabs of charts.
    if (auto* chart = qobject_cast<QCustomPlot*>(shown))
        return chart;
    // The cast also gives null for a page that is no chart and for tabs without a page.
    if (auto* tabs = qobject_cast<QTabWidget*>(shown))
        return qobject_cast<QCustomPlot*>(tabs->currentWidget());
    // The pages of tables end here; the null is what turns the chart commands off.
    return nullptr;
}

void TFmFit::MIPrintChartClick()
{
    if (QCustomPlot* chart = shownChart())
        printChartAsked(*chart, mDialogs, windowTitle());
}

void TFmFit::MISaveChartAsClick()
{
    if (QCustomPlot* chart = shownChart())
        saveChartAsked(*chart, mDialogs);
}

void TFmFit::MIExportValuesClick()
{
    if (sampler()) {
        exportTableAsked(mDialogs, "Export Posterior As CSV", posteriorSummaryCsv(mPosterior));
        return;
    }
    const std::vector<double>& best = mGenerations->search().best();
    if (best.empty()) {
        mDialogs.showMessage(MessageKind::Information, "The fit has no values to export yet.", MessageButtons::Ok);
        return;
    }
    exportTableAsked(mDialogs, "Export Best Values As CSV", fitCsv(mFolder.ranges(), best));
}

void TFmFit::MIExportStatisticsClick()
{
    // The statistics page may not have been looked at yet, so the runs are made now if they are
    // missing or belong to older values. This can still leave nothing to export, for instance
    // before the first evaluation has ended.
    showAtValues();
    if (mStatistics.empty()) {
        mDialogs.showMessage(MessageKind::Information, "There are no statistics to export yet.", MessageButtons::Ok);
        return;
    }
    exportTableAsked(mDialogs, "Export Statistics As CSV", fitStatisticsCsv(mStatistics));
}

} // namespace kestrin
