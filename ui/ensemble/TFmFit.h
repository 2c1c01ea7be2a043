// SPDX-License-Identifier: GPL-3.0-or-later
// The window of a fit's folder: where the fit stands, its best values (an optimiser's) or
// posterior (a sampler's), the fit statistics and the measured states over time at those values,
// and the objective over the evaluations. It follows the folder while the fit runs, reading the
// search's state and the generations told since it last looked, and never writes into it.
#pragma once

#include "ensemble/FitAtValues.h"
#include "ensemble/FitFolder.h"
#include "ensemble/FitGenerations.h"
#include "ensemble/FitObjectiveTrace.h"
#include "fitting/PosteriorSummary.h"

#include <QMainWindow>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCustomPlot;
class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace kestrin {

class DialogService;
class DreamViews;
class FitNumbersModel;
class FitObjectiveChart;
class SimulatedMeasuredChart;

class TFmFit final : public QMainWindow {
    Q_OBJECT
public:
    // Opens the fit in `folder` and reads what it holds so far. Throws std::runtime_error for a
    // folder without a fit's set-up, and EFileError for one whose files cannot be read or were
    // changed after it was made; the caller reports it. The model must be started; its globals
    // are as they were afterwards.
    TFmFit(const QString& folder, DialogService& dialogs, QWidget* parent = nullptr);
    ~TFmFit() override;

    // Reads the generations told since the last look, and shows them; nothing is read when the
    // search's state has not changed.
    void refresh();
    // Says whether a run elsewhere in the process has the model's globals now; the runs at the
    // values wait until it has ended. None is asked by default.
    void setModelBusy(std::function<bool()> busy) { mModelBusy = std::move(busy); }
    // A view built elsewhere, as one more tab.
    void addView(QWidget* view, const QString& title);
    // Runs the treatments at the values shown, for the statistics and the measured states over
    // time, unless they are shown at those values already.
    void showAtValues();
    // The same, only when a view of the runs is shown or the fit has ended.
    void refreshRuns();

    // Asks for the best values (a sampler's posterior medians) to be put into the model.
    void loadIntoOstrel();
    // Asks for a sampler's draw, a row of the draws table, to be put into the model.
    void loadDrawIntoOstrel(int row);
    // What the last request asked to load, for the edit's name: "the fit's best point".
    const QString& loadedWhat() const { return mLoadedWhat; }
    // Hides the Load into Ostrel commands, for a program without Ostrel's main window.
    void withdrawLoadIntoOstrel();

    const FitFolder& folder() const { return mFolder; }
    bool sampler() const { return mFolder.setup().method == "dream"; }
    QTabWidget& views() { return *mTabs; }
    QLabel& standingLabel() { return *mLblStanding; }
    QTableView& valuesTable() { return *mValuesTable; }
    QTableView& statisticsTable() { return *mStatisticsTable; }
    QLabel& statisticsLabel() { return *mLblStatistics; }
    // Only a sampler's window has a table of draws.
    QTableView* drawsTable() { return mDrawsTable; }
    FitObjectiveChart& objectiveChart() { return *mObjectiveChart; }
    SimulatedMeasuredChart& simulatedChart() { return *mSimulatedChart; }

    void MIPrintChartClick();
    void MISaveChartAsClick();
    void MIExportValuesClick();
    void MIExportStatisticsClick();

signals:
    void loadIntoOstrelRequested(const QStringList& symbols, const QVector<double>& values);

private:
    QWidget* buildValuesPage();
    QWidget* buildStatisticsPage();
    QWidget* buildSimulatedPage();
    QWidget* buildDrawsPage();
    void buildMenus();
    // Reads search.txt again when it changed; true when it did.
    bool readSearch();
    void readNewGenerations();
    void showStanding();
    void showValues();
    void showObjective();
    void showDraws();
    // The views that show the runs at the values: only they need the runs.
    bool showsRuns() const;
    // What the views of the runs say they are at.
    QString valuesCaption() const;
    void requestLoad(const std::vector<double>& values, const QString& what);
    QCustomPlot* shownChart();

    DialogService& mDialogs;
    FitFolder mFolder;
    FitShape mShape;
    std::unique_ptr<FitGenerations> mGenerations;
    FitObjectiveTrace mTrace;
    std::vector<FactorSummary> mPosterior;
    std::vector<double> mShown;      // the values the fit is shown at (fitShownValues)
    std::vector<double> mRunsAt;     // the values the statistics and plots were run at
    std::size_t mRunsAtProgress = 0; // the evaluations (a sampler's generations) done then
    std::vector<FitStatisticsRow> mStatistics;
    std::array<long long, 4> mSearchStamp{}; // search.txt's file, time and size when last read
    QString mLoadedWhat;
    bool mLoadOffered = true;
    std::function<bool()> mModelBusy;

    QLabel* mLblStanding = nullptr;
    QTabWidget* mTabs = nullptr;
    QTableView* mValuesTable = nullptr;
    FitNumbersModel* mValues = nullptr;
    QPushButton* mBtnLoad = nullptr;
    QWidget* mStatisticsPage = nullptr;
    QLabel* mLblStatistics = nullptr;
    QTableView* mStatisticsTable = nullptr;
    FitNumbersModel* mStatisticsModel = nullptr;
    FitObjectiveChart* mObjectiveChart = nullptr;
    QWidget* mSimulatedPage = nullptr;
    QLabel* mLblSimulated = nullptr;
    SimulatedMeasuredChart* mSimulatedChart = nullptr;
    QTableView* mDrawsTable = nullptr;
    FitNumbersModel* mDraws = nullptr;
    QFileSystemWatcher* mWatcher = nullptr;
    QTimer* mSoonRefresh = nullptr;
    QTimer* mSlowRefresh = nullptr;
    DreamViews* mDreamViews = nullptr; // a sampler's views of its chains
    QAction* mMIPrintChart = nullptr;
    QAction* mMISaveChart = nullptr;
};

} // namespace kestrin
