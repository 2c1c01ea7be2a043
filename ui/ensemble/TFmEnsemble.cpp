// SPDX-License-Identifier: GPL-3.0-or-later
// The ensemble window.
#include "ui/ensemble/TFmEnsemble.h"

#include "ensemble/Measure.h"
#include "ensemble/MembersToRun.h"
#include "files/FileError.h"
#include "ui/display/ChartFileCommands.h"
#include "ui/ensemble/BandsChart.h"
#include "ui/ensemble/IndicesChart.h"
#include "ui/ensemble/MemberTableModel.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/MenuItems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace kestrin {

namespace {

// Members whose series are read between two looks at the user's input.
constexpr std::size_t kSeriesSlice = 200;
// Notifications of a changed folder come in bursts as workers rename their results into it.
constexpr int kSoonRefreshMs = 300;
// Shared file systems (a cluster's) may send no notification at all.
constexpr int kSlowRefreshMs = 5000;
// A message in the status line gives the failures' count back after a while.
constexpr int kMessageMs = 10000;

// The program's strings are std::string and Qt's are QString; fromStdString reads the bytes as
// UTF-8.
QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// The folder is loaded in the initializer list because the members, the controls and the watched
// path below are all taken from it. The body's order matters too: controls and menus come first,
// then the timers and the watcher, and last the calls that use them.
TFmEnsemble::TFmEnsemble(const QString& folder, DialogService& dialogs, QWidget* parent)
    : QMainWindow(parent), mDialogs(dialogs), mFolder(loadEnsembleFolder(folder.toStdString()))
{
    setObjectName("TFmEnsemble");
    setWindowFlag(Qt::Window); // a window of its own over the one that opened it
    setWindowTitle("Ensemble: " + folder);
    resize(1100, 760);
    // Made before buildControls, which hands it to the table model.
    mMembers = std::make_unique<EnsembleMembers>(mFolder);
    buildControls();
    buildMenus();

    // Single shot with no wait: readSeriesSlice starts it again while members are queued, so the
    // event loop handles the user's input between slices.
    mSeriesTimer = new QTimer(this);
    mSeriesTimer->setSingleShot(true);
    connect(mSeriesTimer, &QTimer::timeout, this, [this] { readSeriesSlice(); });
    mSoonRefresh = new QTimer(this);
    mSoonRefresh->setSingleShot(true);
    mSoonRefresh->setInterval(kSoonRefreshMs);
    connect(mSoonRefresh, &QTimer::timeout, this, [this] { refresh(); });
    // Repeats by itself, but refresh restarts it as well, so it fires only after a full interval
    // without any look at the folder.
    mSlowRefresh = new QTimer(this);
    mSlowRefresh->setInterval(kSlowRefreshMs);
    connect(mSlowRefresh, &QTimer::timeout, this, [this] { refresh(); });
    mWatcher = new QFileSystemWatcher(this);
    // Watching the directory tells of files added, removed or renamed in it. Text appended to a
    // file in it is noticed only by watching that file, which watchRecordFiles sees to.
    mWatcher->addPath(qText(mFolder.file("results")));
    // The first notification of a burst starts the wait; later ones must not put it off, or
    // results arriving faster than the wait would never be shown.
    const auto soon = [this] {
        if (!mSoonRefresh->isActive())
            mSoonRefresh->start();
    };
    connect(mWatcher, &QFileSystemWatcher::directoryChanged, this, soon);
    connect(mWatcher, &QFileSystemWatcher::fileChanged, this, soon); // a worker appended to its record file

    // A series is chosen before the first refresh so that the members found there have a
    // SeriesValues to be read into; startReadingSeries drops what it is given while there is none.
    chooseSeries(0);
    refresh();
}

TFmEnsemble::~TFmEnsemble() = default;

void TFmEnsemble::buildControls()
{
    const EnsembleSetup& setup = mFolder.setup();
    mCbMeasure = new QComboBox;
    mCbMeasure->setObjectName("CbMeasure");
    // Added in the setup's order, so that an index in the box is also the index of the measure
    // that chooseMeasure takes. The series box below keeps the same rule.
    for (const std::string& measure : setup.measures)
        mCbMeasure->addItem(qText(measure));
    mCbSeries = new QComboBox;
    mCbSeries->setObjectName("CbSeries");
    for (const std::string& symbol : setup.series) {
        const VariableLabel label = variableLabel(symbol);
        // A variable whose name is just its symbol is shown once; otherwise symbol A with name B
        // reads "A: B".
        mCbSeries->addItem(label.name == symbol ? qText(symbol) : qText(symbol + ": " + label.name));
    }
    mCkShowAll = new QCheckBox("Show &all");
    mCkShowAll->setObjectName("CkShowAll");
    mCkShowAll->setToolTip(QString("Show every parameter, not only the %1 that matter most").arg(IndicesChart::topCount));
    mProgressBar = new QProgressBar;
    mProgressBar->setObjectName("PbMembers");
    mProgressBar->setRange(0, static_cast<int>(mFolder.memberCount()));
    mProgressBar->setTextVisible(false);
    mProgressBar->setMaximumWidth(180);
    mLblProgress = new QLabel;
    mLblProgress->setObjectName("LblProgress");
    // activated comes only from the user's choice, not from setCurrentIndex, so chooseMeasure and
    // chooseSeries can set their boxes without being called again.
    connect(mCbMeasure, &QComboBox::activated, this, [this](int index) { chooseMeasure(index); });
    connect(mCbSeries, &QComboBox::activated, this, [this](int index) { chooseSeries(index); });
    connect(mCkShowAll, &QCheckBox::toggled, this, [this](bool on) { setShowAll(on); });

    auto* measureLabel = new QLabel("&Measure");
    measureLabel->setBuddy(mCbMeasure);
    auto* seriesLabel = new QLabel("&Series");
    seriesLabel->setBuddy(mCbSeries);
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(8, 6, 8, 4);
    controls->setSpacing(6);
    controls->addWidget(measureLabel);
    controls->addWidget(mCbMeasure);
    controls->addSpacing(12);
    controls->addWidget(seriesLabel);
    controls->addWidget(mCbSeries);
    controls->addSpacing(12);
    controls->addWidget(mCkShowAll);
    controls->addStretch(1);
    controls->addWidget(mLblProgress);
    controls->addWidget(mProgressBar);

    mIndicesChart = new IndicesChart;
    mBandsChart = new BandsChart;
    mModel = new MemberTableModel(mFolder, *mMembers, this);
    mSorted = new QSortFilterProxyModel(this);
    mSorted->setSourceModel(mModel);
    // Displayed text would be compared as text, where "10" comes before "9"; the proxy compares
    // what the model gives for UserRole instead.
    mSorted->setSortRole(Qt::UserRole);
    mTable = new QTableView;
    mTable->setObjectName("GrMembers");
    mTable->setModel(mSorted);
    mTable->setSortingEnabled(true);
    mTable->sortByColumn(0, Qt::AscendingOrder);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->verticalHeader()->setVisible(false);
    mTable->verticalHeader()->setDefaultSectionSize(mTable->fontMetrics().height() + 6);
    mTable->horizontalHeader()->setDefaultSectionSize(90);
    // Wide enough for each heading ("Cf:mean@366-730"); the values are narrower.
    for (int column = 0; column < mModel->columnCount(); ++column) {
        const QString heading = mModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // The 24 pixels leave room around the text. A heading 130 pixels wide gets a section of
        // 154, while one of 40 keeps the least width, 90.
        const int width = mTable->horizontalHeader()->fontMetrics().horizontalAdvance(heading) + 24;
        mTable->horizontalHeader()->resizeSection(column, std::max(90, width));
    }
    mTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { showMembersMenu(at); });
    // A double click draws the member over the bands, or takes it away.
    connect(mTable, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The index belongs to the sorted view, whose rows move with the sort order, so it is
        // mapped back to the model's row before the member is looked up.
        const std::size_t member = MemberTableModel::memberOfRow(mSorted->mapToSource(index).row());
        pickMember(member, mPicked.count(member) == 0);
        // Asked again after pickMember has changed the set: the Bands page comes forward when the
        // member was added, not when it was taken away.
        if (mPicked.count(member) != 0)
            mTabs->setCurrentWidget(mBandsChart);
    });

    mTabs = new QTabWidget;
    mTabs->setObjectName("PcEnsemble");
    mTabs->addTab(mIndicesChart, "&Indices");
    mTabs->addTab(mBandsChart, "&Bands");
    mTabs->addTab(mTable, "M&embers");
    // Connected after the pages are added, because adding the first page already emits
    // currentChanged, and the notes label and the two menu items used here do not exist yet at
    // that point.
    connect(mTabs, &QTabWidget::currentChanged, this, [this] {
        mLblIndexNotes->setVisible(mTabs->currentWidget() == mIndicesChart && !mLblIndexNotes->text().isEmpty());
        // The members page is not a chart, so printing and saving are disabled while it is in
        // front.
        const bool chart = shownChart() != nullptr;
        mMIPrintChart->setEnabled(chart);
        mMISaveChart->setEnabled(chart);
    });

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(controls);
    layout->addWidget(mTabs, 1);
    mLblIndexNotes = new QLabel;
    mLblIndexNotes->setObjectName("LblIndexNotes");
    mLblIndexNotes->setWordWrap(true);
    mLblIndexNotes->setContentsMargins(8, 4, 8, 4);
    mLblIndexNotes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden until showIndexNotes has something to say, so that an empty label takes no room under
    // the pages.
    mLblIndexNotes->hide();
    layout->addWidget(mLblIndexNotes);
    setCentralWidget(central);
    mLblFailures = new QLabel;
    mLblFailures->setObjectName("LblFailures");
    statusBar()->addWidget(mLblFailures, 1);
}

void TFmEnsemble::buildMenus()
{
    QMenu* window = menuBar()->addMenu("&Window");
    addMenuItem(this, window, "Export &Members As CSV...", "MIExportMembers", [this] { MIExportMembersClick(); });
    addMenuItem(this, window, "Export &Indices As CSV...", "MIExportIndices", [this] { MIExportIndicesClick(); });
    addMenuItem(this, window, "Export &Bands As CSV...", "MIExportBands", [this] { MIExportBandsClick(); });
    window->addSeparator();
    addMenuItem(this, window, "&Refresh", "MIRefresh", [this] { refresh(); })->setShortcut(QKeySequence(Qt::Key_F5));
    window->addSeparator();
    addMenuItem(this, window, "&Close", "MIClose", [this] { close(); });
    QMenu* chart = menuBar()->addMenu("&Chart");
    // Kept as members because the page change handler enables and disables them. They start
    // enabled, which fits the Indices chart shown first.
    mMIPrintChart = addMenuItem(this, chart, "&Print", "MIPrintChart", [this] { MIPrintChartClick(); });
    mMISaveChart = addMenuItem(this, chart, "Save Chart &As...", "MISaveChartAs", [this] { MISaveChartAsClick(); });
}

// --- following the folder

void TFmEnsemble::refresh()
{
    // Stays empty when the look fails. The steps below still run then, so the next look is
    // scheduled and the progress shown is that of the members already known.
    std::vector<std::size_t> arrived;
    try {
        arrived = mMembers->refresh();
    } catch (const std::exception& error) {
        statusBar()->showMessage(qText(error.what()), kMessageMs);
    }
    // Starting a running timer begins its interval again, so a look prompted by a notification or
    // by F5 also puts off the next slow one.
    mSlowRefresh->start();
    // Repeated at every look, because a worker may have begun a new record file since the last
    // one.
    watchRecordFiles();
    // Shown where it is seen without stopping the user at every look.
    if (const auto& unreadable = mMembers->unreadable(); !unreadable.empty())
        statusBar()->showMessage(QString("%1 results cannot be read (counted as missing): %2")
                                     .arg(unreadable.size())
                                     .arg(qText(unreadable.begin()->second)),
                                 kMessageMs);
    if (!arrived.empty()) {
        mModel->membersArrived(arrived);
        // Indices are computed over the members' results, so newly arrived ones make those of
        // every measure stale, along with the notes on what was dropped. The chosen measure is
        // computed again at once, the others when they are next asked for.
        mIndices.clear();
        mDropped.clear();
        showIndices();
        // Only the arrivals are queued; the series values read before stay in mSeriesValues and
        // are added to.
        startReadingSeries(arrived);
    } else if (mIndices.empty()) {
        // Nothing new and nothing computed, as in a folder without results: the chart still has to
        // say what it is waiting for, or why the analysis was refused.
        showIndices();
    }
    showProgress();
}

void TFmEnsemble::watchRecordFiles()
{
    const QDir results(qText(mFolder.file("results")));
    // Paths are compared in the form results.filePath gives, the same form they were added in. The
    // watcher forgets a file that is deleted or renamed, so one that comes back under its name is
    // added again here.
    const QStringList watched = mWatcher->files();
    QStringList added;
    for (const QString& name : results.entryList({"*.rec"}, QDir::Files))
        if (!watched.contains(results.filePath(name)))
            added.push_back(results.filePath(name));
    if (!added.isEmpty())
        mWatcher->addPaths(added);
}

void TFmEnsemble::showProgress()
{
    const EnsembleProgress& progress = mMembers->progress();
    const std::size_t count = mMembers->count();
    // A failed member counts as finished: of 100 members with 90 done, 4 failed and 6 missing, the
    // bar stands at 94.
    mProgressBar->setValue(static_cast<int>(count - progress.missing));
    mLblProgress->setText(QString("%1 members: %2 done, %3 failed, %4 missing")
                              .arg(count)
                              .arg(progress.done)
                              .arg(progress.failed)
                              .arg(progress.missing));
    showFailures();
}

void TFmEnsemble::showFailures()
{
    QStringList lines;
    for (const std::string& line : mMembers->failureLines())
        lines << qText(line);
    QString text = lines.empty() ? QString("No member failed.") : "Failed: " + lines.join("; ");
    // What the chosen measure's indices lost to the failures.
    if (const auto dropped = mDropped.find(mMeasure); dropped != mDropped.end()) {
        // The status line has room for the note's first line only, with a closing colon turned
        // into a full stop: "A:" followed by "B" on the next line gives "A." The whole note goes
        // into the tooltip.
        QString first = dropped->second.section('\n', 0, 0);
        if (first.endsWith(':'))
            first.chop(1);
        text += "  " + first + ".";
        lines << dropped->second;
    }
    mLblFailures->setText(text);
    mLblFailures->setToolTip(lines.join("\n"));
}

// --- indices

const MeasureIndices* TFmEnsemble::indicesOf(std::size_t measure, QString& why)
{
    // The result points into the cache, so it must not be kept past the next refresh, which may
    // clear it.
    if (const auto found = mIndices.find(measure); found != mIndices.end())
        return &found->second;
    const EnsembleProgress& progress = mMembers->progress();
    // One missing member is enough to wait. Failed members are not missing; what they cost the
    // analysis is left to indicesOfMeasure and its notes.
    if (progress.missing > 0) {
        why = QString("Waiting for members: %1 of %2 have no result yet.").arg(progress.missing).arg(mMembers->count());
        return nullptr;
    }
    try {
        std::vector<std::string> notes;
        MeasureIndices indices = indicesOfMeasure(mFolder, mMembers->heads(), measure, notes);
        // Kept under the measure, beside its indices, because a later call answered from the cache
        // produces no notes. Only the first note is kept.
        if (!notes.empty())
            mDropped[measure] = qText(notes.front());
        return &mIndices.emplace(measure, std::move(indices)).first->second;
    } catch (const AnalysisRefused& refusal) {
        // A refusal is passed on as the text to show and is not cached, so the next call tries the
        // analysis again. Other exceptions are not caught here.
        why = qText(refusal.what());
        return nullptr;
    }
}

void TFmEnsemble::showIndices()
{
    const EnsembleSetup& setup = mFolder.setup();
    if (setup.measures.empty()) {
        mIndicesChart->showWaiting("The ensemble keeps no measures.");
        return;
    }
    const EnsembleMethod method = setup.method;
    QString why;
    const MeasureIndices* indices = indicesOf(mMeasure, why);
    if (!indices) {
        mIndicesChart->showWaiting(why);
        // Null empties and hides the notes, which would otherwise still describe the indices shown
        // before.
        showIndexNotes(nullptr);
        return;
    }
    mIndicesChart->showIndices(method, *indices, mShowAll);
    showIndexNotes(indices);
    // indicesOf may just have recorded a dropped note for this measure, and the status line shows
    // it beside the failures.
    showFailures();
}

void TFmEnsemble::showIndexNotes(const MeasureIndices* indices)
{
    // What the analysis says beside its indices: the blocks it dropped, and the second-order
    // indices, which the chart has no room for.
    QStringList notes;
    if (const auto dropped = mDropped.find(mMeasure); indices && dropped != mDropped.end()) {
        QString first = dropped->second.section('\n', 0, 0);
        if (first.endsWith(':'))
            first.chop(1);
        notes << first + ".";
    }
    if (indices) {
        // Pointers are sorted rather than the indices themselves, which belong to the cache and
        // keep their order for the chart and the export.
        std::vector<const SensitivityIndex*> pairs;
        for (const SensitivityIndex& index : indices->indices)
            if (index.index == "S2")
                pairs.push_back(&index);
        // Largest value first, by signed value: 0.2 comes before 0.1, and -0.3 after both.
        std::sort(pairs.begin(), pairs.end(),
                  [](const SensitivityIndex* a, const SensitivityIndex* b) { return a->value > b->value; });
        constexpr std::size_t shownAtMost = 5;
        QStringList shown;
        // With 7 pairs the loop stops after 5 and the note says "the largest 5 of 7"; with 3 it
        // shows all of them. Each is followed by its low and high bounds in brackets.
        for (std::size_t i = 0; i < pairs.size() && i < shownAtMost; ++i)
            shown << QString("%1 %2 (%3 to %4)")
                         .arg(qText(pairs[i]->factor))
                         .arg(QString::number(pairs[i]->value, 'g', 3))
                         .arg(QString::number(pairs[i]->low, 'g', 3))
                         .arg(QString::number(pairs[i]->high, 'g', 3));
        if (!shown.empty())
            notes << QString("Second-order indices (S2), the largest %1 of %2: %3")
                         .arg(shown.size())
                         .arg(pairs.size())
                         .arg(shown.join(", "));
    }
    mLblIndexNotes->setText(notes.join("\n"));
    // The page change handler applies the same condition, so the notes appear when the user comes
    // back to the Indices page.
    mLblIndexNotes->setVisible(!notes.empty() && mTabs->currentWidget() == mIndicesChart);
}

void TFmEnsemble::chooseMeasure(int measure)
{
    mMeasure = static_cast<std::size_t>(measure);
    mCbMeasure->setCurrentIndex(measure);
    showIndices();
    // Needed even though showIndices can call it: that call is skipped when there are no indices,
    // and the status line would keep the previous measure's note.
    showFailures();
}

void TFmEnsemble::setShowAll(bool showAll)
{
    mShowAll = showAll;
    // When called from code with a new value, this emits toggled and comes back here once; the box
    // is then already set, so nothing more is emitted.
    mCkShowAll->setChecked(showAll);
    showIndices();
}

// --- bands

void TFmEnsemble::chooseSeries(int series)
{
    // Without series mSeriesValues stays null, which is how startReadingSeries knows to do
    // nothing.
    if (mFolder.setup().series.empty()) {
        mBandsChart->showWaiting("The ensemble keeps no series.");
        return;
    }
    mSeries = static_cast<std::size_t>(series);
    mCbSeries->setCurrentIndex(series);
    mSeriesValues = std::make_unique<SeriesValues>(mFolder, mSeries);
    // Members still waiting for the previous series are dropped, because the loop below queues
    // every finished member afresh and they would be added twice.
    mSeriesQueue.clear();
    std::vector<std::size_t> finished;
    // Members are numbered from 1. One without a head has no result yet and will come through
    // refresh when it arrives.
    for (std::size_t m = 1; m <= mMembers->count(); ++m)
        if (mMembers->head(m) && mMembers->head(m)->ok)
            finished.push_back(m);
    startReadingSeries(finished);
    // The base run and the picked members follow the new series at once, without waiting for the
    // bands to be read.
    showBaseAndPicked();
}

void TFmEnsemble::startReadingSeries(const std::vector<std::size_t>& members)
{
    if (!mSeriesValues)
        return;
    // Every member passed must have a head, since it is read unchecked; members that failed are
    // left out of the bands.
    for (std::size_t member : members)
        if (mMembers->head(member)->ok)
            mSeriesQueue.push_back(member);
    // Nothing to read: the waiting text is shown only if no member was read before, so that bands
    // already drawn are not replaced by it.
    if (mSeriesQueue.empty()) {
        if (mSeriesValues->memberCount() == 0)
            mBandsChart->showWaiting("Waiting for members that ran to their end.");
        return;
    }
    mSeriesTimer->start(0);
}

void TFmEnsemble::readSeriesSlice()
{
    try {
        // With 450 members queued, three calls read 200, 200 and 50; after the first the chart
        // says 250 to go.
        for (std::size_t i = 0; i < kSeriesSlice && !mSeriesQueue.empty(); ++i) {
            // Taken off the queue only after it was added, so a throw leaves it in front; the
            // handler therefore empties the queue, or the same member would be tried without end.
            mSeriesValues->add(mSeriesQueue.front());
            mSeriesQueue.pop_front();
        }
    } catch (const std::exception& error) {
        mSeriesQueue.clear();
        statusBar()->showMessage(qText(error.what()), kMessageMs);
    }
    if (!mSeriesQueue.empty()) {
        mBandsChart->showWaiting(QString("Reading the members' series: %1 read, %2 to go.")
                                     .arg(mSeriesValues->memberCount())
                                     .arg(mSeriesQueue.size()));
        mSeriesTimer->start(0);
        return;
    }
    // Reached when the queue is empty, also after a failure, in which case the bands cover the
    // members read until then.
    showBands();
}

void TFmEnsemble::finishReadingSeries()
{
    // Ends because each pass either takes members off the queue or, on an error, empties it. The
    // last pass draws the bands.
    while (!mSeriesQueue.empty())
        readSeriesSlice();
    // A pass that leaves members queued starts the timer; a shot still pending would only build
    // the same bands again.
    mSeriesTimer->stop();
}

void TFmEnsemble::showBands()
{
    // Kept as a member because the CSV export writes these bands.
    mBands = mSeriesValues->bands();
    mBandsChart->showBands(mBands, mFolder.setup().series[mSeries]);
    showBaseAndPicked();
}

void TFmEnsemble::setBaseRun(const BaseRunSeries& run)
{
    mBaseRun = run;
    showBaseAndPicked();
}

void TFmEnsemble::pickMember(std::size_t member, bool picked)
{
    // Adding a member already picked, or removing one that is not, changes nothing, so callers
    // need not check first.
    if (picked)
        mPicked.insert(member);
    else
        mPicked.erase(member);
    showBaseAndPicked();
}

void TFmEnsemble::showBaseAndPicked()
{
    // There is no series to index below when the ensemble keeps none.
    if (mFolder.setup().series.empty())
        return;
    const std::string& symbol = mFolder.setup().series[mSeries];
    std::vector<double> baseValues;
    if (mBaseRun) {
        // The base run's columns are found by symbol, not by position, as they need not be in the
        // ensemble's order. Both sizes bound the loop in case there are fewer columns than
        // symbols.
        for (std::size_t c = 0; c < mBaseRun->symbols.size() && c < mBaseRun->columns.size(); ++c)
            if (mBaseRun->symbols[c] == symbol)
                baseValues = mBaseRun->columns[c];
    }
    // When the base run lacks this series its times are left out too, so that times and values are
    // empty together.
    mBandsChart->setBaseRun(baseValues.empty() ? std::vector<double>{} : mBaseRun->times, baseValues,
                            mBaseRun ? qText(mBaseRun->label) : QString());
    std::vector<std::pair<std::size_t, std::vector<double>>> picked;
    for (std::size_t member : mPicked) {
        // A failed member is drawn up to where it stopped.
        std::optional<MemberSeries> series;
        // A member whose series cannot be read is left out of this drawing but stays picked, so it
        // is tried again the next time, when its file may be there.
        try {
            series = loadMemberSeries(mFolder, member, mSeries);
        } catch (const EFileError&) {
        }
        if (series)
            picked.emplace_back(member, std::move(series->values));
    }
    mBandsChart->setPickedMembers(picked);
}

// --- members

void TFmEnsemble::showMembersMenu(const QPoint& at)
{
    const QModelIndex index = mTable->indexAt(at);
    if (!index.isValid())
        return;
    const std::size_t member = MemberTableModel::memberOfRow(mSorted->mapToSource(index).row());
    QMenu menu(this);
    QAction* load = menu.addAction("&Load into Ostrel");
    load->setObjectName("MILoadIntoOstrel");
    QAction* pick = menu.addAction("&Show in Bands");
    pick->setObjectName("MIShowInBands");
    pick->setCheckable(true);
    pick->setChecked(mPicked.count(member) != 0);
    // The position is in the viewport's coordinates, below the header, so the viewport maps it to
    // the screen. Closing the menu without a choice gives null, which matches neither action.
    QAction* chosen = menu.exec(mTable->viewport()->mapToGlobal(at));
    if (chosen == load)
        loadIntoOstrel(member);
    else if (chosen == pick)
        pickMember(member, pick->isChecked());
}

void TFmEnsemble::loadIntoOstrel(std::size_t member)
{
    QStringList symbols;
    QVector<double> values;
    // Members count from 1 and rows from 0, so member 1 is row 0. The row's columns are in the
    // order of the ranges, which keeps symbols and values paired by position.
    const auto row = mFolder.values().row(member - 1);
    for (std::size_t c = 0; c < mFolder.ranges().size(); ++c) {
        symbols << qText(mFolder.ranges()[c].symbol);
        values << row[c];
    }
    // This window changes no model itself; it hands the member, symbols and values to whatever is
    // connected to the signal.
    emit loadIntoOstrelRequested(member, symbols, values);
    statusBar()->showMessage(QString("Member %1's parameter values were put into the model.").arg(member), kMessageMs);
}

// --- commands

QCustomPlot* TFmEnsemble::shownChart()
{
    QWidget* shown = mTabs->currentWidget();
    if (shown == mIndicesChart)
        return mIndicesChart;
    if (shown == mBandsChart)
        return mBandsChart;
    // Null on the members page; both callers check for it.
    return nullptr;
}

void TFmEnsemble::MIPrintChartClick()
{
    if (QCustomPlot* chart = shownChart())
        printChartAsked(*chart, mDialogs, windowTitle());
}

void TFmEnsemble::MISaveChartAsClick()
{
    if (QCustomPlot* chart = shownChart())
        saveChartAsked(*chart, mDialogs);
}

void TFmEnsemble::MIExportMembersClick()
{
    // Written from the members' heads and not from the table, so the sort order on the screen has
    // no effect on the file.
    exportTableAsked(mDialogs, "Export Members As CSV", formatMembersTable(mFolder, mMembers->heads()));
}

void TFmEnsemble::MIExportIndicesClick()
{
    AnalysisSummary summary;
    for (std::size_t k = 0; k < mFolder.setup().measures.size(); ++k) {
        QString why;
        // Goes over every measure, not just the one shown, computing those not yet cached. A
        // measure without indices is left out and its reason is not shown; the message below
        // appears only if none has any.
        if (const MeasureIndices* indices = indicesOf(k, why))
            summary.measures.push_back(*indices);
    }
    if (summary.measures.empty()) {
        mDialogs.showMessage(MessageKind::Information, "There are no indices to export yet.", MessageButtons::Ok);
        return;
    }
    exportTableAsked(mDialogs, "Export Indices As CSV", formatIndicesTable(mFolder.setup(), summary));
}

void TFmEnsemble::MIExportBandsClick()
{
    // mBands dates from the last finished reading, so members still queued are read first, without
    // returning to the event loop, for the export to include them.
    finishReadingSeries();
    exportTableAsked(mDialogs, "Export Bands As CSV", formatBandsTable(mBands));
}

} // namespace kestrin
