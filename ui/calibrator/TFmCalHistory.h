// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration history: while a calibration runs and after it, a chart of every calibrated
// parameter's value after each update, relative to its start, and, for one calibrated state of
// one treatment at a time, its simulated against its measured values coloured by pass;
// printed, saved as a picture or exported as CSV.
#pragma once

#include "calibrator/CalibrationSet.h"
#include "ui/calibrator/CalibrationHistory.h"

#include <QDialog>

class QComboBox;
class QCPAxisRect;
class QCPLegend;
class QCustomPlot;
class QLabel;

namespace kestrin {

class DialogService;

class TFmCalHistory final : public QDialog, public CalibrationObserver {
    Q_OBJECT
public:
    explicit TFmCalHistory(DialogService& dialogs, QWidget* parent = nullptr);

    // A new run with the valid entries of `set`, whose parameters ParamArray holds at their
    // start values: the history starts empty.
    void startRun(const CalibrationSet& set);

    void segmentCompared(const SegmentComparison& comparison) override;
    void parametersUpdated(const ParameterUpdate& update) override;
    void passEnded(const PassSummary& summary) override;
    // The run was cancelled or ended by an error: the status line stops saying that it goes on.
    void runBrokenOff(bool cancelled);

    const CalibrationHistory& history() const { return mHistory; }
    QCustomPlot& chart() { return *mChart; }
    // Chooses the state of a treatment whose values the lower chart compares.
    void showComparison(int treatment, int stateIndex);
    int shownTreatment() const { return mTreatment; }
    int shownState() const { return mState; }

    void MIPrintChartClick();
    void MISaveChartAsClick();
    void MIExportHistoryClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildChart();
    void buildMenu();
    void plotParameters();
    void plotComparisons();
    void refreshComparisons();
    void redraw();

    DialogService& mDialogs;
    CalibrationHistory mHistory;
    int mTreatment = 0;
    int mState = 0; // index into StateArray
    int mLastPass = 0; // the last pass completed, whose largest change the status line keeps
    double mLastMaxChange = 0.0;
    QCustomPlot* mChart = nullptr;
    QCPAxisRect* mParameterRect = nullptr;
    QCPAxisRect* mComparisonRect = nullptr;
    QCPLegend* mComparisonLegend = nullptr;
    QComboBox* mCbComparison = nullptr;
    QLabel* mLblStatus = nullptr;
};

} // namespace kestrin
