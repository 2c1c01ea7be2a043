// SPDX-License-Identifier: GPL-3.0-or-later
// A calibration run from the calibrator window: the same log as the run without windows, the
// progress window and the history while it goes, the summary when it ends, Cancel in mid-run,
// errors after the clean-up, the parameters reached saved and drawn beside the measurements,
// and closing with them unsaved.
#include "tests/ui/support/DravikFixture.h"

#include "calibrator/BatchFile.h"
#include "calibrator/CalibrationRun.h"
#include "calibrator/CalibrationSet.h"
#include "calibrator/SimulatedAndMeasured.h"
#include "files/FieldFormats.h"
#include "files/ParamFile.h"
#include "model/stypes.h"
#include "tests/ui/support/WindowsFixture.h"
#include "ui/calibrator/TFmCalHistory.h"
#include "ui/calibrator/TFmCalMain.h"
#include "ui/calibrator/TFmLoopOptions.h"
#include "ui/calibrator/TFmSimMeasured.h"
#include "ui/shared/TFmProgress.h"

#include <qcustomplot.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

using namespace kestrin;
using namespace kestrin::testing;

namespace {

// Two treatments run from day 0 to day 1095 on one parameter file and one driver, each with its
// own output file. Lines end in CR LF, the same ending that lines() splits on.
const char* const kBatch = "param,driver,output,start,stop,...\r\n"
                           "forest.par,forest.drr,site_t1.out,0,1095,1,1,T,F,0,F,0,F,0,0,F,1,0,F,F\r\n"
                           "forest.par,forest.drr,site_t2.out,0,1095,1,1,T,F,0,F,0,F,0,0,F,1,0,F,F\r\n";
// Three Cf measurements for treatment 1 and two for treatment 2. The counts below rest on these
// five rows: five comparisons, five updates, and charts with three and two measured points.
// Changing a row means changing those numbers too.
const char* const kMeasured = "Treatment,Day,State,Value\r\n"
                              "1,200,Cf,100\r\n1,565,Cf,120\r\n1,930,Cf,110\r\n"
                              "2,400,Cf,90\r\n2,930,Cf,95\r\n";

} // namespace

// Qt Test calls each private slot as a test of its own, with init() before it and cleanup() after
// it. The helpers above the slots are plain members, so they are not run as tests.
class CalRunTest : public QObject {
    Q_OBJECT

private:
    // Owns the windows, the recorded dialogs and the test folder. References and pointers got
    // through the helpers below are good until cleanup() resets it, so a test must not keep one
    // beyond its own end.
    std::unique_ptr<DravikFixture> mFixture;
    TFmCalMain& calMain() { return mFixture->calMain(); }
    TFmProgress& progress() { return mFixture->windows->progress(); }
    // The lookup goes by object name and gives null when no child has that name, so renaming a
    // button in the form breaks the tests at the first use.
    QPushButton* runButton() { return calMain().findChild<QPushButton*>("btnRunCal"); }
    QPushButton* closeButton() { return calMain().findChild<QPushButton*>("btnCloseCal"); }

    // Brings the window to the point where Run is enabled: files on disk, the three names typed,
    // and two rows of the set, aNf fitted on treatment 1 and gf on treatment 2. A QVERIFY that
    // fails in here leaves only this helper; the calling test is marked failed but goes on with
    // its next line.
    void prepareCalibration(const char* batch = kBatch)
    {
        mFixture->writeFile("site.bch", batch);
        mFixture->writeFile("site.dat", kMeasured);
        DravikFixture::typeInto(calMain().findChild<QLineEdit*>("EdBatchFilec"), "site.bch");
        DravikFixture::typeInto(calMain().findChild<QLineEdit*>("EdMeasFile"), "site.dat");
        DravikFixture::typeInto(calMain().findChild<QLineEdit*>("EdOutputFile"), "site.cal");
        mFixture->fillRow(1, "1", "Cf", "aNf", "-1E-6", "1E-3");
        mFixture->fillRow(2, "2", "Cf", "gf", "1E-6", "-1E-3");
        QVERIFY(runButton()->isEnabled());
    }
    // The reverse of what holds during a run, when the central widget and both buttons are
    // disabled. It is called after finished, cancelled and refused runs alike, since each has to
    // give the window back.
    void checkUsableAfterRun()
    {
        QVERIFY(!calMain().running());
        QVERIFY(calMain().centralWidget()->isEnabled());
        QVERIFY(runButton()->isEnabled());
        QVERIFY(closeButton()->isEnabled());
        QVERIFY(!progress().isVisible());
    }
    // Splits at CR LF and drops whatever follows the last one, so the count is that of terminated
    // lines. "ab\r\ncd\r\n" gives two entries, while "ab\r\ncd" gives just "ab"; a log cut off
    // within a line comes out one short.
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> result;
        std::size_t start = 0;
        // The search resumes two characters on, past both CR and LF. For "ab\r\ncd\r\n" the ends
        // found are 2 and 6 and the starts 0, 4 and 8; the search from 8 finds nothing and ends
        // the loop.
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            result.push_back(text.substr(start, end - start));
        return result;
    }

private slots:
    // A fresh fixture for each test keeps the files, queued answers and calibration set of one
    // test out of the next. The wait lets the window reach the screen before a test starts
    // clicking in it.
    void init()
    {
        mFixture = std::make_unique<DravikFixture>();
        calMain().show();
        QVERIFY(QTest::qWaitForWindowExposed(&calMain()));
    }
    // Runs after a failed test as well, so the windows and files of the failure are gone before
    // the next init().
    void cleanup() { mFixture.reset(); }

    void aRunFromTheWindowWritesTheLogOfTheRunWithoutWindows()
    {
        prepareCalibration();
        TFmCalHistory& history = mFixture->windows->history();
        history.show();
        bool disabledWhileRunning = false;
        QString caption;
        // The click below returns only when the run is over, so the state in mid-run has to be
        // caught from inside it. A zero timer fires as soon as the run lets Qt process events; if
        // it never did, disabledWhileRunning would stay false and the check after the click would
        // fail.
        QTimer::singleShot(0, &calMain(), [&] {
            disabledWhileRunning = calMain().running() && !calMain().centralWidget()->isEnabled()
                                   && !runButton()->isEnabled() && !closeButton()->isEnabled();
            caption = progress().windowTitle();
        });
        QTest::mouseClick(runButton(), Qt::LeftButton);
        QVERIFY(mFixture->dialogs.messages.empty());
        QVERIFY(disabledWhileRunning);
        QCOMPARE(caption, QString("Dravik run progress"));
        QCOMPARE(progress().findChild<QLabel*>("LblBegin")->text(), QString("0"));
        QCOMPARE(progress().findChild<QLabel*>("LblEnd")->text(), QString("1095"));
        checkUsableAfterRun();
        // The log and the value reached are copied before the second run. ParamArray is shared by
        // the whole process, so after that run it can no longer tell what the window's run
        // reached.
        const std::string windowLog = fileText(mFixture->path("site.cal"));
        const double reached = ParamArray[calMain().calibrationSet().CalSet[1].ParamIndex].value;

        // The same calibration without windows, from the set file the window saves.
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(mFixture->path("site.cst")));
        // The dialog takes its answer from the queue of file names, so the name has to be pushed
        // before the action is triggered.
        calMain().findChild<QAction*>("MISaveCalSet")->trigger();
        CalibrationSet set;
        loadCalibrationSet(mFixture->path("site.cst"), set);
        SilentRunFeedback silent;
        CalibrationObserver nobody;
        // Same batch and measurements, but a log of its own, core.cal, so that the window's
        // site.cal stays as it was for the comparison.
        CalibrationRun().run({mFixture->path("site.bch"), mFixture->path("site.dat"), mFixture->path("core.cal")}, {},
                             set, silent, nobody);
        QCOMPARE(windowLog, fileText(mFixture->path("core.cal")));
        // One heading line and one line for each of the five updates.
        QCOMPARE(lines(windowLog).size(), std::size_t{6});
        QCOMPARE(ParamArray[set.CalSet[1].ParamIndex].value, reached);

        // The history holds every comparison and update, and its chart shows them.
        QCOMPARE(history.history().comparisons().size(), std::size_t{5});
        QCOMPARE(history.history().updates().size(), std::size_t{5});
        QCOMPARE(history.shownTreatment(), 1);
        QCOMPARE(StateArray[history.shownState()].symbol, std::string("Cf"));
        // Two entries: Cf in treatment 1 and Cf in treatment 2.
        QCOMPARE(history.findChild<QComboBox*>("CbComparison")->count(), 2);
        QCPGraph* aNf = history.chart().graph(0);
        QCOMPARE(aNf->name(), QString("aNf (start 1.2)"));
        QCOMPARE(aNf->dataCount(), 4); // the start, then three updates
        // The chart draws a parameter relative to its start, so the curve begins at 1.0 whatever
        // the unit. With a start of 1.2, a value of 1.26 would be drawn at 1.05.
        QCOMPARE(aNf->data()->at(0)->value, 1.0);
        QCOMPARE(aNf->data()->at(3)->value, reached / 1.2);
        history.showComparison(2, history.shownState());
        QCOMPARE(history.chart().graph(2)->name(), QString("Pass 1"));
        QCOMPARE(history.chart().graph(2)->dataCount(), 2);
        // In this chart the key is the measured value and not the day: the first point of
        // treatment 2 sits at 90, its measurement of day 400.
        QCOMPARE(history.chart().graph(2)->data()->at(0)->key, 90.0); // measured against simulated

        // The window says what the run came to, as dravik-cli does.
        const QString summary = calMain().runSummary();
        // Loop mode was not switched on, so the run stops after a single pass over the treatments.
        QVERIFY2(summary.startsWith("Calibration done: 1 pass; the largest change in the last pass was "),
                 qPrintable(summary));
        // The expected text is built from the value in ParamArray with G15, so a summary showing a
        // rounded or older value would not match.
        QVERIFY2(summary.contains("\n  aNf: start 1.2, reached " + QString::fromStdString(G15(reached).str()) + "\n"),
                 qPrintable(summary));
        // The files as the batch and the window name them (here relative to the working folder),
        // then the fit of the parameters reached to every measurement, as dravik-cli prints it.
        QVERIFY2(summary.contains("Files written:\n  tempparfile.par\n  site.cal\n  site_t1.out\n  site_t2.out\n"
                                  "Fit of the parameters reached to every measurement (one more run of each "
                                  "treatment):\ntreatment  state  n "),
                 qPrintable(summary));

        mFixture->dialogs.fileNames.push_back(QString::fromStdString(mFixture->path("history.csv")));
        history.MIExportHistoryClick();
        const std::vector<std::string> csv = lines(fileText(mFixture->path("history.csv")));
        // A heading, five comparisons and five updates, in one table.
        QCOMPARE(csv.size(), std::size_t{11});
        QCOMPARE(csv[0], std::string("Pass,Treatment,Time,Variable,Value,Measured"));
        // Measured is the last column, so the row of a comparison ends in the measured value: day
        // 200 of treatment 1 was measured as 100.
        QVERIFY2(csv[1].starts_with("1,1,200,Cf,") && csv[1].ends_with(",100"), csv[1].c_str());
        // The update that follows the measurement of day 200 carries the time 366, not 200.
        // Comparisons and updates are therefore told apart by their time and by what stands in the
        // Variable column.
        QVERIFY2(csv[2].starts_with("1,1,366,aNf,"), csv[2].c_str());
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(mFixture->path("history.png")));
        history.MISaveChartAsClick();
        // Shows that a picture of some size was written; what is drawn in it is checked through
        // the chart's graphs instead.
        QVERIFY(std::filesystem::file_size(mFixture->path("history.png")) > 1000);
    }

    void theExampleCalibratedInLoopModeGivesTheLogOfDravikCli()
    {
        // As the example's README tells a user: the three files, the set from the File menu,
        // Loop Continuously with a criterion in percent, Run.
        const auto example = [this](const char* name) {
            // Gives a path in the fixture's copy of the example. An empty name gives the folder
            // itself, which the command-line run below uses as its working folder.
            return QString::fromStdString(mFixture->path(std::string("calibration/") + name));
        };
        DravikFixture::typeInto(calMain().findChild<QLineEdit*>("EdBatchFilec"), example("calibration.bch"));
        DravikFixture::typeInto(calMain().findChild<QLineEdit*>("EdMeasFile"), example("measured.dat"));
        DravikFixture::typeInto(calMain().findChild<QLineEdit*>("EdOutputFile"), example("window.cal"));
        // Queued before the open action is triggered, which takes it as the file chosen.
        mFixture->dialogs.fileNames.push_back(example("calibration.cst"));
        calMain().findChild<QAction*>("MIOpenCalSet")->trigger();
        calMain().findChild<QAction*>("MILoopCont")->trigger();
        TFmLoopOptions& loop = mFixture->windows->loopOptions();
        loop.findChild<QRadioButton*>("RbRunCalCont")->setChecked(true);
        // The same 1 percent that the command line gets below as --stop-criterion; with two
        // different values the runs could end after different passes and their logs would not
        // match.
        loop.findChild<QLineEdit*>("EdStopCriteria")->setText("1");
        loop.BtnOKClick();
        QVERIFY(runButton()->isEnabled());
        QTest::mouseClick(runButton(), Qt::LeftButton);
        QVERIFY(mFixture->dialogs.messages.empty());
        checkUsableAfterRun();
        // Row 1 of the set read from the example is gf, unlike in prepareCalibration(), where row
        // 1 is aNf. The value is read before the other program is started.
        const double gf = ParamArray[calMain().calibrationSet().CalSet[1].ParamIndex].value;

        QProcess cli;
        // The arguments are bare file names, so they resolve in the example's folder. Inputs are
        // those of the window's run, while cli.cal and cli.par are separate from the window's own
        // files.
        cli.setWorkingDirectory(example(""));
        cli.start(DRAVIK_CLI, {"--batch", "calibration.bch", "--measured", "measured.dat", "--calset",
                               "calibration.cst", "--log", "cli.cal", "--loop", "--stop-criterion", "1",
                               "--save-params", "cli.par"});
        // Waits up to two minutes, since a looped calibration can outlast the 30 seconds QProcess
        // waits by default.
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 0);
        // The same statistics over every measurement at the end of both summaries.
        const QString heading = "Fit of the parameters reached to every measurement";
        const QString printed = QString::fromUtf8(cli.readAllStandardOutput());
        const QString shown = calMain().runSummary();
        // Both texts must hold the heading before they are cut at it: indexOf gives -1 for a
        // missing one, and the comparison below would then be made on the wrong part.
        QVERIFY2(printed.contains(heading) && shown.contains(heading), qPrintable(printed));
        // Only the part from the heading on is compared, trimmed, because the texts before it and
        // the blank space at the end may differ.
        QCOMPARE(shown.mid(shown.indexOf(heading)).trimmed(), printed.mid(printed.indexOf(heading)).trimmed());
        const std::string windowLog = fileText(example("window.cal").toStdString());
        QCOMPARE(windowLog, fileText(example("cli.cal").toStdString()));
        // Three passes of two treatments over three years, and gf on its way back to 40000.
        QVERIFY(lines(windowLog).size() > 1 + 6);
        QVERIFY2(gf > 38000 && gf < 42000, QByteArray::number(gf));
        QVERIFY(mFixture->windows->history().history().currentPass() > 2);

        // Save Parameters As... writes the file --save-params writes.
        mFixture->dialogs.fileNames.push_back(example("window.par"));
        calMain().findChild<QAction*>("MISaveParamsAs")->trigger();
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Save Parameters As"));
        const std::string saved = fileText(example("window.par").toStdString());
        // Guards the comparison below, which two missing or empty files could also pass.
        QVERIFY(saved.size() > 1000);
        QCOMPARE(saved, fileText(example("cli.par").toStdString()));
    }

    void theViewDrawsEachMeasuredStateAtTheParametersReached()
    {
        QAction* view = calMain().findChild<QAction*>("MISimMeasured");
        QAction* save = calMain().findChild<QAction*>("MISaveParamsAs");
        QVERIFY(!save->isEnabled()); // nothing reached yet
        view->trigger();
        TFmSimMeasured& shown = calMain().simMeasured();
        QVERIFY(shown.isVisible());
        // With no files named there is nothing to run, so the view opens empty and says in its
        // status what it needs.
        QCOMPARE(shown.chart().graphCount(), 0);
        QVERIFY2(shown.status().startsWith("Name the batch file and the measured data"), qPrintable(shown.status()));
        // Before a calibration: where it starts.
        prepareCalibration();
        // Triggering the action again, with the files now named, makes the open view draw.
        view->trigger();
        QVERIFY2(shown.status().startsWith("Each treatment run once at the parameters of the batch's parameter file"),
                 qPrintable(shown.status()));
        // A line and a set of points for each of the two treatments.
        QCOMPARE(shown.chart().graphCount(), 4);
        // Index 566 is day 565, because the initial states take index 0 and day 0 takes index 1.
        // The value is kept to show later that the run moved the line.
        const double startLine = shown.chart().graph(0)->data()->at(566)->value;

        // The view open follows the run.
        QTest::mouseClick(runButton(), Qt::LeftButton);
        QVERIFY(save->isEnabled());
        QVERIFY2(shown.status().startsWith("Each treatment run once at the parameters the calibration reached"),
                 qPrintable(shown.status()));

        // Treatment 1 and 2 measure Cf: a line of every day and the measured points each, titled.
        paramarray parameters = ParamArray;
        statearray startStates = StateArray;
        double residual = 0;
        ReadParamFile(mFixture->path("forest.par"), ModelDef.numparam, parameters, residual, startStates,
                      ModelDef.numstate);
        // Computes the expected curves without the window, from the same batch and measurements.
        const auto plots = simulatedAndMeasured(mFixture->path("site.bch"), mFixture->path("site.dat"), startStates);
        QCustomPlot& chart = shown.chart();
        QCOMPARE(chart.graphCount(), 4);
        QCOMPARE(chart.axisRectCount(), 2);
        // Graphs come in pairs, the line at 2t and its points at 2t + 1: graphs 0 and 1 for
        // treatment 1, graphs 2 and 3 for treatment 2.
        for (int t = 0; t < 2; ++t) {
            QCPGraph* line = chart.graph(2 * t);
            QCPGraph* points = chart.graph(2 * t + 1);
            // The initial states' line (before the start, day 0) and every day to 1095.
            QCOMPARE(line->dataCount(), 1097);
            QCOMPARE(line->data()->at(566)->key, 565.0);
            QCOMPARE(line->data()->at(566)->value, plots[static_cast<std::size_t>(t)].simulated[566]);
            // Compared for treatment 1 alone, as startLine was taken from its graph. An unchanged
            // value would mean that the view still shows the starting parameters.
            if (t == 0)
                QVERIFY(line->data()->at(566)->value != startLine);
            QCOMPARE(points->dataCount(), t == 0 ? 3 : 2);
            QCOMPARE(points->data()->at(0)->key, t == 0 ? 200.0 : 400.0);
            QCOMPARE(points->data()->at(0)->value, t == 0 ? 100.0 : 90.0);
            // Points and line share an axis, so they are drawn to one scale in one plot; the check
            // after the loop shows that the two treatments do not.
            QCOMPARE(points->keyAxis(), line->keyAxis());
            QVERIFY2(line->valueAxis()->label().startsWith("Cf ("), qPrintable(line->valueAxis()->label()));
        }
        QVERIFY(chart.graph(0)->keyAxis()->axisRect() != chart.graph(2)->keyAxis()->axisRect());
        QStringList titles;
        // The titles are found by type among the chart's child objects, so the test does not
        // depend on where the layout puts them.
        const QList<QCPTextElement*> texts = chart.findChildren<QCPTextElement*>();
        for (const QCPTextElement* text : texts)
            titles << text->text();
        QVERIFY2(titles.contains(QString::fromStdString(plots[1].title)), qPrintable(titles.join("; ")));
        QVERIFY2(plots[1].title.starts_with("Treatment 2: Cf, "), plots[1].title.c_str());

        mFixture->dialogs.fileNames.push_back(QString::fromStdString(mFixture->path("fit.png")));
        shown.MISaveChartAsClick();
        QVERIFY(std::filesystem::file_size(mFixture->path("fit.png")) > 1000);

        // A run refused before it starts leaves the parameters reached to draw and save.
        mFixture->writeFile("site.bch", "param,driver,output,start,stop,...\r\n"
                                        "forest.par,gone.drr,site_t1.out,0,1095,1,1,T,F,0,F,0,F,0,0,F,1,0,F,F\r\n");
        QTest::mouseClick(runButton(), Qt::LeftButton);
        QVERIFY(!mFixture->dialogs.messages.empty());
        QVERIFY(save->isEnabled());
    }

    // Closing asks first while the parameters reached are unsaved; Cancel, or a save dialog
    // cancelled, keeps the window open.
    void closingWithTheParametersReachedUnsavedAsksFirst()
    {
        prepareCalibration();
        QTest::mouseClick(runButton(), Qt::LeftButton);
        const std::string question = "Save the parameters the calibration reached before exiting?";
        // The set's edits first, then the parameters.
        mFixture->dialogs.answers = {MessageAnswer::No, MessageAnswer::Cancel};
        QTest::mouseClick(closeButton(), Qt::LeftButton);
        QCOMPARE(mFixture->dialogs.messageTexts(),
                 (std::vector<std::string>{"Save calibration set before exiting?", question}));
        QVERIFY(calMain().isVisible());
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(mFixture->path("grid.cst")));
        // With the set saved, its question no longer comes up, and the closings below ask only
        // about the parameters.
        calMain().findChild<QAction*>("MISaveCalSet")->trigger();

        // Saving over one of the calibration's files is refused, and the file kept.
        for (const char* input : {"site.dat", "forest.par", "site.cal"}) {
            const std::string before = fileText(mFixture->path(input));
            mFixture->dialogs.messages.clear();
            mFixture->dialogs.fileNames.push_back(QString::fromStdString(mFixture->path(input)));
            calMain().findChild<QAction*>("MISaveParamsAs")->trigger();
            QCOMPARE(mFixture->dialogs.messages.size(), std::size_t{1});
            QVERIFY2(mFixture->dialogs.messages[0].text.find("writing it would destroy") != std::string::npos,
                     mFixture->dialogs.messages[0].text.c_str());
            QCOMPARE(fileText(mFixture->path(input)), before);
        }
        // No comes last because it is the case that closes the window. It does not count the
        // parameters as saved, so the question comes up once more in the step after the loop.
        const struct {
            MessageAnswer answer;
            QString fileName; // for the save dialog after Yes; empty cancels it
            bool closes;
        } cases[] = {{MessageAnswer::Cancel, {}, false},
                     {MessageAnswer::Yes, {}, false},
                     {MessageAnswer::No, {}, true}};
        for (const auto& c : cases) {
            calMain().show();
            mFixture->dialogs.messages.clear();
            mFixture->dialogs.answers.push_back(c.answer);
            mFixture->dialogs.fileNames.push_back(c.fileName);
            QTest::mouseClick(closeButton(), Qt::LeftButton);
            QCOMPARE(mFixture->dialogs.messageTexts(), std::vector<std::string>{question});
            QCOMPARE(mFixture->dialogs.messages[0].buttons, MessageButtons::YesNoCancel);
            QCOMPARE(calMain().isVisible(), !c.closes);
            // Cancel and No never reach the save dialog, so the name pushed for them is still
            // queued. Left there, it would be handed to the next dialog in place of the intended
            // one.
            mFixture->dialogs.fileNames.clear();
        }

        // Yes and a name: saved, then closed; nothing is asked once they are saved.
        calMain().show();
        // The messages are emptied before each step, so the checks after it see only what that
        // step asked.
        mFixture->dialogs.messages.clear();
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(mFixture->path("reached.par")));
        QTest::mouseClick(closeButton(), Qt::LeftButton);
        QVERIFY(!calMain().isVisible());
        QVERIFY(std::filesystem::file_size(mFixture->path("reached.par")) > 1000);
        // Closing ends the program: the calibrator's other windows close with it.
        calMain().show();
        calMain().findChild<QAction*>("MISimMeasured")->trigger();
        calMain().findChild<QAction*>("MIHistory")->trigger();
        // No answer is queued this time: the set and the parameters are both saved, so closing
        // must go through without a question.
        mFixture->dialogs.messages.clear();
        QTest::mouseClick(closeButton(), Qt::LeftButton);
        QVERIFY(mFixture->dialogs.messages.empty());
        QVERIFY(!calMain().isVisible());
        QVERIFY(!calMain().simMeasured().isVisible());
        QVERIFY(!mFixture->windows->history().isVisible());
    }

    void cancelInMidRunLeavesTheWindowUsableAndTheLogReadable()
    {
        prepareCalibration();
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes); // "Do you want to abort this run?"
        // The timer presses Cancel from within the run, once the run lets Qt process events. The
        // answer has to be queued already, because the question comes up while the click on Run is
        // still being handled.
        QTimer::singleShot(0, &progress(), [this] { progress().BtnCancelClick(); });
        QTest::mouseClick(runButton(), Qt::LeftButton);
        QCOMPARE(mFixture->dialogs.messageTexts(), std::vector<std::string>{"Do you want to abort this run?"});
        checkUsableAfterRun();
        const std::vector<std::string> log = lines(fileText(mFixture->path("site.cal")));
        // The heading and the note on the cancelled pass take two lines, so at least three means
        // one update was logged, and fewer than seven means at most four of the five.
        QVERIFY(log.size() >= 3 && log.size() < 7);
        QCOMPARE(log[0], std::string("Treatment, Time, Parameter, New Value, Parameter, New Value......"));
        QCOMPARE(log[1], std::string("Pass 1 not completed (cancelled): its updates follow."));
        // The update after the first measurement of treatment 1, at time 366. The log gives the
        // parameter's descriptive name rather than its symbol, and ends each update with a comma
        // and a space.
        QVERIFY2(log[2].starts_with("1, 366, Ps leaf N conversion, ") && log[2].ends_with(", "), log[2].c_str());
        // The summary says what the parameters and files now hold: the start, no pass being complete.
        QVERIFY2(calMain().runSummary().contains("\nThe parameters, tempparfile.par and the treatments' output files "
                                                 "are those of the start: no pass was complete.\n"),
                 qPrintable(calMain().runSummary()));
        // The history no longer says that the run goes on.
        QCOMPARE(mFixture->windows->history().findChild<QLabel*>("LblStatus")->text(),
                 QString("Calibration cancelled in pass 1."));

        // The next run goes the whole way.
        QTest::mouseClick(runButton(), Qt::LeftButton);
        // The heading and five updates again: the new log replaces the cancelled one, and its note
        // is gone.
        QCOMPARE(lines(fileText(mFixture->path("site.cal"))).size(), std::size_t{6});
        checkUsableAfterRun();
    }

    // Run stays enabled when a box is cleared: it says which one is empty and runs nothing.
    void runWithAFileBoxClearedSaysWhichBoxIsEmpty()
    {
        prepareCalibration();
        // Each box is paired with the full text of its message, so a message naming the wrong box
        // fails.
        const std::pair<const char*, std::string> boxes[] = {
            {"EdBatchFilec", "The Batch File box is empty: name the batch file of the treatments to run."},
            {"EdMeasFile", "The Measured Data box is empty: name the measured-data file to compare the treatments with."},
            {"EdOutputFile", "The Calibration Output box is empty: name the calibration log to write."},
        };
        for (const auto& [name, message] : boxes) {
            auto* edit = calMain().findChild<QLineEdit*>(name);
            // Kept to put the name back at the end of the round; otherwise the next round would
            // have two empty boxes and could report the earlier one.
            const QString named = edit->text();
            DravikFixture::typeInto(edit, "");
            mFixture->dialogs.messages.clear();
            QTest::mouseClick(runButton(), Qt::LeftButton);
            QCOMPARE(mFixture->dialogs.messageTexts(), std::vector<std::string>{message});
            // Holds in all three rounds because no run in this test gets as far as creating the
            // log.
            QVERIFY(!std::filesystem::exists(mFixture->path("site.cal")));
            DravikFixture::typeInto(edit, named);
        }
    }

    void runTakesTheGainStillBeingTypedOrStopsBeforeStartingAtOneRefused()
    {
        prepareCalibration();
        QLineEdit* alpha = calMain().findChild<QLineEdit*>("EdAlpha1");
        alpha->selectAll();
        // A comma is not taken as a decimal sign, so this entry is refused.
        QTest::keyClicks(alpha, "1,5"); // not left, as when Alt+R runs from the edit
        QTest::mouseClick(runButton(), Qt::LeftButton);
        QCOMPARE(mFixture->dialogs.messageTexts(), std::vector<std::string>{"Invalid entry, please reenter."});
        QVERIFY(!std::filesystem::exists(mFixture->path("site.cal")));
        // The history still says what it said before the click, so the refused entry stopped the
        // run before the history was reset.
        QCOMPARE(mFixture->windows->history().findChild<QLabel*>("LblStatus")->text(),
                 QString("No calibration run yet."));
        checkUsableAfterRun();

        // Selecting the text first makes the keys replace the refused entry instead of adding to
        // it.
        alpha->selectAll();
        QTest::keyClicks(alpha, "-2E-6");
        QTest::mouseClick(runButton(), Qt::LeftButton);
        QVERIFY(std::filesystem::exists(mFixture->path("site.cal")));
        // Row 1 holds the gain just typed in place of the -1E-6 from prepareCalibration(), so the
        // entry was taken over although no other edit was visited first.
        QCOMPARE(calMain().calibrationSet().CalSet[1].Alpha, -2E-6);
    }

    void aRunRefusedBeforeItStartsLeavesTheLastRunsHistoryAndSummary()
    {
        prepareCalibration();
        QTest::mouseClick(runButton(), Qt::LeftButton);
        // The summary and the status are copies, so they can be held against the window's texts
        // after the second click.
        const QString summary = calMain().runSummary();
        QVERIFY(summary.startsWith("Calibration done"));
        TFmCalHistory& history = mFixture->windows->history();
        const QString status = history.findChild<QLabel*>("LblStatus")->text();

        // This batch has a line for treatment 1 only, while row 2 of the set still asks for
        // treatment 2.
        mFixture->writeFile("site.bch", "param,driver,output,start,stop,...\r\n"
                                        "forest.par,forest.drr,site_t1.out,0,1095,1,1,T,F,0,F,0,F,0,0,F,1,0,F,F\r\n");
        QTest::mouseClick(runButton(), Qt::LeftButton);
        // One message in total, although two runs were started: the first gave none.
        QCOMPARE(mFixture->dialogs.messageTexts(),
                 std::vector<std::string>{"No run information found for treatment 2. Calibration run aborted."});
        QCOMPARE(mFixture->dialogs.messages[0].kind, MessageKind::Error);
        QCOMPARE(calMain().runSummary(), summary);
        QCOMPARE(history.findChild<QLabel*>("LblStatus")->text(), status);
        // The five comparisons are those of the first run; a history cleared by the refused run
        // would hold none.
        QCOMPARE(history.history().comparisons().size(), std::size_t{5});
        checkUsableAfterRun();
    }

    void batchLinesNamingDifferentParameterFilesAreNotedInTheWindow()
    {
        // The copy has the same contents under another name, so the note depends on the names
        // differing and not on the values.
        mFixture->writeFile("other.par", fileText(mFixture->path("forest.par")));
        prepareCalibration("param,driver,output,start,stop,...\r\n"
                           "other.par,forest.drr,site_t1.out,0,1095,1,1,T,F,0,F,0,F,0,0,F,1,0,F,F\r\n"
                           "forest.par,forest.drr,site_t2.out,0,1095,1,1,T,F,0,F,0,F,0,0,F,1,0,F,F\r\n");
        QString during;
        // Reads the summary in mid-run, so the note has to be there while the run goes and not
        // just at its end.
        QTimer::singleShot(0, &calMain(), [&] { during = calMain().runSummary(); });
        QTest::mouseClick(runButton(), Qt::LeftButton);
        const QString note = "Note: the batch file's lines name different parameter files. Every treatment starts "
                             "from the parameters and initial states of the last line's, forest.par";
        QVERIFY2(during.contains(note), qPrintable(during));
        QVERIFY2(calMain().runSummary().contains(note), qPrintable(calMain().runSummary()));

        // A line naming a parameter file that is not there stops the run before it starts.
        mFixture->writeFile("site.bch", "param,driver,output,start,stop,...\r\n"
                                        "gone.par,forest.drr,site_t1.out,0,1095,1,1,T,F,0,F,0,F,0,0,F,1,0,F,F\r\n"
                                        "forest.par,forest.drr,site_t2.out,0,1095,1,1,T,F,0,F,0,F,0,0,F,1,0,F,F\r\n");
        // The missing file is on the first treatment's line, while the values are taken from the
        // last line's file. Every line's parameter file therefore has to be usable, even one whose
        // values are not used.
        QTest::mouseClick(runButton(), Qt::LeftButton);
        QCOMPARE(mFixture->dialogs.messages.size(), std::size_t{1});
        const std::string& message = mFixture->dialogs.messages[0].text;
        QVERIFY2(message.starts_with("The parameter file of this line cannot be used.")
                     && message.find("site.bch\", line 2: \"gone.par,") != std::string::npos,
                 message.c_str());
    }
};

// Supplies main() with a QApplication and runs the slots. The class is declared in a .cpp file, so
// the moc output has to be included below it for its signals-and-slots data to be compiled in.
QTEST_MAIN(CalRunTest)
#include "CalRunTest.moc"
