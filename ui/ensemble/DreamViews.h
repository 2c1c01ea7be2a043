// SPDX-License-Identifier: GPL-3.0-or-later
// The views of a DREAM(ZS) fit's folder, also while it runs: the chains' traces, the marginal
// posteriors beside their priors, the most correlated pairs, R-hat over the generations, and the
// posterior predictive bands of each measured series once analysed. Each chart prints and saves.
#pragma once

#include "ensemble/FitFolder.h"
#include "ensemble/PredictiveBandsFile.h"

#include <QTabWidget>

#include <filesystem>
#include <memory>
#include <optional>

class QComboBox;
class QCustomPlot;
class QTableView;

namespace kestrin {

class DialogService;
class DreamHistogramChart;
class DreamPairChart;
class DreamTraceChart;
class DreamZs;
class PredictiveBandsChart;
class RhatChart;
class RhatTableModel;

class DreamViews final : public QTabWidget {
    Q_OBJECT
public:
    // `folder`, loaded and a DREAM fit's, must outlive the views.
    DreamViews(const FitFolder& folder, DialogService& dialogs, QWidget* parent = nullptr);
    ~DreamViews() override;

    // Reads search.txt and posterior-predictive.nc again when they changed since; never writes.
    void refresh();
    // Draws the chains of a sampler read elsewhere: the fit window reads the search once for
    // every view it has.
    void showChains(const DreamZs& dream);
    // Reads posterior-predictive.nc again when it changed since.
    void refreshPredictive();

    DreamTraceChart* traceChart() const { return mTraces; }
    DreamHistogramChart* histogramChart() const { return mHistograms; }
    DreamPairChart* pairChart() const { return mPairs; }
    RhatChart* rhatChart() const { return mRhatChart; }
    RhatTableModel* rhatTable() const { return mRhatTable; }
    PredictiveBandsChart* predictiveChart() const { return mPredictive; }
    QComboBox* predictiveSeriesChoice() const { return mSeriesChoice; }
    // The chart of the tab shown.
    QCustomPlot* shownChart() const;

public slots:
    void printShownChart();
    void saveShownChart();

private:
    struct Seen {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        bool operator==(const Seen&) const = default;
    };
    static std::optional<Seen> seenOf(const std::string& file);
    void readChains();
    void showWaiting(const QString& why);
    void showPredictive();
    void showChosenSeries();

    const FitFolder& mFolder;
    DialogService& mDialogs;
    DreamTraceChart* mTraces = nullptr;
    DreamHistogramChart* mHistograms = nullptr;
    DreamPairChart* mPairs = nullptr;
    RhatChart* mRhatChart = nullptr;
    RhatTableModel* mRhatTable = nullptr;
    QTableView* mRhatView = nullptr;
    PredictiveBandsChart* mPredictive = nullptr;
    QComboBox* mSeriesChoice = nullptr;
    std::optional<PredictiveBands> mBands;
    std::optional<Seen> mSearchSeen;
    std::optional<Seen> mBandsSeen;
};

} // namespace kestrin
