// SPDX-License-Identifier: GPL-3.0-or-later
// The run options dialog: the checks of every entry with their messages and corrections, the
// refusal of time steps that would never end a run, Cancel, Defaults and the menu marks.
#include "tests/ui/support/WindowsFixture.h"

#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/stypes.h"
#include "ui/runner/TFmOptions.h"
#include "ui/runner/TMainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kestrin;
using namespace kestrin::testing;

namespace {

// Types into the boxes of the options dialog and compares the stored options, the text left in the
// box, the recorded warnings and the marks in the main window's menu. Most tests fill the boxes
// without opening the dialog; those about focus, Cancel and OK open it and act from inside its
// event loop. All tests share the global CurrentOptions, StartTime and StopTime, which init sets
// up anew for each of them. This text is a constant because it is expected both after a prefix and
// on its own.
constexpr const char* kOutputTooSmall =
    "Output time step is less than integrator time step. Output time step increased to time step. ";

} // namespace

class RunOptionsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowsFixture> mFixture;
    TFmOptions& options() { return mFixture->windows->options(); }
    ScriptedDialogs& dialogs() { return mFixture->dialogs; }
    void type(const char* box, const QString& text) { WindowsFixture::typeInto(options(), box, text); }
    // The name has to be the object name of an existing button, as the result of the search is
    // used at once.
    void click(const char* name) { options().findChild<QAbstractButton*>(name)->click(); }
    bool ticked(const char* name) { return options().findChild<QAbstractButton*>(name)->isChecked(); }
    QString boxText(const char* name) { return options().findChild<QLineEdit*>(name)->text(); }
    bool menuMark(const char* name) { return mFixture->windows->main().findChild<QAction*>(name)->isChecked(); }

    // Opens the dialog as the menu item does, performs `actions` in it, then closes it with
    // the named button.
    void whileOpen(const char* menuItem, const std::function<void()>& actions, const char* closingButton)
    {
        // Queued before the dialog opens and run by the dialog's own event loop. Capturing by
        // reference works because showFor returns only after the closing button has been pressed,
        // so the arguments are still alive.
        QTimer::singleShot(0, this, [&] {
            actions();
            click(closingButton);
        });
        options().showFor(menuItem);
    }

private slots:
    void init()
    {
        mFixture = std::make_unique<WindowsFixture>();
        // Days 1 to 100 make a run length of 99, the upper limit for the output interval in the
        // rows below.
        StartTime = 1;
        StopTime = 100;
    }
    void cleanup() { mFixture.reset(); }

    void outputIntervalChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("below the time step") << "0.5" << 1.0 << QString("Invalid output time step. ") + kOutputTooSmall;
        // 1.5 is no whole multiple of the time step 1, so the interval falls back to that step.
        QTest::newRow("not a multiple") << "1.5" << 1.0
                                        << "Invalid output time step. Output time step must be a multiple of integrator "
                                           "time step. Output time step changed to current integrator time_step. ";
        // An empty message means that no dialog may appear at all.
        QTest::newRow("a multiple") << "3" << 3.0 << "";
        QTest::newRow("longer than the run") << "500" << 99.0
                                             << "Invalid output time step. Output time step is greater than run "
                                                "length. Output time step decreased to run length. ";
        // The comma is not taken as a decimal point. Nothing is stored, and the 1 expected here is
        // the interval from before.
        QTest::newRow("not a number") << "1,5" << 1.0 << "Invalid output time step. \"1,5\" is not a valid number. ";
    }
    void outputIntervalChecks()
    {
        QFETCH(QString, text);
        QFETCH(double, stored);
        QFETCH(QString, message);
        type("EdOutputTimeStep", text);
        QCOMPARE(CurrentOptions.OutputTimeStep, stored);
        // The box has to show the corrected value and not the text typed, so that it agrees with
        // what the run will use.
        QCOMPARE(boxText("EdOutputTimeStep"), QString::number(stored));
        if (message.isEmpty()) {
            QVERIFY(dialogs().messages.empty());
        } else {
            QCOMPARE(dialogs().messages.size(), 1u);
            QCOMPARE(QString::fromStdString(dialogs().messages[0].text), message);
            QCOMPARE(dialogs().messages[0].kind, MessageKind::Warning);
        }
    }

    void timeStepsAreEnteredAsOnTheCommandLine_data()
    {
        QTest::addColumn<int>("index");
        // Takes in the cases that the command line refuses too, because the dialog corrects an
        // entry and warns where the command line would stop.
        for (std::size_t i = 0; i < runOptionCases().size(); ++i)
            QTest::newRow(runOptionCases()[i].name) << static_cast<int>(i);
    }
    void timeStepsAreEnteredAsOnTheCommandLine()
    {
        QFETCH(int, index);
        const RunOptionCase& c = runOptionCases()[static_cast<std::size_t>(index)];
        mFixture->enterRunOptions(c);
        QCOMPARE(CurrentOptions.IntegratorTimeStep, c.integratorStepAfter);
        QCOMPARE(CurrentOptions.OutputTimeStep, c.outputStepAfter);
        QCOMPARE(CurrentOptions.DiscreteTimeStep, c.discreteStepAfter);
        QCOMPARE(CurrentOptions.OutputOffset, c.offsetAfter);
        // The dialog warns about every correction the command line prints or refuses.
        if (*c.commandLineMessage)
            QVERIFY(!dialogs().messages.empty());
    }

    void theKeyboardStartsOnThePageTheDialogOpensOn()
    {
        for (const char* item : {"MITimeSteps", "MISpecialRun", "MIOutOptions"}) {
            // Both pointers start as null, so the check after showFor also fails if the dialog
            // never came up and the lambda did not run.
            QWidget* focused = nullptr;
            QWidget* page = nullptr;
            whenShown(options(), [&] {
                // The dialog's own focus child: the application's follows only once the window
                // is activated, which a loaded machine may not have done yet.
                focused = options().focusWidget();
                page = options().findChild<QTabWidget*>()->currentWidget();
                // Closes the dialog from inside its event loop, which lets showFor return.
                options().done(QDialog::Rejected);
            });
            options().showFor(item);
            QVERIFY2(focused && page && page->isAncestorOf(focused), item);
        }
    }

    void anOffsetAfterTheStopTimeFallsBackToTheTimeStep()
    {
        type("EdOutputOffset", "200");
        QCOMPARE(dialogs().messageTexts().back(),
                 std::string("Invalid output offset. Output offset is greater than simulation length. "
                             "Output offset reset to simulation time step. "));
        // 200 lies after the stop time of 100, so the offset becomes the time step, 1.
        QCOMPARE(CurrentOptions.OutputOffset, 1.0);
        type("EdOutputOffset", "5");
        QCOMPARE(CurrentOptions.OutputOffset, 5.0);
        // An offset that differs from the default is enough to mark the output item in the menu.
        QVERIFY(menuMark("MIOutOptions"));
    }

    void aLargerTimeStepRaisesTheOutputIntervalWithTheCheckMessageAlone()
    {
        type("METimeStep", "2");
        QCOMPARE(CurrentOptions.IntegratorTimeStep, 2.0);
        // The interval was 1, below the new step of 2, and is raised along with it.
        QCOMPARE(CurrentOptions.OutputTimeStep, 2.0);
        // The discrete step of 1 would now come every 2 days: said as the step is entered.
        QCOMPARE(dialogs().messages.size(), 2u);
        // Here the text comes without "Invalid output time step.", since the user typed a time
        // step and not an interval.
        QCOMPARE(dialogs().messageTexts()[0], std::string(kOutputTooSmall));
        QVERIFY(dialogs().messageTexts()[1].starts_with(
            "The integrator time step, 2, does not divide the discrete time step, 1, so the discrete update would "
            "not come when it is due (every 2 days instead of every 1)."));
        QVERIFY(menuMark("MITimeSteps"));
        // A new time step means that the files have to be prepared again before a run.
        QVERIFY(!FilesReady);
        type("MEDiscreteStep", "2");
        // The count stays at two: a step of 2 divides a discrete step of 2, so there is nothing
        // more to say.
        QCOMPARE(dialogs().messages.size(), 2u);
    }

    void aTimeStepThatDoesNotDivideTheDiscreteStepIsSaidUntilEitherStepFits()
    {
        // Counts only the messages about the mismatch, as one entry can bring up others as well.
        // Each comparison adds 0 or 1.
        const auto mismatches = [this] {
            std::size_t count = 0;
            for (const std::string& text : dialogs().messageTexts())
                count += text.find("does not divide the discrete time step") != std::string::npos;
            return count;
        };
        // 1 / 0.3 is no whole number, so the update due every day would be missed. The step is
        // stored all the same and the message only warns. It suggests 0.25 and 0.5, which fit into
        // 1 four times and twice.
        type("METimeStep", "0.3");
        QCOMPARE(CurrentOptions.IntegratorTimeStep, 0.3);
        QVERIFY(dialogs().messageTexts().back().find("such as 0.25 or 0.5, or a discrete time step that is a "
                                                     "multiple of 0.3") != std::string::npos);
        // Mending it with the discrete step is as good as with the integrator step.
        type("MEDiscreteStep", "0.6");
        QCOMPARE(CurrentOptions.DiscreteTimeStep, 0.6);
        // 0.6 is twice 0.3, so the steps fit and no second mismatch is reported.
        QCOMPARE(mismatches(), 1u);
        type("METimeStep", "0.4");
        // 0.6 / 0.4 = 1.5, so the warning comes again. With 0.2 in the next entry the quotient is
        // 3 and the count stays at two.
        QCOMPARE(mismatches(), 2u);
        type("METimeStep", "0.2");
        QCOMPARE(mismatches(), 2u);
    }

    void timeStepsThatCouldNeverEndARunAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-0.5";
    }
    void timeStepsThatCouldNeverEndARunAreRefused()
    {
        QFETCH(QString, text);
        type("METimeStep", text);
        // A refused step is not corrected to a nearby value: the earlier step of 1 stays, and the
        // box goes back to it.
        QCOMPARE(CurrentOptions.IntegratorTimeStep, 1.0);
        QCOMPARE(boxText("METimeStep"), QString("1"));
        QCOMPARE(dialogs().messageTexts(), std::vector<std::string>{"Integrator time step must be greater than 0. "});
        QVERIFY(!menuMark("MITimeSteps"));
    }

    void aTimeStepThatIsNotANumberIsAnErrorAndKeepsTheStep()
    {
        type("METimeStep", "x");
        QCOMPARE(CurrentOptions.IntegratorTimeStep, 1.0);
        QCOMPARE(dialogs().messages.size(), 1u);
        // Text that is no number is reported as an error, while entries that are corrected give a
        // warning.
        QCOMPARE(dialogs().messages[0].kind, MessageKind::Error);
    }

    void aDiscreteStepBelowTheTimeStepIsRaised()
    {
        type("MEDiscreteStep", "0.5");
        // The discrete step may not be shorter than the integrator step of 1, so 0.5 is raised to
        // 1.
        QCOMPARE(CurrentOptions.DiscreteTimeStep, 1.0);
        QCOMPARE(dialogs().messageTexts(),
                 std::vector<std::string>{"Discrete time step is less than integrator time step. Discrete time step "
                                          "increased to time step. "});
    }

    void specialRunEntries()
    {
        click("RbSpecialRun");
        QVERIFY(!CurrentOptions.NormalRun);
        type("EdSSCriteria", "5");
        QCOMPARE(CurrentOptions.SteadyStateCriterion, 0.05);
        QVERIFY(CurrentOptions.RunToSteadyState);
        // Typing a criterion ticks the box of its option too, without a click on it.
        QVERIFY(ticked("CbRuntoSS"));
        QCOMPARE(boxText("EdSSCriteria"), QString("5"));

        // "0" is no entry: the option stays as it was.
        type("EdRepeatDriveTime", "0");
        QVERIFY(!CurrentOptions.RepeatDrivers);
        QVERIFY(!ticked("CbRepeatDrivers"));
        type("EdResetStateTime", "365");
        QVERIFY(CurrentOptions.ResetStates);
        QCOMPARE(CurrentOptions.ResetStateTime, 365);
        // Everything so far was valid, so the list compared after the next entry holds that
        // entry's message alone.
        QVERIFY(dialogs().messages.empty());

        // Periods are whole days. One invalid period ends the special run altogether, and so also
        // switches off the reset and the steady state search entered above.
        type("EdRepeatDriveTime", "1.5");
        QCOMPARE(dialogs().messageTexts(),
                 std::vector<std::string>{"Invalid driver repeat time. Run set to Normal run."});
        QVERIFY(CurrentOptions.NormalRun);
        QVERIFY(!CurrentOptions.ResetStates);
        QVERIFY(!CurrentOptions.RunToSteadyState);
        QVERIFY(mFixture->windows->main().findChild<QAction*>("MINormalRun")->isChecked());
    }

    void negativePeriodsAreRefused()
    {
        click("RbSpecialRun");
        type("EdSSTime", "-365");
        QCOMPARE(dialogs().messageTexts(), std::vector<std::string>{"Invalid steady state time. Run set to Normal run."});
        // The refused value is not stored, not even as an option that is switched off.
        QCOMPARE(CurrentOptions.SteadyStateTime, 0);
    }

    void normalRunAndCancelLeaveEveryStatesFlags()
    {
        // Set directly in the model's states, as if they had been read from a parameter file, and
        // on two different states so that each flag is followed by itself.
        StateArray[1].reset = true;
        StateArray[2].holdconstant = true;
        click("RbSpecialRun");
        click("CbResetStates");
        mFixture->windows->main().MINormalRunClick();
        QVERIFY(CurrentOptions.NormalRun);
        QVERIFY(!CurrentOptions.ResetStates);
        // The flags belong to the parameter file; the option only says whether they act.
        QVERIFY(StateArray[1].reset);
        QVERIFY(StateArray[2].holdconstant);

        whileOpen("MISpecialRun", [&] {
            click("RbSpecialRun");
            type("EdResetStateTime", "365");
            click("CbResetStates");
            click("CbHoldStatesConstant");
            // Goes back to a normal run inside the dialog before Cancel, so both ways of dropping
            // the special run are tried on the flags together.
            click("RbNormalRun");
        }, "BtnCancel");
        QVERIFY(CurrentOptions.NormalRun);
        QVERIFY(StateArray[1].reset);
        QVERIFY(StateArray[2].holdconstant);
    }

    void cancelRestoresEveryOptionAsItWasWhenTheDialogOpened()
    {
        // A full copy of the record. Comparing it as a whole covers the options that the lambda
        // does not touch as well.
        const TRunOptions before = CurrentOptions;
        whileOpen("MISpecialRun", [&] {
            click("RbSpecialRun");
            type("EdResetStateTime", "100");
            type("METimeStep", "0.5");
            click("CbAppendOutput");
        }, "BtnCancel");
        QCOMPARE(CurrentOptions, before);
        // Marks have to follow the restored options: the step of 0.5 and the appended output had
        // each given reason for one.
        QVERIFY(!menuMark("MITimeSteps"));
        QVERIFY(!menuMark("MIOutOptions"));
        QVERIFY(mFixture->windows->main().findChild<QAction*>("MINormalRun")->isChecked());

        // The counterpart with OK: the same entry is now kept and marked, so it was Cancel that
        // undid it above.
        whileOpen("MITimeSteps", [&] { type("METimeStep", "0.5"); }, "BtnOK");
        QCOMPARE(CurrentOptions.IntegratorTimeStep, 0.5);
        QVERIFY(menuMark("MITimeSteps"));
    }

    void defaultsAsksThenRestoresEveryOption()
    {
        click("RbSpecialRun");
        type("EdResetStateTime", "100");
        type("METimeStep", "2");
        click("RbOutEndofRunOnly");
        const TRunOptions edited = CurrentOptions;
        // Drops what the entries above brought up, such as the warnings that come with a time step
        // of 2.
        dialogs().messages.clear();

        dialogs().answers.push_back(MessageAnswer::No);
        click("BtnDefaults");
        QCOMPARE(dialogs().messages.back().kind, MessageKind::Warning);
        QCOMPARE(dialogs().messageTexts().back(),
                 std::string("Reset ALL options (Run, Output and Time step options) to the default values?"));
        // After No the record is exactly as edited, so the question comes before anything is
        // reset.
        QCOMPARE(CurrentOptions, edited);

        dialogs().answers.push_back(MessageAnswer::Yes);
        click("BtnDefaults");
        // The defaults are those of a newly made record. The checks below make sure that boxes,
        // buttons and menu marks were refreshed along with it.
        QCOMPARE(CurrentOptions, TRunOptions{});
        QCOMPARE(boxText("METimeStep"), QString("1"));
        QCOMPARE(boxText("EdOutputTimeStep"), QString("1"));
        QVERIFY(ticked("RbNormalRun"));
        QVERIFY(!menuMark("MITimeSteps"));
        QVERIFY(!menuMark("MIOutOptions"));
    }
};

QTEST_MAIN(RunOptionsTest)
#include "RunOptionsTest.moc"
