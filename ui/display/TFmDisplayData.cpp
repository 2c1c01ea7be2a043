// SPDX-License-Identifier: GPL-3.0-or-later
// The output display.
#include "ui/display/TFmDisplayData.h"

#include "files/OutputCsv.h"
#include "model/ProgramSettings.h"
#include "model/stypes.h"
#include "ui/display/ChartFileCommands.h"
#include "ui/display/OutputTableView.h"
#include "ui/display/ParameterSlots.h"
#include "ui/display/RunDifference.h"
#include "ui/display/SeriesListPanel.h"
#include "ui/display/TDlgScale.h"
#include "ui/display/TFmParamList.h"
#include "ui/display/TFmSeries.h"
#include "ui/runner/TDlgReload.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/HandlerErrors.h"
#include "ui/shared/MenuItems.h"
#include "ui/shared/OpenerCentring.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace kestrin {

// Shows a run's output in one modal window, as a table or as a chart, and reruns the model from
// there. LoadOutputFile fills mCells, which the table and the chart read, and marks the chart
// stale; UpdateChart then plots the series collected from the list into mChoice. Entry n of
// mKeptParameters belongs to kept run n of the chart, so both must grow and be cleared together. A
// rerun takes the slots' values from ParamArray, runs through the main form and comes back through
// LoadOutputFile.
static_assert(TFmDisplayData::slotCount == ParameterSlots::slotCount);

namespace {

constexpr int rightPanelWidth = 240;
// Pixels between the parameter panel and the chart's edges, and between it and the legend.
constexpr int panelMargin = 6;

QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

const FileDialogSetup kExportTable{
    FileDialogSetup::Mode::Save, "Export Table As CSV", "csv", {"CSV Files (*.csv)", "All Files (*)"}};

} // namespace

TFmDisplayData::TFmDisplayData(DialogService& dialogs, TMainForm& main, TDlgReload& reload, QWidget* parent)
    : QDialog(parent), mDialogs(dialogs), mMain(main), mReload(reload)
{
    setObjectName("TFmDisplayData");
    new OpenerCentring(*this);
    setWindowTitle("Model Output Display");
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The child widgets do not exist yet. Qt holds back the resize event of a hidden window until
    // it is shown, so resizeEvent does not run before they are built.
    resize(1180, 820);
    // Below this the bottom third leaves "Plot as" too little room to read its choices.
    setMinimumSize(760, 640);

    mSgModelOutput = new OutputTableView(mCells, this);
    mChart = new OutputChart(ModelDef.modelname.empty() ? QString("Model Output") : qText(ModelDef.modelname), this);
    // The parameter panel lies in the chart's free corner, below the legend.
    mPnCalibrate = new ParameterSlots(reload, mChart);
    // Room for the panel and a margin on either side: a panel of 300 by 160 reserves 312 by 172.
    mChart->reserveCorner(mPnCalibrate->sizeHint() + QSize(2 * panelMargin, 2 * panelMargin));
    // Lets eventFilter move the panel whenever the chart changes its size.
    mChart->installEventFilter(this);
    connect(mPnCalibrate, &ParameterSlots::labelClicked, this, &TFmDisplayData::lblParClick);
    connect(mPnCalibrate, &ParameterSlots::runClicked, this, &TFmDisplayData::BtnRunCalibrateClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenu();
    layout->addWidget(mSgModelOutput, 1);
    layout->addWidget(mChart, 1);
    mBottomPanel = buildBottomPanel();
    layout->addWidget(mBottomPanel);
    // Has to come last, since it touches the table, the chart, the menu and the bottom panel
    // alike.
    applyModeLayout();
}

TFmDisplayData::~TFmDisplayData() = default;

// Must be called before the axis commands or a slot's label are used, as these call the three
// dialogs without a check.
void TFmDisplayData::attachChoosers(TDlgScale* scale, TFmSeries* series, TFmParamList* paramList)
{
    mScale = scale;
    mSeries = series;
    mParamList = paramList;
}

QListWidget& TFmDisplayData::seriesList()
{
    return mSeriesPanel->list();
}

QCustomPlot& TFmDisplayData::chart()
{
    return *mChart;
}

// --- building the window

QWidget* TFmDisplayData::buildBottomPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName("pnBottom");
    // The series list and the find box below share this row; applyModeLayout shows the list in
    // chart view and the box in table view.
    mSeriesPanel = new SeriesListPanel(mCells, panel);
    mRightPanel = buildRightPanel(panel);
    // The table's find box: typing goes to the first column whose name holds the text, Return
    // to the next one.
    mEdFindColumn = new QLineEdit(panel);
    mEdFindColumn->setObjectName("EdFindColumn");
    mEdFindColumn->setPlaceholderText("Find a column");
    mEdFindColumn->setClearButtonEnabled(true);
    mEdFindColumn->setMaximumWidth(320);
    // Each keystroke searches from the first column again, so the match follows the text as it
    // grows, while Return moves on from the current column.
    connect(mEdFindColumn, &QLineEdit::textEdited, this, [this] { findColumn(false); });
    connect(mEdFindColumn, &QLineEdit::returnPressed, this, [this] { findColumn(true); });
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 4, 0, 4);
    layout->addWidget(mSeriesPanel, 1);
    layout->addWidget(mEdFindColumn, 1, Qt::AlignVCenter | Qt::AlignLeft);
    layout->addWidget(mRightPanel);
    return panel;
}

QWidget* TFmDisplayData::buildRightPanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setFixedWidth(rightPanelWidth);
    mRgPlotAs = new QGroupBox("Plot as", panel);
    mRgPlotAs->setObjectName("RgPlotAs");
    mPlotAs = new QButtonGroup(this);
    auto* plotAsLayout = new QVBoxLayout(mRgPlotAs);
    // The position of each text becomes its button's id, which plotAsChoice casts to
    // OutputChart::PlotAs, so the order here must follow that enumeration.
    const char* items[] = {"&Actual Values (y)", "&Relative Change (y/y0)", "Cu&mmulative Change (y-y0)"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(items[i], mRgPlotAs);
        mPlotAs->addButton(button, i);
        plotAsLayout->addWidget(button);
    }
    mPlotAs->button(0)->setChecked(true);

    mBtnUpdateChart = new QPushButton("&Update Chart", panel);
    mBtnUpdateChart->setObjectName("BtnUpdateChart");
    // Return presses this button in the dialog. The two others have autoDefault off, so that they
    // do not take over that role when they get the focus.
    mBtnUpdateChart->setDefault(true);
    mBtnClearSeries = new QPushButton("Clear &Selection", panel);
    mBtnClearSeries->setObjectName("BtnClearSeries");
    mBtnClearSeries->setAutoDefault(false);
    mBtnCloseDisplay = new QPushButton("Close &Display", panel);
    mBtnCloseDisplay->setObjectName("BtnCloseDisplay");
    mBtnCloseDisplay->setAutoDefault(false);
    connect(mBtnUpdateChart, &QPushButton::clicked, this, &TFmDisplayData::BtnUpdateChartClick);
    connect(mBtnClearSeries, &QPushButton::clicked, this, [this] { ClearSeriesSelection(seriesList()); });
    connect(mBtnCloseDisplay, &QPushButton::clicked, this, &TFmDisplayData::BtnCloseDisplayClick);

    // "Plot as" fills the upper half; each button is centred in a third of the lower half.
    auto* right = new QVBoxLayout(panel);
    right->setContentsMargins(6, 4, 6, 4);
    right->addWidget(mRgPlotAs, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {mBtnUpdateChart, mBtnClearSeries, mBtnCloseDisplay}) {
        button->setMinimumWidth(150);
        buttons->addStretch(1);
        buttons->addWidget(button, 0, Qt::AlignHCenter);
        buttons->addStretch(1);
    }
    right->addLayout(buttons, 1);
    return panel;
}

void TFmDisplayData::buildMenu()
{
    auto* bar = new QMenuBar(this);
    // Needs the window's layout, which the constructor therefore sets before calling buildMenu.
    layout()->setMenuBar(bar);
    QMenu* window = bar->addMenu("&Window");
    addMenuItem(this, window, "&New File", "MINewFile", [this] { MINewFileClick(); });
    addMenuItem(this, window, "&Export Table As CSV...", "MIExportTable", [this] { MIExportTableClick(); });
    window->addSeparator();
    addMenuItem(this, window, "&Close", "MIClose", [this] { BtnCloseDisplayClick(); });

    // Kept in a member because applyModeLayout hides and disables the whole menu in table view.
    mChartMenu = bar->addMenu("&Chart");
    mChartMenu->setObjectName("MIChart");
    QMenu* xAxis = mChartMenu->addMenu("&X-axis");
    addMenuItem(this, xAxis, "&Define", "MIXDefine", [this] { ChooseSeries(true); });
    addMenuItem(this, xAxis, "&Scale", "MIXScale", [this] { ScaleClick(true); });
    QMenu* yAxis = mChartMenu->addMenu("&Y-axis");
    addMenuItem(this, yAxis, "&Define", "MIYDefine", [this] { ChooseSeries(false); });
    addMenuItem(this, yAxis, "&Scale", "MIYScale", [this] { ScaleClick(false); });
    addMenuItem(this, mChartMenu, "&Update", "MIUpdate", [this] { BtnUpdateChartClick(); });
    mChartMenu->addSeparator();
    addMenuItem(this, mChartMenu, "&Keep this run", "MIKeepRun", [this] { MIKeepRunClick(); });
    addMenuItem(this, mChartMenu, "C&lear kept runs", "MIClearKeptRuns", [this] { MIClearKeptRunsClick(); });
    mChartMenu->addSeparator();
    addMenuItem(this, mChartMenu, "&Print", "MIPrintChart", [this] { MIPrintChartClick(); })->setShortcut(QKeySequence::Print);
    addMenuItem(this, mChartMenu, "Save Chart &As...", "MISaveChartAs", [this] { MISaveChartAsClick(); });

    QMenu* help = bar->addMenu("&Help");
    addMenuItem(this, help, "&Help", "MIHelp", [this] { MIHelpClick(); })->setShortcut(QKeySequence(Qt::Key_F1));
}

void TFmDisplayData::MIHelpClick()
{
    messageService().showMessage(
        MessageKind::Information,
        "Select series in the list on the right and press Update Chart (up to ten); Plot as shows them as values, "
        "changes or relative changes. Chart > X-axis and Y-axis choose and scale the axes; Find a series narrows "
        "the list.\n\n"
        "Click a slot's label below the chart to put a parameter in it, type a value into its box and press Run to "
        "rerun the model with it. Parameters and States say what the rerun reads from the parameter file first. "
        "Chart > Keep this run keeps the run shown as a faded overlay, labelled by the parameters that differ.\n\n"
        "Window > Export Table As CSV writes the output as a table; Chart > Print (Ctrl+P) and Save Chart As keep "
        "the chart.",
        MessageButtons::Ok);
}

// --- showing and laying out

void TFmDisplayData::showOutput(bool tableMode)
{
    mTableMode = tableMode;
    // Loading and plotting are done before exec, which does not return until the window is closed.
    FormShow();
    exec();
}

void TFmDisplayData::FormShow()
{
    // LoadOutputFile switches this flag on and BtnCloseDisplayClick switches it off. After the
    // close button the next showing keeps the cells in memory; after the title bar's close box it
    // reads the file again.
    if (mReloadOnShow)
        runReportingErrors([this] { LoadOutputFile(); });
    // The load comes before this and the plot after the layout, so that the chart is drawn from
    // the new cells and in its proper view.
    SizeSeriesListColumns(seriesList());
    applyModeLayout();
    // The chart always shows the file the caption names, and the slots the values the model
    // holds now: a run, a reload or an editor may have changed either since the last look.
    if (!mTableMode && mChartStale)
        UpdateChart();
    refreshMeParCalibrate();
}

// Switches every widget between the two views and derives the bottom panel's height from the
// window's. It can be repeated at any time, and each resize does so.
void TFmDisplayData::applyModeLayout()
{
    const bool chart = !mTableMode;
    mSgModelOutput->setVisible(!chart);
    mSgModelOutput->setEnabled(!chart);
    mChart->setVisible(chart);
    mChart->setEnabled(chart);
    mChartMenu->menuAction()->setVisible(chart);
    mChartMenu->setEnabled(chart);
    mSeriesPanel->setVisible(chart);
    mSeriesPanel->setEnabled(chart);
    mEdFindColumn->setVisible(!chart);
    mRgPlotAs->setVisible(chart);
    mRgPlotAs->setEnabled(chart);
    // Update Chart is the default button, so disabling it keeps Return in the table's find box
    // from plotting.
    mBtnUpdateChart->setEnabled(chart);
    mBtnUpdateChart->setVisible(chart);
    mBtnClearSeries->setVisible(chart);
    const int height = this->height();
    // A window 820 pixels high gives the panel 273 in chart view, and 41 + 8 = 49 in table view.
    mBottomPanel->setFixedHeight(chart ? height / 3 : std::max(height / 20, 30) + 8);
    placeParameterPanel();
}

void TFmDisplayData::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The bottom panel's height and the width of the list's columns are both computed from the
    // window's size, so both must be renewed here.
    applyModeLayout();
    SizeSeriesListColumns(seriesList());
}

bool TFmDisplayData::eventFilter(QObject* watched, QEvent* event)
{
    // The chart can change its size without the window doing so, for instance when the bottom
    // panel's height changes. The event is still passed on.
    if (watched == mChart && event->type() == QEvent::Resize)
        placeParameterPanel();
    return QDialog::eventFilter(watched, event);
}

void TFmDisplayData::placeParameterPanel()
{
    // Asked afresh each time, because a new caption can change the size the panel needs.
    const QSize size = mPnCalibrate->sizeHint();
    mPnCalibrate->resize(size);
    // In a chart 1180 pixels wide, a panel of 300 starts at 1180 - 300 - 6 = 874.
    mPnCalibrate->move(mChart->width() - size.width() - panelMargin, mChart->height() - size.height() - panelMargin);
    mPnCalibrate->raise();
}

void TFmDisplayData::keyPressEvent(QKeyEvent* event)
{
    // Escape is the "Close Display" button's; only the title bar's close box reloads.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog itself would answer Escape with reject, which leaves mReloadOnShow as it is, so
        // the next showing would read the file again.
        BtnCloseDisplayClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- the table

void TFmDisplayData::LoadOutputFile()
{
    // The model has to be told before the cells are emptied.
    mSgModelOutput->beginReload();
    mCells.clear();
    // Both flags are set before the load, which may throw: a failed load is then tried again at
    // the next showing, and the chart is redrawn even though the file could not be read in full.
    mReloadOnShow = true;
    mChartStale = true;
    setWindowTitle(qText("Model Output - File: " + mDisplayFileName));
    // The destructor ends the reload on every way out, so beginReload has its counterpart even
    // when load throws. The exception goes on to the caller, which decides whether to report it.
    struct EndReload {
        OutputTableView& table;
        ~EndReload() { table.endReload(); }
    } endReload{*mSgModelOutput};
    mCells.load(mDisplayFileName);
}

// --- the series list

void TFmDisplayData::FillListBox(QListWidget& list) const
{
    // Gives another list, such as a chooser's, the same names in the same order as the main one.
    mSeriesPanel->fill(list);
}

void TFmDisplayData::SizeSeriesListColumns(QListWidget& list) const
{
    // The display's own list is measured by the window less the right panel: 1180 - 240 = 940
    // pixels, which makes 5 columns. Any other list takes the width of the window it stands in.
    const int width = &list == &mSeriesPanel->list() ? this->width() - mRightPanel->width() : list.window()->width();
    SeriesListPanel::sizeColumns(list, width);
}

void TFmDisplayData::ClearSeriesSelection(QListWidget& list)
{
    list.clearSelection();
    // The stored choice is emptied whichever list was passed. The chart keeps its curves until the
    // next update.
    mChoice.clearSelection();
}

void TFmDisplayData::CollectSelectedSeries()
{
    const std::size_t leftOut = mChoice.select(mSeriesPanel->selectedNames());
    // One message appears for each series left out: 12 selected series bring two messages, and the
    // first ten are plotted all the same.
    for (std::size_t i = 0; i < leftOut; ++i)
        messageService().showMessage(MessageKind::Error, "Cannot display series. Maximum is 10 series.",
                                     MessageButtons::Ok);
}

// --- the chart

OutputChart::PlotAs TFmDisplayData::plotAsChoice() const
{
    // One button is checked at construction and the group is exclusive, so there is always a
    // checked id to cast.
    return static_cast<OutputChart::PlotAs>(mPlotAs->checkedId());
}

void TFmDisplayData::UpdateChart()
{
    // Cleared at the start, so a plot that is refused for an invalid series is not tried again at
    // the next showing unless the output is loaded anew.
    mChartStale = false;
    // The model's parameters may have changed since the last plot, so the kept runs are compared
    // with them again before drawing.
    labelKeptRuns();
    CollectSelectedSeries();
    // The plot hands back the name of a series it could not use, or nothing when all went well.
    if (const auto invalid = mChart->plot(mCells, mChoice.xSeries(), mChoice.selected(), plotAsChoice()))
        messageService().showMessage(MessageKind::Information,
                                     "Cannot update chart. Invalid series.\nSeries: " + *invalid, MessageButtons::Ok);
}

void TFmDisplayData::SetAxisScale(bool independent, bool automatic, double minimum, double maximum, double increment)
{
    mChart->setAxisScale(independent, automatic, minimum, maximum, increment);
}

void TFmDisplayData::SetAxisLogarithmic(bool independent, bool on)
{
    mChart->setAxisLogarithmic(independent, on);
}

TFmDisplayData::AxisSettings TFmDisplayData::axisSettings(bool independent)
{
    return mChart->axisSettings(independent);
}

// --- commands

void TFmDisplayData::BtnUpdateChartClick()
{
    UpdateChart();
    // An editor may have changed the parameters meanwhile, so the slots are brought up to date
    // together with the chart.
    refreshMeParCalibrate();
}

void TFmDisplayData::findColumn(bool next)
{
    const QModelIndex current = mSgModelOutput->currentIndex();
    // A start of -1 makes the search begin at column 0. That holds for typing, and also for Return
    // while no cell is current.
    const int after = next && current.isValid() ? current.column() : -1;
    const int column = SeriesChoice::nextColumn(mCells, mEdFindColumn->text().toStdString(), after);
    if (column < 0)
        return;
    // Selecting the column also makes it the current one, from which the next Return goes on.
    mSgModelOutput->selectColumn(column);
    // rowAt(0) is the row at the top edge of the view, or -1 when there is none, in which case row
    // 0 is used.
    mSgModelOutput->scrollTo(mSgModelOutput->model()->index(mSgModelOutput->rowAt(0) < 0 ? 0 : mSgModelOutput->rowAt(0), column),
                             QAbstractItemView::PositionAtCenter);
}

void TFmDisplayData::BtnCloseDisplayClick()
{
    // Keeps the loaded cells for the next showing, when FormShow then skips the load.
    mReloadOnShow = false;
    accept();
}

void TFmDisplayData::ChooseSeries(bool independent)
{
    // Takes the list's present selection into mChoice and the chart before the chooser opens.
    UpdateChart();
    mIndependentAxis = independent;
    mSeries->exec();
}

void TFmDisplayData::ScaleClick(bool independent)
{
    // Must be set before exec, as TDlgScale asks for the axis when it is shown and once more when
    // OK is clicked.
    mIndependentAxis = independent;
    mScale->exec();
}

void TFmDisplayData::MIKeepRunClick()
{
    // A negative result means that the chart kept nothing. Returning here keeps mKeptParameters in
    // step with the chart's runs.
    if (mChart->keepCurrentRun(QFileInfo(qText(mDisplayFileName)).fileName()) < 0)
        return;
    // Stores the whole parameter array, since any of its values may differ from the model's later
    // on.
    mKeptParameters.push_back(ParamArray);
    labelKeptRuns();
    mChart->replot();
}

void TFmDisplayData::MIClearKeptRunsClick()
{
    mChart->clearKeptRuns();
    // Emptied together with the chart's runs, or the next kept run would get the label of an old
    // one.
    mKeptParameters.clear();
}

// Every label is written anew, because a single edit can change all of them. If a run was kept
// with mF at 120 and the model now holds 100, its label has "mF = 120"; once mF is 120 again, that
// part disappears.
void TFmDisplayData::labelKeptRuns()
{
    // The current run is the one made with the parameters the model holds now.
    for (std::size_t run = 0; run < mKeptParameters.size(); ++run)
        mChart->setKeptRunLabel(static_cast<int>(run),
                                qText(RunDifference::describe(mKeptParameters[run], ParamArray, ModelDef.numparam)));
}

void TFmDisplayData::MIPrintChartClick()
{
    printChartAsked(*mChart, mDialogs, windowTitle());
}

void TFmDisplayData::MISaveChartAsClick()
{
    saveChartAsked(*mChart, mDialogs);
}

void TFmDisplayData::MIExportTableClick()
{
    // Without a chosen file, as after Cancel, nothing is written.
    const auto chosen = mDialogs.chooseFile(kExportTable, {});
    if (!chosen)
        return;
    // Writes the loaded cells themselves, so the rows and the column hidden in the table are
    // handed over too.
    runReportingErrors([this, &chosen] { writeOutputCsv(mCells, chosen->toStdString()); });
}

void TFmDisplayData::MINewFileClick()
{
    mMain.MIViewOutFileClick();
    // Showing again draws the chart (in chart view) and fills the slots, once: a second update
    // would repeat its messages.
    mChartStale = true;
    // Called directly and not through showOutput, as the window is already open and must not enter
    // exec a second time.
    FormShow();
}

// --- the parameter slots

QString TFmDisplayData::slotCaption(int slot) const
{
    return mPnCalibrate->caption(slot);
}

void TFmDisplayData::placeParameter(int slot, const QString& symbol, double value)
{
    mPnCalibrate->place(slot, symbol, value);
    // A longer or shorter symbol can change the panel's size, so it is fitted into the chart's
    // corner again.
    placeParameterPanel();
}

void TFmDisplayData::refreshMeParCalibrate()
{
    mPnCalibrate->refresh();
}

void TFmDisplayData::lblParClick(int slot)
{
    // For an empty slot the caption passed is its placeholder, such as "Parameter 2", and not a
    // symbol.
    mParamList->chooseFor(slot, slotCaption(slot));
}

void TFmDisplayData::meParExit(int slot)
{
    mPnCalibrate->editFinished(slot);
}

// Answers in three ways: true to read the parameters from the file first, false to run the values
// in memory, and nothing to give up the rerun.
std::optional<bool> TFmDisplayData::rerunReadsParameters()
{
    // Reading the parameters again would drop unsaved edits, the slots' among them, and rerun
    // the file's values instead of those shown: ask first, as leaving the program does.
    if (!mReload.reloadsParameters() || !ParamsChanged)
        return mReload.reloadsParameters();
    const MessageAnswer answer = messageService().showMessage(
        MessageKind::Confirmation,
        "The parameters were changed and not saved, and with Parameters ticked the rerun reads them from the "
        "parameter file again. Save the parameter file first, so that the rerun runs the changed values?\n\n"
        "No reruns the changed values without saving them; Cancel does not rerun.",
        MessageButtons::YesNoCancel);
    if (answer == MessageAnswer::Cancel)
        return std::nullopt;
    // Applies to this rerun alone: the Parameters box stays ticked.
    if (answer == MessageAnswer::No)
        return false;
    mMain.MISaveParamClick();
    if (ParamsChanged) // cancelled or failed (and reported): the edits stay unsaved
        return std::nullopt;
    return true;
}

// Works in a fixed order: confirm, settle unsaved edits, read the ticked parts again, run, load
// the output and redraw. Giving up at any point before the run leaves the loaded output and the
// chart as they are.
void TFmDisplayData::BtnRunCalibrateClick()
{
    if (messageService().showMessage(MessageKind::Confirmation, "Rerun model using current run options?",
                                     MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    const std::optional<bool> readsParameters = rerunReadsParameters();
    if (!readsParameters)
        return;
    const bool readsStates = mReload.reloadsStates();
    // With neither part to read, reloadParts is not called and the step counts as done. Otherwise
    // the result tells whether the reading went through without an error.
    const bool reloaded = !(*readsParameters || readsStates)
                          || runReportingErrors([&] { mReload.reloadParts(*readsParameters, readsStates); });
    // The slots show what the run will use, also when the reload put the file's values back.
    refreshMeParCalibrate();
    // After a failed reload the model is not run, since its values may not be the ones asked for.
    if (!reloaded)
        return;
    if (mMain.BtnRunClick()) {
        // After a successful run an error in loading is news to the user and is reported; after a
        // failed run, below, it is dropped so that one failure does not bring two messages.
        runReportingErrors([this] { LoadOutputFile(); });
    } else {
        // The run's error has been shown; the chart shows whatever lines the file received.
        try {
            LoadOutputFile();
        } catch (const std::exception&) {
        }
    }
    // Reached after a failed run as well, so the chart and the slots match the cells and
    // parameters now in memory.
    BtnUpdateChartClick();
}

} // namespace kestrin
