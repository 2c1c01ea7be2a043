// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: when Run becomes available, choosing files that do not exist, the replace
// question, leaving with unsaved changes, reloading and the about box.
#include "tests/ui/support/WindowsFixture.h"

#include "files/DriverFile.h"
#include "files/FieldFormats.h"
#include "files/ParamFile.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/calculate.h"
#include "model/stypes.h"
#include "ui/display/TFmDisplayData.h"
#include "ui/editors/StateGridModel.h"
#include "ui/editors/TDataForm.h"
#include "ui/runner/TDlgReload.h"
#include "ui/runner/TFmOptions.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/TFmAbout.h"
#include "ui/shared/TFmProgress.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

using namespace kestrin;
using namespace kestrin::testing;

// Plays a user at the main window: types into its boxes, triggers its menu items and then checks
// boxes, buttons, messages, files and the program's global state, such as ParamArray, StateArray
// and ParamsChanged. Because that state is shared, a test often alters a value in memory first, so
// that it can tell a value read from a file from one left alone. Answers and file names are queued
// in mFixture->dialogs before the action that asks; a file dialog with no name queued counts as
// cancelled. Modal windows are worked by a callback set up before they open, since the call that
// opens them returns only after they close.
class MainFormTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowsFixture> mFixture;
    TMainForm& main() { return mFixture->windows->main(); }
    QPushButton* runButton() { return main().findChild<QPushButton*>("BtnRun"); }
    // Finds a menu item by object name, so that tests do not depend on the text shown in the menu.
    QAction* item(const char* name) { return main().findChild<QAction*>(name); }
    // Types a name that has no file into a box and agrees to create it.
    void createTyped(const char* box, const QString& name)
    {
        // The answer is queued before the typing, because the question comes up while typeInto is
        // still at work.
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        WindowsFixture::typeInto(main(), box, name);
    }

private slots:
    void init() { mFixture = std::make_unique<WindowsFixture>(); }
    void cleanup() { mFixture.reset(); }

    void runIsEnabledOnceThreeFilesAndARunLengthAreGiven()
    {
        QVERIFY(!runButton()->isEnabled());
        QCOMPARE(runButton()->toolTip(), QString("Name a parameter file, a driver file and an output file."));
        WindowsFixture::typeInto(main(), "ParamBox", "forest.par");
        WindowsFixture::typeInto(main(), "DriverBox", "forest.drr");
        // Two of the three files are not enough.
        QVERIFY(!runButton()->isEnabled());
        // A stop time not after the start time keeps Run disabled.
        WindowsFixture::typeInto(main(), "MEStopTime", "1");
        WindowsFixture::typeInto(main(), "OutputBox", "forest.out");
        QCOMPARE(StopTime, 1.0);
        QVERIFY(!runButton()->isEnabled());
        // A value the program would not have set here, so that the 1 found below proves that
        // becoming ready resets the counter.
        CurrentOptions.StepCounter = 7;
        WindowsFixture::typeInto(main(), "MEStopTime", "10");
        QVERIFY(runButton()->isEnabled());
        QVERIFY(FilesReady);
        QCOMPARE(CurrentOptions.StepCounter, 1);
        // A stop time typed before the start time takes it away again, saying why.
        WindowsFixture::typeInto(main(), "MEStopTime", "1");
        QVERIFY(!runButton()->isEnabled());
        QCOMPARE(runButton()->toolTip(), QString("The stop time must be greater than the start time."));
        // Losing readiness also takes the chart item away.
        QVERIFY(!item("MIChart")->isEnabled());
    }

    void choosingAParameterFileThatDoesNotExistWritesTheValuesInMemory()
    {
        WindowsFixture::typeInto(main(), "ParamBox", "forest.par");
        // Put in memory only, so that finding it in the new file shows where the file's values
        // came from.
        ParamArray[1].value = 0.125;
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(mFixture->path("new.par")));
        item("MIOpenParam")->trigger();

        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Choose Parameter File"));
        QVERIFY(mFixture->dialogs.messages.empty()); // no question for a new file
        QVERIFY(NewParamFile);
        QCOMPARE(ParamFileName, mFixture->path("new.par"));
        QCOMPARE(main().findChild<QLineEdit*>("ParamBox")->text().toStdString(), ParamFileName);
        QVERIFY(item("MISaveParam")->isEnabled());
        // Read into local arrays: reading into the global ones would overwrite the values under
        // test.
        paramarray params;
        statearray states;
        double residual = 0;
        ReadParamFile(ParamFileName, ModelDef.numparam, params, residual, states, ModelDef.numstate);
        // 0.125 is exact in binary, so going through text costs it nothing.
        QCOMPARE(params[1].value, 0.125);
    }

    void choosingADriverFileThatDoesNotExistWritesATemplate()
    {
        // A value other than zero, so that the zeros found below are the template's doing. The
        // time of 5 is likewise there to be found in the file.
        DriverArray[3].value = 12.5;
        CurrentTime = 5;
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(mFixture->path("new.drr")));
        item("MIOpenDriver")->trigger();

        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Open Driver File"));
        QVERIFY(NewDriverFile);
        QCOMPARE(DriverFileName, mFixture->path("new.drr"));
        // Making the template also clears the driver values in memory, not just those in the file.
        for (int i = 1; i <= ModelDef.numdrive; ++i)
            QCOMPARE(DriverArray[i].value, 0.0);
        // The template reads back as one record of zeros at the current time.
        ResetDriverReader();
        OpenDriverFile(DriverFileName, ModelDef.numdrive, DriverArray, false);
        // The time of -1 and the 99 below are wrong on purpose: a read that left its arguments
        // alone would be noticed.
        double time = -1;
        drivearray values = DriverArray;
        values[3].value = 99;
        QVERIFY(ReadDriverLine(time, ModelDef.numdrive, values));
        QCOMPARE(time, 5.0);
        QCOMPARE(values[3].value, 0.0);
        // A second read finds no record, so the template holds exactly one.
        QVERIFY(!ReadDriverLine(time, ModelDef.numdrive, values));
        // The reader is shared state without a handle, so it is closed here and not left open on a
        // file of this test.
        CloseDriverFile();
    }

    void anotherParameterFileIsReadOnlyWhenTheUserAgrees()
    {
        WindowsFixture::typeInto(main(), "ParamBox", "forest.par");
        QVERIFY(mFixture->dialogs.messages.empty()); // the first file needs no question
        const double original = ParamArray[1].value;
        // A copy with the same values, so reading it must bring back the original value, and the
        // changed one in memory shows when it was not read.
        std::filesystem::copy_file("forest.par", "other.par");
        ParamArray[1].value = original + 1;

        mFixture->dialogs.answers.push_back(MessageAnswer::No);
        WindowsFixture::typeInto(main(), "ParamBox", "other.par");
        QCOMPARE(mFixture->dialogs.messageTexts().back(),
                 std::string("Replace current values with those in file, other.par ?"));
        QCOMPARE(mFixture->dialogs.messages.back().kind, MessageKind::Confirmation);
        QCOMPARE(mFixture->dialogs.messages.back().buttons, MessageButtons::YesNo);
        // After No the name in force, the text in the box and the values in memory are as they
        // were; the typed name is taken back.
        QCOMPARE(ParamFileName, std::string("forest.par"));
        QCOMPARE(main().findChild<QLineEdit*>("ParamBox")->text(), QString("forest.par"));
        QCOMPARE(ParamArray[1].value, original + 1);

        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        WindowsFixture::typeInto(main(), "ParamBox", "other.par");
        QCOMPARE(ParamFileName, std::string("other.par"));
        QCOMPARE(ParamArray[1].value, original);
        // The flag marks files the program created itself, and this one was read.
        QVERIFY(!NewParamFile);
    }

    void anUnreadableParameterFileLeavesTheOldOneInForce()
    {
        WindowsFixture::typeInto(main(), "ParamBox", "forest.par");
        // A driver file under a parameter file's name: it exists, so it is opened and fails on its
        // contents.
        std::filesystem::copy_file("forest.drr", "wrong.par");
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        WindowsFixture::typeInto(main(), "ParamBox", "wrong.par");
        QCOMPARE(mFixture->dialogs.messages.back().kind, MessageKind::Error);
        // rfind with position 0 tests for a prefix, so the message may go on after the fixed text.
        QCOMPARE(mFixture->dialogs.messages.back().text.rfind(std::string(kIncompatibleParamFile), 0), 0u);
        QCOMPARE(ParamFileName, std::string("forest.par"));
        QCOMPARE(main().findChild<QLineEdit*>("ParamBox")->text(), QString("forest.par"));
    }

    void exitWithUnsavedChangesThenCancelInTheSaveDialogWritesNothingAndStays()
    {
        WindowsFixture::typeInto(main(), "ParamBox", "forest.par");
        const std::string before = fileText("forest.par");
        // Shown first, so that isVisible can tell whether Exit closed it.
        main().show();
        ParamsChanged = true;
        // Yes leads to the save dialog, which is then cancelled because no file name is queued.
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        item("MIExit")->trigger();
        QCOMPARE(mFixture->dialogs.messageTexts().back(), std::string("Save parameter file before exiting?"));
        QCOMPARE(mFixture->dialogs.messages.back().buttons, MessageButtons::YesNoCancel);
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Save Parameter File"));
        QVERIFY(main().isVisible());
        QCOMPARE(fileText("forest.par"), before);
        // The changes still count as unsaved, so the next Exit asks again.
        QVERIFY(ParamsChanged);

        // Cancel in the question stays too; No leaves.
        mFixture->dialogs.answers.push_back(MessageAnswer::Cancel);
        item("MIExit")->trigger();
        QVERIFY(main().isVisible());
        mFixture->dialogs.answers.push_back(MessageAnswer::No);
        item("MIExit")->trigger();
        QVERIFY(!main().isVisible());
    }

    void exitWithUnsavedChangesSavesAndStaysThenLeavesAtOnce()
    {
        WindowsFixture::typeInto(main(), "ParamBox", "forest.par");
        main().show();
        ParamsChanged = true;
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(mFixture->path("saved.par")));
        item("MIExit")->trigger();
        // An Exit that saves leaves the window open; it takes a second Exit to close it.
        QVERIFY(main().isVisible());
        QVERIFY(std::filesystem::exists(mFixture->path("saved.par")));
        // Saving under a new name also puts that file in force.
        QCOMPARE(ParamFileName, mFixture->path("saved.par"));
        QVERIFY(!ParamsChanged);
        // Taken before the second Exit, so that an equal count afterwards proves no question was
        // asked.
        const auto questions = mFixture->dialogs.messages.size();
        item("MIExit")->trigger();
        QVERIFY(!main().isVisible());
        QCOMPARE(mFixture->dialogs.messages.size(), questions);
    }

    void closingByTheTitleBarAsksAsExitDoes()
    {
        main().show();
        ParamsChanged = true;
        mFixture->dialogs.answers.push_back(MessageAnswer::Cancel);
        // QWidget::close returns false when the window refuses to close, which is how Cancel shows
        // here.
        QVERIFY(!main().close());
        QVERIFY(main().isVisible());
        // The whole list is compared, so a second question would fail the test too.
        QCOMPARE(mFixture->dialogs.messageTexts(), std::vector<std::string>{"Save parameter file before exiting?"});
        mFixture->dialogs.answers.push_back(MessageAnswer::No);
        QVERIFY(main().close());
        QCOMPARE(mFixture->dialogs.messages.size(), 2u); // one question for each close

        // Without unsaved changes it closes at once.
        main().show();
        ParamsChanged = false;
        QVERIFY(main().close());
        QCOMPARE(mFixture->dialogs.messages.size(), 2u);
    }

    void altPOpensTheParameterFileAndF10AndAltIOpenTheMenus()
    {
        main().show();
        // Shortcuts go to the active window, so the keys must wait until it is active.
        QVERIFY(QTest::qWaitForWindowActive(&main()));
        QMenu* files = nullptr;
        QMenu* options = nullptr;
        // The menus are picked out by their text with the ampersand that marks the Alt key: the i
        // in Options gives Alt+I.
        for (QAction* menu : main().menuBar()->actions()) {
            if (menu->text() == "&Files")
                files = menu->menu();
            if (menu->text() == "Opt&ions")
                options = menu->menu();
        }
        // Both must have been found, since the popup is compared with them below.
        QVERIFY(files && options);
        // Pressed again, it opens the file dialog again, not a menu.
        QTest::keyClick(&main(), Qt::Key_P, Qt::AltModifier);
        // No name is queued, so the dialog counts as cancelled and the key can be pressed again at
        // once.
        QTRY_COMPARE(mFixture->dialogs.dialogTitles.size(), 1u);
        QTest::keyClick(&main(), Qt::Key_P, Qt::AltModifier);
        QTRY_COMPARE(mFixture->dialogs.dialogTitles, (std::vector<QString>{"Choose Parameter File", "Choose Parameter File"}));
        QTest::keyClick(&main(), Qt::Key_I, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), options);
        // Closed before the next key, because an open popup takes the keyboard.
        options->close();
        QTest::keyClick(&main(), Qt::Key_F10);
        // F10 opens the first menu of the bar, which is Files.
        QTRY_COMPARE(QApplication::activePopupWidget(), files);
        files->close();
    }

    void aReloadLeavesEditsMarkedUnsavedUntilWhatWasNotReadBackIsTheFilesAgain()
    {
        // With no parameter file named yet, Reload has nothing to read and says so.
        main().findChild<QPushButton*>("BtnReload")->click();
        QCOMPARE(mFixture->dialogs.messageTexts().back(), std::string("Invalid parameter file. No values reloaded."));

        WindowsFixture::typeInto(main(), "ParamBox", "forest.par");
        const double state = StateArray[1].value;
        const double param = ParamArray[1].value;
        // One state and one parameter are edited, so that each of the two partial reloads below
        // has something to put back.
        StateArray[1].value = state + 1;
        ParamArray[1].value = param + 1;
        ParamsChanged = true;
        TDlgReload& reload = mFixture->windows->reload();
        // The first reload takes the states alone and so leaves the parameter edit in place.
        reload.setReloadsParameters(false);
        reload.ReloadFromParameterFile();
        QCOMPARE(StateArray[1].value, state);
        QCOMPARE(ParamArray[1].value, param + 1);
        // The edited parameter is still unsaved, so leaving asks.
        QVERIFY(ParamsChanged);
        main().show();
        mFixture->dialogs.answers.push_back(MessageAnswer::Cancel);
        item("MIExit")->trigger();
        QVERIFY(main().isVisible());
        QCOMPARE(mFixture->dialogs.messageTexts().back(), std::string("Save parameter file before exiting?"));

        // Once the parameters are read back too, nothing is left to save and leaving asks nothing.
        reload.setReloadsParameters(true);
        // The states came back with the first reload, so the parameters alone complete it. The
        // unsaved mark goes when the two together have restored the file's values.
        reload.setReloadsStates(false);
        reload.ReloadFromParameterFile();
        QVERIFY(!ParamsChanged);
        const auto questions = mFixture->dialogs.messages.size();
        item("MIExit")->trigger();
        QVERIFY(!main().isVisible());
        QCOMPARE(mFixture->dialogs.messages.size(), questions);
    }

    void savingAfterARunAsksWhichInitialStatesToSave()
    {
        mFixture->nameExampleFiles();
        // With a stop time of 3 the run ends at time 4, the time that the questions below name.
        WindowsFixture::typeInto(main(), "MEStopTime", "3");
        runButton()->click();
        const std::string before = fileText("forest.par");
        const double endState = StateArray[1].value;
        // Reads the first state from the file anew at each call, so it shows what was saved and
        // not what is in memory.
        const auto savedState = [] {
            return parseParamFile(fileText("forest.par"), "forest.par", ModelDef.numstate, ModelDef.numparam)
                .states[1]
                .value;
        };
        // A change of a parameter, so that a save which keeps the file's own states can still be
        // told from no save.
        ParamArray[1].value *= 2;
        ParamsChanged = true;

        mFixture->dialogs.answers = {MessageAnswer::Cancel};
        item("MISaveParam")->trigger();
        QCOMPARE(mFixture->dialogs.messageTexts().back(),
                 std::string("The states in memory are those the last run ended with (time 4 days). Save them as the "
                             "initial states of forest.par?\n\nYes saves the run's end states as initial states; No "
                             "keeps the parameter file's own initial states; Cancel saves nothing."));
        // Cancel leaves the file byte for byte as it was and the changes unsaved.
        QVERIFY(fileText("forest.par") == before);
        QVERIFY(ParamsChanged);

        mFixture->dialogs.answers = {MessageAnswer::No};
        item("MISaveParam")->trigger();
        // No writes the parameters but keeps the initial states that the file already held.
        QCOMPARE(savedState(), parseParamFile(before, "forest.par", ModelDef.numstate, ModelDef.numparam).states[1].value);
        QVERIFY(fileText("forest.par") != before); // the parameter went in
        QVERIFY(!ParamsChanged);
        QCOMPARE(main().statusBar()->currentMessage(), QString("Parameter file saved: forest.par, with its own initial states"));
        QLabel* from = main().findChild<QLabel*>("LblStatesFrom");
        // The save did not touch the states in memory: the next run would still start from the
        // run's end.
        QVERIFY(from->text().contains("the states the last run ended with"));

        // Save As asks the same; Yes writes the end states, which the next run then starts from.
        mFixture->dialogs.answers = {MessageAnswer::Yes};
        mFixture->dialogs.fileNames = {QString::fromStdString(mFixture->path("ended.par"))};
        item("MISaveAsParam")->trigger();
        QVERIFY(mFixture->dialogs.messageTexts().back().find("initial states of ended.par?") != std::string::npos);
        // The file holds digits and not the double itself, so the expected value goes through the
        // same text form before it is compared.
        QCOMPARE(parseParamFile(fileText("ended.par"), "ended.par", ModelDef.numstate, ModelDef.numparam).states[1].value,
                 parseNumber(E15(endState)));
        // The end states are now the initial states of the file in force, so memory and file agree
        // again.
        QCOMPARE(from->text(), QString("The next run starts from the parameter file's initial states."));

        // A new name typed after a run asks the same before the values in memory are written there.
        runButton()->click();
        // Yes agrees to create the file and Cancel answers the question about the states, so
        // nothing is written after all.
        mFixture->dialogs.answers = {MessageAnswer::Yes, MessageAnswer::Cancel};
        WindowsFixture::typeInto(main(), "ParamBox", "probe.par");
        QVERIFY(mFixture->dialogs.messageTexts().back().find("initial states of probe.par?") != std::string::npos);
        QVERIFY(!std::filesystem::exists("probe.par"));
        // The cancelled name is dropped, and the file saved before stays in force.
        QCOMPARE(ParamFileName, mFixture->path("ended.par"));
    }

    void valuesLoadedAfterARunOfferTheInitialStatesTheyRanFrom()
    {
        mFixture->nameExampleFiles();
        // A copy made before the run, because the run changes StateArray in place.
        const statearray fileStates = StateArray;
        WindowsFixture::typeInto(main(), "MEStopTime", "3");
        runButton()->click();
        // The run must have moved at least one of these two states, or finding the file's values
        // later would prove nothing.
        QVERIFY(StateArray[1].value != fileStates[1].value || StateArray[20].value != fileStates[20].value);
        const std::string symbol = ParamArray[3].symbol;
        const double value = ParamArray[3].value * 2;

        // No: the values go in, and the status line says where the next run starts.
        mFixture->dialogs.answers = {MessageAnswer::No};
        // Takes symbols and values as two lists in the same order; the last text names their
        // source in the question.
        main().applyParameterValues({symbol}, {value}, "ensemble member 5");
        QCOMPARE(mFixture->dialogs.messageTexts().back(),
                 std::string("The next run would start from the states the last run ended with (time 4 days), not "
                             "from the initial states ensemble member 5 ran from. Put the parameter file's initial "
                             "states back too, so that Run repeats its run?"));
        // Only the end of the message is compared, since what comes before it is not the point
        // here.
        QVERIFY(main().statusBar()->currentMessage().endsWith(
            "The next run starts from the states the last run ended with (time 4 days); Reload puts the parameter "
            "file's initial states back."));

        // Yes: the file's initial states come back, so Run repeats the member's run.
        mFixture->dialogs.answers = {MessageAnswer::Yes};
        main().applyParameterValues({symbol}, {value}, "ensemble member 5");
        // Checked for the whole array, which counts from 1.
        for (int i = 1; i <= ModelDef.numstate; ++i)
            QCOMPARE(StateArray[i].value, fileStates[i].value);
        // Putting the states back leaves the parameter value just applied in place.
        QCOMPARE(ParamArray[3].value, value);
        // The applied value is in memory but not in the file, so it counts as unsaved.
        QVERIFY(ParamsChanged);
        QCOMPARE(main().findChild<QLabel*>("LblStatesFrom")->text(),
                 QString("The next run starts from the parameter file's initial states."));
        // Without a run before, nothing is asked.
        const auto questions = mFixture->dialogs.messages.size();
        // The states are the file's again after Yes, so there is no run's end left to ask about.
        main().applyParameterValues({symbol}, {value}, "ensemble member 6");
        QCOMPARE(mFixture->dialogs.messages.size(), questions);
    }

    void theSameParameterFileIsReadAgainOnlyWithoutInteraction()
    {
        WindowsFixture::typeInto(main(), "ParamBox", "forest.par");
        const double original = ParamArray[1].value;
        ParamArray[1].value = original + 1;
        // The name in the box is the one in force, so nothing is read and the edit in memory
        // survives.
        main().ChooseParamFile(TMainForm::NameSource::Box);
        QVERIFY(mFixture->dialogs.messages.empty());
        QCOMPARE(ParamArray[1].value, original + 1);

        // Without interaction the same name is read again, after the question whether to replace
        // the values.
        main().setInteractive(false);
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        main().ChooseParamFile(TMainForm::NameSource::Dialog);
        QVERIFY(mFixture->dialogs.dialogTitles.empty()); // no dialog without interaction
        QCOMPARE(mFixture->dialogs.messageTexts(),
                 std::vector<std::string>{"Replace current values with those in file, forest.par ?"});
        // The edit is gone, which proves that the file was read although its name had not changed.
        QCOMPARE(ParamArray[1].value, original);
    }

    void anOutputFileChosenToViewEnablesChartAndTableUntilATimeChanges()
    {
        WindowsFixture::typeInto(main(), "OutputBox", "x.out");
        // The test creates no old.out: naming a file to view is enough to enable the chart and the
        // table.
        mFixture->dialogs.fileNames.push_back("old.out");
        item("MIViewOutFile")->trigger();
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Open Output File"));
        TFmDisplayData& display = mFixture->windows->display();
        // The file to view is the display's own; the name typed into the output box, x.out, does
        // not get in its way.
        QCOMPARE(display.displayFileName(), std::string("old.out"));
        QVERIFY(display.reloadOnShow());
        QVERIFY(item("MIChart")->isEnabled());
        QVERIFY(item("MITable")->isEnabled());
        {
            // In a block of its own, so that the closer is gone before the start time is typed
            // below.
            ModalCloser closer(display);
            item("MITable")->trigger();
            QVERIFY(closer.shown());
            QVERIFY(display.tableMode());
        }
        // A new start time no longer fits the output on show, so the view is withdrawn.
        WindowsFixture::typeInto(main(), "MEStartTime", "5");
        QCOMPARE(StartTime, 5.0);
        QVERIFY(!item("MIChart")->isEnabled());
        QVERIFY(!item("MITable")->isEnabled());
        QCOMPARE(main().findChild<QLineEdit*>("PresentBox")->text(), QString("0"));
    }

    // Qt Test calls the function ending in _data first and runs the test of the same name once for
    // each row, with init and cleanup around each.
    void whatMakesAShownOutputStale_data()
    {
        QTest::addColumn<QString>("action");
        // The names are also the keys of the actions map in the test: a name missing there makes
        // at() throw.
        for (const char* action : {"parameter file", "driver file", "output file", "stop time", "time step", "reload"})
            QTest::newRow(action) << QString(action);
    }
    void whatMakesAShownOutputStale()
    {
        // Fetches the column of this name and type for the current row, so both must agree with
        // addColumn.
        QFETCH(QString, action);
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(main(), "MEStopTime", "3");
        main().findChild<QPushButton*>("BtnRun")->click();
        QLineEdit* present = main().findChild<QLineEdit*>("PresentBox");
        // The run to 3 ends at time 4. The box has to show this first, so that the 0 below is a
        // change.
        QCOMPARE(present->text(), QString("4"));
        QVERIFY(item("MIChart")->isEnabled());

        // The map is built in full for each row, but only the action looked up below is carried
        // out.
        const std::map<QString, std::function<void()>> actions{
            {"parameter file", [&] {
                 // Two answers: Yes creates new.par, No picks the states.
                 mFixture->dialogs.answers = {MessageAnswer::Yes, MessageAnswer::No}; // the file's own states
                 WindowsFixture::typeInto(main(), "ParamBox", "new.par");
             }},
            {"driver file", [&] { createTyped("DriverBox", "new.drr"); }},
            {"output file", [&] { WindowsFixture::typeInto(main(), "OutputBox", "new.out"); }},
            {"stop time", [&] { WindowsFixture::typeInto(main(), "MEStopTime", "5"); }},
            {"time step", [&] { WindowsFixture::typeInto(mFixture->windows->options(), "METimeStep", "0.5"); }},
            {"reload", [&] {
                 TDlgReload& reload = mFixture->windows->reload();
                 // Clicking Reload blocks until its dialog closes, so the click on OK is scheduled
                 // first and fires from the dialog's own event loop.
                 QTimer::singleShot(0, &reload, [&] { reload.findChild<QPushButton*>("BtnOK")->click(); });
                 main().findChild<QPushButton*>("BtnReload")->click();
             }},
        };
        actions.at(action)();
        QVERIFY(!item("MIChart")->isEnabled());
        QVERIFY(!item("MITable")->isEnabled());
        QCOMPARE(present->text(), QString("0"));
        QVERIFY(!OutputReady);
        // Creating a file asks first; a parameter file written after a run asks which states too.
        QCOMPARE(mFixture->dialogs.messages.size(),
                 std::size_t(action == "parameter file" ? 2 : action == "driver file" ? 1 : 0));
    }

    void cancellingTheOutputDialogOrRetypingTheNameKeepsTheOutputShown()
    {
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(main(), "MEStopTime", "3");
        runButton()->click();
        QLineEdit* present = main().findChild<QLineEdit*>("PresentBox");
        item("MIOutputFile")->trigger(); // cancelled: the script holds no name
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Save Output File as"));
        // The name already in force is typed again, which is no change and must not withdraw the
        // output.
        WindowsFixture::typeInto(main(), "OutputBox", "forest.out");
        QVERIFY(item("MIChart")->isEnabled());
        QVERIFY(item("MITable")->isEnabled());
        QCOMPARE(present->text(), QString("4"));
        QCOMPARE(OutputFileName, std::string("forest.out"));
    }

    void aMissingFileTypedIntoABoxIsCreatedOnlyWhenTheUserAgrees()
    {
        mFixture->nameExampleFiles();
        const std::string params = fileText("forest.par");
        for (const char* box : {"ParamBox", "DriverBox"}) {
            // Compared as a std::string, because comparing two char pointers would compare
            // addresses and not text.
            const QString name = box == std::string("ParamBox") ? "frest.par" : "frest.drr";
            mFixture->dialogs.answers.push_back(MessageAnswer::No);
            WindowsFixture::typeInto(main(), box, name);
            QVERIFY(!std::filesystem::exists(name.toStdString()));
            // The box goes back to the name in force, so it does not show a file that was not
            // opened.
            QCOMPARE(main().findChild<QLineEdit*>(box)->text(), QString(box == std::string("ParamBox") ? "forest.par" : "forest.drr"));
        }
        // Comparing the full list also proves that there was one question for each name, in the
        // order typed.
        QCOMPARE(mFixture->dialogs.messageTexts(),
                 (std::vector<std::string>{
                     "frest.par does not exist. Write the values in memory there as a new parameter file?",
                     "frest.drr does not exist. Create a driver file template there?"}));
        QCOMPARE(mFixture->dialogs.messages[1].buttons, MessageButtons::YesNo);
        QCOMPARE(ParamFileName, std::string("forest.par"));
        QCOMPARE(DriverFileName, std::string("forest.drr"));
        QVERIFY(!NewParamFile);
        QVERIFY(!NewDriverFile);

        // Agreed, the driver file is a template, and a run on it asks first.
        createTyped("DriverBox", "new.drr");
        QVERIFY(NewDriverFile);
        // Cleared so that the next comparison sees just what Run asks.
        mFixture->dialogs.messages.clear();
        runButton()->click();
        QCOMPARE(mFixture->dialogs.messageTexts(),
                 std::vector<std::string>{"The driver file new.drr is still the template of zeros written when it "
                                          "was named. Run with it all the same?"});
        // No answer is queued, so the question is not agreed to, and the run stops before it
        // creates its output.
        QVERIFY(!std::filesystem::exists("forest.out"));
        // The refused names and the refused run have left the parameter file as it was.
        QVERIFY(fileText("forest.par") == params);
    }

    void driversThatDoNotCoverTheRunAreNamedBeforeTheRun()
    {
        {
            // In a block of its own, so that the stream is closed and its text written out before
            // the window reads the file.
            std::ofstream drivers("short.drr", std::ios::binary);
            drivers << "Time\r\ndays\r\n";
            // Ten records, so the drivers cover times 1 to 10.
            for (int day = 1; day <= 10; ++day)
                drivers << day << " 380 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
        }
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(main(), "DriverBox", "short.drr");
        QLabel* note = main().findChild<QLabel*>("LblDriverNote");
        WindowsFixture::typeInto(main(), "MEStopTime", "10");
        // The stop time equals the last record's time, which still counts as covered.
        QCOMPARE(note->text(), QString());
        // Twenty days past the last record, from 10 to 30, for which the last values are held.
        WindowsFixture::typeInto(main(), "MEStopTime", "30");
        QCOMPARE(note->text(),
                 QString("The drivers end at time 10 (days): their last values are held from 10 to the stop time, 30."));
        WindowsFixture::typeInto(main(), "DriverBox", "forest.drr");
        // Changing the file alone brings the note up to date; the times need not be typed again.
        QCOMPARE(note->text(), QString());

        // Drivers that begin after the start are named as well.
        {
            std::ofstream drivers("late.drr", std::ios::binary);
            drivers << "Time\r\ndays\r\n";
            // Starts at 100, so a start time of 1 leaves the first stretch without records of its
            // own.
            for (int day = 100; day <= 365; ++day)
                drivers << day << " 380 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n";
        }
        WindowsFixture::typeInto(main(), "DriverBox", "late.drr");
        WindowsFixture::typeInto(main(), "MEStopTime", "365");
        QCOMPARE(note->text(),
                 QString("The drivers begin at time 100 (days): their first values are held from the start time, 1, "
                         "to 100."));
        // A start time equal to the first record's time needs no held values, so the note goes.
        WindowsFixture::typeInto(main(), "MEStartTime", "100");
        QCOMPARE(note->text(), QString());
    }

    void stopTimeBeforeStartTimeIsRefusedBeforeAnyFileIsTouched()
    {
        mFixture->nameExampleFiles();
        { std::ofstream("forest.out") << "kept"; }
        WindowsFixture::typeInto(main(), "MEStartTime", "100");
        WindowsFixture::typeInto(main(), "MEStopTime", "50");
        QVERIFY(!runButton()->isEnabled());
        QCOMPARE(runButton()->toolTip(), QString("The stop time must be greater than the start time."));
        // Called directly, because a click on the disabled button would do nothing. The check has
        // to be in the handler as well as in the button's state.
        main().BtnRunClick(); // as the keyboard shortcut would
        QCOMPARE(mFixture->dialogs.messageTexts(),
                 std::vector<std::string>{"The stop time must be greater than the start time."});
        QCOMPARE(mFixture->dialogs.messages[0].kind, MessageKind::Error);
        // The text put there before is still in place, so the output file was not opened for
        // writing.
        QCOMPARE(fileText("forest.out"), std::string("kept"));
        QVERIFY(!OutputReady);
    }

    void aTimeStepThatDoesNotDivideTheDiscreteStepIsRefusedBeforeAnyFileIsTouched()
    {
        mFixture->nameExampleFiles();
        { std::ofstream("forest.out") << "kept"; }
        WindowsFixture::typeInto(main(), "MEStopTime", "30");
        // 1 / 0.3 is no whole number of steps, so the two steps cannot meet.
        WindowsFixture::typeInto(mFixture->windows->options(), "METimeStep", "0.3");
        // Counted after the typing, so that a message raised by the options window is not taken
        // for one from Run.
        const auto warnings = mFixture->dialogs.messages.size();
        runButton()->click();
        QCOMPARE(mFixture->dialogs.messages.size(), warnings + 1);
        QCOMPARE(mFixture->dialogs.messages.back().kind, MessageKind::Error);
        QVERIFY(mFixture->dialogs.messageTexts().back().starts_with(
            "The integrator time step, 0.3, does not divide the discrete time step, 1"));
        QCOMPARE(fileText("forest.out"), std::string("kept"));
        // 1 / 0.25 = 4 whole steps, so the run is accepted.
        WindowsFixture::typeInto(mFixture->windows->options(), "METimeStep", "0.25");
        runButton()->click();
        // Far more than the four letters of kept, so the run has replaced the file's contents.
        QVERIFY(fileText("forest.out").size() > 1000);
    }

    void theMenusCarryTheUsualShortcutsAndF5Runs()
    {
        // The keys are char pointers, ordered by address. That does for walking through the map,
        // but a lookup by text would not work.
        const std::map<const char*, QList<QKeySequence>> shortcuts{
            {"MIRun", {QKeySequence(Qt::Key_F5), QKeySequence("Ctrl+R")}},
            {"MIOpenParam", {QKeySequence::keyBindings(QKeySequence::Open)}},
            {"MISaveParam", {QKeySequence("Ctrl+S")}},
            {"MIExit", {QKeySequence("Ctrl+Q")}},
            {"MIHelp", {QKeySequence(Qt::Key_F1)}},
        };
        for (const auto& [name, keys] : shortcuts)
            QCOMPARE(item(name)->shortcuts(), keys);
        // The shortcut belongs to the same menu item, so F5 does nothing either until the files
        // are named.
        QVERIFY(!item("MIRun")->isEnabled());

        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(main(), "MEStopTime", "3");
        main().show();
        QVERIFY(QTest::qWaitForWindowActive(&main()));
        QTest::keyClick(&main(), Qt::Key_F5);
        QCOMPARE(main().findChild<QLineEdit*>("PresentBox")->text(), QString("4"));
        // The line names the stop time as typed, 3, while the box above shows the time reached, 4.
        QCOMPARE(main().statusBar()->currentMessage(), QString("Run completed: from 1 to 3 (days)."));

        // The hidden progress window has given the keyboard back at once.
        QCOMPARE(QApplication::activeWindow(), &main());
        QTest::keyClick(&main(), Qt::Key_F1);
        // The help is the first message of the test, so the run by F5 raised none.
        QCOMPARE(mFixture->dialogs.messages.size(), std::size_t{1});
        QCOMPARE(mFixture->dialogs.messages.back().kind, MessageKind::Information);
        QVERIFY(mFixture->dialogs.messageTexts().back().find("Run (F5 or Ctrl+R)") != std::string::npos);

        mFixture->dialogs.answers.push_back(MessageAnswer::No); // the file's own initial states
        QTest::keyClick(&main(), Qt::Key_S, Qt::ControlModifier);
        // The run left its end states in memory, so saving asks about them; No gives the wording
        // about the file's own states.
        QCOMPARE(main().statusBar()->currentMessage(), QString("Parameter file saved: forest.par, with its own initial states"));
    }

    void theKeyboardStaysWithTheWindowARunIsStartedFrom()
    {
        mFixture->nameExampleFiles();
        main().show();
        QVERIFY(QTest::qWaitForWindowActive(&main()));
        auto* stop = main().findChild<QLineEdit*>("MEStopTime");
        stop->setFocus();
        // Selects the old text so that the typed 30 replaces it and is not added to it.
        QTest::keyClick(stop, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(stop, "30");
        QWindow* keyboardDuringRun = nullptr;
        // Fires while the run handles events and notes which window has the keyboard then. It has
        // to be set before F5, since that key press returns only when the run is over.
        QTimer::singleShot(0, &mFixture->windows->progress(), [&] { keyboardDuringRun = QGuiApplication::focusWindow(); });
        QTest::keyClick(&main(), Qt::Key_F5);
        QCOMPARE(main().statusBar()->currentMessage(), QString("Run completed: from 1 to 30 (days)."));
        // The progress window is open at that moment but must not have taken the keyboard.
        QCOMPARE(keyboardDuringRun, main().windowHandle());
        // The box the run was started from has the keyboard again: typing goes into it.
        QCOMPARE(QApplication::focusWidget(), stop);
        // End drops any selection and goes behind the 30, so the 0 that follows makes 300.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_0);
        QCOMPARE(stop->text(), QString("300"));
    }

    void statusLinesGoWhenTheFileOrTimesTheyNameChange()
    {
        mFixture->nameExampleFiles();
        QStatusBar* status = main().statusBar();
        item("MISaveParam")->trigger();
        // No run came before, so there is no question about states and no remark about them in the
        // line.
        QCOMPARE(status->currentMessage(), QString("Parameter file saved: forest.par"));
        createTyped("ParamBox", "probe.par");
        // The line named forest.par as saved, which no longer fits once another file is in force.
        QCOMPARE(status->currentMessage(), QString());

        WindowsFixture::typeInto(main(), "MEStopTime", "3");
        runButton()->click();
        QCOMPARE(status->currentMessage(), QString("Run completed: from 1 to 3 (days)."));
        WindowsFixture::typeInto(main(), "MEStopTime", "3650");
        // The line spoke of a run to 3, which the new stop time no longer matches.
        QCOMPARE(status->currentMessage(), QString());
    }

    void theWindowSaysWhichStatesTheNextRunStartsFrom()
    {
        QLabel* from = main().findChild<QLabel*>("LblStatesFrom");
        // Empty until a parameter file is named, as there are no initial states to speak of.
        QCOMPARE(from->text(), QString());
        mFixture->nameExampleFiles();
        QCOMPARE(from->text(), QString("The next run starts from the parameter file's initial states."));
        TDataForm& grid = mFixture->windows->stateGrid();
        // Opens the state grid, notes its caption, puts 10 into the first state and accepts. The
        // caption is read before the edit, so it tells how the states stood when the grid opened.
        const auto editFirstState = [&] {
            QString caption;
            // Registered before the item is triggered, because the trigger returns only after the
            // grid has closed.
            whenShown(grid, [&] {
                caption = grid.windowTitle();
                grid.model().setData(grid.model().index(0, StateGridModel::ValueColumn), "10");
                grid.BtnOKClick();
            });
            item("MIEditStates")->trigger();
            return caption;
        };
        editFirstState();
        QCOMPARE(from->text(), QString("The next run starts from edited initial states (the parameter file's, with "
                                       "edits not saved); Reload puts the file's back."));
        // The second opening sees the first one's edit, hence the caption about edited states.
        QCOMPARE(editFirstState(), QString("State Variables - edited initial states"));

        WindowsFixture::typeInto(main(), "MEStopTime", "3");
        runButton()->click();
        const QString runEnd = "the states the last run ended with (time 4 days)";
        QCOMPARE(from->text(), "The next run starts from " + runEnd + "; Reload puts the parameter file's initial states back.");
        QString caption;
        whenShown(grid, [&] {
            caption = grid.windowTitle();
            // Rejected, so looking at the caption leaves the run's end states as they are.
            grid.reject();
        });
        item("MIEditStates")->trigger();
        QCOMPARE(caption, QString("State Variables - states at the end of the last run (time 4 days)"));
        ParamsChanged = true;
        // Cancel keeps the window open. Only the text of the question matters: the paragraph about
        // the run's states is there because they are still in memory.
        mFixture->dialogs.answers.push_back(MessageAnswer::Cancel);
        main().close();
        QCOMPARE(mFixture->dialogs.messageTexts().back(),
                 std::string("Save parameter file before exiting?\n\nThe states in memory are those the last run "
                             "ended with (time 4 days); saving asks whether to keep the parameter file's own initial "
                             "states instead."));

        TDlgReload& reload = mFixture->windows->reload();
        // Presses OK from within the reload dialog, which is open while the next line blocks.
        QTimer::singleShot(0, &reload, [&] { reload.findChild<QPushButton*>("BtnOK")->click(); });
        main().findChild<QPushButton*>("BtnReload")->click();
        QCOMPARE(from->text(), QString("The next run starts from the parameter file's initial states."));
    }

    void filesNamedOnTheCommandLineAreOpenedWithTheDriversLengthAsStopTime()
    {
        main().openFiles("forest.par", "forest.drr", "century.out");
        // Nothing was open before, so the files are taken without a question.
        QVERIFY(mFixture->dialogs.messages.empty());
        QCOMPARE(ParamFileName, std::string("forest.par"));
        QCOMPARE(DriverFileName, std::string("forest.drr"));
        QCOMPARE(OutputFileName, std::string("century.out"));
        // Taken from the last time in forest.drr; the test itself types no stop time.
        QCOMPARE(StopTime, 36500.0);
        QCOMPARE(main().findChild<QLineEdit*>("MEStopTime")->text(), QString("36500"));
        // Three names and a stop time after the start time are in place, so nothing more has to be
        // typed.
        QVERIFY(runButton()->isEnabled());
    }

    void secondaryWindowsOpenCentredOverTheWindowThatOpenedThem()
    {
        main().show();
        // Moved away from where it first appeared, so that a window centred on the screen would
        // not pass for one centred over this window.
        main().move(40, 30);
        QVERIFY(QTest::qWaitForWindowActive(&main()));
        TFmOptions& options = mFixture->windows->options();
        QPoint centre;
        whenShown(options, [&] {
            // Measured while the window is open, with its frame; the Cancel that follows lets the
            // trigger return.
            centre = options.frameGeometry().center();
            options.findChild<QPushButton*>("BtnCancel")->click();
        });
        item("MITimeSteps")->trigger();
        // The sum of the horizontal and vertical distance. Two pixels are allowed because the
        // centre of an even size falls between pixels and is rounded.
        QVERIFY((centre - main().frameGeometry().center()).manhattanLength() <= 2);
    }

    void theAboutBoxShowsTheContactLinesOnce()
    {
        TFmAbout& about = mFixture->windows->about();
        // Scheduled before the item is triggered: it closes the modal box from within its own
        // event loop. The box is opened twice, so each opening needs its own timer.
        QTimer::singleShot(0, &about, &QDialog::accept);
        item("MIAbout")->trigger();
        QTimer::singleShot(0, &about, &QDialog::accept);
        item("MIAbout")->trigger();
        QCOMPARE(about.windowTitle(), "About " + QString::fromStdString(ModelDef.modelname));
        const QString contact = about.contactText();
        // One occurrence after two openings: the contact lines are not added again each time the
        // same box is shown.
        QCOMPARE(contact.count("For more information contact:"), 1);
        QCOMPARE(contact.count(QString::fromStdString(ModelDef.contactperson)), 1);
    }
};

// Builds main with a QApplication, as the windows need one, and runs the private slots as tests.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
