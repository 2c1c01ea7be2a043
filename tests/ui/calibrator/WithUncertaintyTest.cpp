// SPDX-License-Identifier: GPL-3.0-or-later
// Calibration > With Uncertainty...: what the dialog refuses before writing anything, the
// calibration set's ranges as a ranges file, the folder the same as ostrel-ensemble create
// writes, and its run followed, ended or cancelled and gone on with to the same chains.
#include "tests/ui/support/DravikFixture.h"
#include "tests/ui/support/MnemonicWalk.h"

#include "ensemble/FitFolder.h"
#include "ensemble/RangesFile.h"
#include "files/FileText.h"
#include "files/ParamFile.h"
#include "model/calculate.h"
#include "model/stypes.h"
#include "tests/ui/support/WindowsFixture.h"
#include "ui/calibrator/TDlgWithUncertainty.h"
#include "ui/calibrator/TFmCalMain.h"
#include "ui/ensemble/FitRunner.h"
#include "ui/ensemble/TFmFitRun.h"
#include "ui/runner/EnsembleOpener.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <filesystem>

using namespace kestrin;
using namespace kestrin::testing;

namespace {

// Milliseconds, so three minutes. The waits that use it poll and go on as soon as their condition
// holds, so the full time is spent just when a run hangs.
constexpr int kRunTimeout = 180000;

// Takes the place of the opener that would show a fit's results: it notes the folder asked for, so
// a test can check both which folder was opened and how often.
class RecordingOpener final : public EnsembleOpener {
public:
    void openEnsemble(const QString& folder) override { opened << folder; }
    QStringList opened;
};

} // namespace

// Each test drives the real calibration window and its dialog in a fresh fixture folder. prepare()
// brings the dialog to a state that OK accepts, and the tests then spoil one choice, start a run,
// or compare the folder with one made by createFromCommandLine().
class WithUncertaintyTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DravikFixture> mFixture;
    RecordingOpener mOpener;

    TFmCalMain& calMain() { return mFixture->calMain(); }
    // Valid only after prepareWithUncertainty() has succeeded: withUncertainty() is null until
    // then, as the first test checks.
    TDlgWithUncertainty& dialog() { return *calMain().withUncertainty(); }
    // Finds a control by object name and type. A wrong name throws with that name in the text,
    // because QVERIFY cannot be used in a function that returns a value.
    template <typename Control>
    Control* control(const char* name)
    {
        auto* found = dialog().findChild<Control*>(name);
        if (!found)
            throw std::runtime_error(std::string("no control ") + name);
        return found;
    }
    QString path(const std::string& name) const { return QString::fromStdString(mFixture->path(name)); }

    // The example's batch and measured data named, its set open, the dialog prepared with the
    // error of Cr given as 2 % and the choices given.
    void prepare(const char* folder, int chains, int generations, const char* set = "calibration/calibration.cst")
    {
        calMain().nameFiles(mFixture->path("calibration/calibration.bch"), mFixture->path("calibration/measured.dat"),
                            mFixture->path("calibration/run.cal"));
        calMain().openCalSetFile(mFixture->path(set));
        // This comes after the files are named and the set is open, since the dialog is refused
        // without them; the controls set below belong to the dialog it makes.
        QVERIFY(calMain().prepareWithUncertainty());
        // Entry 2 is the relative error: with "2" in the box beside it the dialog yields "Cr=2%",
        // the same text createFromCommandLine() passes to --error.
        control<QComboBox>("CbError_Cr")->setCurrentIndex(2);
        control<QLineEdit>("EdError_Cr")->setText("2");
        control<QSpinBox>("SeChains")->setValue(chains);
        control<QSpinBox>("SeGenerations")->setValue(generations);
        // Must stay equal to the --seed in createFromCommandLine(), or the two folders and their
        // chains would differ.
        control<QSpinBox>("SeSeed")->setValue(7);
        control<QLineEdit>("EdFolder")->setText(path(folder));
    }

    int ensemble(const QStringList& arguments)
    {
        QProcess program;
        program.start(OSTREL_ENSEMBLE, arguments);
        // Waits without a time limit, so the folder is complete when the exit code is returned.
        program.waitForFinished(-1);
        return program.exitCode();
    }
    // What create writes for the dialog's choices, with the ranges the dialog's folder holds.
    void createFromCommandLine(const char* folder, const char* rangesFrom, int generations)
    {
        // Chains, seed and error are fixed here to the values prepare() is given or sets. A test
        // that compares folders must therefore prepare with 3 chains and pass the same number of
        // generations to both.
        QCOMPARE(ensemble({"create", path(folder), "--batch", path("calibration/calibration.bch"), "--measured",
                           path("calibration/measured.dat"), "--ranges", path(std::string(rangesFrom) + "/ranges.txt"),
                           "--method", "dream", "--chains", "3", "--generations", QString::number(generations),
                           "--seed", "7", "--error", "Cr=2%"}),
                 0);
    }

private slots:
    void init()
    {
        mFixture = std::make_unique<DravikFixture>();
        calMain().attachFitOpener(mOpener);
        calMain().setEnsembleProgram(OSTREL_ENSEMBLE);
        // The opener outlives the fixture, so folders noted by an earlier test have to be dropped
        // here.
        mOpener.opened.clear();
    }
    // Destroys the windows while mOpener, which they were given, still exists.
    void cleanup() { mFixture.reset(); }

    void refusesEachFaultWithItsReasonBeforeWritingAnything()
    {
        // Without the files the dialog does not open.
        calMain().findChild<QAction*>("MIWithUncertainty")->trigger();
        QCOMPARE(mFixture->dialogs.messageTexts().back(),
                 std::string("The Batch File box is empty: name the batch file of the treatments to run."));
        QVERIFY(!calMain().withUncertainty());

        mFixture->writeFile("bad.txt", "gf 20000 80000\ngr 5000 x\n");
        mFixture->writeFile("empty.txt", "# nothing\n");
        mFixture->writeFile("unpaired.cst", "1, Cf, , -200, 1E-9\n");
        // Each row departs in one way from choices that would be accepted. The first two rows
        // share one fault, because a row checks a single piece of the message: once the file's
        // name, once the line.
        const struct {
            const char* set;
            const char* ranges; // empty: the calibration set's
            int chains;
            const char* errorCr;
            const char* folder;
            const char* message;
        } cases[] = {
            {"calibration/calibration.cst", "bad.txt", 3, "2", "fit", "bad.txt"},
            {"calibration/calibration.cst", "bad.txt", 3, "2", "fit", "line 2"},
            {"calibration/calibration.cst", "empty.txt", 3, "2", "fit", "empty.txt"},
            {"calibration/calibration.cst", "", 2, "2", "fit", "DREAM(ZS) needs at least 3 chains."},
            {"calibration/calibration.cst", "", 3, "-2", "fit", "Cr=-2%"},
            {"calibration/calibration.cst", "", 3, "2", "", "Choose a folder for the fit: a new or empty one."},
            {"calibration/calibration.cst", "", 3, "2", "calibration", "the folder is not empty; a fit needs a folder"},
            {"unpaired.cst", "", 3, "2", "fit", "The calibration set names no parameter"},
        };
        // A set edited and not saved: saving it first is offered, and Cancel stays.
        prepare("fit", 3, 10);
        DravikFixture::typeInto(mFixture->edit("EdAlpha", 1), "-100");
        // The answer is queued before the call, since the question is asked and answered inside
        // it.
        mFixture->dialogs.answers.push_back(MessageAnswer::Cancel);
        QVERIFY(!calMain().prepareWithUncertainty());
        QCOMPARE(mFixture->dialogs.messageTexts().back(),
                 std::string("The calibration set has edits not saved. Save it before the calibration with uncertainty?"));

        for (const auto& c : cases) {
            // Opens the set again, which also has to drop the edit made above, as
            // prepareWithUncertainty() is expected to succeed here.
            prepare(c.folder, c.chains, 10, c.set);
            if (*c.ranges) {
                control<QRadioButton>("RbRangesFile")->setChecked(true);
                control<QLineEdit>("EdRangesFile")->setText(path(c.ranges));
            } else {
                control<QRadioButton>("RbSetRanges")->setChecked(true);
            }
            control<QLineEdit>("EdError_Cr")->setText(c.errorCr);
            // prepare() passes the name through path(), which need not give an empty text for an
            // empty name, so the box is emptied here.
            if (!*c.folder)
                control<QLineEdit>("EdFolder")->clear();
            // Counting before and after shows that a refusal gives exactly one message, not one
            // for each check that follows.
            const std::size_t before = mFixture->dialogs.messages.size();
            QVERIFY2(!dialog().BtnOkClick(), c.message);
            QCOMPARE(mFixture->dialogs.messages.size(), before + 1);
            const std::string said = mFixture->dialogs.messageTexts().back();
            QVERIFY2(said.find(c.message) != std::string::npos, said.c_str());
            QVERIFY(!std::filesystem::exists(mFixture->path("fit")));
            QVERIFY(!calMain().fitRunner());
        }
    }

    void theHelpNamesTheItemAndEachLetterOpensOneThing()
    {
        calMain().findChild<QAction*>("MIHelp")->trigger();
        QVERIFY(mFixture->dialogs.messageTexts().back().find("Calibration > With Uncertainty...") != std::string::npos);
        prepare("fit", 3, 10);
        // The windows are checked one at a time, since a letter may be used again in another
        // window. prepare() comes first because dialog() needs it.
        for (QWidget* window : {static_cast<QWidget*>(&calMain()), static_cast<QWidget*>(&dialog())}) {
            const QStringList clashes = mnemonicClashes(*window);
            QVERIFY2(clashes.isEmpty(), qPrintable(window->objectName() + ": " + clashes.join("; ")));
        }
    }

    void theSetsRangesReadBackAndTheFolderIsTheOneCreateWrites()
    {
        // So many generations that the run is cancelled rather than waited for; the number is
        // repeated for the command line below, as fit.txt is compared whole.
        prepare("fit", 3, 2000);
        QCOMPARE(dialog().states(), (std::vector<std::string>{"Cf", "Cr"}));
        QVERIFY(dialog().BtnOkClick());
        // The run started from OK is not what this test looks at.
        calMain().fitRunner()->cancel();
        // Cancelling does not end the run at once, so the folder is read only after the runner has
        // stopped.
        QTRY_VERIFY_WITH_TIMEOUT(!calMain().fitRunner()->running(), kRunTimeout);

        // gf and gr, the set's parameters, from half to one and a half times start.par's values.
        const std::string startPar = mFixture->path("calibration/start.par");
        const ParamFileValues start = parseParamFile(readFileText(startPar), startPar, ModelDef.numstate, ModelDef.numparam);
        const std::vector<ParameterRange> ranges = readRangesFile(mFixture->path("fit/ranges.txt"));
        QCOMPARE(ranges.size(), std::size_t(2));
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const char* symbol = i == 0 ? "gf" : "gr";
            QCOMPARE(ranges[i].symbol, std::string(symbol));
            QCOMPARE(ranges[i].distribution, Distribution::Uniform);
            const double value = start.params[static_cast<std::size_t>(GetArrayIndex(TArrayKind::akParameter, symbol))];
            // QCOMPARE allows doubles a tiny relative difference, which covers the way through
            // text. A start value of 20 would need the range 10 to 30.
            QCOMPARE(ranges[i].first, value * 0.5);
            QCOMPARE(ranges[i].second, value * 1.5);
        }

        FitFolder folder(mFixture->path("fit"));
        folder.load();
        QCOMPARE(folder.setup().chains, std::size_t(3));
        // Cf is offered in the dialog too, but its error was left as it was, and it adds no entry.
        QCOMPARE(folder.setup().errors, (std::vector<std::string>{"Cr=2%"}));
        createFromCommandLine("cli", "fit", 2000);
        QCOMPARE(fileText(mFixture->path("fit/fit.txt")), fileText(mFixture->path("cli/fit.txt")));
    }

    void aShortRunShowsItsProgressEndsAnalysedAndOpens()
    {
        prepare("short", 3, 6);
        QVERIFY(dialog().BtnOkClick());
        FitRunner& runner = *calMain().fitRunner();
        // Attached after the start, so the test relies on finished() arriving through the event
        // loop, which first turns in the wait below.
        QSignalSpy finished(&runner, &FitRunner::finished);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeout);
        QVERIFY(finished.front().front().toBool());
        TFmFitRun& window = *calMain().fitRunWindow();
        QCOMPARE(window.generationText(), QString("6 of 6"));
        QVERIFY(window.acceptanceText().endsWith(" %"));
        QVERIFY(window.statusText().startsWith("Finished: "));
        QVERIFY(std::filesystem::exists(mFixture->path("short/posterior-summary.csv")));
        QCOMPARE(mOpener.opened, QStringList{path("short")});
    }

    void cancelKeepsTheGenerationsDoneAndALaterRunEndsWithTheSameChains()
    {
        constexpr int generations = 60;
        prepare("cancelled", 3, generations);
        QVERIFY(dialog().BtnOkClick());
        FitRunner& runner = *calMain().fitRunner();
        QSignalSpy finished(&runner, &FitRunner::finished);
        // progress() is null until the first report, hence the test before it is read. Two
        // generations make sure there is something to go on from.
        QTRY_VERIFY_WITH_TIMEOUT(runner.progress() && runner.progress()->generation >= 2, kRunTimeout);
        calMain().fitRunWindow()->BtnCancelClick();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeout);
        QVERIFY(!finished.front().front().toBool());
        QVERIFY(calMain().fitRunWindow()->statusText().startsWith("Stopped after the evaluations in progress"));
        // Shows that the cancel came in the middle: had all 60 generations been done, the resumed
        // run below would prove nothing.
        QVERIFY(runner.progress()->generation >= 2 && runner.progress()->generation < generations);
        QVERIFY(!std::filesystem::exists(mFixture->path("cancelled/posterior-summary.csv")));
        QCOMPARE(mOpener.opened, QStringList{path("cancelled")});

        // Goes on in the cancelled folder up to its 60 generations.
        QCOMPARE(ensemble({"run", path("cancelled"), "--jobs", "2", "--quiet"}), 0);
        createFromCommandLine("whole", "cancelled", generations);
        // Runs the same fit without a break and with 3 jobs instead of 2, so equal search files
        // show that neither the interruption nor the number of jobs changes the chains.
        QCOMPARE(ensemble({"run", path("whole"), "--jobs", "3", "--quiet"}), 0);
        QCOMPARE(fileText(mFixture->path("cancelled/search.txt")), fileText(mFixture->path("whole/search.txt")));
    }
};

QTEST_MAIN(WithUncertaintyTest)
#include "WithUncertaintyTest.moc"
