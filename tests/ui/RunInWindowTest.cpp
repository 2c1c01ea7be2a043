// Runs from the main window: the output equals the command-line runner's, Cancel stops a run
// leaving a readable file, and errors reach the error window.
#include "tests/ui/WindowsFixture.h"

#include "files/OutputTable.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "ui/TFmDisplayData.h"
#include "ui/TFmOptions.h"
#include "ui/TFmProgress.h"
#include "ui/TFmTrouble.h"
#include "ui/TMainForm.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kestrin;
using namespace kestrin::testing;


// Drives whole simulation runs by clicking the main window's own buttons, then checks the output
// file, the global run state and the windows left behind. Each test gets a fresh set of windows
// from the fixture, whose scripted dialogs record messages and hand out answers queued beforehand.
// The click on Run returns only when the run is over, so whatever has to happen during it, such as
// closing a modal window, pressing Cancel or answering a question, is arranged before the click.
class RunInWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowsFixture> mFixture;
    TMainForm& main() { return mFixture->windows->main(); }
    QAction* item(const char* name) { return main().findChild<QAction*>(name); }

    // A failing check here returns from this helper only: the failure is recorded, but the calling
    // test runs on.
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
        WindowsFixture::typeInto(main(), "MEStopTime", "730");
        resetStatesEveryYear();
        item("MIAutoChart")->trigger();
        // Has to exist before Run is clicked, because the chart opens inside that click and would
        // otherwise wait for a user to close it.
        ModalCloser chart(mFixture->windows->display());
        main().findChild<QPushButton*>("BtnRun")->click();

        QVERIFY(mFixture->dialogs.messages.empty());
        QVERIFY(chart.shown());
        QCOMPARE(mFixture->windows->display().displayFileName(), std::string("window.out"));
        QVERIFY(!mFixture->windows->progress().isVisible());
        QVERIFY(main().centralWidget()->isEnabled());
        // The clock ends one step past the stop time: 730 + 1.
        QCOMPARE(main().findChild<QLineEdit*>("PresentBox")->text(), QString("731"));
        QVERIFY(item("MIChart")->isEnabled());
        QCOMPARE(CurrentOptions.StepCounter, 1);

        QProcess cli;
        // Takes the same inputs, times and yearly reset as the window's run, so the two outputs
        // can be compared byte for byte.
        cli.start(OSTREL_CLI, {"--params", "forest.par", "--drivers", "forest.drr", "--output", "cli.out", "--start",
                               "1", "--stop", "730", "--reset-states", "365", "--quiet"});
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 0);
        const std::string windowOutput = fileText("window.out");
        // Keeps two empty or cut-off files from passing as equal.
        QVERIFY(windowOutput.size() > 100000);
        QVERIFY(windowOutput == fileText("cli.out"));
    }

    void cancelStopsTheRunWithAReadableFileAndAClearFlag()
    {
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(main(), "MEStopTime", "36500");
        item("MIAutoChart")->trigger();
        ModalCloser chart(mFixture->windows->display());
        // Queued before the run, because the question is asked while the Run click is still in
        // progress.
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        // Pressed as soon as the run first lets the windows answer.
        QTimer::singleShot(0, &mFixture->windows->progress(), [this] {
            mFixture->windows->progress().findChild<QPushButton*>("BtnCancel")->click();
        });
        main().findChild<QPushButton*>("BtnRun")->click();

        QCOMPARE(mFixture->dialogs.messageTexts(), std::vector<std::string>{"Do you want to abort this run?"});
        QCOMPARE(mFixture->dialogs.messages[0].buttons, MessageButtons::YesNo);
        QVERIFY(!CancelRequested);
        QVERIFY(!chart.shown()); // a cancelled run opens no chart
        QVERIFY(CurrentTime < 100);
        const OutputTable table = readOutputTable("forest.out", outputColumnCount());
        QVERIFY(table.rowCount() >= 2);
        QCOMPARE(table.value(0, 0), 0.0);
        // The clock is one step ahead of the last row written: if it stands at 5, the file ends
        // with time 4.
        QCOMPARE(table.value(table.rowCount() - 1, 0), CurrentTime - 1);
        QVERIFY(main().centralWidget()->isEnabled());
        QVERIFY(OutputReady);
    }

    void answeringNoToTheAbortQuestionLetsTheRunGoOn()
    {
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(main(), "MEStopTime", "30");
        mFixture->dialogs.answers.push_back(MessageAnswer::No);
        QTimer::singleShot(0, &mFixture->windows->progress(), [this] {
            mFixture->windows->progress().findChild<QPushButton*>("BtnCancel")->click();
        });
        main().findChild<QPushButton*>("BtnRun")->click();
        QCOMPARE(mFixture->dialogs.messageTexts(), std::vector<std::string>{"Do you want to abort this run?"});
        // The run went on to its end after the question: times 0 to 30 give 31 rows, and the clock
        // stands at 31.
        QCOMPARE(CurrentTime, 31.0);
        QCOMPARE(readOutputTable("forest.out", outputColumnCount()).rowCount(), 31u);
    }

    void aRunThatCannotCreateItsOutputReportsInTheErrorWindow()
    {
        // The folder in this name does not exist, so the output file cannot be created.
        mFixture->nameExampleFiles("no such folder/forest.out");
        TFmTrouble& trouble = mFixture->windows->trouble();
        ModalCloser errorWindow(trouble);
        main().findChild<QPushButton*>("BtnRun")->click();
        QVERIFY(errorWindow.shown());
        QVERIFY(trouble.errorText().contains("no such folder/forest.out"));
        QVERIFY(main().centralWidget()->isEnabled());
        QVERIFY(main().menuBar()->isEnabled());
        QVERIFY(!mFixture->windows->progress().isVisible());

        QWidget* picture = trouble.findChild<QWidget*>("ImgTrouble");
        QTest::mouseClick(picture, Qt::LeftButton);
        QCOMPARE(mFixture->dialogs.messageTexts().back(), std::string("Take a break, go get a snack."));
        QCOMPARE(mFixture->dialogs.messages.back().kind, MessageKind::Confirmation);
        QCOMPARE(mFixture->dialogs.messages.back().buttons, MessageButtons::Ok);
    }
};

// The moc output has to be included after the class, because a Q_OBJECT class is declared in a
// .cpp file here.
QTEST_MAIN(RunInWindowTest)
#include "RunInWindowTest.moc"
