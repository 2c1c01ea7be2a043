// SPDX-License-Identifier: GPL-3.0-or-later
// The New Ensemble dialog: its folder is the one ostrel-ensemble create makes of the same
// choices, the runs it shows per method, ranges files through it and back, and a run started
// from it that writes the command line's bytes and keeps what finished when cancelled.
#include "tests/ui/support/WindowsFixture.h"

#include "ensemble/MemberResult.h"
#include "ensemble/MembersToRun.h"
#include "ensemble/ResultStore.h"
#include "model/ProgramSettings.h"
#include "model/stypes.h"
#include "ui/ensemble/EnsembleParameterModel.h"
#include "ui/ensemble/EnsembleRunner.h"
#include "programs/EnsembleWindowOpener.h"
#include "ui/ensemble/TDlgNewEnsemble.h"
#include "ui/ensemble/TFmEnsemble.h"
#include "ui/ensemble/TFmEnsembleRun.h"
#include "ui/runner/TFmOptions.h"
#include "ui/runner/TMainForm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

using namespace kestrin;
using namespace kestrin::testing;

namespace fs = std::filesystem;

// Works the dialog through its child widgets, found by object name, and compares the folders,
// labels and files it leaves with those of the ostrel-ensemble program run as a separate process.
// A test begins with useExample, since the dialog takes over the files, times and options entered
// in the other windows. After that come the varied parameters, the method, the outputs and the
// folder name, then Create and, in the last two tests, Run. File names and answers to questions
// are queued in mFixture->dialogs before the click that asks for them. A run goes on in the
// background, so its end is awaited through the ensembleReady signal.
class NewEnsembleTest : public QObject {
    Q_OBJECT

private:
    // Owns the windows that dialog() and box() reach into, so references from them hold only
    // between init and cleanup.
    std::unique_ptr<WindowsFixture> mFixture;
    TDlgNewEnsemble& dialog() { return mFixture->windows->newEnsemble(); }
    // Both the object name and the type must fit the widget: findChild returns null otherwise, and
    // callers use the result at once. A base class fits too, as with CbSecondOrder, asked for as a
    // QAbstractButton.
    template <typename Box>
    Box* box(const char* name) { return dialog().findChild<Box*>(name); }

    // The example site, days 1 to `stop`, the flagged states reset every 30 days.
    void useExample(int stop)
    {
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(mFixture->windows->main(), "MEStartTime", "1");
        WindowsFixture::typeInto(mFixture->windows->main(), "MEStopTime", QString::number(stop));
        TFmOptions& options = mFixture->windows->options();
        // The special run is chosen along with the reset time; together they become the
        // --reset-states 30 that the dialog shows.
        options.findChild<QAbstractButton*>("RbSpecialRun")->click();
        WindowsFixture::typeInto(options, "EdResetStateTime", "30");
        // prepare comes last so that it finds the files, times and options entered above. A
        // failing QVERIFY leaves only this helper: the failure is recorded, but the calling test
        // runs on.
        QVERIFY(dialog().prepare());
    }

    // Turns a parameter's symbol into its row in the grid. ParamArray counts from 1, and callers
    // that need the index again add one to the row. An unknown symbol throws, so a misspelt name
    // ends the test instead of reaching some other cell.
    int row(const char* symbol)
    {
        for (int i = 1; i <= ModelDef.numparam; ++i)
            if (ParamArray[i].symbol == symbol)
                return EnsembleParameterModel::rowOfParameter(i);
        throw std::runtime_error(std::string("no parameter ") + symbol);
    }

    // Fails the test when the model refuses the value. A test that expects a refusal therefore
    // calls setData itself.
    void setCell(const char* symbol, int column, const QVariant& value, int role = Qt::EditRole)
    {
        EnsembleParameterModel& model = dialog().parameterModel();
        QVERIFY(model.setData(model.index(row(symbol), column), value, role));
    }

    // The vary column is a check box, so its value goes in under the check-state role and not the
    // edit role.
    void tick(const char* symbol) { setCell(symbol, EnsembleParameterModel::VaryColumn, Qt::Checked, Qt::CheckStateRole); }

    // The index is the method's place in the combo box: 2 matches sobol on the command line.
    // Without a size box, as for method 0, no size is set.
    void chooseMethod(int index, const char* sizeBox = nullptr, int size = 0)
    {
        box<QComboBox>("CbMethod")->setCurrentIndex(index);
        if (sizeBox)
            box<QSpinBox>(sizeBox)->setValue(size);
    }

    // A last day of 0 leaves the last-day box alone, for a measure of a single day. Statistic 0
    // with day 60 is NepT@60 on the command line; statistic 1 with days 31 and 60 is
    // Cf:mean@31-60.
    void addMeasure(const char* symbol, int statistic, int firstDay, int lastDay = 0)
    {
        box<QComboBox>("CbMeasureSymbol")->setCurrentText(symbol);
        box<QComboBox>("CbStatistic")->setCurrentIndex(statistic);
        box<QSpinBox>("SeFirstDay")->setValue(firstDay);
        if (lastDay)
            box<QSpinBox>("SeLastDay")->setValue(lastDay);
        box<QPushButton>("BtnAddMeasure")->click();
    }

    // Two parameters, Tas typed as low and high, bIf at 20 % around its value and log-uniform.
    void chooseTwoParameters()
    {
        // Tas is not ticked: typing its bounds is enough to make it vary. Method 0 shows this
        // later with 6 * 2 + 1 = 13 members for two parameters.
        setCell("Tas", EnsembleParameterModel::FirstColumn, "-2");
        setCell("Tas", EnsembleParameterModel::SecondColumn, "2");
        tick("bIf");
        setCell("bIf", EnsembleParameterModel::DistributionColumn, "logunif");
    }

    std::string path(const std::string& name) const { return mFixture->path(name); }

    // Blocks without a time limit until the program ends. The child inherits the test's working
    // directory, which lets arguments such as forest.par and saved.txt go without a path.
    int ensemble(const QStringList& arguments)
    {
        QProcess program;
        program.start(OSTREL_ENSEMBLE, arguments);
        program.waitForFinished(-1);
        return program.exitCode();
    }

    // The records of the folder's members that have one, by member.
    std::map<std::size_t, std::string> memberRecords(const std::string& folder) const
    {
        // The folder is loaded from disk afresh, so the records are what was written there,
        // independent of what the dialog or its runner holds in memory.
        const EnsembleFolder ensemble = loadEnsembleFolder(path(folder));
        std::map<std::size_t, std::string> records;
        // Members count from 1. One without a complete result gets no entry, so the size of the
        // map is the number of whole results.
        for (std::size_t m = 1; m <= ensemble.memberCount(); ++m)
            if (hasCompleteResult(ensemble, m))
                records[m] = ensemble.results().recordText(m);
        return records;
    }

    // Runs the folder's members from the dialog and waits for the run's end.
    void runFromDialog(const char* folder, int jobs)
    {
        box<QLineEdit>("EdFolder")->setText(QString::fromStdString(path(folder)));
        dialog().setEnsembleProgram(OSTREL_ENSEMBLE, jobs);
        QVERIFY(dialog().BtnCreateClick());
        QVERIFY(dialog().BtnRunClick());
    }

private slots:
    // Qt Test calls this before each test function and cleanup after it, so queued names and
    // answers do not pass from one test to the next.
    void init()
    {
        mFixture = std::make_unique<WindowsFixture>();
        mFixture->windows->main().show();
    }
    void cleanup() { mFixture.reset(); }

    void theMenuOpensTheDialogOnTheFilesInForce()
    {
        useExample(60);
        QAction* item = mFixture->windows->main().findChild<QAction*>("MINewEnsemble");
        QVERIFY(item);
        // Set up before the item is triggered, so that it is in place when the dialog appears;
        // shown() then tells whether it did.
        ModalCloser closer(dialog());
        item->trigger();
        QVERIFY(closer.shown());
        const QString files = box<QLabel>("LblFiles")->text();
        QVERIFY(files.contains("forest.par"));
        // The numbers come from useExample: days 1 to 60 and a reset every 30 days, written as the
        // command line's options.
        QVERIFY(files.contains("--start 1 --stop 60 --reset-states 30"));
        QCOMPARE(dialog().choices().parameter(row("bIf") + 1).value, ParamArray[row("bIf") + 1].value);
    }

    void theFolderIsTheOneTheCommandLineMakesOfTheSameChoices()
    {
        useExample(60);
        chooseTwoParameters();
        // With second order off, two parameters give N (k + 2) = 8 * 4 = 32 members.
        chooseMethod(2, "SeBaseSamples", 8);
        // The same seed goes to the command below, because the two design files are compared byte
        // for byte.
        box<QSpinBox>("SeSeed")->setValue(7);
        addMeasure("NepT", 0, 60);
        addMeasure("Cf", 1, 31, 60);
        box<QComboBox>("CbSeriesSymbol")->setCurrentText("LAI");
        box<QPushButton>("BtnAddSeries")->click();
        box<QLineEdit>("EdFolder")->setText(QString::fromStdString(path("dialog")));
        QVERIFY(dialog().BtnCreateClick());
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(path("saved.txt")));
        // The command has no grid to type in, so it reads its ranges from the file saved here;
        // this has to happen before the command runs.
        dialog().BtnSaveRangesClick();

        // Repeats the dialog's choices one for one. A choice changed above must be changed here
        // too, or the folders differ.
        QCOMPARE(ensemble({"create", QString::fromStdString(path("cli")), "--params", "forest.par", "--drivers",
                           "forest.drr", "--start", "1", "--stop", "60", "--reset-states", "30", "--ranges",
                           "saved.txt", "--method", "sobol", "--base-samples", "8", "--seed", "7", "--measure",
                           "NepT@60", "--measure", "Cf:mean@31-60", "--series", "LAI"}),
                 0);
        for (const char* name : {"ensemble.txt", "ranges.txt", "design.txt", "params.par", "drivers.drr"}) {
            const std::string made = fileText(path(std::string("dialog/") + name));
            // Checked first, since two empty files would compare as equal.
            QVERIFY2(!made.empty(), name);
            QVERIFY2(made == fileText(path(std::string("cli/") + name)), name);
        }
        // Makes sure that the matching files do hold a varied parameter.
        QVERIFY(fileText(path("dialog/ranges.txt")).find("bIf") != std::string::npos);
        QVERIFY(mFixture->dialogs.messages.empty());
    }

    void aSeriesTypedInFullIsAddedAsTypedNotAsTheFirstNameHoldingIt()
    {
        useExample(60);
        dialog().show();
        // Key events need a window that is on screen, unlike the setters the other tests use.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog()));
        QLineEdit* typed = box<QComboBox>("CbSeriesSymbol")->lineEdit();
        typed->clear();
        typed->setFocus();
        // Typed key by key so that the editable box's completion gets the chance to act on the
        // text; setCurrentText would pass it by.
        QTest::keyClicks(typed, "LAI");
        box<QPushButton>("BtnAddSeries")->click();
        QListWidget* series = box<QListWidget>("LbSeries");
        // The count goes first, as item(0) is null for an empty list.
        QCOMPARE(series->count(), 1);
        QCOMPARE(series->item(0)->text(), QString("LAI"));
        dialog().hide();
    }

    void editsNotSavedAreAskedAboutAsMembersStartFromTheFile()
    {
        useExample(60);
        tick("mF");
        box<QComboBox>("CbSeriesSymbol")->setCurrentText("LAI");
        box<QPushButton>("BtnAddSeries")->click();
        box<QLineEdit>("EdFolder")->setText(QString::fromStdString(path("edited")));
        // Only the flag is set, in place of a real edit; it is what makes Create ask.
        ParamsChanged = true;
        // Used up in order: No answers the first click on Create, Yes the second.
        mFixture->dialogs.answers = {MessageAnswer::No, MessageAnswer::Yes};
        QVERIFY(!dialog().BtnCreateClick());
        // After No there is no folder, so the second click can use the same name.
        QVERIFY(!fs::exists(path("edited")));
        QVERIFY(dialog().BtnCreateClick());
        QCOMPARE(mFixture->dialogs.messages.size(), std::size_t(2));
        QVERIFY(mFixture->dialogs.messages.front().text.find("The members start from the file as saved")
                != std::string::npos);
        QVERIFY(fileText(path("edited/params.par")) == fileText(path("forest.par")));
    }

    void theRunsShownFollowTheMethodAndItsSize()
    {
        useExample(60);
        for (const char* symbol : {"Tas", "bIf", "mF"})
            tick(symbol);
        // One row of the table below: the box that takes the size, null where the method has none,
        // and the text expected in the label.
        struct Case {
            int method;
            const char* sizeBox;
            int size;
            bool secondOrder;
            const char* runs;
        };
        // Three parameters are ticked, so k = 3: 6 * 3 + 1 = 19, 10 * 4 = 40, 64 * 5 = 320 and 64
        // * 8 = 512. The last method runs just the size given.
        const Case cases[] = {
            {0, nullptr, 0, false, "19"},             // 6k + 1
            {1, "SeTrajectories", 10, false, "40"},   // r (k + 1)
            {2, "SeBaseSamples", 64, false, "320"},   // N (k + 2)
            {2, "SeBaseSamples", 64, true, "512"},    // N (2k + 2)
            {3, "SeSize", 250, false, "250"},
        };
        for (const Case& c : cases) {
            chooseMethod(c.method, c.sizeBox, c.size);
            // Set in each round, to false as well, because one dialog serves the whole loop and a
            // tick would stay for the next case.
            box<QAbstractButton>("CbSecondOrder")->setChecked(c.secondOrder);
            QCOMPARE(box<QLabel>("LblRuns")->text(), QString(c.runs));
        }
        // A group moves as one factor: Morris runs r (groups + 1).
        std::ofstream(path("grouped.txt")) << "Tas -2 2 weather\nbIf 0.05 0.2 weather\nmF 32 48\n";
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(path("grouped.txt")));
        dialog().BtnLoadRangesClick();
        chooseMethod(1, "SeTrajectories", 10);
        // Tas and bIf move together as weather and mF moves alone: two factors, so 10 * (2 + 1) =
        // 30.
        QCOMPARE(box<QLabel>("LblRuns")->text(), QString("30"));
        EnsembleParameterModel& model = dialog().parameterModel();
        QCOMPARE(model.index(row("bIf"), EnsembleParameterModel::GroupColumn).data().toString(), QString("weather"));
        setCell("mF", EnsembleParameterModel::GroupColumn, "weather");
        // With mF in the group too, one factor is left: 10 * (1 + 1) = 20.
        QCOMPARE(box<QLabel>("LblRuns")->text(), QString("20"));
        // A group name must be one word, as blanks separate the columns of a ranges file. setData
        // is called directly because the refusal is what is wanted.
        QVERIFY(!model.setData(model.index(row("mF"), EnsembleParameterModel::GroupColumn), "two words"));
        setCell("mF", EnsembleParameterModel::VaryColumn, Qt::Unchecked, Qt::CheckStateRole);
        setCell("Tas", EnsembleParameterModel::VaryColumn, Qt::Unchecked, Qt::CheckStateRole);
        setCell("bIf", EnsembleParameterModel::VaryColumn, Qt::Unchecked, Qt::CheckStateRole);
        // With no parameter left to vary, the label asks for one in place of a number.
        QCOMPARE(box<QLabel>("LblRuns")->text(), QString("tick the parameters to vary"));
    }

    void rangesFilesGoThroughTheDialogAndBack()
    {
        useExample(60);
        // A line holds symbol, two numbers, group and distribution, the last two optional. NA
        // keeps the group's place when a distribution follows without a group, as for bIf.
        const std::string original = "# every distribution, a group, commas\n"
                                     "Tas, -2, 2\n"
                                     "bIf 0.05 0.2 NA logunif\n"
                                     "mF 40 4 NA norm\n"
                                     "rm -2 0.1 NA lognorm\n"
                                     "gf 32000 48000 growth triang\n"
                                     "gSW 8000 12000 growth\n";
        std::ofstream(path("original.txt")) << original;
        // Taken in order by the four clicks below: load original, save saved, load saved, save
        // again.
        mFixture->dialogs.fileNames = {QString::fromStdString(path("original.txt")),
                                       QString::fromStdString(path("saved.txt")),
                                       QString::fromStdString(path("saved.txt")),
                                       QString::fromStdString(path("again.txt"))};
        dialog().BtnLoadRangesClick();
        EnsembleParameterModel& model = dialog().parameterModel();
        QCOMPARE(model.index(row("mF"), EnsembleParameterModel::VaryColumn).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QCOMPARE(model.index(row("mF"), EnsembleParameterModel::DistributionColumn).data().toString(), QString("norm"));
        QCOMPARE(dialog().choices().variedCount(), std::size_t(6));
        dialog().BtnSaveRangesClick();
        dialog().BtnLoadRangesClick();
        dialog().BtnSaveRangesClick();
        const std::string saved = fileText(path("saved.txt"));
        // Loading a saved file and saving it again must give the same bytes, so nothing is lost or
        // reshaped on the way.
        QCOMPARE(fileText(path("again.txt")), saved);
        // The form written is fixed whatever the input looked like: aligned columns, no commas.
        // Tas has neither group nor distribution and gets neither, while gSW, with a group but no
        // distribution, is written out as unif.
        for (const char* line : {"Tas           -2       2  #", "bIf           0.05     0.2 NA logunif  #",
                                 "mF            40       4 NA norm  #", "rm            -2       0.1 NA lognorm  #",
                                 "gf            32000    48000 growth triang  #", "gSW           8000     12000 growth unif  #"})
            QVERIFY2(saved.find(line) != std::string::npos, line);

        // A file with a fault is refused naming its line, and the choices stay.
        std::ofstream(path("bad.txt")) << "Tas -2 2\nmF 48 32\n";
        mFixture->dialogs.fileNames = {QString::fromStdString(path("bad.txt"))};
        dialog().BtnLoadRangesClick();
        // A single message for the whole test: the loads and saves before this one raised none.
        QCOMPARE(mFixture->dialogs.messages.size(), std::size_t(1));
        const std::string& message = mFixture->dialogs.messages.front().text;
        QVERIFY2(message.find("bad.txt") != std::string::npos && message.find("2") != std::string::npos, message.c_str());
        // The good first line of bad.txt is not applied either; had it replaced the choices, one
        // parameter would vary instead of six.
        QCOMPARE(dialog().choices().variedCount(), std::size_t(6));
    }

    void aRunFromTheDialogWritesWhatTheCommandLineRunWrites()
    {
        useExample(60);
        chooseTwoParameters();
        chooseMethod(0);
        addMeasure("NepT", 0, 60);
        box<QComboBox>("CbSeriesSymbol")->setCurrentText("Cf");
        box<QPushButton>("BtnAddSeries")->click();
        box<QLineEdit>("EdFolder")->setText(QString::fromStdString(path("window")));
        QVERIFY(dialog().BtnCreateClick());
        // Copied before the run, so that the command starts from the same folder without results
        // in it. Recursive takes subfolders along.
        fs::copy(path("window"), path("cli"), fs::copy_options::recursive);

        // The spy must exist before Run is clicked, or an early signal would go uncounted.
        QSignalSpy ready(&dialog(), &TDlgNewEnsemble::ensembleReady);
        // Two jobs here and one for the command line, so equal records also show that the number
        // of jobs does not change them.
        dialog().setEnsembleProgram(OSTREL_ENSEMBLE, 2);
        QVERIFY(dialog().BtnRunClick());
        QVERIFY(dialog().runWindow());
        // Keeps the event loop turning for up to 120 seconds while it waits; a plain wait would
        // block the dialog's own progress.
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 120000);
        QCOMPARE(ready.front().front().toString(), QString::fromStdString(path("window")));
        QCOMPARE(dialog().runWindow()->statusText(), QString("Finished: 13 of 13 members finished, 0 failed."));
        // The ensemble window opens on what ran, as Open Ensemble... would open it.
        TFmEnsemble* window = mFixture->windows->ensembles().lastOpened();
        QVERIFY(window);
        QTRY_COMPARE(window->progressLabel().text(), QString("13 members: 13 done, 0 failed, 0 missing"));

        QCOMPARE(ensemble({"run", QString::fromStdString(path("cli")), "--jobs", "1", "--quiet"}), 0);
        const std::map<std::size_t, std::string> records = memberRecords("window");
        // Rules out a match between two maps that are empty or too short.
        QCOMPARE(records.size(), std::size_t(13));
        QVERIFY(records == memberRecords("cli"));
    }

    void cancelKeepsTheFinishedMembersAndRunGoesOnWithTheRest()
    {
        useExample(365);
        chooseTwoParameters();
        // 3000 members of a whole year with one job make a run long enough to be cancelled midway.
        chooseMethod(3, "SeSize", 3000);
        addMeasure("NepT", 0, 365);
        box<QLineEdit>("EdFolder")->setText(QString::fromStdString(path("cancelled")));
        QVERIFY(dialog().BtnCreateClick());
        QSignalSpy ready(&dialog(), &TDlgNewEnsemble::ensembleReady);
        dialog().setEnsembleProgram(OSTREL_ENSEMBLE, 1);
        QVERIFY(dialog().BtnRunClick());
        EnsembleRunner& runner = *dialog().runner();
        // Waits for at least three members, so that Cancel has results to keep.
        QTRY_VERIFY_WITH_TIMEOUT(runner.count().finished() >= 3, 120000);
        dialog().runWindow()->BtnCancelClick();
        // The signal comes after a cancelled run too, and marks the point from which the folder
        // can be read.
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 120000);
        QVERIFY(dialog().runWindow()->statusText().startsWith("Stopped after the members in progress: "));

        // Every result kept is whole, and the count shown is theirs.
        const std::map<std::size_t, std::string> kept = memberRecords("cancelled");
        QCOMPARE(kept.size(), runner.count().finished());
        // Shows that the run stopped before its end; otherwise nothing would be left for the
        // second one.
        QVERIFY(kept.size() < 3000);

        // The window closes, and Run goes on with the missing members only.
        dialog().runWindow()->BtnCancelClick();
        // On a stopped run, the same button closes the window. That is polled for, as the window
        // may go only once events are handled.
        QTRY_VERIFY(!dialog().runWindow());
        const std::size_t missing = 3000 - kept.size();
        QVERIFY(dialog().BtnRunClick());
        // The total counts this run's members, not the folder's: with 3 kept it would be 2997.
        QCOMPARE(dialog().runner()->count().total(), missing);
        QTRY_VERIFY_WITH_TIMEOUT(dialog().runner()->count().finished() >= 1, 120000);
        dialog().runWindow()->BtnCancelClick();
        // The spy has counted since the first run, so the second end makes 2. Waiting for it keeps
        // cleanup from destroying the dialog during a run.
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, 120000);
    }
};

QTEST_MAIN(NewEnsembleTest)
#include "NewEnsembleTest.moc"
