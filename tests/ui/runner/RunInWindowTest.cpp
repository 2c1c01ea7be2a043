// SPDX-License-Identifier: GPL-3.0-or-later
// Runs from the main window: the output equals the command-line runner's, Cancel stops a run
// leaving a readable file, and errors reach the error window.
#include "tests/ui/support/WindowsFixture.h"

#include "files/FieldFormats.h"
#include "files/OutputTable.h"
#include "files/ParamFile.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/stypes.h"
#include "ui/display/TFmDisplayData.h"
#include "ui/runner/TFmOptions.h"
#include "ui/runner/TFmTrouble.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/TFmProgress.h"

#include <qcustomplot.h>

#include <QAction>
#include <QListWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>

using namespace kestrin;
using namespace kestrin::testing;


// Drives whole model runs through the widgets: each test names files, types options, presses a Run
// button and then looks at what is left behind. The evidence is the output file, the messages
// recorded by the scripted dialogs, the status bar and the global run state such as CurrentTime
// and CurrentOptions. Answers to questions, timers and window closers are set up before the press,
// because the questions and windows come while the click is still being handled. CurrentTime ends
// one day past the last day run, which explains many of the expected numbers.
class RunInWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowsFixture> mFixture;
    TMainForm& main() { return mFixture->windows->main(); }
    QAction* item(const char* name) { return main().findChild<QAction*>(name); }
    QString status() { return main().statusBar()->currentMessage(); }

    // Chooses the special run before typing the period, so that the reset option acts in the run
    // that follows. The QVERIFY stops the caller from going on unnoticed with a run that resets
    // nothing: a failure here marks the running test as failed.
    void resetStatesEveryYear()
    {
        TFmOptions& options = mFixture->windows->options();
        options.findChild<QAbstractButton*>("RbSpecialRun")->click();
        WindowsFixture::typeInto(options, "EdResetStateTime", "365");
        QVERIFY(CurrentOptions.ResetStates);
    }

private slots:
    void init()
    {
        mFixture = std::make_unique<WindowsFixture>();
        main().show();
    }
    void cleanup() { mFixture.reset(); }

    void aRunWritesWhatTheCommandLineRunnerWrites()
    {
        mFixture->nameExampleFiles("window.out");
        // With a start on day 1, 730 covers two periods of 365 days, so the yearly reset typed
        // next has a chance to act within the run.
        WindowsFixture::typeInto(main(), "MEStopTime", "730");
        resetStatesEveryYear();
        item("MIAutoChart")->trigger();
        // Stands ready before the click, because the chart opens at the end of the run, while
        // click() has not yet returned.
        ModalCloser chart(mFixture->windows->display());
        main().findChild<QPushButton*>("BtnRun")->click();

        QVERIFY(mFixture->dialogs.messages.empty());
        QVERIFY(chart.shown());
        QCOMPARE(mFixture->windows->display().displayFileName(), std::string("window.out"));
        QVERIFY(!mFixture->windows->progress().isVisible());
        QVERIFY(main().centralWidget()->isEnabled());
        // The box shows the day after the last one run: 730 + 1 = 731.
        QCOMPARE(main().findChild<QLineEdit*>("PresentBox")->text(), QString("731"));
        QVERIFY(item("MIChart")->isEnabled());
        QCOMPARE(CurrentOptions.StepCounter, 1);

        QProcess cli;
        // Repeats in words what was entered in the windows: the same two input files, days 1 to
        // 730 and a reset every 365 days. A change to the entries above needs the same change
        // here, or the two files differ.
        cli.start(OSTREL_CLI, {"--params", "forest.par", "--drivers", "forest.drr", "--output", "cli.out", "--start",
                               "1", "--stop", "730", "--reset-states", "365", "--quiet"});
        // The limit is in milliseconds, so the runner has two minutes to finish.
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 0);
        const std::string windowOutput = fileText("window.out");
        // Guards the comparison below: two empty or cut-off files would be equal as well.
        QVERIFY(windowOutput.size() > 100000);
        QVERIFY(windowOutput == fileText("cli.out"));
    }

    void theWindowAndTheCommandLineRunTheSameOptionsAlike_data()
    {
        QTest::addColumn<int>("index");
        // A row carries the index of its case, not the case itself. Cases that the command line
        // refuses are left out, since they would give no second output file to compare with.
        for (std::size_t i = 0; i < runOptionCases().size(); ++i)
            if (!runOptionCases()[i].commandLineRefuses)
                QTest::newRow(runOptionCases()[i].name) << static_cast<int>(i);
    }
    void theWindowAndTheCommandLineRunTheSameOptionsAlike()
    {
        QFETCH(int, index);
        const RunOptionCase& c = runOptionCases()[static_cast<std::size_t>(index)];
        mFixture->nameExampleFiles("window.out");
        // The same case record feeds both sides: here its values go into the dialog, and further
        // down commandLineOptions turns them into arguments.
        mFixture->enterRunOptions(c);
        // A run that fails would show the error window. Checking for it straight after the click
        // reports that cause, not a later difference between the files.
        ModalCloser errorWindow(mFixture->windows->trouble());
        main().findChild<QPushButton*>("BtnRun")->click();
        QVERIFY(!errorWindow.shown());

        QStringList arguments{"--params", "forest.par", "--drivers", "forest.drr", "--output", "cli.out", "--quiet"};
        for (const std::string& option : commandLineOptions(c))
            arguments << QString::fromStdString(option);
        QProcess cli;
        cli.start(OSTREL_CLI, arguments);
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 0);
        const std::string windowOutput = fileText("window.out");
        // The bound is lower than in the two-year comparison above, and again only rules out a
        // match between files with next to nothing in them.
        QVERIFY(windowOutput.size() > 10000);
        QVERIFY(windowOutput == fileText("cli.out"));
    }

    void cancelStopsTheRunWithAReadableFileAndAClearFlag()
    {
        mFixture->nameExampleFiles();
        // A hundred years of 365 days keep the run going long enough for the cancel to arrive well
        // before its end.
        WindowsFixture::typeInto(main(), "MEStopTime", "36500");
        item("MIAutoChart")->trigger();
        ModalCloser chart(mFixture->windows->display());
        // Answers the abort question, which the click on BtnCancel raises while the run is under
        // way.
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        // Pressed as soon as the run first lets the windows answer.
        QTimer::singleShot(0, &mFixture->windows->progress(), [this] {
            mFixture->windows->progress().findChild<QPushButton*>("BtnCancel")->click();
        });
        main().findChild<QPushButton*>("BtnRun")->click();

        QCOMPARE(mFixture->dialogs.messageTexts(), std::vector<std::string>{"Do you want to abort this run?"});
        QCOMPARE(mFixture->dialogs.messages[0].buttons, MessageButtons::YesNo);
        // The request must be cleared once it has been obeyed, or it would still stand when the
        // next run starts.
        QVERIFY(!CancelRequested);
        QVERIFY(!chart.shown()); // a cancelled run opens no chart
        // Of 36500 days fewer than 100 may have passed, which shows that the run lets the windows
        // answer early and often enough.
        QVERIFY(CurrentTime < 100);
        const OutputTable table = readOutputTable("forest.out", outputColumnCount());
        // At least the initial row and one completed day must be there, and reading the table at
        // all shows that the file was not cut off inside a row.
        QVERIFY(table.rowCount() >= 2);
        // The first row holds the state before day 1 and so carries time 0.
        QCOMPARE(table.value(0, 0), 0.0);
        // The last row belongs to the last completed day. If the run stops with CurrentTime at 5,
        // the file ends with day 4 and the status line names day 4 too.
        QCOMPARE(table.value(table.rowCount() - 1, 0), CurrentTime - 1);
        QCOMPARE(status(), QString("Run cancelled at time %1 (days).").arg(CurrentTime - 1));
        QVERIFY(main().centralWidget()->isEnabled());
        // A cancelled run still counts as having produced output.
        QVERIFY(OutputReady);
    }

    void answeringNoToTheAbortQuestionLetsTheRunGoOn()
    {
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(main(), "MEStopTime", "30");
        // The click asks the same question as in the cancelled run; only the answer differs.
        mFixture->dialogs.answers.push_back(MessageAnswer::No);
        QTimer::singleShot(0, &mFixture->windows->progress(), [this] {
            mFixture->windows->progress().findChild<QPushButton*>("BtnCancel")->click();
        });
        main().findChild<QPushButton*>("BtnRun")->click();
        QCOMPARE(mFixture->dialogs.messageTexts(), std::vector<std::string>{"Do you want to abort this run?"});
        // The run went on to its stop time, 30, and CurrentTime stands one past it.
        QCOMPARE(CurrentTime, 31.0);
        // One row for time 0 and one for each of the days 1 to 30 make 31.
        QCOMPARE(readOutputTable("forest.out", outputColumnCount()).rowCount(), 31u);
    }

    void aSteadyStateThatEndsARunEarlyLeavesTheStopTimeToLaterRuns()
    {
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(main(), "MEStopTime", "3650");
        TFmOptions& options = mFixture->windows->options();
        options.findChild<QAbstractButton*>("RbSpecialRun")->click();
        // The box takes a percentage, so 20 asks for a criterion of 0.2.
        WindowsFixture::typeInto(options, "EdSSCriteria", "20");
        WindowsFixture::typeInto(options, "EdSSTime", "365");
        WindowsFixture::typeInto(options, "EdResetStateTime", "365");
        // Leaves a single row in the file, so the time in row 0 is the time at which the run
        // ended.
        options.findChild<QAbstractButton*>("RbOutEndofRunOnly")->click();
        main().findChild<QPushButton*>("BtnRun")->click();
        OutputTable table = readOutputTable("forest.out", outputColumnCount());
        QCOMPARE(table.rowCount(), std::size_t{1});
        // Day 1461 is 1 + 4 x 365, so the run ends a whole number of steady state periods after
        // its start on day 1.
        QCOMPARE(table.value(0, 0), 1461.0);
        // The early end must not be written back into the stop time, since the next run would then
        // end at day 1461 as well.
        QCOMPARE(StopTime, 3650.0);
        QCOMPARE(status(), QString("Run stopped at steady state at time 1461 (days)."));

        // The normal run switches the steady state search off. The output choice is a separate
        // option and is set back to intervals by the click after it.
        item("MINormalRun")->trigger();
        options.findChild<QAbstractButton*>("RbOutputIntervals")->click();
        main().findChild<QPushButton*>("BtnRun")->click();
        table = readOutputTable("forest.out", outputColumnCount());
        // Reaching day 3650 without typing the stop time again shows that the early end left
        // nothing behind.
        QCOMPARE(table.value(table.rowCount() - 1, 0), 3650.0);
        QCOMPARE(status(), QString("Run completed: from 1 to 3650 (days)."));
    }

    void aCancelRequestEndsWithItsRunAndAHiddenProgressWindowCancelsNothing()
    {
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(main(), "MEStopTime", "30");
        main().findChild<QPushButton*>("BtnRun")->click();
        TFmProgress& progress = mFixture->windows->progress();
        QVERIFY(!progress.isVisible());
        // Were the question asked, this Yes would turn the click into a real cancel request. The
        // click must ask nothing, so the answer stays unused.
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        // click() works on a button whose window is hidden, so the handler itself has to notice
        // that no run is going on.
        progress.findChild<QPushButton*>("BtnCancel")->click();
        QVERIFY(mFixture->dialogs.messages.empty());
        CancelRequested = true; // left over, however it came
        main().findChild<QPushButton*>("BtnRun")->click();
        // The second run passed day 30 in spite of the flag set before it, so a run clears old
        // requests as it starts.
        QCOMPARE(CurrentTime, 31.0);
    }

    void anOutputThatIsTheParameterFileIsRefusedBeforeTheRun()
    {
        // The output gets the name of the parameter file that the same run would read.
        mFixture->nameExampleFiles("forest.par");
        // Kept to show afterwards that the refusal came before the file was opened for writing,
        // which would have emptied it.
        const std::string parameters = fileText("forest.par");
        ModalCloser errorWindow(mFixture->windows->trouble());
        main().findChild<QPushButton*>("BtnRun")->click();
        // The refusal is a plain message, not an error of a run, so the error window stays closed.
        QVERIFY(!errorWindow.shown());
        QCOMPARE(mFixture->dialogs.messageTexts().size(), std::size_t{1});
        QVERIFY(mFixture->dialogs.messageTexts()[0].starts_with(
            "The output file \"forest.par\" is the same file as the parameter file \"forest.par\""));
        QVERIFY(fileText("forest.par") == parameters);
        QVERIFY(main().centralWidget()->isEnabled());
    }

    void aFailedRunShowsItsErrorOnceWithTheStopTimeAndOpensNoChart()
    {
        // The folder does not exist, so the output file cannot be created and the run fails at its
        // start, on day 1.
        mFixture->nameExampleFiles("no such folder/forest.out");
        item("MIAutoChart")->trigger();
        TFmTrouble& trouble = mFixture->windows->trouble();
        ModalCloser errorWindow(trouble);
        // Stays in place for both failing runs below. Automatic charting is on throughout, yet
        // neither run may open the chart.
        ModalCloser chart(mFixture->windows->display());
        main().findChild<QPushButton*>("BtnRun")->click();
        QVERIFY(errorWindow.shown());
        QVERIFY(!chart.shown());
        QVERIFY(mFixture->dialogs.messages.empty()); // no second box about the missing file
        QVERIFY(trouble.errorText().contains("no such folder/forest.out"));
        QVERIFY(trouble.errorText().endsWith("\nThe run stopped at time 1 (days)."));
        // The main window is disabled during a run, and the way out through an error has to enable
        // it again as a normal end does.
        QVERIFY(main().centralWidget()->isEnabled());
        QVERIFY(main().menuBar()->isEnabled());
        QVERIFY(!mFixture->windows->progress().isVisible());

        // A fault in the middle of the run names the time of the step it stopped in.
        {
            // The braces around this block close the stream, so the whole file is on disk before
            // the run reads it. Binary mode keeps the line ends exactly as written.
            std::ofstream drivers("zero.drr", std::ios::binary);
            drivers << "Time\r\ndays\r\n";
            // The first value after the day is 380 on days 1 to 4 and 0 from day 5 on, so the
            // fault comes on day 5, after four good steps.
            for (int day = 1; day <= 40; ++day)
                drivers << day << (day < 5 ? " 380" : " 0")
                        << " 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
        }
        WindowsFixture::typeInto(main(), "DriverBox", "zero.drr");
        WindowsFixture::typeInto(main(), "OutputBox", "zero.out");
        // Ends the run on the last day the file covers, so that it cannot fail for want of driver
        // data.
        WindowsFixture::typeInto(main(), "MEStopTime", "40");
        main().findChild<QPushButton*>("BtnRun")->click();
        QCOMPARE(trouble.errorText(), QString("Floating point division by zero in the equation of deltaPs (Photosyn: "
                                              "isotopic sig)\nThe run stopped at time 5 (days)."));
        QCOMPARE(status(), QString("Run stopped by an error at time 5 (days)."));
        // After an error the box shows the day of the failed step itself, not the day after it as
        // it does for a completed run.
        QCOMPARE(main().findChild<QLineEdit*>("PresentBox")->text(), QString("5"));
        QVERIFY(!chart.shown());

        QWidget* picture = trouble.findChild<QWidget*>("ImgTrouble");
        QTest::mouseClick(picture, Qt::LeftButton);
        // back() picks the message of this click from the list, whatever was recorded before it.
        QCOMPARE(mFixture->dialogs.messageTexts().back(), std::string("Take a break, go get a snack."));
        QCOMPARE(mFixture->dialogs.messages.back().kind, MessageKind::Confirmation);
        QCOMPARE(mFixture->dialogs.messages.back().buttons, MessageButtons::Ok);
    }

    void theChartShowsTheNewOutputAfterARunAndAfterARerun()
    {
        TFmDisplayData& display = mFixture->windows->display();
        const QString series = QString::fromStdString(StateArray[1].name);
        // Selected before any output is there to plot. The choice has to last through both runs
        // and the rerun further down, as nothing selects it again. The series must exist in the
        // list, since constFirst() needs a match.
        display.seriesList().findItems(series, Qt::MatchExactly).constFirst()->setSelected(true);
        mFixture->nameExampleFiles("first.out");
        WindowsFixture::typeInto(main(), "MEStopTime", "10");
        item("MIAutoChart")->trigger();
        // Reads the graph anew at each call, because every run replaces the data plotted.
        const auto plotted = [&display] { return display.chart().graph(0)->data()->size(); };
        {
            // Each run gets a closer of its own in its own block, so shown() speaks for that run
            // and not for the one before.
            ModalCloser chart(display);
            main().findChild<QPushButton*>("BtnRun")->click();
            QVERIFY(chart.shown());
        }
        // Stop time 10 gives the points 0 to 10, eleven in all. The later counts, 21 for stop time
        // 20 and 16 for 15, follow the same rule.
        QCOMPARE(plotted(), 11);

        WindowsFixture::typeInto(main(), "OutputBox", "second.out");
        WindowsFixture::typeInto(main(), "MEStopTime", "20");
        {
            ModalCloser chart(display);
            main().findChild<QPushButton*>("BtnRun")->click();
            QVERIFY(chart.shown());
        }
        QCOMPARE(display.windowTitle(), QString("Model Output - File: second.out"));
        QCOMPARE(plotted(), 21);
        const OutputTable second = readOutputTable("second.out", outputColumnCount());
        // Index 20 is the last of the 21 points, and column 19 holds the selected state. The graph
        // is compared with the value shown in the cells, while the next check compares the cells'
        // file value with the file, so the whole path from file to chart is covered.
        QCOMPARE(display.chart().graph(0)->data()->at(20)->value, display.cells().shownValue(20, 19));
        QCOMPARE(display.cells().fileValue(20, 19), second.value(20, 19));

        // The chart's own Run redraws at once, with the series chosen before.
        StopTime = 15;
        // Answers the question whether to rerun the model with the current options.
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        // Registered first, since DisplayOutput below opens the window this waits for. The lambda
        // must close the window with accept(), or that call would not come back.
        whenShown(display, [&] {
            display.findChild<QPushButton*>("BtnRunCalibrate")->click();
            QCOMPARE(plotted(), 16);
            QCOMPARE(display.chart().graph(0)->name(), series);
            display.accept();
        });
        main().DisplayOutput(false);
    }

    void theChartsRerunNeverSavesEndStatesUnaskedAndRunsWhatTheSlotsShow()
    {
        TFmDisplayData& display = mFixture->windows->display();
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(main(), "MEStopTime", "3");
        // Leaves the states in memory at the end of a run, so they differ from the initial states
        // in the file and the two sources can be told apart.
        main().findChild<QPushButton*>("BtnRun")->click();
        const std::string fileBefore = fileText("forest.par");
        const double fromFile = ParamArray[2].value;
        // Taken from the text of the file and not from memory, because the run above has already
        // moved the states on.
        const double initialState = parseNumber(E13(parseParamFile(fileBefore, "forest.par", ModelDef.numstate,
                                                                   ModelDef.numparam).states[1].value));
        // The state lines of the parameter file, below its header.
        const auto stateLines = [](const std::string& text) {
            // Passes numstate + 1 line ends, one for the header and one for each state. With three
            // states that is four lines, so the text returned includes the header.
            std::size_t end = 0;
            for (int line = 0; line <= ModelDef.numstate; ++line)
                end = text.find('\n', end) + 1;
            return text.substr(0, end);
        };
        // Sets up the same situation each time: a doubled parameter marked as unsaved, and
        // CurrentTime at 0, so that a rerun that never starts can be seen. The answers are used in
        // order: first whether to rerun, then whether to save the parameters, then which initial
        // states to save. The button's handler is called directly, with the chart window closed.
        const auto rerun = [&](std::initializer_list<MessageAnswer> answers) {
            ParamArray[2].value = fromFile * 2;
            ParamsChanged = true;
            CurrentTime = 0;
            mFixture->dialogs.answers = answers;
            mFixture->dialogs.messages.clear();
            display.BtnRunCalibrateClick();
        };
        // Row 0 is the time before the first day, so column 19 there gives the initial value that
        // the run really used for state 1.
        const auto firstState = [&] { return display.cells().fileValue(0, 19); };

        rerun({MessageAnswer::Yes, MessageAnswer::Cancel});
        QCOMPARE(mFixture->dialogs.messageTexts().back(),
                 std::string("The parameters were changed and not saved, and with Parameters ticked the rerun reads "
                             "them from the parameter file again. Save the parameter file first, so that the rerun "
                             "runs the changed values?\n\nNo reruns the changed values without saving them; Cancel "
                             "does not rerun."));
        QCOMPARE(mFixture->dialogs.messages.back().buttons, MessageButtons::YesNoCancel);
        QCOMPARE(CurrentTime, 0.0); // no run
        // Cancel also leaves the changed value in its slot, neither read back from the file nor
        // lost.
        QCOMPARE(ParamArray[2].value, fromFile * 2);

        // No reruns the values the slots show, unsaved, from the file's initial states.
        rerun({MessageAnswer::Yes, MessageAnswer::No});
        // The stop time 3 plus one: this time the model did run.
        QCOMPARE(CurrentTime, 4.0);
        QCOMPARE(ParamArray[2].value, fromFile * 2);
        // The value is still unsaved, so the mark has to stay for a later save.
        QVERIFY(ParamsChanged);
        QVERIFY(fileText("forest.par") == fileBefore);
        // The states in memory were those at the end of the earlier run, so equality here means
        // the rerun read the initial ones again.
        QCOMPARE(firstState(), initialState);

        // Saving first asks which initial states to save: the file's own keep its state lines.
        rerun({MessageAnswer::Yes, MessageAnswer::Yes, MessageAnswer::No});
        // To rerun, to save and which states to save: the third question comes only when the
        // parameters are being saved.
        QCOMPARE(mFixture->dialogs.messages.size(), 3u);
        QVERIFY(mFixture->dialogs.messageTexts()[2].starts_with(
            "The states in memory are those the last run ended with (time 4 days). Save them as the initial states "
            "of forest.par?"));
        QCOMPARE(CurrentTime, 4.0);
        QVERIFY(!ParamsChanged);
        QCOMPARE(ParamArray[2].value, fromFile * 2); // saved, then read back
        // The file as a whole has changed while its state lines, compared next, have not, so the
        // difference lies in what follows them.
        QVERIFY(fileText("forest.par") != fileBefore);
        QVERIFY(stateLines(fileText("forest.par")) == stateLines(fileBefore));
        QCOMPARE(firstState(), initialState);

        // The run's end states go into the file only when chosen in words.
        rerun({MessageAnswer::Yes, MessageAnswer::Yes, MessageAnswer::Yes});
        QVERIFY(stateLines(fileText("forest.par")) != stateLines(fileBefore));
    }

    void cancelStopsARerunStartedFromTheChart()
    {
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(main(), "MEStopTime", "36500");
        TFmDisplayData& display = mFixture->windows->display();
        TFmProgress& progress = mFixture->windows->progress();
        whenShown(display, [&] {
            mFixture->dialogs.messages.clear(); // the file to show is yet to be written
            // The first Yes starts the rerun, the second confirms the abort question raised during
            // it.
            mFixture->dialogs.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
            // A real click, which a window that a modal one blocks would never receive.
            QTimer::singleShot(0, &progress, [&progress] {
                auto* cancel = progress.findChild<QPushButton*>("BtnCancel");
                // The click goes to the native window and needs a position in that window's
                // coordinates, hence the mapping of the button's centre. Calling click() on the
                // button would get through even if the progress window were blocked.
                QTest::mouseClick(progress.windowHandle(), Qt::LeftButton, {},
                                  cancel->mapTo(&progress, cancel->rect().center()));
            });
            display.findChild<QPushButton*>("BtnRunCalibrate")->click();
            // Comes after the rerun has returned, and closes the chart so that DisplayOutput can
            // return too.
            display.accept();
        });
        main().DisplayOutput(false);
        // Exactly these two questions, in this order: a cancelled rerun brings up no further
        // message.
        QCOMPARE(mFixture->dialogs.messageTexts(),
                 (std::vector<std::string>{"Rerun model using current run options?", "Do you want to abort this run?"}));
        QVERIFY(CurrentTime < 100);
        QVERIFY(!CancelRequested);
    }
};

QTEST_MAIN(RunInWindowTest)
#include "RunInWindowTest.moc"
