// The output display.
#include "ui/TFmDisplayData.h"

#include "files/AtomicFile.h"
#include "files/OutputCsv.h"
#include "model/ProgramSettings.h"
#include "model/calculate.h"
#include "model/stypes.h"
#include "ui/AxisTicker.h"
#include "ui/ChartPictures.h"
#include "ui/ClickableLabel.h"
#include "ui/DialogService.h"
#include "ui/HandlerErrors.h"
#include "ui/NumberText.h"
#include "ui/OutputTableModel.h"
#include "ui/TDlgReload.h"
#include "ui/TDlgScale.h"
#include "ui/TFmParamList.h"
#include "ui/TFmSeries.h"
#include "ui/TMainForm.h"

#include <qcustomplot.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrin {

namespace {

// Shows a model's output either as a table or as a chart of up to ten point series. Both views
// draw on the same cells: LoadOutputFile refills them and marks the chart stale, and UpdateChart
// turns the selected names into points and scales the axes. Parameter slots lying over the chart
// write into ParamArray and can rerun the model, after which file and chart are read anew.
// FormShow brings data, layout, chart and slots up to date in that order before the dialog opens.
// Series travel between list, chart and cells by name, and columnOf maps them to columns.
struct SeriesLook {
    QCPScatterStyle::ScatterShape shape;
    QColor colour;
};

// The ten point series, used in this order. The cross of the fourth stands upright, as a plus.
const std::array<SeriesLook, TFmDisplayData::maxSeries> seriesLooks = {{
    {QCPScatterStyle::ssSquare, QColor(255, 0, 0)},
    {QCPScatterStyle::ssDisc, QColor(0, 128, 0)},
    {QCPScatterStyle::ssTriangle, QColor(0, 128, 192)},
    {QCPScatterStyle::ssPlus, QColor(0, 0, 255)},
    {QCPScatterStyle::ssTriangleInverted, QColor(128, 0, 64)},
    {QCPScatterStyle::ssTriangle, QColor(128, 255, 128)},
    {QCPScatterStyle::ssDisc, QColor(128, 255, 255)},
    {QCPScatterStyle::ssDiamond, QColor(128, 128, 0)},
    {QCPScatterStyle::ssSquare, QColor(255, 128, 0)},
    {QCPScatterStyle::ssTriangleInverted, QColor(128, 0, 64)},
}};

// A point 2 pixels each side of its centre.
constexpr double pointSize = 5.0;
// The series list shows one column per this many pixels.
constexpr int seriesColumnWidth = 200;
// Fixed, so the series list takes the rest of the width; SizeSeriesListColumns subtracts this
// panel to find it.
constexpr int rightPanelWidth = 240;

// The values are also the button ids in mPlotAs, so they must keep the order of the captions in
// buildBottomPanel.
enum PlotAs { ActualValues = 0, RelativeChange = 1, CumulativeChange = 2 };

QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

const FileDialogSetup kSaveChart{FileDialogSetup::Mode::Save,
                                "Save Chart As",
                                "png",
                                {"PNG Pictures (*.png)", "SVG Drawings (*.svg)", "PDF Documents (*.pdf)"}};
const FileDialogSetup kPrintToPdf{
    FileDialogSetup::Mode::Save, "Print Chart to PDF File", "pdf", {"PDF Documents (*.pdf)"}};
const FileDialogSetup kExportTable{
    FileDialogSetup::Mode::Save, "Export Table As CSV", "csv", {"CSV Files (*.csv)", "All Files (*)"}};

// Renders the picture in memory first, so the file is not touched when chartPicture throws. The
// view passed to the writer points into `bytes`, which has to live until the call returns.
void writeChartPicture(QCustomPlot& chart, const QString& fileName, ChartPictureType type)
{
    const QByteArray bytes = chartPicture(chart, type);
    writeFileAtomically(fileName.toStdString(), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace

// The order of the steps matters: series names before the bottom panel that lists them, and chart,
// menu and bottom panel before applyModeLayout, which shows or hides parts of all three.
TFmDisplayData::TFmDisplayData(DialogService& dialogs, TMainForm& main, TDlgReload& reload, QWidget* parent)
    : QDialog(parent), mDialogs(dialogs), mMain(main), mReload(reload), mModel(new OutputTableModel(mCells, this))
{
    setObjectName("TFmDisplayData");
    setWindowTitle("Model Output Display");
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Qt holds back the resize event of a hidden window until it is shown, so resizeEvent does not
    // run before the widgets it lays out exist.
    resize(1180, 820);

    for (std::size_t column = 0; column < mCells.columnCount(); ++column)
        mSeriesNames.push_back(qText(mCells.name(column)));
    // Sorting parts the list order from the column order, which is why a selection is kept by
    // name. Names that differ only in case keep their column order.
    std::stable_sort(mSeriesNames.begin(), mSeriesNames.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });

    mSgModelOutput = new QTableView(this);
    mSgModelOutput->setObjectName("SgModelOutput");
    mSgModelOutput->setModel(mModel);
    mSgModelOutput->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mSgModelOutput->setWordWrap(false);
    mSgModelOutput->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mSgModelOutput->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    mSgModelOutput->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    buildChart();
    // Must exist before buildMenu, which reaches it through layout() to seat the menu bar.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenu();
    layout->addWidget(mSgModelOutput, 1);
    layout->addWidget(mChart, 1);
    mBottomPanel = buildBottomPanel();
    layout->addWidget(mBottomPanel);
    // Needs the model set above: a header has sections only for the columns of its model.
    sizeTableColumns();
    applyModeLayout();
}

TFmDisplayData::~TFmDisplayData() = default;

void TFmDisplayData::attachChoosers(TDlgScale* scale, TFmSeries* series, TFmParamList* paramList)
{
    // These come after construction because the series and parameter choosers take this display in
    // their own constructors.
    mScale = scale;
    mSeries = series;
    mParamList = paramList;
}

// --- building the window

void TFmDisplayData::buildChart()
{
    mChart = new QCustomPlot(this);
    mChart->setObjectName("ChOutput");
    mChart->setMinimumHeight(200);
    mChart->setNoAntialiasingOnDrag(true);
    mChart->setPlottingHint(QCP::phCacheLabels, true);
    // Thousands of small points draw in a fraction of the time without smoothing, and look
    // the same.
    mChart->setNotAntialiasedElements(QCP::aeScatters);

    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    const QString title = ModelDef.modelname.empty() ? QString("Model Output") : qText(ModelDef.modelname);
    // The new row 0 pushes the plot down to row 1, so the side column is added at row 1 below.
    mChart->plotLayout()->insertRow(0);
    mChart->plotLayout()->addElement(0, 0, new QCPTextElement(mChart, title, titleFont));

    QFont axisFont = font();
    QFont axisTitleFont = font();
    axisTitleFont.setBold(true);
    for (QCPAxis* axis : {mChart->xAxis, mChart->yAxis}) {
        axis->setTickLabelFont(axisFont);
        axis->setLabelFont(axisTitleFont);
        axis->grid()->setPen(QPen(QColor(220, 220, 220), 0, Qt::DotLine));
    }
    // Each axis has a linear and a logarithmic ticker held in shared pointers, so
    // SetAxisLogarithmic can swap them and the linear one keeps its increment while off the axis.
    mXTicker.reset(new AxisTicker(AxisLabelFormat::GroupedOneDecimal));
    mYTicker.reset(new AxisTicker(AxisLabelFormat::UpToFiveDecimals));
    mXLogTicker.reset(new LogAxisTicker(AxisLabelFormat::GroupedOneDecimal));
    mYLogTicker.reset(new LogAxisTicker(AxisLabelFormat::UpToFiveDecimals));
    mChart->xAxis->setTicker(mXTicker);
    mChart->yAxis->setTicker(mYTicker);
    mChart->xAxis->setLabel("Time");
    mChart->xAxis->setRange(0, 1);
    mChart->yAxis->setRange(0, 1);
    // A frame round the plot, as the axes on the top and right close it.
    for (QCPAxis* axis : {mChart->xAxis2, mChart->yAxis2}) {
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setTickLabels(false);
    }

    // The graphs are created once and reused by index: the first selected series gets look 0, the
    // second look 1, and so on. Between uses they are hidden and empty.
    for (int i = 0; i < maxSeries; ++i) {
        QCPGraph* graph = mChart->addGraph();
        const SeriesLook& look = seriesLooks[static_cast<std::size_t>(i)];
        graph->setLineStyle(QCPGraph::lsNone);
        QPen pen(look.colour);
        // A plus consists of strokes with no area for the brush to fill, so it gets a wider pen to
        // stand out like the filled shapes.
        pen.setWidthF(look.shape == QCPScatterStyle::ssPlus ? 1.5 : 1.0);
        graph->setScatterStyle(QCPScatterStyle(look.shape, pen, QBrush(look.colour), pointSize));
        graph->setPen(pen);
        graph->setVisible(false);
        // addGraph enters a new graph in the legend by default; plotSeries puts it back once its
        // points are valid.
        graph->removeFromLegend();
        mGraphs[static_cast<std::size_t>(i)] = graph;
    }

    // The legend sits right of the plot, so it never hides a point; the parameter panel lies
    // below it in the same column.
    mPnCalibrate = buildParameterPanel(mChart);
    // Only the legend and an empty element are in this column's layout. The parameter panel is a
    // plain child widget of the chart, which placeParameterPanel moves over the room kept free
    // here.
    auto* side = new QCPLayoutGrid;
    mChart->plotLayout()->addElement(1, 1, side);
    // Stretch factors must be above 0, so 0.001 stands for almost none: the column gets little
    // more than its minimum width and the plot takes the rest.
    mChart->plotLayout()->setColumnStretchFactor(1, 0.001);
    side->addElement(0, 0, mChart->legend);
    // This empty element takes the height the legend does not need, which holds the legend at the
    // top.
    side->addElement(1, 0, new QCPLayoutElement(mChart));
    side->setRowStretchFactor(0, 0.001);
    // The chart's layout does not know the panel, so its width is reserved here. The 12 pixels
    // leave 6 on each side, matching the margin in placeParameterPanel.
    side->setMinimumSize(mPnCalibrate->sizeHint().width() + 12, 0);
    mChart->legend->setVisible(true);
    mChart->legend->setFont(font());
    mChart->legend->setBorderPen(QPen(QColor(160, 160, 160)));
    mChart->legend->setIconSize(16, 10);
    // The panel has to follow the chart's own size changes, which arrive in eventFilter.
    mChart->installEventFilter(this);
}

// Builds the slots as a label above an editor, with the run button and reload boxes underneath.
// Captions, object names, tags and handlers count slots from 1, while mSlots is indexed from 0.
QWidget* TFmDisplayData::buildParameterPanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName("pnCalibrate");
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < slotCount; ++i) {
        Slot& slot = mSlots[static_cast<std::size_t>(i)];
        const int number = i + 1;
        slot.label = new ClickableLabel(QString("Parameter %1").arg(number), panel);
        slot.label->setObjectName(QString("lblPar%1").arg(number));
        slot.label->setToolTip("Click to choose the parameter shown here");
        slot.label->setProperty("tag", number);
        slot.edit = new QLineEdit(panel);
        slot.edit->setObjectName(QString("mePar%1").arg(number));
        slot.edit->setProperty("tag", number);
        // Stays disabled until placeParameter gives the slot a parameter to edit.
        slot.edit->setEnabled(false);
        slot.edit->setMinimumWidth(fontMetrics().horizontalAdvance("-0.000123456789012") / 1);
        slot.edit->setMaximumWidth(slot.edit->minimumWidth());
        // Integer division puts two slots side by side in every pair of rows: i = 3 gives row 2
        // and column 1, with the editor below it in row 3.
        const int row = (i / 2) * 2;
        const int column = i % 2;
        grid->addWidget(slot.label, row, column);
        grid->addWidget(slot.edit, row + 1, column);
        connect(slot.label, &ClickableLabel::clicked, this, [this, number] { lblParClick(number); });
        connect(slot.edit, &QLineEdit::editingFinished, this, [this, number] { meParExit(number); });
    }
    auto* run = new QPushButton("Run", panel);
    run->setObjectName("BtnRunCalibrate");
    // An auto-default button becomes the dialog's default while it has the focus; with this off,
    // Enter keeps meaning "Update Chart".
    run->setAutoDefault(false);
    run->setToolTip("Rerun the model with these parameter values");
    connect(run, &QPushButton::clicked, this, &TFmDisplayData::BtnRunCalibrateClick);
    mCbParams = new QCheckBox("Parameters", panel);
    mCbParams->setObjectName("cbParams");
    mCbState = new QCheckBox("States", panel);
    mCbState->setObjectName("cbState");
    mCbParams->setToolTip("Reload the parameters from the parameter file before the run");
    mCbState->setToolTip("Reload the initial states from the parameter file before the run");
    // The boxes take over the reload dialog's state before the connections are made, so this first
    // copy sends nothing back.
    mCbParams->setChecked(mReload.reloadsParameters());
    mCbState->setChecked(mReload.reloadsStates());
    // Both pairs of boxes stay equal: each copies its state to the other pair.
    connect(mCbParams, &QCheckBox::toggled, &mReload, &TDlgReload::setReloadsParameters);
    connect(mCbState, &QCheckBox::toggled, &mReload, &TDlgReload::setReloadsStates);
    // The round trip ends by itself, because QCheckBox::setChecked emits toggled only when the
    // state really changes.
    connect(&mReload, &TDlgReload::reloadsParametersChanged, mCbParams, &QCheckBox::setChecked);
    connect(&mReload, &TDlgReload::reloadsStatesChanged, mCbState, &QCheckBox::setChecked);
    grid->addWidget(run, 4, 0, 2, 1, Qt::AlignVCenter);
    grid->addWidget(mCbParams, 4, 1);
    grid->addWidget(mCbState, 5, 1);
    panel->adjustSize();
    return panel;
}

// Puts the series list on the left, and the "Plot as" choice and the buttons on the right. In
// table mode applyModeLayout hides all of it but "Close Display".
QWidget* TFmDisplayData::buildBottomPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName("pnBottom");

    mLblDirections = new QLabel(" Select a maximum of 10 series to plot.", panel);
    mLbxSeries = new QListWidget(panel);
    // SizeSeriesListColumns recognises this list by its object name, so the two must change
    // together.
    mLbxSeries->setObjectName("LbxSeries");
    // The list itself lets any number of rows be selected; CollectSelectedSeries applies the
    // limit.
    mLbxSeries->setSelectionMode(QAbstractItemView::MultiSelection);
    mLbxSeries->setFlow(QListView::TopToBottom);
    // Wrapping a top-to-bottom flow fills one column after another; the grid size set in
    // SizeSeriesListColumns decides how many fit.
    mLbxSeries->setWrapping(true);
    mLbxSeries->setResizeMode(QListView::Adjust);
    mLbxSeries->setUniformItemSizes(true);
    FillListBox(*mLbxSeries);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    left->addWidget(mLblDirections);
    left->addWidget(mLbxSeries, 1);

    mRightPanel = new QWidget(panel);
    mRightPanel->setFixedWidth(rightPanelWidth);
    mRgPlotAs = new QGroupBox("Plot as", mRightPanel);
    mRgPlotAs->setObjectName("RgPlotAs");
    mPlotAs = new QButtonGroup(this);
    auto* plotAsLayout = new QVBoxLayout(mRgPlotAs);
    const char* items[] = {"&Actual Values (y)", "&Relative Change (y/y0)", "Cu&mmulative Change (y-y0)"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(items[i], mRgPlotAs);
        // The id is the PlotAs value that plotAsChoice hands to the drawing code.
        mPlotAs->addButton(button, i);
        plotAsLayout->addWidget(button);
    }
    // A button group is exclusive, so with one button checked from the start checkedId has a valid
    // choice to return.
    mPlotAs->button(ActualValues)->setChecked(true);

    mBtnUpdateChart = new QPushButton("&Update Chart", mRightPanel);
    mBtnUpdateChart->setObjectName("BtnUpdateChart");
    mBtnUpdateChart->setDefault(true);
    mBtnClearSeries = new QPushButton("Clear &Selection", mRightPanel);
    mBtnClearSeries->setObjectName("BtnClearSeries");
    mBtnClearSeries->setAutoDefault(false);
    mBtnCloseDisplay = new QPushButton("Close &Display", mRightPanel);
    mBtnCloseDisplay->setObjectName("BtnCloseDisplay");
    mBtnCloseDisplay->setAutoDefault(false);
    connect(mBtnUpdateChart, &QPushButton::clicked, this, &TFmDisplayData::BtnUpdateChartClick);
    connect(mBtnClearSeries, &QPushButton::clicked, this, [this] { ClearSeriesSelection(*mLbxSeries); });
    connect(mBtnCloseDisplay, &QPushButton::clicked, this, &TFmDisplayData::BtnCloseDisplayClick);

    // "Plot as" fills the upper half; each button is centred in a third of the lower half.
    auto* right = new QVBoxLayout(mRightPanel);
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

    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 4, 0, 4);
    layout->addLayout(left, 1);
    layout->addWidget(mRightPanel);
    return panel;
}

void TFmDisplayData::buildMenu()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    // Gives every item its object name and connects it. The handlers take no argument, so Qt drops
    // the checked flag that `triggered` carries.
    const auto add = [this](QMenu* menu, const char* caption, const char* name, auto handler) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    QMenu* window = bar->addMenu("&Window");
    add(window, "&New File", "MINewFile", [this] { MINewFileClick(); });
    add(window, "&Export Table As CSV...", "MIExportTable", [this] { MIExportTableClick(); });
    window->addSeparator();
    add(window, "&Close", "MIClose", [this] { BtnCloseDisplayClick(); });

    // Kept in a member because applyModeLayout hides and disables the whole menu in table mode.
    mChartMenu = bar->addMenu("&Chart");
    mChartMenu->setObjectName("MIChart");
    QMenu* xAxis = mChartMenu->addMenu("&X-axis");
    add(xAxis, "&Define", "MIXDefine", [this] { ChooseSeries(true); });
    add(xAxis, "&Scale", "MIXScale", [this] { ScaleClick(true); });
    QMenu* yAxis = mChartMenu->addMenu("&Y-axis");
    add(yAxis, "&Define", "MIYDefine", [this] { ChooseSeries(false); });
    add(yAxis, "&Scale", "MIYScale", [this] { ScaleClick(false); });
    add(mChartMenu, "&Update", "MIUpdate", [this] { BtnUpdateChartClick(); });
    add(mChartMenu, "&Print", "MIPrintChart", [this] { MIPrintChartClick(); });
    add(mChartMenu, "Save Chart &As...", "MISaveChartAs", [this] { MISaveChartAsClick(); });
}

// --- showing and laying out

void TFmDisplayData::showOutput(bool tableMode)
{
    // Stored first, as FormShow picks the layout and decides about redrawing by it. exec then
    // blocks until the window is closed.
    mTableMode = tableMode;
    FormShow();
    exec();
}

// LoadOutputFile marks the chart stale, so it has to come before the test below. In table mode the
// mark stays set, and the chart is redrawn when it is next shown.
void TFmDisplayData::FormShow()
{
    // The flag is clear after "Close Display", and the cells loaded earlier are shown again. A
    // failed load does not stop the layout and refresh that follow.
    if (mReloadOnShow)
        runReportingErrors([this] { LoadOutputFile(); });
    SizeSeriesListColumns(*mLbxSeries);
    applyModeLayout();
    // The chart always shows the file the caption names, and the slots the values the model
    // holds now: a run, a reload or an editor may have changed either since the last look.
    if (!mTableMode && mChartStale)
        UpdateChart();
    refreshMeParCalibrate();
}

// Switches between the table and the chart with its menu, series list and buttons. It also runs on
// each resize, because the bottom panel's height is a share of the window's.
void TFmDisplayData::applyModeLayout()
{
    const bool chart = !mTableMode;
    mSgModelOutput->setVisible(!chart);
    mSgModelOutput->setEnabled(!chart);
    mChart->setVisible(chart);
    mChart->setEnabled(chart);
    mChartMenu->menuAction()->setVisible(chart);
    mChartMenu->setEnabled(chart);
    mLblDirections->setVisible(chart);
    mLbxSeries->setVisible(chart);
    mLbxSeries->setEnabled(chart);
    mRgPlotAs->setVisible(chart);
    mRgPlotAs->setEnabled(chart);
    mBtnUpdateChart->setEnabled(chart);
    mBtnUpdateChart->setVisible(chart);
    mBtnClearSeries->setVisible(chart);
    const int height = this->height();
    // At a window height of 820 the panel gets 273 pixels under the chart, but max(41, 30) + 8 =
    // 49 under the table, where it holds just the close button.
    mBottomPanel->setFixedHeight(chart ? height / 3 : std::max(height / 20, 30) + 8);
    placeParameterPanel();
}

void TFmDisplayData::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    applyModeLayout();
    SizeSeriesListColumns(*mLbxSeries);
}

// The chart can change size while the window does not, for instance when the bottom panel's height
// changes with the mode. The event is only observed here and still goes on to the chart.
bool TFmDisplayData::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mChart && event->type() == QEvent::Resize)
        placeParameterPanel();
    return QDialog::eventFilter(watched, event);
}

// Sits in the chart's lower right corner with a margin of 6 pixels: a chart 1180 wide and a panel
// 300 wide give x = 874. The size hint depends on the slot captions, so this runs again after a
// caption changes.
void TFmDisplayData::placeParameterPanel()
{
    const QSize size = mPnCalibrate->sizeHint();
    mPnCalibrate->resize(size);
    mPnCalibrate->move(mChart->width() - size.width() - 6, mChart->height() - size.height() - 6);
    mPnCalibrate->raise();
}

void TFmDisplayData::keyPressEvent(QKeyEvent* event)
{
    // Escape is the "Close Display" button's; only the title bar's close box reloads.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Passing Escape on to QDialog would reject the dialog and leave mReloadOnShow as it is;
        // this way it is cleared.
        BtnCloseDisplayClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Fits each column to its widest header text plus 16 pixels, but no less than 65: a text of 80
// pixels gives 96, one of 40 gives 65. The values below are not measured. It runs again after
// every load.
void TFmDisplayData::sizeTableColumns()
{
    QHeaderView* header = mSgModelOutput->horizontalHeader();
    const QFontMetrics metrics(header->font());
    for (std::size_t column = 0; column < mCells.columnCount(); ++column) {
        int width = 65;
        for (std::size_t row = 0; row < OutputCells::headerRows; ++row)
            width = std::max(width, metrics.horizontalAdvance(qText(mCells.text(row, column))) + 16);
        header->resizeSection(static_cast<int>(column), width);
    }
    // The first three rows and the time column are shown in the headers, which stay in sight.
    for (int row = 0; row < static_cast<int>(OutputCells::headerRows); ++row)
        mSgModelOutput->setRowHidden(row, true);
    mSgModelOutput->setColumnHidden(0, true);
}

// --- the table

void TFmDisplayData::LoadOutputFile()
{
    // The model must hear of the reload before the cells change, and beginReload needs its
    // matching endReload.
    mModel->beginReload();
    mCells.clear();
    // Both flags are set before the load, so they hold even if it throws: the next showing tries
    // the file again and the chart is redrawn.
    mReloadOnShow = true;
    mChartStale = true;
    setWindowTitle(qText("Model Output - File: " + mDisplayFileName));
    // The destructor runs whether load returns or throws, so the table view leaves its reload
    // state either way and shows what load left in mCells.
    struct EndReload {
        TFmDisplayData& display;
        ~EndReload()
        {
            display.mModel->endReload();
            display.sizeTableColumns();
        }
    } endReload{*this};
    mCells.load(mDisplayFileName);
}

// --- the series list

void TFmDisplayData::FillListBox(QListWidget& list) const
{
    // Emptied first, so filling a list again does not double its names. The items carry nothing
    // but the name, which is what the selection is read from.
    list.clear();
    for (const QString& name : mSeriesNames)
        list.addItem(name);
}

void TFmDisplayData::SizeSeriesListColumns(QListWidget& list) const
{
    // The list of this window shares the width with the right panel; a list in another window is
    // reckoned at that window's full width.
    const int width = list.objectName() == "LbxSeries" ? this->width() - mRightPanel->width()
                                                       : list.window()->width();
    // Rounded to the nearest whole number: 1180 - 240 = 940 pixels give 4.7, so 5 columns. The
    // minimum of 1 also keeps the division below from dividing by 0.
    const int columns = std::max(1, static_cast<int>(std::nearbyint(width / double(seriesColumnWidth))));
    // The columns share the list's width, less its frame and a vertical scroll bar's room.
    const int room = width - 2 * list.frameWidth() - list.style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 16;
    // With a frame of 1 pixel and a scroll bar of 16, the 940 pixels leave 906 of room, so each of
    // the 5 columns is 181 wide.
    list.setGridSize(QSize(std::max(room / columns, 60), list.fontMetrics().height() + 4));
}

// The plotted points stay until the next UpdateChart, as nothing is redrawn here.
void TFmDisplayData::ClearSeriesSelection(QListWidget& list)
{
    list.clearSelection();
    mSelectedSeries.clear();
}

// Goes through the rows from top to bottom, so the colours and shapes follow the sorted list and
// not the order of the clicks.
void TFmDisplayData::CollectSelectedSeries()
{
    mSelectedSeries.clear();
    for (int row = 0; row < mLbxSeries->count(); ++row) {
        const QListWidgetItem* item = mLbxSeries->item(row);
        if (!item->isSelected())
            continue;
        // mGraphs holds maxSeries graphs, and UpdateChart indexes it by position in this vector,
        // so no further name may be added. The surplus rows stay selected in the list.
        if (mSelectedSeries.size() == maxSeries) {
            messageService().showMessage(MessageKind::Error, "Cannot display series. Maximum is 10 series.",
                                         MessageButtons::Ok);
            continue;
        }
        mSelectedSeries.push_back(item->text().toStdString());
    }
}

// --- the chart

int TFmDisplayData::plotAsChoice() const
{
    return mPlotAs->checkedId();
}

// Fills graph `index` with one series. It returns false for an unknown name, missing x values, a
// value that is not finite, or a relative change from 0. Points read before a bad record stay in
// the graph, but it gets no name and no legend entry.
bool TFmDisplayData::plotSeries(int index, const std::string& name, const std::vector<double>& xValues)
{
    QCPGraph* graph = mGraphs[static_cast<std::size_t>(index)];
    const int yColumn = mCells.columnOf(name);
    const std::size_t records = mCells.recordCount();
    QVector<QCPGraphData> points;
    points.reserve(static_cast<qsizetype>(records));
    const int plotAs = plotAsChoice();
    // An unknown x column leaves xValues empty, which fails this test as soon as there is a
    // record.
    bool valid = xValues.size() == records && yColumn >= 0;
    // An unknown name gives -1, which turns into a huge index here; y is used only where `valid`
    // holds.
    const auto y = static_cast<std::size_t>(yColumn);
    const double y0 = valid && records > 0 ? mCells.shownValue(0, y) : 0.0;
    for (std::size_t record = 0; valid && record < records; ++record) {
        double value = mCells.shownValue(record, y);
        // With a first value of 4, a value of 6 is drawn as 1.5 for the relative and as 2 for the
        // cumulative change.
        if (plotAs == RelativeChange) {
            // A first value of 0 leaves nothing to compare with.
            valid = y0 != 0.0;
            value /= y0;
        } else if (plotAs == CumulativeChange) {
            value -= y0;
        }
        // Also catches overflow in the division or subtraction. Once false, `valid` stays false
        // and ends the loop.
        valid = valid && std::isfinite(value);
        if (valid)
            points.push_back(QCPGraphData(xValues[record], value));
    }
    // QCustomPlot keeps points in key order and sorts them itself unless told they are sorted.
    // With a column other than time on the x-axis the keys may rise and fall.
    const bool sorted = std::is_sorted(points.cbegin(), points.cend(), qcpLessThanSortKey<QCPGraphData>);
    graph->data()->set(points, sorted);
    if (valid) {
        graph->setName(qText(mCells.name(y)));
        graph->addToLegend();
    }
    return valid;
}

// Redraws from scratch out of the list selection and the loaded cells. Both axes return to
// automatic scaling, so a range fixed through SetAxisScale lasts only until the next update.
void TFmDisplayData::UpdateChart()
{
    mChartStale = false;
    CollectSelectedSeries();
    for (QCPGraph* graph : mGraphs) {
        graph->data()->clear();
        graph->setVisible(false);
        graph->removeFromLegend();
    }
    // An unknown x series gives -1: the label stays empty, no x values are read, and plotSeries
    // then turns down the first series.
    const int xColumn = mCells.columnOf(mXSeries);
    mChart->xAxis->setLabel(xColumn >= 0 ? qText(mCells.name(static_cast<std::size_t>(xColumn))) : QString());

    // Every series shares the independent values: read once, not once per series.
    std::vector<double> xValues;
    if (xColumn >= 0) {
        xValues.reserve(mCells.recordCount());
        for (std::size_t record = 0; record < mCells.recordCount(); ++record)
            xValues.push_back(mCells.shownValue(record, static_cast<std::size_t>(xColumn)));
    }
    const int count = static_cast<int>(mSelectedSeries.size());
    // Needed before the scaling at the end, since scaleDependentAxis passes over hidden graphs.
    for (int i = 0; i < count; ++i)
        mGraphs[static_cast<std::size_t>(i)]->setVisible(true);
    QString units;
    bool sameUnits = true;
    for (int i = 0; i < count; ++i) {
        const std::string& name = mSelectedSeries[static_cast<std::size_t>(i)];
        if (!plotSeries(i, name, xValues)) {
            messageService().showMessage(MessageKind::Information,
                                         "Cannot update chart. Invalid series.\nSeries: " + name, MessageButtons::Ok);
            // The remaining series are not tried. Their graphs were emptied above and so show
            // nothing, while the series already plotted stay.
            break;
        }
        // plotSeries has succeeded, so columnOf finds the name and the cast never sees -1.
        const QString seriesUnits = qText(mCells.units(static_cast<std::size_t>(mCells.columnOf(name))));
        // Comparing with the previous series is enough, because one mismatch keeps sameUnits
        // false: mg, mg, g ends as false. The first series has no predecessor to match.
        sameUnits = sameUnits && (i == 0 || seriesUnits == units);
        units = seriesUnits;
    }
    // The left axis names the units when every series shares them, as their values do.
    const bool plainValues = plotAsChoice() != RelativeChange;
    mChart->yAxis->setLabel(count > 0 && sameUnits && plainValues ? units : QString());
    applyAxisScale(false, true, 0, 0, 0);
    applyAxisScale(true, true, 0, 0, 0);
    mChart->replot(); // once, for both axes
}

// Sets the y range from the points of the visible graphs, and leaves the redrawing to the caller.
void TFmDisplayData::scaleDependentAxis()
{
    const bool logarithmic = mChart->yAxis->scaleType() == QCPAxis::stLogarithmic;
    // Starting from the infinities, the first point replaces both limits, and a limit that is
    // still infinite afterwards shows that there was no point.
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    double lowestPositive = lowest;
    for (QCPGraph* graph : mGraphs) {
        if (!graph->visible())
            continue;
        for (const QCPGraphData& point : *graph->data()) {
            lowest = std::min(lowest, point.value);
            highest = std::max(highest, point.value);
            if (point.value > 0)
                lowestPositive = std::min(lowestPositive, point.value);
        }
    }
    if (!std::isfinite(lowest))
        return; // nothing plotted: the axis keeps its range
    // The axis starts from 0, so sizes compare at a glance; a logarithmic one cannot.
    double lower = std::min(0.0, lowest);
    // Values from 20 to 80 give a range from 0 to 80 on a linear axis and from 20 to 80 on a
    // logarithmic one. Without any positive value the logarithmic axis starts at 1.
    if (logarithmic)
        lower = std::isfinite(lowestPositive) ? lowestPositive : 1.0;
    double upper = highest;
    // A range needs a width above 0. If every value is 0 the linear axis runs from 0 to 1; if
    // every value is -5 it runs from -5 to -4.5.
    if (upper <= lower)
        upper = lower + (lower == 0.0 ? 1.0 : std::abs(lower) * 0.1);
    mChart->yAxis->setRange(lower, upper);
}

// For a change to one axis, drawn at once. UpdateChart calls applyAxisScale directly, as it sets
// both axes and draws once.
void TFmDisplayData::SetAxisScale(bool independent, bool automatic, double minimum, double maximum, double increment)
{
    applyAxisScale(independent, automatic, minimum, maximum, increment);
    mChart->replot();
}

// Sets the range of one axis without redrawing. With `automatic` set, the minimum, maximum and
// increment are ignored, which is why UpdateChart can pass zeros.
void TFmDisplayData::applyAxisScale(bool independent, bool automatic, double minimum, double maximum,
                                    double increment)
{
    QCPAxis* axis = independent ? mChart->xAxis : mChart->yAxis;
    // The increment belongs to the linear ticker, also while the logarithmic one is on the axis.
    AxisTicker& ticker = independent ? *mXTicker : *mYTicker;
    if (automatic) {
        ticker.setIncrement(0);
        if (independent) {
            mXAutomatic = true;
            // The argument limits the rescaling to visible graphs, as scaleDependentAxis does for
            // the other axis.
            axis->rescale(true);
        } else {
            // Automatic for the moment of fixing a range that starts from 0.
            mYAutomatic = true;
            scaleDependentAxis();
            mYAutomatic = false;
        }
    } else {
        (independent ? mXAutomatic : mYAutomatic) = false;
        ticker.setIncrement(increment);
        axis->setRange(minimum, maximum);
    }
}

// Scale type and ticker change together, so that the tick marks fit the spacing of the axis. The
// linear ticker keeps its increment and brings it back when the logarithmic scale is turned off.
void TFmDisplayData::SetAxisLogarithmic(bool independent, bool on)
{
    QCPAxis* axis = independent ? mChart->xAxis : mChart->yAxis;
    axis->setScaleType(on ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (independent)
        axis->setTicker(on ? QSharedPointer<QCPAxisTicker>(mXLogTicker) : QSharedPointer<QCPAxisTicker>(mXTicker));
    else
        axis->setTicker(on ? QSharedPointer<QCPAxisTicker>(mYLogTicker) : QSharedPointer<QCPAxisTicker>(mYTicker));
    if (on && axis->range().lower <= 0) {
        // A logarithmic axis cannot reach 0: it starts at the lowest positive value shown.
        if (independent)
            axis->rescale(true);
        else
            scaleDependentAxis();
    }
    mChart->replot();
}

TFmDisplayData::AxisSettings TFmDisplayData::axisSettings(bool independent)
{
    QCPAxis* axis = independent ? mChart->xAxis : mChart->yAxis;
    // While the x-axis is automatic, its range is taken from the plotted points again before it is
    // reported, so asking for the settings can change the axis.
    if (independent && mXAutomatic)
        axis->rescale(true);
    AxisSettings settings;
    settings.logarithmic = axis->scaleType() == QCPAxis::stLogarithmic;
    settings.automatic = independent ? mXAutomatic : mYAutomatic;
    settings.minimum = axis->range().lower;
    settings.maximum = axis->range().upper;
    settings.increment = (independent ? mXTicker : mYTicker)->increment();
    return settings;
}

// --- commands

void TFmDisplayData::BtnUpdateChartClick()
{
    UpdateChart();
    refreshMeParCalibrate();
}

void TFmDisplayData::BtnCloseDisplayClick()
{
    // Must be cleared before the window closes, so that FormShow does not read the file again at
    // the next showing. accept then ends the exec in showOutput.
    mReloadOnShow = false;
    accept();
}

void TFmDisplayData::ChooseSeries(bool independent)
{
    // Brings mSelectedSeries and the chart in line with the list before the chooser opens. The
    // axis is stored before exec as well, since exec returns only when the chooser is closed.
    UpdateChart();
    mIndependentAxis = independent;
    mSeries->exec();
}

void TFmDisplayData::ScaleClick(bool independent)
{
    mIndependentAxis = independent;
    mScale->exec();
}

void TFmDisplayData::MIPrintChartClick()
{
    if (messageService().showMessage(MessageKind::Information, "Print chart to the default printer?",
                                     MessageButtons::OkCancel)
        != MessageAnswer::Ok)
        return;
    runReportingErrors([this] {
        const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
        if (printerInfo.isNull()) {
            // Without a printer the page goes to a PDF file the user names.
            const auto chosen = mDialogs.chooseFile(kPrintToPdf, {});
            if (chosen)
                writeChartPicture(*mChart, *chosen, ChartPictureType::Pdf);
            return;
        }
        QPrinter printer(printerInfo, QPrinter::HighResolution);
        // After a load the title names the output file, and so does the print job.
        printer.setDocName(windowTitle());
        printChart(*mChart, printer);
    });
}

void TFmDisplayData::MISaveChartAsClick()
{
    const auto chosen = mDialogs.chooseFile(kSaveChart, {});
    if (!chosen)
        return;
    runReportingErrors([this, &chosen] {
        // The type comes from the name itself and not from the filter picked in the dialog, so
        // chart.svg becomes a drawing under any filter. An unknown suffix throws before anything
        // is written.
        const auto type = chartPictureTypeOf(*chosen);
        if (!type)
            throw std::runtime_error("Cannot save the chart as " + chosen->toStdString()
                                     + ": name a .png, .svg or .pdf file.");
        writeChartPicture(*mChart, *chosen, *type);
    });
}

void TFmDisplayData::MIExportTableClick()
{
    const auto chosen = mDialogs.chooseFile(kExportTable, {});
    if (!chosen)
        return;
    // Writes from the cells already loaded; the output file is not read again.
    runReportingErrors([this, &chosen] { writeOutputCsv(mCells, chosen->toStdString()); });
}

void TFmDisplayData::MINewFileClick()
{
    mMain.MIViewOutFileClick();
    // The window is already open, so FormShow is called directly: showOutput would start a second
    // exec inside the first.
    FormShow();
    BtnUpdateChartClick();
}

// --- the parameter slots

QString TFmDisplayData::slotCaption(int slot) const
{
    // Slots count from 1; a number outside the range yields an empty caption.
    if (slot < 1 || slot > slotCount)
        return {};
    return mSlots[static_cast<std::size_t>(slot - 1)].label->text();
}

// `slot` must lie between 1 and slotCount. The symbol becomes the caption, which is also the key
// for finding the parameter later. A longer caption can widen the panel, so the panel is placed
// again at the end.
void TFmDisplayData::placeParameter(int slot, const QString& symbol, double value)
{
    const Slot& target = mSlots[static_cast<std::size_t>(slot - 1)];
    target.label->setText(symbol);
    target.edit->setText(g15Text(value));
    target.edit->setModified(false);
    target.edit->setEnabled(true);
    placeParameterPanel();
}

// Rewrites each assigned slot from ParamArray, finding the parameter by the slot's caption. A
// caption that still contains "Parameter" marks a slot without one. Errors are caught slot by
// slot, so one failed lookup does not keep the others from being refreshed.
void TFmDisplayData::refreshMeParCalibrate()
{
    for (const Slot& slot : mSlots) {
        const QString caption = slot.label->text();
        if (caption.contains("Parameter"))
            continue;
        runReportingErrors([&] {
            const int index = GetArrayIndex(TArrayKind::akParameter, caption.toStdString());
            slot.edit->setText(g15Text(ParamArray[index].value));
            slot.edit->setModified(false);
        });
    }
}

void TFmDisplayData::lblParClick(int slot)
{
    mParamList->chooseFor(slot, slotCaption(slot));
}

// Takes over what was typed into a slot when its editing ends. Without a change, or in a slot with
// no parameter, it just restores the texts from the model.
void TFmDisplayData::meParExit(int slot)
{
    QLineEdit* edit = mSlots[static_cast<std::size_t>(slot - 1)].edit;
    const QString caption = slotCaption(slot);
    if (!edit->isModified() || caption.contains("Parameter")) {
        refreshMeParCalibrate();
        return;
    }
    const QString text = edit->text();
    // Cleared first: the warning box takes the focus, which ends the editing again.
    edit->setModified(false);
    bool accepted = false;
    try {
        // Only numberFromText decides about `accepted`: a failed lookup further down is reported
        // by itself and does not bring up the number warning too.
        const double value = numberFromText(text);
        accepted = true;
        runReportingErrors([&] {
            const int index = GetArrayIndex(TArrayKind::akParameter, caption.toStdString());
            // Typing the same number again must not count as a change, or the program would ask to
            // save parameters that are as before.
            if (value != ParamArray[index].value) {
                ParamArray[index].value = value;
                // The slot is an editor too: leaving the program asks to save the change.
                ParamsChanged = true;
            }
        });
    } catch (const std::runtime_error&) {
    }
    // Runs in both cases: an accepted number is shown as the model now holds it, and a rejected
    // text gives way to the old value.
    refreshMeParCalibrate();
    if (!accepted) {
        messageService().showMessage(MessageKind::Warning, "Please choose a number", MessageButtons::Ok);
        edit->setFocus();
    }
}

// Asks, reloads from the parameter file, runs the model, reads the new output and redraws. A
// refusal at the question leaves everything as it was.
void TFmDisplayData::BtnRunCalibrateClick()
{
    if (messageService().showMessage(MessageKind::Confirmation, "Rerun model using current run options?",
                                     MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    const bool reloaded = runReportingErrors([this] { mReload.ReloadFromParameterFile(); });
    // The slots show what the run will use, also when the reload put the file's values back.
    refreshMeParCalibrate();
    // After a failed reload the parameters may not be the ones asked for, so the model is not run.
    if (!reloaded)
        return;
    if (mMain.BtnRunClick()) {
        runReportingErrors([this] { LoadOutputFile(); });
    } else {
        // The run's error has been shown; the chart shows whatever lines the file received.
        try {
            // A second error about the file is dropped, as the user has just seen the run's own.
            // Even then LoadOutputFile has emptied the old records, so the chart cannot pass them
            // off as the new run's.
            LoadOutputFile();
        } catch (const std::exception&) {
        }
    }
    // Runs after success and failure alike, so the chart matches the cells as they are now.
    BtnUpdateChartClick();
}

} // namespace kestrin
