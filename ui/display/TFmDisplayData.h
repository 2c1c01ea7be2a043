// SPDX-License-Identifier: GPL-3.0-or-later
// The output display: an output file as a table or as a chart of up to ten series, with its
// axis and series choosers, printing, runs kept for comparison, and four parameter slots for a
// quick rerun.
#pragma once

#include "files/OutputCells.h"
#include "model/stypes.h"
#include "ui/display/OutputChart.h"
#include "ui/display/SeriesChoice.h"
#include "ui/runner/OutputDisplay.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QCustomPlot;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QWidget;

namespace kestrin {

class DialogService;
class OutputTableView;
class ParameterSlots;
class SeriesListPanel;
class TDlgReload;
class TDlgScale;
class TFmParamList;
class TFmSeries;
class TMainForm;

class TFmDisplayData final : public QDialog, public OutputDisplay {
    Q_OBJECT
public:
    static constexpr int maxSeries = OutputChart::maxSeries;
    static_assert(maxSeries == SeriesChoice::maxSeries);
    static constexpr int slotCount = 4;
    using AxisSettings = OutputChart::AxisSettings;

    // The header and the series list come from the catalogue (FormCreate).
    TFmDisplayData(DialogService& dialogs, TMainForm& main, TDlgReload& reload, QWidget* parent = nullptr);
    ~TFmDisplayData() override;

    // The choosers are created after this window.
    void attachChoosers(TDlgScale* scale, TFmSeries* series, TFmParamList* paramList);

    // What the main window and the run use.
    void setDisplayFileName(const std::string& fileName) override { mDisplayFileName = fileName; }
    void setReloadOnShow(bool reload) override { mReloadOnShow = reload; }
    void setAutoChart(bool autoChart) override { mAutoChart = autoChart; }
    bool autoChart() const override { return mAutoChart; }
    void setRunInProgress(bool running) override { setEnabled(!running); }
    bool isShowing() const override { return isVisible(); }
    void showOutput(bool tableMode) override;

    const std::string& displayFileName() const { return mDisplayFileName; }
    bool reloadOnShow() const { return mReloadOnShow; }
    bool tableMode() const { return mTableMode; }

    // The table, which the calibrator reads simulated values from.
    const OutputCells& cells() const { return mCells; }
    // Clears the table and fills it from the display file. Throws the reader's error; the
    // records read before it stay. The chart is drawn from the new table when next shown.
    void LoadOutputFile();

    // What the choosers use.
    void FillListBox(QListWidget& list) const;
    void SizeSeriesListColumns(QListWidget& list) const;
    void ClearSeriesSelection(QListWidget& list);
    void SetXSeries(const std::string& name) { mChoice.setXSeries(name); }
    const std::string& GetXSeries() const { return mChoice.xSeries(); }
    void SetAxisScale(bool independent, bool automatic, double minimum = 0, double maximum = 0, double increment = 0);
    void SetAxisLogarithmic(bool independent, bool on);
    bool IndependentAxis() const { return mIndependentAxis; }
    AxisSettings axisSettings(bool independent);

    // The parameter slots, numbered 1 to 4; an empty slot's caption holds "Parameter".
    QString slotCaption(int slot) const;
    void placeParameter(int slot, const QString& symbol, double value);

    QListWidget& seriesList();
    QCustomPlot& chart();
    const std::vector<std::string>& selectedSeries() const { return mChoice.selected(); }

    // The window's commands.
    void UpdateChart();
    void BtnUpdateChartClick();
    void BtnCloseDisplayClick();
    void ChooseSeries(bool independent);
    void ScaleClick(bool independent);
    void MIPrintChartClick();
    void MINewFileClick();
    void MISaveChartAsClick();
    void MIExportTableClick();
    // The table's find box: selects the first column whose name holds its text, or with
    // `next` the one after the current column.
    void findColumn(bool next);
    void MIKeepRunClick();
    void MIClearKeptRunsClick();
    void refreshMeParCalibrate();
    void lblParClick(int slot);
    void meParExit(int slot);
    void BtnRunCalibrateClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MIHelpClick();
    QWidget* buildBottomPanel();
    QWidget* buildRightPanel(QWidget* parent);
    void buildMenu();
    void FormShow();
    void applyModeLayout();
    void placeParameterPanel();
    void CollectSelectedSeries();
    OutputChart::PlotAs plotAsChoice() const;
    // Names each kept run by the parameters that differ from the current run's.
    void labelKeptRuns();
    // Whether the rerun reads the parameters from the file: as Parameters says, unless edits
    // not saved would be dropped, when the user saves them first or reruns them unsaved;
    // nothing when the user cancels or saving failed.
    std::optional<bool> rerunReadsParameters();

    DialogService& mDialogs;
    TMainForm& mMain;
    TDlgReload& mReload;
    TDlgScale* mScale = nullptr;
    TFmSeries* mSeries = nullptr;
    TFmParamList* mParamList = nullptr;

    std::string mDisplayFileName;
    bool mTableMode = false;
    bool mReloadOnShow = true;
    bool mChartStale = false; // the table was loaded after the chart was last drawn
    bool mAutoChart = false;
    SeriesChoice mChoice;
    std::vector<paramarray> mKeptParameters; // the parameters of each kept run
    bool mIndependentAxis = true;

    OutputCells mCells;
    OutputTableView* mSgModelOutput = nullptr;
    OutputChart* mChart = nullptr;
    ParameterSlots* mPnCalibrate = nullptr;
    SeriesListPanel* mSeriesPanel = nullptr;
    QMenu* mChartMenu = nullptr;
    QWidget* mBottomPanel = nullptr;
    QLineEdit* mEdFindColumn = nullptr;
    QWidget* mRightPanel = nullptr;
    QGroupBox* mRgPlotAs = nullptr;
    QButtonGroup* mPlotAs = nullptr;
    QPushButton* mBtnUpdateChart = nullptr;
    QPushButton* mBtnClearSeries = nullptr;
    QPushButton* mBtnCloseDisplay = nullptr;
};

} // namespace kestrin
