// SPDX-License-Identifier: GPL-3.0-or-later
// The ensemble window: an ensemble's sensitivity indices, the bands of its series over time and
// the table of its members, with the progress of members still running elsewhere. It follows
// the folder, reading each member's result once as it comes in.
#pragma once

#include "ensemble/EnsembleAnalysis.h"
#include "ensemble/EnsembleFolder.h"
#include "ensemble/EnsembleMembers.h"
#include "ensemble/SeriesBands.h"
#include "ui/ensemble/BaseRunSeries.h"

#include <QMainWindow>
#include <QStringList>
#include <QVector>

#include <deque>
#include <map>
#include <memory>
#include <set>

class QCheckBox;
class QCustomPlot;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QProgressBar;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QTimer;

namespace kestrin {

class BandsChart;
class DialogService;
class IndicesChart;
class MemberTableModel;

class TFmEnsemble final : public QMainWindow {
    Q_OBJECT
public:
    // Opens the ensemble in `folder` and reads the results there so far; the series are read
    // after, a slice at a time, while the window stays usable. Throws std::runtime_error for a
    // folder without an ensemble's set-up, and EFileError for one whose files cannot be read or
    // changed after it was made; the caller reports it. The model's catalogue must be built.
    TFmEnsemble(const QString& folder, DialogService& dialogs, QWidget* parent = nullptr);
    ~TFmEnsemble() override;

    // The loaded parameter set's run, drawn over the bands when it holds the chosen series.
    void setBaseRun(const BaseRunSeries& run);

    // Reads the results that came in since the last look, and shows them.
    void refresh();
    // Reads the series still to be read at once, and draws the bands.
    void finishReadingSeries();
    bool readingSeries() const { return !mSeriesQueue.empty(); }

    void chooseMeasure(int measure);
    void chooseSeries(int series);
    void setShowAll(bool showAll);
    // Draws the member (numbered from 1) over the bands, or takes it away.
    void pickMember(std::size_t member, bool picked);
    // Asks for the member's parameter values to be put into the model.
    void loadIntoOstrel(std::size_t member);

    const EnsembleFolder& folder() const { return mFolder; }
    const EnsembleMembers& members() const { return *mMembers; }
    IndicesChart& indicesChart() { return *mIndicesChart; }
    BandsChart& bandsChart() { return *mBandsChart; }
    QTableView& membersTable() { return *mTable; }
    QLabel& progressLabel() { return *mLblProgress; }

    void MIExportMembersClick();
    void MIExportIndicesClick();
    void MIExportBandsClick();
    void MIPrintChartClick();
    void MISaveChartAsClick();

signals:
    void loadIntoOstrelRequested(std::size_t member, const QStringList& symbols, const QVector<double>& values);

private:
    void buildControls();
    void buildMenus();
    void watchRecordFiles();
    void showProgress();
    void showFailures();
    void showIndices();
    // The notes below the indices chart for the indices shown, or none.
    void showIndexNotes(const MeasureIndices* indices);
    void startReadingSeries(const std::vector<std::size_t>& members);
    void readSeriesSlice();
    void showBands();
    void showBaseAndPicked();
    void showMembersMenu(const QPoint& at);
    // The indices of the measure, computed once all members are in; null with the reason why not.
    const MeasureIndices* indicesOf(std::size_t measure, QString& why);
    QCustomPlot* shownChart();

    DialogService& mDialogs;
    EnsembleFolder mFolder;
    std::unique_ptr<EnsembleMembers> mMembers;
    std::map<std::size_t, MeasureIndices> mIndices;
    std::map<std::size_t, QString> mDropped; // by measure: the blocks its indices dropped, and why
    std::size_t mMeasure = 0;
    std::size_t mSeries = 0;
    bool mShowAll = false;
    std::unique_ptr<SeriesValues> mSeriesValues;
    std::deque<std::size_t> mSeriesQueue;
    SeriesBands mBands;
    std::optional<BaseRunSeries> mBaseRun;
    std::set<std::size_t> mPicked;

    QComboBox* mCbMeasure = nullptr;
    QComboBox* mCbSeries = nullptr;
    QCheckBox* mCkShowAll = nullptr;
    QProgressBar* mProgressBar = nullptr;
    QLabel* mLblProgress = nullptr;
    QLabel* mLblFailures = nullptr;
    QLabel* mLblIndexNotes = nullptr; // below the indices: blocks dropped, second-order indices
    QTabWidget* mTabs = nullptr;
    IndicesChart* mIndicesChart = nullptr;
    BandsChart* mBandsChart = nullptr;
    QTableView* mTable = nullptr;
    MemberTableModel* mModel = nullptr;
    QSortFilterProxyModel* mSorted = nullptr;
    QFileSystemWatcher* mWatcher = nullptr;
    QTimer* mSoonRefresh = nullptr;
    QTimer* mSlowRefresh = nullptr;
    QTimer* mSeriesTimer = nullptr;
    QAction* mMIPrintChart = nullptr;
    QAction* mMISaveChart = nullptr;
};

} // namespace kestrin
