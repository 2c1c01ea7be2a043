// SPDX-License-Identifier: GPL-3.0-or-later
// The fit window over small fits made by ostrel-ensemble: its tables hold the numbers analyse
// writes, it follows a folder while the fit runs without writing into it, Load into Ostrel puts
// the best values (a sampler's medians or a chosen draw) into the model, and a broken folder is
// said through the dialogs.
#include "tests/ui/support/MnemonicWalk.h"
#include "tests/ui/support/WindowsFixture.h"

#include "ensemble/FitAtValues.h"
#include "ensemble/FitFolder.h"
#include "ensemble/FitGenerations.h"
#include "model/ProgramSettings.h"
#include "model/calculate.h"
#include "model/stypes.h"
#include "programs/DravikFitOpener.h"
#include "programs/EnsembleWindowOpener.h"
#include "ui/calibrator/SimulatedMeasuredChart.h"
#include "ui/ensemble/FitNumbersModel.h"
#include "ui/ensemble/FitObjectiveChart.h"
#include "ui/ensemble/TFmFit.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/TFmProgress.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace kestrin;
using namespace kestrin::testing;

namespace {

namespace fs = std::filesystem;

using CsvRow = std::vector<std::string>;

// The whole file as bytes, unchanged, so that it serves for the binary heads of saved pictures as
// well as for text. A file that cannot be opened gives an empty string and no error.
std::string read(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The rows of a CSV file after its heading, each split at its commas.
std::vector<CsvRow> csvRows(const std::string& file)
{
    // A plain split that knows no quotes. An empty cell between two commas is kept, but one after
    // a last comma is not: "a,,b" gives three cells and "a,b," gives two. A missing or empty file
    // gives no rows.
    std::vector<CsvRow> rows;
    std::istringstream lines(read(file));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        rows.emplace_back();
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');)
            rows.back().push_back(cell);
    }
    return rows;
}

// from_chars leaves its target untouched when the text does not start with a number, so an empty
// cell or a word comes back as NaN. It reads with a point whatever the locale, and takes no
// leading blank or plus sign.
double number(const std::string& text)
{
    double value = NAN;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The same number, or both not numbers.
bool same(double a, double b)
{
    // NaN is unequal to itself, so the second half is what lets a cell without a number match a
    // model value without one.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Each row of the model holds the row's texts in its first `texts` columns and then, exactly,
// the numbers of the file's columns `columns`.
void compareWithFile(const FitNumbersModel& model, const std::vector<CsvRow>& file, int texts,
                     const std::vector<std::size_t>& columns)
{
    // The row counts must agree first, since the loop below indexes the file's rows by the
    // model's. A failing check returns from this helper alone: the test is marked as failed, but
    // its caller goes on.
    QCOMPARE(model.rowCount(), static_cast<int>(file.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
        const CsvRow& line = file[static_cast<std::size_t>(row)];
        // Texts are compared as the user sees them, through the display role, while the numbers
        // below come from the user role, unrounded.
        for (int t = 0; t < texts; ++t)
            QCOMPARE(model.data(model.index(row, t), Qt::DisplayRole).toString().toStdString(),
                     line[static_cast<std::size_t>(t)]);
        // Model columns run on without gaps after the texts, while the file's may skip some. With
        // one text and columns {1, 2, 3, 5}, c = 3 compares model column 4 with file column 5.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const double shown = model.data(model.index(row, texts + static_cast<int>(c)), Qt::UserRole).toDouble();
            const double written = number(line[columns[c]]);
            if (!same(shown, written))
                QFAIL(qPrintable(QString("row %1, column %2: %3 shown, %4 written")
                                     .arg(row)
                                     .arg(columns[c])
                                     .arg(shown, 0, 'g', 17)
                                     .arg(written, 0, 'g', 17)));
        }
    }
}

// The folder's files with their sizes and times, to see that nothing was written.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> folderFiles(const std::string& folder)
{
    // The walk goes into subfolders, and these are listed too, with size 0 and their own times, so
    // a file made or removed inside one shows even when no other entry differs.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        files[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0, entry.last_write_time()};
    return files;
}

// The current parameter values followed by the state values, as one list that two calls can
// compare. The model's arrays count from 1, hence the loops from 1 up to and including the count.
std::vector<double> parameterValues()
{
    std::vector<double> values;
    for (int j = 1; j <= ModelDef.numparam; ++j)
        values.push_back(ParamArray[j].value);
    for (int j = 1; j <= ModelDef.numstate; ++j)
        values.push_back(StateArray[j].value);
    return values;
}

} // namespace

// The two ended fits, "sce" and "dream", are made once and shared by the tests, which may read but
// not change them. A test that needs a running or a broken fit makes a folder of its own, and
// exports go to the fixture's folder.
class FitWindowTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so the fits made in initTestCase last through all the
    // tests; the folder is removed with it.
    QTemporaryDir mFits;
    // Held by pointer so that each test can have a fresh set of windows and dialogs, built in init
    // and dropped in cleanup.
    std::unique_ptr<WindowsFixture> mFixture;

    // Gives the path of a bare name inside the temporary folder. Nothing is created or looked up.
    std::string fitPath(const std::string& name) const { return mFits.filePath(QString::fromStdString(name)).toStdString(); }

    // Runs the command line program through the shell with its output thrown away, waits for it,
    // and returns its exit code. -1 stands for a program that did not exit by itself or could not
    // be started, so comparing with 0 catches these too.
    static int ensemble(const std::string& arguments)
    {
        const std::string command = std::string(OSTREL_ENSEMBLE) + " " + arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The example's two treatments over their first 600 days, with Cf and Cr measured twice in
    // each; the fit made, but not run.
    void createFit(const std::string& folder, const std::string& method, std::string settings = "") const
    {
        // Settings left empty get small defaults that keep the run short: at most 60 evaluations
        // for "sce", 3 chains over 6 generations for any other method. The expectations of 7
        // plotted points and "6 of 6 generations" rest on the latter.
        if (settings.empty())
            settings = method == "sce" ? " --max-evaluations 60 --seed 5" : " --chains 3 --generations 6";
        QCOMPARE(ensemble("create " + fitPath(folder) + " --batch " + fitPath("calibration.bch") + " --measured "
                          + fitPath("measured.dat") + " --ranges " + fitPath("ranges.txt") + " --method " + method
                          + settings),
                 0);
    }

    static std::string copyOf(const std::string& folder, const std::string& to)
    {
        // The target is cleared first because a recursive copy without an overwrite option fails
        // on files already there.
        fs::remove_all(to);
        fs::copy(folder, to, fs::copy_options::recursive);
        return to;
    }

    // The window the main window's Open Ensemble item opens when the folder chosen is `path`, or none.
    TFmFit* openFromMainWindow(const std::string& path)
    {
        // The file name must be queued before the action is triggered, because the test dialogs
        // answer from this list while the action runs.
        mFixture->dialogs.fileNames = {QString::fromStdString(path)};
        mFixture->windows->main().findChild<QAction*>("MIOpenEnsemble")->trigger();
        return mFixture->windows->ensembles().lastOpenedFit();
    }

private slots:
    void initTestCase()
    {
        // Runs once before all tests. The example's files are copied or rewritten side by side in
        // the temporary folder, so the batch must name its drivers without a path that leads out
        // of it; the second replacement sees to that.
        const std::string example = KESTRIN_SOURCE_DIR "/examples/calibration/";
        std::string batch = read(example + "calibration.bch");
        // The search goes on behind each replacement, so every occurrence is changed once and the
        // loop ends even if a new text were to contain the old one.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{", 1, 1095,", ", 1, 600,"},
                                       std::pair<std::string, std::string>{"../forest.drr", "forest.drr"}})
            for (std::size_t at = batch.find(from); at != std::string::npos; at = batch.find(from, at + to.size()))
                batch.replace(at, from.size(), to);
        fs::copy_file(example + "../forest.drr", fitPath("forest.drr"));
        fs::copy_file(example + "doubled-n.drr", fitPath("doubled-n.drr"));
        fs::copy_file(example + "start.par", fitPath("start.par"));
        // These streams are temporaries: each closes at the end of its statement, so its text is
        // on disk before ensemble reads the files below.
        std::ofstream(fitPath("calibration.bch")) << batch;
        // Two treatments, two states and two days make eight values, which gives the four pairs of
        // treatment and state that the plots are counted against.
        std::ofstream(fitPath("measured.dat")) << "Treatment, Day, State, Value, State, Value\n"
                                                  "1, 200, Cf, 1.903709133625E+002, Cr, 9.436897957571E+002\n"
                                                  "1, 565, Cf, 2.048962537513E+002, Cr, 9.929933602243E+002\n"
                                                  "2, 200, Cf, 1.939339413440E+002, Cr, 9.446372043032E+002\n"
                                                  "2, 565, Cf, 2.12E+002, Cr, 9.96E+002\n";
        // Two parameters are fitted, gf and gr, in this order. The tests count on both the number
        // and the order when they index rows and columns.
        std::ofstream(fitPath("ranges.txt")) << "gf 20000 80000\ngr 5000 20000\n";
        // Both methods are run and analysed here, so the tests find the files that analyse writes
        // ready to compare with.
        for (const char* method : {"sce", "dream"}) {
            createFit(method, method);
            QCOMPARE(ensemble(std::string("run ") + fitPath(method) + " --jobs 2 --quiet"), 0);
            QCOMPARE(ensemble(std::string("analyse ") + fitPath(method)), 0);
        }
    }

    // A new fixture for each test keeps queued file names, messages and open windows of one test
    // out of the next.
    void init() { mFixture = std::make_unique<WindowsFixture>(); }
    void cleanup() { mFixture.reset(); }

    void theTablesHoldWhatAnalyseWritesAndTheModelIsAsItWas()
    {
        for (const std::string method : {"sce", "dream"}) {
            const std::string folder = fitPath(method);
            mFixture->nameExampleFiles();
            // Taken before the window is opened, because opening it already runs the model at the
            // fit's values.
            const std::vector<double> before = parameterValues();
            TFmFit* window = openFromMainWindow(folder);
            QVERIFY(window);
            QVERIFY(mFixture->dialogs.messages.empty());
            // The views hand out the general model type. The cast reaches the numbers model behind
            // it, which belongs to the window, so the reference must not be used after the window
            // closes.
            const auto& values = static_cast<const FitNumbersModel&>(*window->valuesTable().model());
            const auto& statistics = static_cast<const FitNumbersModel&>(*window->statisticsTable().model());
            const std::vector<CsvRow> evaluations = csvRows(folder + "/evaluations.csv");
            // An ended fit's statistics are there before their view is looked at.
            QTRY_COMPARE(statistics.rowCount(), 6);
            // The runs at the values took the model's globals and gave them back.
            QCOMPARE(parameterValues(), before);
            // Two text columns come first here, then file columns 2 to 10, which stand at the same
            // places in the model.
            compareWithFile(statistics, csvRows(folder + "/fit-statistics.csv"), 2, {2, 3, 4, 5, 6, 7, 8, 9, 10});
            QVERIFY(window->standingLabel().text().contains("Ended: "));
            // One plot per treatment and state measured.
            QCOMPARE(window->simulatedChart().plotCount(), std::size_t(4));
            // The same two graph names serve both methods, but what is expected of them differs,
            // so they are fetched before the branch.
            QCPGraph* best = window->objectiveChart().graphNamed("best");
            QCPGraph* highest = window->objectiveChart().graphNamed("highest");
            if (method == "sce") {
                compareWithFile(values, csvRows(folder + "/fit.csv"), 1, {1, 2, 3, 4, 5});
                QVERIFY(window->standingLabel().text().startsWith("SCE-UA of 2 parameters: "));
                // The best so far after each generation, its last the least objective evaluated.
                double least = INFINITY;
                // Generations are numbered from 1 in column 0, so the highest number seen is also
                // how many there were. The objective is in column 4, and the least starts at
                // infinity so that the first row replaces it.
                std::size_t generations = 0;
                for (const CsvRow& row : evaluations) {
                    least = std::min(least, number(row[4]));
                    generations = std::max<std::size_t>(generations, static_cast<std::size_t>(number(row[0])));
                }
                QCOMPARE(best->dataCount(), static_cast<int>(generations));
                // constEnd points behind the last point, so one step back gives the newest one:
                // its value is the best objective, its key the number of evaluations made by then.
                QCOMPARE((best->data()->constEnd() - 1)->value, least);
                QCOMPARE((best->data()->constEnd() - 1)->key, static_cast<double>(evaluations.size()));
                QVERIFY(window->statisticsLabel().text().startsWith(
                    QString("At the best values after %1 evaluations.").arg(evaluations.size())));
            } else {
                // File columns 4 and 6 are passed over, as the table does not show them. Column 5,
                // the median, therefore stands in model column 4.
                compareWithFile(values, csvRows(folder + "/posterior-summary.csv"), 1, {1, 2, 3, 5, 7, 8, 9, 10, 11});
                QCOMPARE(values.rowCount(), 4); // gf, gr and the fitted errors of Cf and Cr
                QVERIFY(window->standingLabel().text().startsWith("DREAM(ZS) of 4 factors with 3 chains: 6 of 6 generations"));
                // The chains' log-likelihoods from their starting points on.
                const std::vector<CsvRow> chains = csvRows(folder + "/chains.csv");
                // Starts at minus infinity because log-likelihoods are normally negative: a start
                // at 0 could stay above all of them.
                double highestSeen = -INFINITY;
                for (const CsvRow& row : chains)
                    highestSeen = std::max(highestSeen, number(row[6]));
                // One point for the chains' starting points and one for each of the 6 generations.
                QCOMPARE(best->dataCount(), 7);
                QCOMPARE((best->data()->constEnd() - 1)->value, highestSeen);
                // The first three rows of chains.csv are the starting points of the three chains,
                // so the graph's first point is the largest of their log-likelihoods.
                QCOMPARE(highest->data()->constBegin()->value,
                         std::max({number(chains[0][6]), number(chains[1][6]), number(chains[2][6])}));
                QCOMPARE(window->drawsTable()->model()->rowCount(), static_cast<int>(csvRows(folder + "/posterior.csv").size()));
            }
            // The tables export as analyse writes them.
            const std::string exported = mFixture->path(method + "-exported.csv");
            // Each pair is a menu item and the file its export must match. Both exports go to the
            // same path, the second over the first, so each is read back before the next is made.
            for (const auto& [item, file] : {std::pair<const char*, std::string>{"MIExportValues", method == "sce" ? "fit.csv" : "posterior-summary.csv"},
                                             std::pair<const char*, std::string>{"MIExportStatistics", "fit-statistics.csv"}}) {
                mFixture->dialogs.fileNames = {QString::fromStdString(exported)};
                window->findChild<QAction*>(item)->trigger();
                // Whole texts are compared, so headings, number formats and line ends must agree
                // too, not just the values.
                QCOMPARE(read(exported), read(folder + "/" + file));
            }
            window->close();
            // The window goes away through the event loop, not within close, so the test waits
            // before the next method opens its own.
            QTRY_VERIFY(!mFixture->windows->ensembles().lastOpenedFit());
        }
    }

    void itFollowsAFitWhileItRunsWithoutWritingIntoIt()
    {
        for (const std::string method : {"sce", "dream"}) {
            const std::string folder = fitPath("follow-" + method);
            // Much longer than the shared fits, 300 evaluations instead of 60 and 80 generations
            // instead of 6, so that the run can be caught and stopped midway.
            createFit("follow-" + method, method, method == "sce" ? " --max-evaluations 300" : " --chains 3 --generations 80");
            // Each snapshot is taken when no run is at work in the folder, so any difference after
            // a refresh could come only from the window.
            const auto made = folderFiles(folder);
            // Built directly, without the main window, on a fit that has been created but has no
            // results yet.
            TFmFit window(QString::fromStdString(folder), mFixture->dialogs);
            QVERIFY(window.standingLabel().text().contains("Not ended"));
            // Without an evaluation there are no values to put into the model, so the button must
            // be off; it is checked again at the end, when it must be on.
            QVERIFY(!window.findChild<QPushButton*>("BtnLoadIntoOstrel")->isEnabled());
            window.views().setCurrentIndex(1); // the statistics wait for an evaluation
            QVERIFY(window.statisticsLabel().text().contains(method == "sce" ? "No evaluation has ended yet."
                                                                             : "No posterior yet"));
            window.refresh(); // nothing came in
            QCOMPARE(folderFiles(folder), made);
            // Back to the first tab, so that the coming refresh happens while the statistics are
            // out of sight and must leave them unmade.
            window.views().setCurrentIndex(0);

            // A run stopped after a few generations, as a cluster's time limit stops it.
            QProcess stoppedRun;
            // Started beside the test and not through ensemble, which would block until the run
            // had ended.
            stoppedRun.start(OSTREL_ENSEMBLE, {"run", QString::fromStdString(folder), "--jobs", "2", "--quiet"});
            QVERIFY(stoppedRun.waitForStarted());
            // The first line of search.txt names the generation to be made next, so one less has
            // been completed: "generation 4" is cut behind its first 11 characters and gives 4 - 1
            // = 3. A file that is missing or starts otherwise counts as 0.
            const auto toldGenerations = [&] {
                const std::string first = read(folder + "/search.txt").substr(0, 32);
                return first.starts_with("generation ") ? number(first.substr(11, first.find('\n') - 11)) - 1 : 0.0;
            };
            // Waits up to a minute for three completed generations. The second condition ends the
            // wait early when the run finishes before it is seen to get that far.
            QTRY_VERIFY_WITH_TIMEOUT(toldGenerations() >= 3 || stoppedRun.state() == QProcess::NotRunning, 60000);
            ::kill(static_cast<pid_t>(stoppedRun.processId()), SIGTERM);
            QVERIFY(stoppedRun.waitForFinished(60000));
            const auto stopped = folderFiles(folder);
            window.refresh();
            QCOMPARE(folderFiles(folder), stopped);
            // The window shows what the folder holds now, as the command line reads it.
            FitFolder loaded(folder);
            // The folder is read a second time by the classes themselves, apart from the window,
            // which gives the expected numbers wherever the run happened to stop.
            loaded.load();
            const FitGenerations generations(loaded, fitShapeOf(loaded).factors);
            const GenerationalSearch& search = generations.search();
            // Fetched once and used again after the run has gone on: refresh is expected to fill
            // this same model anew, not to put another in its place.
            const auto& values = static_cast<const FitNumbersModel&>(*window.valuesTable().model());
            QCPGraph* best = window.objectiveChart().graphNamed("best");
            if (!search.ended()) { // else the run was too quick to stop
                QVERIFY(window.standingLabel().text().contains(
                    QString("Not ended: ostrel-ensemble run goes on with generation %1.").arg(generations.generation())));
                QVERIFY(window.statisticsTable().model()->rowCount() == 0); // made when looked at
            }
            if (method == "sce") {
                // generation() is the one to be made next and the graph has a point for each
                // completed one, so a search standing at generation 4 shows 3 points.
                QCOMPARE(best->dataCount(), static_cast<int>(generations.generation() - 1));
                QCOMPARE((best->data()->constEnd() - 1)->value, search.bestValue());
                for (int p = 0; p < 2; ++p)
                    QCOMPARE(values.data(values.index(p, 1), Qt::UserRole).toDouble(),
                             search.best()[static_cast<std::size_t>(p)]);
            } else {
                // The cast is to a reference, so a folder that held another kind of search would
                // throw here and not go on with a null pointer.
                const auto& dream = dynamic_cast<const DreamSearch&>(search).sampler();
                // One more than the generations, for the starting points, which are plotted as
                // well.
                QCOMPARE(best->dataCount(), static_cast<int>(dream.generation() + 1));
                QVERIFY(window.standingLabel().text().contains(QString("%1 of 80 generations").arg(dream.generation())));
                QCOMPARE(values.rowCount(), 4);
            }
            // A look at the statistics runs the treatments at the values shown.
            window.views().setCurrentIndex(1);
            // Checked without waiting: the runs must be complete by the time the change of tab
            // returns.
            QCOMPARE(window.statisticsTable().model()->rowCount(), 6);

            // The run goes on to the end.
            QCOMPARE(ensemble("run " + folder + " --jobs 2 --quiet"), 0);
            const auto run = folderFiles(folder);
            window.refresh();
            QCOMPARE(folderFiles(folder), run);
            QVERIFY(window.standingLabel().text().contains("Ended: "));
            QVERIFY(window.findChild<QPushButton*>("BtnLoadIntoOstrel")->isEnabled());
            // The runs at the values are made again once the fit has ended.
            QCOMPARE(ensemble("analyse " + folder), 0);
            const auto& statistics = static_cast<const FitNumbersModel&>(*window.statisticsTable().model());
            compareWithFile(statistics, csvRows(folder + "/fit-statistics.csv"), 2, {2, 3, 4, 5, 6, 7, 8, 9, 10});
            if (method == "sce")
                compareWithFile(values, csvRows(folder + "/fit.csv"), 1, {1, 2, 3, 4, 5});
            else
                compareWithFile(values, csvRows(folder + "/posterior-summary.csv"), 1, {1, 2, 3, 5, 7, 8, 9, 10, 11});
        }
    }

    void loadIntoOstrelPutsTheBestValuesOrAChosenDrawIntoTheModel()
    {
        struct Case {
            const char* method;
            const char* whose;
            // One entry for gf and one for gr, each an index into that parameter's own row; column
            // 0 is the name. The best point is in column 1 of fit.csv, the median in column 5 of
            // posterior-summary.csv.
            std::vector<std::size_t> columns; // of gf and gr in the file of the values
            const char* file;
        };
        for (const Case& c : {Case{"sce", "the fit's best point", {1, 1}, "fit.csv"},
                              Case{"dream", "the fit's posterior median", {5, 5}, "posterior-summary.csv"}}) {
            mFixture->nameExampleFiles();
            // The flag is global and has to be down at the start, or the check that loading raises
            // it would prove nothing.
            QVERIFY(!ParamsChanged);
            TFmFit* window = openFromMainWindow(fitPath(c.method));
            QVERIFY(window);
            // The spy must be attached before the click, as it records only signals sent from then
            // on. Argument 0 is the list of names, argument 1 the values in the same order.
            QSignalSpy requested(window, &TFmFit::loadIntoOstrelRequested);
            window->findChild<QPushButton*>("BtnLoadIntoOstrel")->click();
            QCOMPARE(requested.size(), 1);
            QCOMPARE(requested[0][0].toStringList(), QStringList({"gf", "gr"}));
            const std::vector<CsvRow> file = csvRows(fitPath(c.method) + "/" + c.file);
            for (std::size_t p = 0; p < 2; ++p) {
                // Row p of the file belongs to parameter p of the signal. The exact value must
                // arrive both in the signal and in the model's array, where the parameter is found
                // by its name and not by its position in the fit.
                const double value = number(file[p][c.columns[p]]);
                QCOMPARE(requested[0][1].value<QVector<double>>()[static_cast<qsizetype>(p)], value);
                QCOMPARE(ParamArray[GetArrayIndex(TArrayKind::akParameter, file[p][0])].value, value);
            }
            QVERIFY(ParamsChanged);
            QVERIFY(mFixture->windows->main().statusBar()->currentMessage().startsWith(
                QString("The parameter values of %1 were put into the model").arg(c.whose)));
            if (std::string(c.method) == "dream") {
                // The last draw of the chains: chain 3 of the last generation.
                QTableView& draws = *window->drawsTable();
                // Rows count from 0, so the last is the count less one; it matches the last row of
                // posterior.csv, as the table and the file have equally many.
                const int last = draws.model()->rowCount() - 1;
                draws.selectRow(last);
                window->findChild<QPushButton*>("BtnLoadDraw")->click();
                // The spy has counted since the first click, so this is the second request and its
                // arguments are in requested[1].
                QCOMPARE(requested.size(), 2);
                const CsvRow drawn = csvRows(fitPath(c.method) + "/posterior.csv").back();
                QCOMPARE(drawn[0], std::string("3"));
                // gf and gr are in columns 2 and 3 of posterior.csv, behind the chain number in
                // column 0.
                QCOMPARE(requested[1][1].value<QVector<double>>(), QVector<double>({number(drawn[2]), number(drawn[3])}));
                QCOMPARE(ParamArray[GetArrayIndex(TArrayKind::akParameter, "gf")].value, number(drawn[2]));
                QVERIFY(mFixture->windows->main().statusBar()->currentMessage().startsWith(
                    "The parameter values of the fit's draw of chain 3, generation 6 were put"));
            }
            window->close();
            // Lowered by hand because the flag is global and outlives the window; the next case
            // starts by checking that it is down.
            ParamsChanged = false;
        }
    }

    // Dravik opens the window of its calibration with uncertainty without Load into Ostrel.
    void dravikOpensItWithoutLoadIntoOstrel()
    {
        // The fit window is looked up among the children of this widget and is destroyed with it,
        // so nothing needs closing at the end.
        QWidget owner;
        DravikFitOpener opener(mFixture->dialogs, owner);
        opener.openEnsemble(QString::fromStdString(fitPath("dream")));
        auto* window = owner.findChild<TFmFit*>();
        QVERIFY(window);
        QSignalSpy requested(window, &TFmFit::loadIntoOstrelRequested);
        // isHidden tells whether a widget was hidden on purpose. Asking whether it is visible
        // would not do, since a button in a window not on the screen is not visible either.
        for (const char* name : {"BtnLoadIntoOstrel", "BtnLoadDraw"})
            QVERIFY(window->findChild<QPushButton*>(name)->isHidden());
        QVERIFY(!window->findChild<QAction*>("MILoadIntoOstrel")->isVisible());
        // The methods are called directly, past the hidden buttons: even then no request may be
        // sent.
        window->loadIntoOstrel();
        window->loadDrawIntoOstrel(0);
        QCOMPARE(requested.size(), 0);
        QVERIFY(mFixture->dialogs.messages.empty());

        // A folder that does not exist: one message is given, and the only window among the
        // children is still the one opened above.
        opener.openEnsemble(QString::fromStdString(mFixture->path("not-a-fit")));
        QCOMPARE(owner.findChildren<TFmFit*>().size(), 1);
        QCOMPARE(mFixture->dialogs.messages.size(), std::size_t{1});
    }

    void theRunsAtTheValuesWaitForARunOfTheMainWindow()
    {
        mFixture->nameExampleFiles();
        // A short run is enough, as the test needs it only to be in progress when the timer fires.
        WindowsFixture::typeInto(mFixture->windows->main(), "MEStopTime", "30");
        TFmFit* window = nullptr;
        QString during;
        // The click on BtnRun returns only after the run, so the window has to be opened from
        // within it. The timer fires when the run lets events through, and the text is kept in
        // `during` because it has changed by the time the click returns.
        QTimer::singleShot(0, &mFixture->windows->progress(), [&] {
            window = openFromMainWindow(fitPath("sce"));
            // Asks for the runs outright. They must be put off, since they use the same global
            // model as the run in progress.
            window->refreshRuns();
            during = window->statisticsLabel().text();
        });
        mFixture->windows->main().findChild<QPushButton*>("BtnRun")->click();
        QVERIFY(window);
        QCOMPARE(during, QString("A run is in progress in the main window: these are made when it has ended."));
        // Made as the run ended.
        const auto& statistics = static_cast<const FitNumbersModel&>(*window->statisticsTable().model());
        // Read straight after the click, without waiting: the runs put off must have been made up
        // for before control came back.
        compareWithFile(statistics, csvRows(fitPath("sce") + "/fit-statistics.csv"), 2, {2, 3, 4, 5, 6, 7, 8, 9, 10});
        QVERIFY(mFixture->dialogs.messages.empty());
    }

    void eachLetterOpensOneThing()
    {
        for (const char* method : {"sce", "dream"}) {
            // Each method gets its own window, since the two differ in their views and so in the
            // letters they use.
            TFmFit window(QString::fromStdString(fitPath(method)), mFixture->dialogs);
            const QStringList clashes = mnemonicClashes(window);
            QVERIFY2(clashes.isEmpty(), qPrintable(QString(method) + ": " + clashes.join("; ")));
        }
    }

    void aBrokenFolderIsSaidThroughTheDialogs()
    {
        struct Case {
            const char* file;
            const char* text;     // written in its place
            const char* expected; // in the message
        };
        // The first text is well formed and differs from the fit's ranges only in an upper bound
        // of 90000 instead of 80000; the second cannot be read as a search at all.
        for (const Case& c : {Case{"ranges.txt", "gf 20000 90000\ngr 5000 20000\n", "ranges.txt"},
                              Case{"search.txt", "nothing of a search\n", "Not a fit's search state"}}) {
            // The damage is done to a copy, so the shared fit stays whole for the other tests.
            const std::string folder = copyOf(fitPath("sce"), fitPath(std::string("broken-") + c.file));
            std::ofstream(folder + "/" + c.file) << c.text;
            // Cleared for each case, since the count of one below is meant for this folder alone.
            mFixture->dialogs.messages.clear();
            QVERIFY(!openFromMainWindow(folder));
            QCOMPARE(mFixture->dialogs.messages.size(), std::size_t(1));
            QVERIFY2(mFixture->dialogs.messages[0].text.find(c.expected) != std::string::npos,
                     mFixture->dialogs.messages[0].text.c_str());
        }
    }

    void everyChartSavesAsAPictureAndViewsPlugIn()
    {
        TFmFit* window = openFromMainWindow(fitPath("sce"));
        QVERIFY(window);
        // One action serves all the views: it is enabled and disabled as the current tab changes,
        // and saves the chart then shown.
        QAction* save = window->findChild<QAction*>("MISaveChartAs");
        window->views().setCurrentIndex(0); // a table: nothing to save
        QVERIFY(!save->isEnabled());
        window->views().setCurrentWidget(&window->objectiveChart());
        QVERIFY(save->isEnabled());
        mFixture->dialogs.fileNames = {QString::fromStdString(mFixture->path("objective.png"))};
        save->trigger();
        // The first four bytes show that a real PNG was written and not just a file of that name.
        // A missing file reads as empty text and fails here as well.
        QCOMPARE(read(mFixture->path("objective.png")).substr(0, 4), std::string("\x89PNG"));
        window->views().setCurrentIndex(3);
        mFixture->dialogs.fileNames = {QString::fromStdString(mFixture->path("simulated.svg"))};
        save->trigger();
        // SVG keeps its labels as readable text, so a plot's title can be looked for to see that
        // the chart of the simulated values was the one saved.
        QVERIFY(read(mFixture->path("simulated.svg")).find("Treatment 2: Cr") != std::string::npos);
        // A view built elsewhere is one more tab, its chart saved as the window's own.
        auto* extra = new QCustomPlot;
        // The view is a bare chart without a parent, handed over with a title whose ampersand
        // marks x as its letter.
        window->addView(extra, "E&xtra");
        window->views().setCurrentWidget(extra);
        QVERIFY(save->isEnabled());
        mFixture->dialogs.fileNames = {QString::fromStdString(mFixture->path("extra.pdf"))};
        save->trigger();
        QCOMPARE(read(mFixture->path("extra.pdf")).substr(0, 4), std::string("%PDF"));
        QVERIFY(mFixture->dialogs.messages.empty());
    }

    // The chains' views hold their charts in pages of their own: each saves through the
    // window's menu, whichever of them is shown.
    void theChainsChartsSaveFromTheWindowsMenu()
    {
        TFmFit* window = openFromMainWindow(fitPath("dream"));
        QVERIFY(window);
        // The chains' pages are the last tab of a dream fit. The cast gives null if another kind
        // of view stands there, which the next check catches.
        auto* chains = qobject_cast<QTabWidget*>(window->views().widget(window->views().count() - 1));
        QVERIFY(chains);
        window->views().setCurrentWidget(chains);
        QAction* save = window->findChild<QAction*>("MISaveChartAs");
        for (int page = 0; page < chains->count(); ++page) {
            // Changes only the inner page while the outer tab stays the same, so the action has to
            // follow the inner tabs too to stay enabled and save the right chart.
            chains->setCurrentIndex(page);
            QVERIFY2(save->isEnabled(), qPrintable(chains->tabText(page)));
            // Every page gets its own file name, so a picture left by an earlier page cannot pass
            // for this one's.
            const std::string file = mFixture->path("chains-" + std::to_string(page) + ".png");
            mFixture->dialogs.fileNames = {QString::fromStdString(file)};
            save->trigger();
            QCOMPARE(read(file).substr(0, 4), std::string("\x89PNG"));
        }
        QVERIFY(mFixture->dialogs.messages.empty());
    }
};

// Supplies main with an application object, which widgets need before they can be built. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(FitWindowTest)
#include "FitWindowTest.moc"
