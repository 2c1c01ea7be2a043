// SPDX-License-Identifier: GPL-3.0-or-later
// The output display and its choosers: the series limit, the conversions and their failures,
// closing and reloading, axis scaling, the parameter slots and the rerun, pictures and export.
#include "tests/ui/support/WindowsFixture.h"

#include "files/OutputFile.h"
#include "files/ParamFile.h"
#include "model/ProgramSettings.h"
#include "model/calculate.h"
#include "model/stypes.h"
#include "ui/display/AxisTicker.h"
#include "ui/display/TDlgScale.h"
#include "ui/display/TFmDisplayData.h"
#include "ui/display/TFmParamList.h"
#include "ui/display/TFmSeries.h"
#include "ui/runner/TDlgReload.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/NumberText.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

using namespace kestrin;
using namespace kestrin::testing;

namespace {

// The tests compare these texts whole. kInvalid is followed in the message by a new line and the
// name of the series that failed.
const char* const kTooMany = "Cannot display series. Maximum is 10 series.";
const char* const kInvalid = "Cannot update chart. Invalid series.";

} // namespace

// Most tests write an output file with writeOutput(), load it, select series and call
// BtnUpdateChartClick(), then read the chart's graphs. Windows that block while open are driven by
// whenShown(), set up before the call that opens them. Message boxes and file dialogs are
// scripted: answers and file names are queued beforehand, and the messages are read back with
// messages().
class DisplayTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowsFixture> mFixture;
    // These reach through the fixture, so they hold only between init() and cleanup().
    TFmDisplayData& display() { return mFixture->windows->display(); }
    QListWidget& list() { return display().seriesList(); }
    QCustomPlot& chart() { return display().chart(); }

    // An output file of `records` records at times 0, 1, 2...: driver 1 holds 10 times the
    // record's number, state 1 the number itself (so 0 first) and state 2 the number + 1.
    void writeOutput(const std::string& name, int records)
    {
        const int numstate = ModelDef.numstate;
        const int numprocess = ModelDef.numprocess;
        // Writes through the model's own output functions and global arrays, so the layout is the
        // one a real run gives.
        OpenOutputFile(name, numstate, StateArray, numprocess, ProcessArray, true);
        for (int r = 0; r < records; ++r) {
            // The arrays are counted from 1. Record 2, for example, holds time 2, driver 20, state
            // one 2 and state two 3. The arrays keep the last record's values afterwards, which a
            // test that reads them later has to allow for.
            DriverArray[1].value = 10.0 * r;
            StateArray[1].value = r;
            StateArray[2].value = r + 1;
            WriteOutputLine(numstate, StateArray, numprocess, ProcessArray, r);
        }
        // The file must be closed before a test reads or alters it.
        CloseOutputFile();
    }

    void load(const std::string& name)
    {
        // Loads without opening the window, so nothing blocks; tests of what happens on opening or
        // closing use showOutput() instead.
        display().setDisplayFileName(name);
        display().LoadOutputFile();
    }

    void select(const std::string& name)
    {
        // The whole name has to match, as one series' name may be part of another's. The row is
        // added to the selection; what was selected before stays.
        const auto found = list().findItems(QString::fromStdString(name), Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        found.constFirst()->setSelected(true);
    }

    QCPGraph& graph(int index) { return *chart().graph(index); }
    int visibleGraphs()
    {
        // The chart owns its ten graphs from the start and hides the unused ones, so graphCount()
        // cannot tell how many series are plotted.
        int count = 0;
        for (int i = 0; i < chart().graphCount(); ++i)
            count += chart().graph(i)->visible() ? 1 : 0;
        return count;
    }
    std::vector<double> values(int index)
    {
        // The points come in order of their x value; with time on that axis this is the order of
        // the records.
        std::vector<double> result;
        for (const QCPGraphData& point : *graph(index).data())
            result.push_back(point.value);
        return result;
    }

    std::vector<std::string> messages() { return mFixture->dialogs.messageTexts(); }

private slots:
    void init() { mFixture = std::make_unique<WindowsFixture>(); }
    void cleanup() { mFixture.reset(); }

    void theTableShowsHeaderRowsAndFormattedRecords()
    {
        writeOutput("run.out", 3);
        load("run.out");
        QCOMPARE(display().windowTitle(), QString("Model Output - File: run.out"));
        auto* view = display().findChild<QTableView*>("SgModelOutput");
        QAbstractItemModel& model = *view->model();
        // Three header rows, for number, name and units, and then one row for each of the 3
        // records.
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.columnCount(), 227);
        // Column 19 is the first state, so its number stands in row 0 and its name in row 1.
        // Record r, counted from 0, is in row 3 + r, which makes row 5 the record of time 2 with
        // driver 10 * 2 = 20.
        QCOMPARE(model.index(0, 19).data().toString(), QString("19"));
        QCOMPARE(model.index(1, 0).data().toString(), QString("Time"));
        QCOMPARE(model.index(1, 19).data().toString(), QString::fromStdString(StateArray[1].name));
        QCOMPARE(model.index(2, 0).data().toString(), QString::fromStdString(ModelDef.timeunit));
        QCOMPARE(model.index(5, 0).data().toString(), QString("2"));
        QCOMPARE(model.index(5, 1).data().toString(), QString("20"));
        // The headers repeat number, name and units, and the time, so they stay in sight.
        QVERIFY(model.headerData(19, Qt::Horizontal).toString().contains(QString::fromStdString(StateArray[1].units)));
        QCOMPARE(model.headerData(5, Qt::Vertical).toString(), QString("2"));

        // An output file with no records: only the header rows, an empty chart, no message.
        writeOutput("empty.out", 0);
        load("empty.out");
        // The model taken before the second load is read again here, so loading must refill the
        // same model rather than put a new one in the view.
        QCOMPARE(model.rowCount(), 3);
        select("Time");
        display().BtnUpdateChartClick();
        QVERIFY(messages().empty());
        QCOMPARE(graph(0).data()->size(), 0);
    }

    void anUnreadableFileKeepsTheRecordsBeforeTheError()
    {
        writeOutput("run.out", 4);
        std::string text = fileText("run.out");
        // A line is 227 values of 26 characters and a line end of two: 5904 characters.
        const std::size_t line = 26 * 227 + 2;
        // Five lines are skipped: names, units and three records, as the table's number row is not
        // in the file. Position 30 falls in the second value of the fourth record. Three
        // characters replace three, so the lengths stay right and only the number is unreadable.
        text.replace(5 * line + 30, 3, "abc");
        {
            // Binary mode keeps the line ends as they were read. The stream is a temporary, so it
            // is closed at the end of this statement, before the file is loaded.
            std::ofstream("run.out", std::ios::binary) << text;
        }
        display().setDisplayFileName("run.out");
        // Made before showOutput(), which does not return until the window is closed.
        ModalCloser closer(display());
        display().showOutput(true);
        // Records 0, 1 and 2 come before the damaged one and are kept.
        QCOMPARE(display().cells().recordCount(), 3u);
        QCOMPARE(mFixture->dialogs.messages.size(), 1u);
        QCOMPARE(mFixture->dialogs.messages[0].kind, MessageKind::Error);
        QVERIFY(messages()[0].find("run.out") != std::string::npos);
    }

    void twelveSelectedSeriesPlotTheFirstTenAndWarnTwice()
    {
        writeOutput("run.out", 5);
        load("run.out");
        // Takes rows 0, 3, 6 and so on to 33, so a chart that simply plotted the first ten rows of
        // the list would be caught.
        for (int row = 0; row < 12; ++row)
            list().item(row * 3)->setSelected(true);
        display().BtnUpdateChartClick();
        // One message for each series over the limit: 12 - 10 = 2.
        QCOMPARE(messages(), std::vector<std::string>(2, kTooMany));
        QCOMPARE(mFixture->dialogs.messages[0].kind, MessageKind::Error);
        // The selection itself is cut to ten, not just the plot, and the loop below shows that the
        // ones kept are the first in list order.
        QCOMPARE(display().selectedSeries().size(), 10u);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(display().selectedSeries()[static_cast<std::size_t>(i)], list().item(i * 3)->text().toStdString());
            QCOMPARE(graph(i).name(), list().item(i * 3)->text());
            QCOMPARE(graph(i).data()->size(), 5);
        }
        QCOMPARE(visibleGraphs(), 10);
        QCOMPARE(chart().legend->itemCount(), 10);
    }

    void theTenSeriesKeepTheirShapesAndColours()
    {
        struct Look {
            QCPScatterStyle::ScatterShape shape;
            QColor colour;
        };
        // The fourth series' cross stands upright; a diagonal one would be named so.
        const Look looks[] = {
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
        };
        // Nothing has been plotted yet, so the ten graphs and their looks exist before any data.
        // The fifth and tenth look alike, so a series cannot be told by its look alone.
        QCOMPARE(chart().graphCount(), 10);
        for (int i = 0; i < 10; ++i) {
            const QCPScatterStyle& style = graph(i).scatterStyle();
            QCOMPARE(style.shape(), looks[i].shape);
            QCOMPARE(style.brush().color(), looks[i].colour);
            QCOMPARE(style.pen().color(), looks[i].colour);
            // A current run is drawn as points without a line; lines are left to the kept runs.
            QCOMPARE(graph(i).lineStyle(), QCPGraph::lsNone);
        }
    }

    void plotAsConvertsAndAFirstValueOfZeroStopsRelativeChange()
    {
        writeOutput("run.out", 4);
        load("run.out");
        const std::string zeroFirst = StateArray[1].name;
        const std::string oneFirst = StateArray[2].name;
        select(oneFirst);
        select(zeroFirst);
        // Gives a series' row in the list, which decides its place in the chart.
        const auto rowOf = [this](const std::string& name) {
            return list().row(list().findItems(QString::fromStdString(name), Qt::MatchExactly).constFirst());
        };
        // Graphs follow the order of the list, not the order of selecting, and the names come from
        // the model. The test works out which graph holds the series that starts at 1 instead of
        // assuming it.
        const bool zeroFirstComesFirst = rowOf(zeroFirst) < rowOf(oneFirst);
        const int one = zeroFirstComesFirst ? 1 : 0;

        auto buttons = display().findChild<QGroupBox*>("RgPlotAs")->findChildren<QRadioButton*>();
        // The buttons are taken by position: 1 is the ratio to the first value and 2 the
        // difference from it. The values 1, 2, 3, 4 less the first, 1, give 0, 1, 2, 3.
        buttons[2]->click(); // y - y0
        display().BtnUpdateChartClick();
        QVERIFY(messages().empty());
        QCOMPARE(values(one), (std::vector<double>{0, 1, 2, 3}));

        buttons[1]->click(); // y / y0
        display().BtnUpdateChartClick();
        // The series that starts at 0 cannot be divided by its first value, so it is named in the
        // message. The other starts at 1 and would come out unchanged.
        QCOMPARE(messages(), std::vector<std::string>{std::string(kInvalid) + "\nSeries: " + zeroFirst});
        QCOMPARE(mFixture->dialogs.messages[0].kind, MessageKind::Information);
        if (!zeroFirstComesFirst) // the series plotted before the failure stays
            QCOMPARE(values(0), (std::vector<double>{1, 2, 3, 4}));

        // With the failing series deselected, the remaining one moves to graph 0 whichever row it
        // has.
        list().clearSelection();
        select(oneFirst);
        display().BtnUpdateChartClick();
        QCOMPARE(values(0), (std::vector<double>{1, 2, 3, 4}));
        QCOMPARE(chart().yAxis->label(), QString()); // a ratio has no units
    }

    void closeDisplayKeepsTheTableAndTheTitleBarCloseReloadsIt()
    {
        writeOutput("run.out", 3);
        display().setDisplayFileName("run.out");
        // Closing by the title bar, unlike the two ways below, leaves reloadOnShow() true, so the
        // next opening reads the file again.
        whenShown(display(), [this] { display().close(); });
        display().showOutput(true);
        QCOMPARE(display().cells().recordCount(), 3u);
        QVERIFY(display().reloadOnShow());

        // The file is rewritten with another number of records before each opening, so
        // recordCount() tells whether it was read again: 3, then 5, and still 5 when the file
        // holds 7.
        writeOutput("run.out", 5);
        whenShown(display(), [this] { QTest::keyClick(&display(), Qt::Key_Escape); });
        display().showOutput(true);
        QCOMPARE(display().cells().recordCount(), 5u); // read again
        QVERIFY(!display().reloadOnShow()); // Escape is "Close Display"

        writeOutput("run.out", 7);
        whenShown(display(), [this] { display().findChild<QPushButton*>("BtnCloseDisplay")->click(); });
        display().showOutput(false);
        QCOMPARE(display().cells().recordCount(), 5u); // the old table, not read again
        QVERIFY(!display().reloadOnShow());
    }

    void modesShowTheTableOrTheChartWithItsControls()
    {
        writeOutput("run.out", 2);
        display().setDisplayFileName("run.out");
        auto* update = display().findChild<QPushButton*>("BtnUpdateChart");
        auto* table = display().findChild<QTableView*>("SgModelOutput");
        // The checks run while the window is open, because a child of a closed window is never
        // visible. Accepting it lets showOutput() return.
        whenShown(display(), [&] {
            QVERIFY(table->isVisible());
            QVERIFY(!chart().isVisible());
            QVERIFY(!update->isEnabled());
            QVERIFY(!list().isVisible());
            QVERIFY(!display().findChild<QWidget*>("pnCalibrate")->isVisible());
            display().accept();
        });
        display().showOutput(true);
        whenShown(display(), [&] {
            QVERIFY(!table->isVisible());
            QVERIFY(chart().isVisible());
            QVERIFY(update->isEnabled());
            QVERIFY(list().isVisible());
            QVERIFY(display().findChild<QWidget*>("pnCalibrate")->isVisible());
            display().accept();
        });
        // The argument picks the mode: true shows the table, false the chart.
        display().showOutput(false);
    }

    void anUpdateReturnsAManualScaleToAutomaticFromZero()
    {
        writeOutput("run.out", 5);
        load("run.out");
        select(StateArray[2].name); // 1 to 5
        // The highest value is 5, so the margin is 0.03 * 5 = 0.15, which gives -0.15 to 5.15.
        display().BtnUpdateChartClick();
        // From 0 to the highest value, with a margin of 3 % of that span at each end.
        QCOMPARE(chart().yAxis->range().lower, -0.15);
        QCOMPARE(chart().yAxis->range().upper, 5.15);

        // Leaving an edited minimum unchecks "Auto Scale"; OK applies the typed range.
        TDlgScale& scale = mFixture->windows->scale();
        whenShown(scale, [&] {
            QVERIFY(!scale.findChild<QCheckBox*>("CBAuto")->isChecked()); // fixed by the update
            WindowsFixture::typeInto(scale, "EdMinValue", "2");
            WindowsFixture::typeInto(scale, "EdMaxValue", "3");
            QVERIFY(!scale.findChild<QCheckBox*>("CBAuto")->isChecked());
            scale.findChild<QPushButton*>("OKBtn")->click();
        });
        // False stands for the dependent axis and true for the independent one, here as in
        // ChooseSeries().
        display().ScaleClick(false);
        QCOMPARE(scale.windowTitle(), QString("Dependent Axis"));
        // A typed range is taken as it stands, without the margin an automatic one gets.
        QCOMPARE(chart().yAxis->range().lower, 2.0);
        QCOMPARE(chart().yAxis->range().upper, 3.0);

        whenShown(scale, [&] {
            auto* automatic = scale.findChild<QCheckBox*>("CBAuto");
            QVERIFY(automatic->isChecked()); // the bottom axis starts automatic
            WindowsFixture::typeInto(scale, "EdMinValue", "1");
            QVERIFY(!automatic->isChecked());
            scale.findChild<QPushButton*>("OKBtn")->click();
        });
        display().ScaleClick(true);
        QCOMPARE(chart().xAxis->range().lower, 1.0);

        // One update has to undo both typed ranges. The times run from 0 to 4, so the bottom axis
        // gets a margin of 0.03 * 4 = 0.12.
        display().BtnUpdateChartClick();
        QCOMPARE(chart().yAxis->range().lower, -0.15);
        QCOMPARE(chart().yAxis->range().upper, 5.15);
        QCOMPARE(chart().xAxis->range().lower, -0.12);
        QCOMPARE(chart().xAxis->range().upper, 4.12);
    }

    void theAxisDialogOpensCentredOverTheChartEveryTime()
    {
        TDlgScale& scale = mFixture->windows->scale();
        whenShown(display(), [&] {
            // Moves the chart into a corner, so a dialog centred on the screen would not pass for
            // one centred on the chart.
            display().move(10, 10);
            QVERIFY(QTest::qWaitForWindowActive(&display()));
            const QPoint middle = display().frameGeometry().center();
            // The first opening leaves the dialog at another place, and the second shows that its
            // position is worked out anew.
            for (int opening = 0; opening < 2; ++opening) {
                whenShown(scale, [&] {
                    // Two pixels are allowed for halves lost when the centres are rounded.
                    QVERIFY((scale.frameGeometry().center() - middle).manhattanLength() <= 2);
                    scale.move(5, 5); // where the user left it
                    scale.reject();
                });
                // Opens the dialog for the independent axis first and for the dependent one
                // second, so both ways in are covered.
                display().ScaleClick(opening == 0);
            }
            display().accept();
        });
        display().showOutput(false);
    }

    void theLogarithmicChoiceHoldsEvenWhenTheDialogIsCancelled()
    {
        writeOutput("run.out", 5);
        load("run.out");
        select(StateArray[2].name);
        display().BtnUpdateChartClick();
        TDlgScale& scale = mFixture->windows->scale();
        // The click on the button takes effect at once, and "Cancel" does not take it back.
        whenShown(scale, [&] {
            scale.findChild<QRadioButton*>("RbLogarithmic")->click();
            scale.findChild<QPushButton*>("CancelBtn")->click();
        });
        display().ScaleClick(false);
        QCOMPARE(chart().yAxis->scaleType(), QCPAxis::stLogarithmic);
        // A logarithmic axis cannot show zero, so the lower end of 0 used on a linear scale has to
        // give way.
        QVERIFY(chart().yAxis->range().lower > 0);
        // It lasts through updates until it is changed.
        display().BtnUpdateChartClick();
        QCOMPARE(chart().yAxis->scaleType(), QCPAxis::stLogarithmic);
        // From the lowest positive value, 1, with a margin of 3 % of the decades at each end.
        QCOMPARE(chart().yAxis->range().lower, 1.0 / std::pow(5.0, 0.03));
        // The data go from 1 to 5, so 3 % of that span in decades is a factor of 5 to the power
        // 0.03, about 1.049. The range is then about 0.953 to 5.247.
        QCOMPARE(chart().yAxis->range().upper, 5.0 * std::pow(5.0, 0.03));
        whenShown(scale, [&] {
            QVERIFY(scale.findChild<QRadioButton*>("RbLogarithmic")->isChecked());
            scale.findChild<QRadioButton*>("RbLinear")->click();
            scale.findChild<QPushButton*>("OKBtn")->click();
        });
        display().ScaleClick(false);
        QCOMPARE(chart().yAxis->scaleType(), QCPAxis::stLinear);
    }

    void theSeriesChooserPicksTheIndependentSeriesForTheNextUpdate()
    {
        writeOutput("run.out", 3);
        load("run.out");
        select(StateArray[2].name);
        TFmSeries& chooser = mFixture->windows->series();
        QListWidget& choices = chooser.list();
        const QString driver = QString::fromStdString(DriverArray[1].name);
        // The same chooser window serves both axes. For the independent one it allows a single
        // series, so choosing the driver replaces "Time" and the button to clear the selection is
        // hidden.
        whenShown(chooser, [&] {
            QCOMPARE(chooser.windowTitle(), QString("Independent Axis - Choose one series."));
            QCOMPARE(choices.selectedItems().size(), 1);
            QCOMPARE(choices.selectedItems()[0]->text(), QString("Time"));
            QVERIFY(!chooser.findChild<QPushButton*>("BtnClearSelection")->isVisible());
            choices.findItems(driver, Qt::MatchExactly)[0]->setSelected(true);
            chooser.findChild<QPushButton*>("BtnOK")->click();
        });
        display().ChooseSeries(true);
        // The choice is stored as soon as the chooser closes, while the axis keeps its old title
        // until the update.
        QCOMPARE(display().GetXSeries(), driver.toStdString());
        // Shown at the next update; the titles carry the units.
        QCOMPARE(chart().xAxis->label(), QString("Time (%1)").arg(QString::fromStdString(ModelDef.timeunit)));
        display().BtnUpdateChartClick();
        QCOMPARE(chart().xAxis->label(), driver + " (" + QString::fromStdString(DriverArray[1].units) + ")");
        QCOMPARE(chart().yAxis->label(), QString::fromStdString(StateArray[2].units));
        // The third record now lies at driver 1's value, 10 * 2, and no longer at time 2.
        QCOMPARE(graph(0).data()->at(2)->key, 20.0);

        // The dependent chooser shows the display's selection; clearing it there leaves the
        // display's own list alone.
        whenShown(chooser, [&] {
            QCOMPARE(chooser.windowTitle(), QString("Dependent Axis - Choose series."));
            QCOMPARE(choices.selectedItems().size(), 1);
            QCOMPARE(choices.selectedItems()[0]->text(), QString::fromStdString(StateArray[2].name));
            chooser.findChild<QPushButton*>("BtnClearSelection")->click();
            QVERIFY(choices.selectedItems().isEmpty());
            chooser.findChild<QPushButton*>("BtnOK")->click();
        });
        display().ChooseSeries(false);
        QCOMPARE(list().selectedItems().size(), 1);

        // After the independent chooser has shown "Time", far down the list, the dependent
        // one opens where its selection is, at the start.
        list().clearSelection();
        list().item(0)->setSelected(true);
        // Cancelled, so the driver chosen earlier stays the independent series, as the last
        // chooser of this test checks.
        whenShown(chooser, [&] { chooser.reject(); });
        display().ChooseSeries(true);
        whenShown(chooser, [&] {
            // Polls, because the list may scroll into place only once it has been laid out.
            QTRY_COMPARE(choices.horizontalScrollBar()->value(), 0);
            QVERIFY(choices.visualItemRect(choices.item(0)).intersects(choices.viewport()->rect()));
            chooser.reject();
        });
        display().ChooseSeries(false);
        list().clearSelection();
        select(StateArray[2].name);
        whenShown(chooser, [&] {
            QCOMPARE(choices.selectedItems()[0]->text(), driver); // the last one chosen
            chooser.reject();
        });
        display().ChooseSeries(true);
    }

    void theParameterFindBoxNarrowsBothListsAndReturnPlacesTheFirstFound()
    {
        TFmParamList& chooser = mFixture->windows->paramList();
        // Parameters are counted from 1 and list rows from 0, so parameter 40 stands in row 39.
        const int wanted = 40;
        const QString name = QString::fromStdString(ParamArray[wanted].name);
        whenShown(chooser, [&] {
            auto* find = chooser.findChild<QLineEdit*>("EdFindParameter");
            // Typed in capitals to show that the search ignores case.
            QTest::keyClicks(find, name.toUpper());
            int shown = 0;
            for (int row = 0; row < chooser.symbols().count(); ++row) {
                // The symbols and the names are two lists over the same parameters, so a row has
                // to be hidden in both or in neither.
                QCOMPARE(chooser.symbols().item(row)->isHidden(), chooser.names().item(row)->isHidden());
                shown += chooser.symbols().item(row)->isHidden() ? 0 : 1;
            }
            QVERIFY(shown >= 1 && shown < ModelDef.numparam);
            QVERIFY(!chooser.symbols().currentItem()->isHidden());
            // Other names may hold the same text, so the wanted row is made current before Return
            // places it; the result then does not depend on which match comes first.
            chooser.symbols().setCurrentRow(wanted - 1);
            QTest::keyClick(find, Qt::Key_Return);
        });
        display().lblParClick(4);
        QCOMPARE(display().slotCaption(4), QString::fromStdString(ParamArray[wanted].symbol));
    }

    void theTableFindBoxGoesToTheColumnsWhoseNameHoldsTheText()
    {
        writeOutput("run.out", 3);
        load("run.out");
        auto* find = display().findChild<QLineEdit*>("EdFindColumn");
        auto* view = display().findChild<QTableView*>("SgModelOutput");
        whenShown(display(), [&] {
            QVERIFY(find->isVisible());
            const QString part = QString::fromStdString(StateArray[2].name).toLower();
            QTest::keyClicks(find, part);
            // The find box makes the match the current column of the view, which has the same
            // number in cells().
            const int first = view->currentIndex().column();
            QVERIFY(QString::fromStdString(display().cells().name(std::size_t(first))).contains(part, Qt::CaseInsensitive));
            QVERIFY(view->selectionModel()->isColumnSelected(first, QModelIndex()));
            QTest::keyClick(find, Qt::Key_Return);
            // Return goes on to the next match. The test asks only that this column's name holds
            // the text too, so a name that matches alone also passes.
            const int second = view->currentIndex().column();
            QVERIFY(QString::fromStdString(display().cells().name(std::size_t(second))).contains(part, Qt::CaseInsensitive));
            display().accept();
        });
        display().showOutput(true);
    }

    void atItsSmallestTheChartWindowStillShowsPlotAsWhole()
    {
        whenShown(display(), [&] {
            display().resize(display().minimumSize());
            // Lets the new size reach the layout before the controls are measured.
            QApplication::processEvents();
            auto* plotAs = display().findChild<QGroupBox*>("RgPlotAs");
            // The box must have the height its contents ask for, and below no choice may stick out
            // of it. The buttons' positions are relative to the box, so they are compared with its
            // own rectangle.
            QVERIFY(plotAs->height() >= plotAs->minimumSizeHint().height());
            for (QRadioButton* choice : plotAs->findChildren<QRadioButton*>())
                QVERIFY(plotAs->rect().contains(choice->geometry()));
            display().accept();
        });
        display().showOutput(false);
        QCOMPARE(display().findChild<QAction*>("MIPrintChart")->shortcut(), QKeySequence(QKeySequence::Print));
    }

    void theSameParameterCannotGoIntoTwoSlots()
    {
        TFmParamList& chooser = mFixture->windows->paramList();
        // The chooser opens at its first row, so "Select" alone places parameter 1.
        whenShown(chooser, [&] { chooser.findChild<QPushButton*>("BtnSelect")->click(); });
        display().lblParClick(1);
        const QString first = QString::fromStdString(ParamArray[1].symbol);
        QCOMPARE(display().slotCaption(1), first);
        QCOMPARE(display().findChild<QLineEdit*>("mePar1")->text(), g15Text(ParamArray[1].value));
        QVERIFY(display().findChild<QLineEdit*>("mePar1")->isEnabled());

        whenShown(chooser, [&] {
            QCOMPARE(chooser.symbols().currentRow(), 0);
            // Parameter 1 is already in slot 1, so this is refused with a warning and the chooser
            // stays open for another choice.
            chooser.findChild<QPushButton*>("BtnSelect")->click();
            QVERIFY(chooser.isVisible()); // refused, still open
            // With the names shown, "Select" places the parameter whose name is selected.
            chooser.findChild<QRadioButton*>("RbNames")->click();
            // Row 5 of the names is parameter 6, counted from 1.
            chooser.names().setCurrentRow(5);
            chooser.findChild<QPushButton*>("BtnSelect")->click();
        });
        display().lblParClick(2);
        QCOMPARE(messages(), std::vector<std::string>{"That parameter is already displayed"});
        QCOMPARE(mFixture->dialogs.messages[0].kind, MessageKind::Warning);
        QCOMPARE(display().slotCaption(2), QString::fromStdString(ParamArray[6].symbol));

        // The slot's own parameter may be chosen again; Cancel changes nothing.
        whenShown(chooser, [&] {
            // The chooser opens at the parameter its slot holds, and choosing that one again is no
            // duplicate.
            QCOMPARE(chooser.symbols().currentRow(), 5);
            chooser.findChild<QPushButton*>("BtnSelect")->click();
        });
        display().lblParClick(2);
        whenShown(chooser, [&] { chooser.findChild<QPushButton*>("BtnCancel")->click(); });
        display().lblParClick(3);
        // A slot that was never filled shows its number in place of a symbol.
        QCOMPARE(display().slotCaption(3), QString("Parameter 3"));
        QCOMPARE(messages().size(), 1u);
    }

    void aSlotEditChangesTheParameterAndRefusesWhatIsNotANumber()
    {
        display().placeParameter(1, QString::fromStdString(ParamArray[4].symbol), ParamArray[4].value);
        // Cleared first, so that the flag checked below can only come from the edit.
        ParamsChanged = false;
        WindowsFixture::typeInto(display(), "mePar1", "0.125");
        QCOMPARE(ParamArray[4].value, 0.125);
        QVERIFY(ParamsChanged);
        // A decimal comma is not accepted. The model keeps 0.125, and the box goes back to that
        // value instead of keeping the wrong text.
        WindowsFixture::typeInto(display(), "mePar1", "1,5");
        QCOMPARE(messages(), std::vector<std::string>{"Please choose a number"});
        QCOMPARE(mFixture->dialogs.messages[0].kind, MessageKind::Warning);
        QCOMPARE(ParamArray[4].value, 0.125);
        QCOMPARE(display().findChild<QLineEdit*>("mePar1")->text(), QString("0.125"));
    }

    void theSlotsShowTheValuesTheModelHoldsWhenTheWindowOpens()
    {
        display().placeParameter(1, QString::fromStdString(ParamArray[4].symbol), ParamArray[4].value);
        ParamArray[4].value = 0.25; // as a reload or an editor would leave it
        whenShown(display(), [this] { display().accept(); });
        // Opening the window fills the slots from the model again, so the value given to
        // placeParameter() does not linger.
        display().showOutput(true);
        QCOMPARE(display().findChild<QLineEdit*>("mePar1")->text(), QString("0.25"));
    }

    void theReloadBoxesStayEqualToTheDialogs()
    {
        TDlgReload& reload = mFixture->windows->reload();
        auto* params = display().findChild<QCheckBox*>("cbParams");
        auto* states = display().findChild<QCheckBox*>("cbState");
        // Both options start checked, in the display as in the reload dialog. The clicks below go
        // in both directions, since a change on either side has to reach the other.
        QVERIFY(params->isChecked() && states->isChecked());
        params->click();
        QVERIFY(!reload.reloadsParameters());
        reload.findChild<QCheckBox*>("CbState")->click();
        QVERIFY(!states->isChecked());
        reload.findChild<QCheckBox*>("CbParams")->click();
        QVERIFY(params->isChecked());
    }

    void theRerunWithParametersClearedKeepsSlotEditsAndRestartsFromTheFileStates()
    {
        mFixture->nameExampleFiles("rerun.out");
        // Stop time 10 gives the times 0 to 10, which are the 11 records counted below.
        WindowsFixture::typeInto(mFixture->windows->main(), "MEStopTime", "10");
        const double fileValue = ParamArray[4].value;
        const double fileState = StateArray[1].value;
        display().placeParameter(1, QString::fromStdString(ParamArray[4].symbol), ParamArray[4].value);
        // Doubled, so the edited value can be told from the file's unless that is zero.
        WindowsFixture::typeInto(display(), "mePar1", g15Text(fileValue * 2));
        StateArray[1].value = fileState + 100; // a state left by an earlier run
        // Unchecks the parameters only. The states stay checked, so the rerun reads them from the
        // file and the 100 added above must not show in the output.
        display().findChild<QCheckBox*>("cbParams")->click();

        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        display().findChild<QPushButton*>("BtnRunCalibrate")->click();
        QCOMPARE(messages().front(), std::string("Rerun model using current run options?"));
        QCOMPARE(mFixture->dialogs.messages[0].buttons, MessageButtons::YesNo);
        QCOMPARE(ParamArray[4].value, fileValue * 2);
        QCOMPARE(display().cells().recordCount(), 11u);
        // Column 19 is state 1 and record 0 its starting value. The file holds it as text with
        // limited digits, so the expected value takes the same way through E13() and
        // parseNumber().
        QCOMPARE(display().cells().fileValue(0, 19), parseNumber(E13(fileState)));

        // The slot's value is still unsaved: with "Parameters" checked the rerun asks, and does
        // not drop it unless the file is read back some other way.
        QVERIFY(ParamsChanged);
        display().findChild<QCheckBox*>("cbParams")->click();
        // The first answer is for the rerun and the second for giving up the unsaved value; "No"
        // keeps the slot's value.
        mFixture->dialogs.answers = {MessageAnswer::Yes, MessageAnswer::No};
        display().BtnRunCalibrateClick();
        QCOMPARE(ParamArray[4].value, fileValue * 2);
        QCOMPARE(display().findChild<QLineEdit*>("mePar1")->text(), g15Text(fileValue * 2));
        // Reads the file directly, after which no edit is unsaved. Just one answer is queued for
        // the rerun that follows, as the second question must not come up.
        mFixture->windows->reload().ReloadFromParameterFile();
        mFixture->dialogs.answers = {MessageAnswer::Yes};
        display().BtnRunCalibrateClick();
        QCOMPARE(ParamArray[4].value, fileValue);
        QCOMPARE(display().findChild<QLineEdit*>("mePar1")->text(), g15Text(fileValue));

        // No runs nothing; a reload that fails stops before the run.
        const auto before = fileText("rerun.out");
        mFixture->dialogs.answers.push_back(MessageAnswer::No);
        display().BtnRunCalibrateClick();
        // The parameters are to be reloaded, so a name without a file makes the reload fail after
        // the rerun was confirmed. The output file must stay as it was.
        ParamFileName = "missing.par";
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        display().BtnRunCalibrateClick();
        QCOMPARE(mFixture->dialogs.messages.back().kind, MessageKind::Error);
        QVERIFY(fileText("rerun.out") == before);
    }

    void aKeptRunStaysUnderLaterRunsUntilCleared()
    {
        QVERIFY(!chart().legend->visible()); // no empty frame while nothing is plotted
        writeOutput("first.out", 6);
        load("first.out");
        select(StateArray[2].name); // 1 to 6
        display().BtnUpdateChartClick();
        display().findChild<QAction*>("MIKeepRun")->trigger();
        // A kept run adds its graphs after the chart's own ten, so the first one has index 10.
        QCOMPARE(chart().graphCount(), 11);
        QCPGraph& kept = graph(10);
        QCOMPARE(kept.name(), QString::fromStdString(StateArray[2].name) + " (first.out)");
        // A kept run is drawn partly transparent, which sets it apart from the current one.
        QVERIFY(kept.scatterStyle().brush().color().alpha() < 255);

        writeOutput("second.out", 3);
        load("second.out");
        display().BtnUpdateChartClick();
        QCOMPARE(graph(0).data()->size(), 3);
        QCOMPARE(kept.data()->size(), 6); // its own points, not reread
        QVERIFY(kept.visible());
        QCOMPARE(chart().legend->itemCount(), 2);
        // The second run alone reaches 3, which would end the axis at 3.09; the kept run reaches
        // 6, which takes it to 6.18.
        QVERIFY(chart().yAxis->range().upper > 6); // the scale takes the kept run in

        // Deletes the kept graphs, so the reference taken above must not be used after this.
        display().findChild<QAction*>("MIClearKeptRuns")->trigger();
        QCOMPARE(chart().graphCount(), 10);
        QCOMPARE(chart().legend->itemCount(), 1);
        // An update with nothing selected leaves nothing to name, so the legend goes too.
        list().clearSelection();
        display().BtnUpdateChartClick();
        QVERIFY(!chart().legend->visible());
    }

    void keptRunsHaveTheirOwnDashAndAreNamedByTheParametersThatDiffer()
    {
        writeOutput("run.out", 4);
        load("run.out");
        select(StateArray[2].name);
        display().BtnUpdateChartClick();
        const double original = ParamArray[2].value;
        // The two kept runs differ from each other in parameters 2 and 5. The model's values are
        // changed directly, as the name of a kept run is drawn from the parameters at the time of
        // keeping.
        ParamArray[2].value = 120;
        display().MIKeepRunClick();
        ParamArray[2].value = 130;
        ParamArray[5].value += 1;
        display().MIKeepRunClick();
        // Parameter 5 stays raised by 1. Against the current values the first kept run now differs
        // in two parameters and the second in one, and the update names them accordingly.
        ParamArray[2].value = original;
        display().BtnUpdateChartClick();
        const QString symbol = QString::fromStdString(ParamArray[2].symbol);
        // The first run was kept before parameter 5 was raised, so its name shows the present
        // value less 1.
        QCOMPARE(graph(10).name(), QString::fromStdString(StateArray[2].name) + " (" + symbol + " = 120, "
                                       + QString::fromStdString(ParamArray[5].symbol) + " = "
                                       + g15Text(ParamArray[5].value - 1) + ")");
        QVERIFY(graph(11).name().endsWith("(" + symbol + " = 130)"));
        // Kept runs are told apart by the dash of their lines, which they must also have in the
        // first place.
        QVERIFY(graph(10).pen().style() != graph(11).pen().style());
        QVERIFY(graph(10).pen().style() != Qt::NoPen);
        // Kept with the current parameters, a run is named by its file.
        display().MIKeepRunClick();
        // No parameter differs from the current values here, so the file's name is used, with 3
        // for the third run kept from it.
        QVERIFY(graph(12).name().endsWith("(run.out #3)"));
    }

    void aNewFileIsLoadedAndDrawnOnceWithItsMessagesOnce()
    {
        writeOutput("first.out", 3);
        writeOutput("second.out", 5);
        load("first.out");
        // Eleven series are one over the limit, so a single drawing gives one message; drawing
        // twice would give two.
        for (int row = 0; row < 11; ++row)
            list().item(row * 3)->setSelected(true);
        mFixture->dialogs.fileNames.push_back(QDir("second.out").absolutePath());
        display().findChild<QAction*>("MINewFile")->trigger();
        QVERIFY(display().windowTitle().endsWith("second.out"));
        QCOMPARE(graph(0).data()->size(), 5);
        QCOMPARE(messages(), std::vector<std::string>{kTooMany});
    }

    void aLongLegendStaysClearOfTheParameterPanelAndTheWindowEdge()
    {
        writeOutput("run.out", 4);
        display().setDisplayFileName("run.out");
        for (int row = 0; row < 10; ++row)
            list().item(row * 5)->setSelected(true);
        // Filled while the window is open and laid out, and checked after it has closed.
        QRect panel;
        std::vector<QRect> items;
        QRect legendFrame;
        QRect plot;
        bool namesHaveRoom = true;
        whenShown(display(), [&] {
            // Two kept runs and the current one: thirty names, more than one column holds.
            display().MIKeepRunClick();
            display().MIKeepRunClick();
            // The legend's places are worked out when the chart is drawn, so it is drawn once more
            // before they are read.
            chart().replot();
            panel = display().findChild<QWidget*>("pnCalibrate")->geometry();
            for (int i = 0; i < chart().legend->itemCount(); ++i) {
                if (const QCPAbstractLegendItem* item = chart().legend->item(i)) { // not an empty cell
                    items.push_back(item->outerRect());
                    namesHaveRoom = namesHaveRoom && item->outerRect().width() >= item->minimumOuterSizeHint().width();
                }
            }
            legendFrame = chart().legend->outerRect();
            plot = chart().axisRect()->outerRect();
            display().accept();
        });
        display().showOutput(false);
        QCOMPARE(items.size(), 30u);
        for (const QRect& item : items)
            QVERIFY(!item.intersects(panel));
        QVERIFY(namesHaveRoom); // no name is cut
        // The frame is drawn on the legend's outer rectangle, inside the chart.
        QVERIFY(legendFrame.right() + 1 < chart().width());
        QVERIFY(legendFrame.left() > plot.right());
        // Runs kept from the same file are told apart.
        QVERIFY(graph(10).name().endsWith(" (run.out)"));
        QVERIFY(graph(20).name().endsWith(" (run.out #2)"));
    }

    void aQuestionFromTheChartOpensOverTheChartNotTheMainWindow()
    {
        // The real service is used here, not the scripted one, and it is given the main window as
        // its parent.
        DialogService service(&mFixture->windows->main());
        QWidget* owner = nullptr;
        whenShown(display(), [&] {
            // showMessage() blocks until the box is closed, so the look at the box is queued first
            // and runs from the box's own event loop.
            QTimer::singleShot(0, &display(), [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    owner = box->parentWidget();
                    // Closes the box, which lets showMessage() return and the window be accepted.
                    box->reject();
                }
            });
            service.showMessage(MessageKind::Confirmation, "Rerun model using current run options?",
                                MessageButtons::YesNo);
            display().accept();
        });
        display().showOutput(false);
        QCOMPARE(owner, static_cast<QWidget*>(&display()));
    }

    void theFindBoxNarrowsTheListAndKeepsTheSelection()
    {
        const QString driver = QString::fromStdString(DriverArray[1].name);
        select(driver.toStdString());
        auto* find = display().findChild<QLineEdit*>("EdFindSeries");
        // The first three letters in lower case, so that other names may match too and case must
        // not matter.
        const QString part = driver.left(3).toLower();
        find->setText(part);
        int shown = 0;
        for (int row = 0; row < list().count(); ++row) {
            const QListWidgetItem* item = list().item(row);
            // A row stays in view if its name holds the text or if it is selected.
            QCOMPARE(!item->isHidden(), item->text().contains(part, Qt::CaseInsensitive) || item->isSelected());
            shown += item->isHidden() ? 0 : 1;
        }
        QVERIFY(shown >= 1 && shown < list().count());
        find->setText("no series is called this");
        display().BtnUpdateChartClick();
        // Filtering only hides rows: the driver stays selected and is still plotted, although the
        // text matches no name.
        QCOMPARE(display().selectedSeries(), std::vector<std::string>{driver.toStdString()});
        // What is plotted stays in sight whatever is typed.
        const auto found = list().findItems(driver, Qt::MatchExactly);
        QVERIFY(!found.constFirst()->isHidden());
        for (int row = 0; row < list().count(); ++row)
            QCOMPARE(list().item(row)->isHidden(), !list().item(row)->isSelected());
        find->clear();
        for (int row = 0; row < list().count(); ++row)
            QVERIFY(!list().item(row)->isHidden());
    }

    void savingAChartElsewhereLeavesRelativeNamesAsTheyWere()
    {
        // A relative name is found from the current folder, so it would be lost if saving
        // elsewhere changed that folder.
        WindowsFixture::typeInto(mFixture->windows->main(), "ParamBox", "forest.par");
        const QString folder = QDir::currentPath();
        QVERIFY(QDir().mkdir("elsewhere"));
        const QString elsewhere = QDir("elsewhere").absolutePath();
        mFixture->dialogs.fileNames.push_back(elsewhere + "/chart.png");
        display().findChild<QAction*>("MISaveChartAs")->trigger();
        QVERIFY(QFile::exists(elsewhere + "/chart.png"));
        QCOMPARE(QDir::currentPath(), folder);
        mFixture->windows->reload().ReloadFromParameterFile(); // "forest.par" is still found
        // The next dialog opens where the last choice was made.
        display().findChild<QAction*>("MIExportTable")->trigger();
        // No file name is queued for the export; what counts is the folder its dialog was opened
        // in.
        QCOMPARE(mFixture->dialogs.dialogFolders.back(), elsewhere);
        QVERIFY(messages().empty());
    }

    void axisLabelsFollowTheirFormatsWhateverTheLocale()
    {
        struct Case {
            double value;
            AxisLabelFormat format;
            const char* text;
        };
        // The edge cases: 999.96 is rounded before it is grouped, so it gains a comma; a value
        // that rounds to zero loses its minus sign; and the second format drops zeros at the end,
        // so 250 has no decimal point.
        const Case cases[] = {
            {36500, AxisLabelFormat::GroupedOneDecimal, "36,500.0"},
            {-1234567.25, AxisLabelFormat::GroupedOneDecimal, "-1,234,567.2"},
            {999.96, AxisLabelFormat::GroupedOneDecimal, "1,000.0"},
            {-0.01, AxisLabelFormat::GroupedOneDecimal, "0.0"},
            {0.123456, AxisLabelFormat::UpToFiveDecimals, "0.12346"},
            {1234567.5, AxisLabelFormat::UpToFiveDecimals, "1234567.5"},
            {250, AxisLabelFormat::UpToFiveDecimals, "250"},
            {-0.000001, AxisLabelFormat::UpToFiveDecimals, "0"},
        };
        const QLocale previous;
        // German writes the comma and the point the other way round, so a label that followed the
        // locale would fail.
        QLocale::setDefault(QLocale(QLocale::German));
        for (const Case& c : cases)
            QCOMPARE(axisLabel(c.value, c.format), QString(c.text));
        // The default locale holds for the whole program, so it is put back for the tests that
        // follow.
        QLocale::setDefault(previous);
    }

    void picturesPrintingAndExportWriteWholeFiles()
    {
        writeOutput("run.out", 5);
        load("run.out");
        select(StateArray[2].name);
        display().BtnUpdateChartClick();
        auto trigger = [this](const char* name) { display().findChild<QAction*>(name)->trigger(); };
        struct Picture {
            const char* name;
            const char* start;
        };
        // The extension decides the format, and the first characters of the file show that the
        // right one was written.
        for (const Picture& picture : {Picture{"chart.png", "\x89PNG"}, Picture{"chart.svg", "<?xml"},
                                       Picture{"chart.pdf", "%PDF"}}) {
            mFixture->dialogs.fileNames.push_back(picture.name);
            trigger("MISaveChartAs");
            QCOMPARE(fileText(picture.name).substr(0, std::strlen(picture.start)), std::string(picture.start));
        }
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Save Chart As"));
        // An extension that cannot be saved gives an error message.
        mFixture->dialogs.fileNames.push_back("chart.jpg");
        trigger("MISaveChartAs");
        QCOMPARE(mFixture->dialogs.messages.back().kind, MessageKind::Error);

        mFixture->dialogs.fileNames.push_back("table.csv");
        trigger("MIExportTable");
        // Searching backwards from position 0 finds the text only at the very start, so the first
        // column's heading has to be "Time".
        QVERIFY(fileText("table.csv").rfind("Time,", 0) == 0);

        mFixture->dialogs.answers.push_back(MessageAnswer::Cancel);
        trigger("MIPrintChart");
        QCOMPARE(messages().back(), std::string("Print chart to the default printer?"));
        QCOMPARE(mFixture->dialogs.messages.back().kind, MessageKind::Information);
        QCOMPARE(mFixture->dialogs.messages.back().buttons, MessageButtons::OkCancel);
        // The rest holds for a machine without a default printer, where the print command asks for
        // the name of a PDF file instead.
        if (!QPrinterInfo::defaultPrinter().isNull())
            return; // a real printer would print
        mFixture->dialogs.answers.push_back(MessageAnswer::Ok);
        mFixture->dialogs.fileNames.push_back("printed.pdf");
        trigger("MIPrintChart");
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Print Chart to PDF File"));
        QCOMPARE(fileText("printed.pdf").substr(0, 4), std::string("%PDF"));
    }
};

QTEST_MAIN(DisplayTest)
#include "DisplayTest.moc"
