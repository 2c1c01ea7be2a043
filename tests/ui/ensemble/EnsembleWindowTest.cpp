// SPDX-License-Identifier: GPL-3.0-or-later
// The ensemble window over small ensembles written by the test: its charts hold the numbers that
// analyse writes, it follows results written into the folder while it is open, and Load into
// Ostrel puts exactly the member's values into the model as an edit.
#include "tests/ui/support/MnemonicWalk.h"
#include "tests/ui/support/WindowsFixture.h"

#include "ensemble/EnsembleAnalysis.h"
#include "ensemble/EnsembleNetcdf.h"
#include "ensemble/MemberResult.h"
#include "ensemble/RangesFile.h"
#include "ensemble/ResultAppender.h"
#include "files/AtomicFile.h"
#include "files/FileText.h"
#include "files/OutputCells.h"
#include "model/ProgramSettings.h"
#include "model/calculate.h"
#include "model/stypes.h"
#include "programs/EnsembleWindowOpener.h"
#include "ui/editors/ParameterTableModel.h"
#include "ui/editors/TFmParameter.h"
#include "ui/editors/TqorPageControl.h"
#include "ui/ensemble/BandsChart.h"
#include "ui/ensemble/IndicesChart.h"
#include "ui/ensemble/TFmEnsemble.h"
#include "ui/runner/TDlgReload.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/TFmProgress.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

using namespace kestrin;
using namespace kestrin::testing;

namespace {

namespace fs = std::filesystem;

// An ensemble's folder with its set-up, ranges and design; results are stored by the test.
struct ScratchEnsemble {
    // The design is worked out once and both written to design.txt and kept in `values`, so that a
    // test can compute from a member's row what the window should show.
    ScratchEnsemble(const std::string& path, EnsembleMethod method, bool secondOrder = false) : path(path)
    {
        fs::create_directories(fs::path(path) / "results");
        setup.method = method;
        setup.secondOrder = secondOrder;
        // Each method takes its own size from the set-up, so all of them are given whatever the
        // method: the Sobol tests expect 16 base points in the texts, the Monte Carlo test 20
        // members.
        setup.baseSamples = 16;
        setup.trajectories = 8;
        setup.size = 20;
        setup.resamples = 50;
        // The order of the measures and series is the order in which store() fills them, and the
        // one chooseMeasure() and chooseSeries() count in from 0.
        setup.measures = {"NepT@2", "Cf:mean@1-3"};
        setup.series = {"Cf", "NepT"};
        setup.runOptions = {"--start", "1", "--stop", "3"};
        // The order of these lines is the order of the columns: x[0] is aNf, x[1] is rm and x[2]
        // is mF wherever a member's row is used.
        const std::string text = "aNf 0.96 1.44\nrm 0.12 0.18\nmF 32 48\n";
        ranges = parseRanges(text, "ranges.txt");
        values = EnsembleFolder::valuesOf(unitDesignOf(setup, factorsOf(ranges)), ranges);
        writeFileAtomically((fs::path(path) / "ranges.txt").string(), text);
        writeFileAtomically((fs::path(path) / "design.txt").string(), EnsembleFolder::formatDesign(values, ranges));
        writeFileAtomically((fs::path(path) / "ensemble.txt").string(), formatSetup(setup));
    }

    std::size_t members() const { return values.rows(); }

    void storeEveryMember() const
    {
        for (std::size_t m = 1; m <= members(); ++m)
            store(m);
    }

    // The member's result: measures and series from its parameter values; failed members stop
    // after the first time.
    void store(std::size_t member, bool ok = true) const
    {
        // Members are numbered from 1, the design's rows from 0.
        const auto x = values.row(member - 1);
        MemberResult result;
        result.ok = ok;
        result.message = ok ? "" : "Step size too small";
        result.stopTime = ok ? 4 : 1.5;
        // Made-up formulas with known effects rather than values taken from the series. At the
        // middle of the ranges the first is 120 - 45 + 48 = 123: it falls with rm, and its product
        // of aNf and mF gives an interaction. The second does not depend on aNf at all.
        result.measures = {x[0] * 100 - 300 * x[1] + x[0] * x[2], x[2] * x[2] + x[1]};
        result.times = ok ? std::vector<double>{1, 2, 3} : std::vector<double>{1};
        for (int s = 0; s < 2; ++s) {
            result.series.emplace_back();
            // Series s grows with parameter s, and member % 7 shifts the members apart. Tests
            // repeat this formula for their expected values, so a change here has to be made there
            // too.
            for (double t : result.times)
                result.series.back().push_back(x[s] * t + double(member % 7));
        }
        store(member, result);
    }

    // Stores a result just as given, which lets a test write members that do not follow the
    // formulas above.
    void store(std::size_t member, const MemberResult& result) const
    {
        // The folder is loaded at the first result, not in the constructor, and the appender is
        // kept for the following ones. Both are mutable because storing leaves the set-up and
        // design as they are.
        if (!appender) {
            folder = std::make_unique<EnsembleFolder>(path);
            folder->load();
            appender = std::make_unique<ResultAppender>(*folder);
        }
        appender->append(member, result);
    }

    // Every result stored so far removed, so that the next ones take their place.
    void clearResults() const
    {
        // The appender goes before the folder it was made over, and both go before the files are
        // removed. The next store() finds no appender and loads the folder anew.
        appender.reset();
        folder.reset();
        fs::remove_all(fs::path(path) / "results");
        fs::create_directories(fs::path(path) / "results");
    }

    std::string path;
    EnsembleSetup setup;
    std::vector<ParameterRange> ranges;
    UnitDesign values;
    // Declared before the appender, so that it is destroyed after it.
    mutable std::unique_ptr<EnsembleFolder> folder;
    mutable std::unique_ptr<ResultAppender> appender;
};

// indices.csv as analyse writes it: (measure, parameter, index) to value, low and high.
std::map<std::tuple<std::string, std::string, std::string>, std::array<double, 3>> readIndices(const std::string& file)
{
    std::map<std::tuple<std::string, std::string, std::string>, std::array<double, 3>> indices;
    const std::string text = readFileText(file);
    // Starts after the header line.
    std::size_t at = text.find('\n') + 1;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        std::vector<std::string> fields;
        std::string line = text.substr(at, end - at);
        // Running up to and including line.size() keeps an empty last field: "a,b," gives "a", "b"
        // and "". Without a further comma the field reaches the line's end, and `from` then lies
        // beyond it, which ends the loop.
        for (std::size_t from = 0; from <= line.size();) {
            const std::size_t comma = std::min(line.find(',', from), line.size());
            fields.push_back(line.substr(from, comma - from));
            from = comma + 1;
        }
        std::array<double, 3> numbers{};
        for (int i = 0; i < 3; ++i) {
            const std::string& field = fields[static_cast<std::size_t>(4 + i)];
            // from_chars leaves its target alone when it finds no number, so an empty field stays
            // NaN. Callers test for that before they compare an interval.
            numbers[static_cast<std::size_t>(i)] = NAN;
            std::from_chars(field.data(), field.data() + field.size(), numbers[static_cast<std::size_t>(i)]);
        }
        // The third column is left out of the key, so rows that differ only there would replace
        // one another.
        indices[{fields[0], fields[1], fields[3]}] = numbers;
        at = end + 1;
    }
    return indices;
}

} // namespace

// Each test writes an ensemble into a scratch folder, opens the window over it, and compares what
// the charts, tables and labels hold with analyse's files or with values computed from the design.
// Tests of the window alone use openWindow(); those of its work with the model, a run or the menu
// go through the main window by openFromMainWindow(). Where series curves are checked,
// finishReadingSeries() comes first.
class EnsembleWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowsFixture> mFixture;

    // The caller owns this window, and the main window takes no part in opening it. The ensemble
    // has to outlive it only as files, since just the path is handed over.
    std::unique_ptr<TFmEnsemble> openWindow(const ScratchEnsemble& ensemble)
    {
        return std::make_unique<TFmEnsemble>(QString::fromStdString(ensemble.path), mFixture->dialogs);
    }

    // The window the main window's Open Ensemble item opens when the folder chosen is `path`, or none.
    TFmEnsemble* openFromMainWindow(const std::string& path)
    {
        // The scripted dialog answers with this name, so it has to be in place before the menu
        // item is triggered.
        mFixture->dialogs.fileNames = {QString::fromStdString(path)};
        mFixture->windows->main().findChild<QAction*>("MIOpenEnsemble")->trigger();
        return mFixture->windows->ensembles().lastOpened();
    }

private slots:
    // Qt Test calls init() before and cleanup() after each test, so no window or scripted answer
    // is carried from one test to the next.
    void init() { mFixture = std::make_unique<WindowsFixture>(); }
    void cleanup() { mFixture.reset(); }

    void theIndicesChartHoldsTheNumbersAnalyseWrites()
    {
        struct Case {
            EnsembleMethod method;
            const char* first;  // the index drawn as bars or along the bottom axis
            const char* second; // beside it, or up the left axis
        };
        // Sobol and one-at-a-time indices are drawn as bars side by side, Morris as points of
        // sigma against mu_star, which is why the checks part further down.
        for (const Case& c : {Case{EnsembleMethod::Sobol, "S1", "ST"}, Case{EnsembleMethod::Morris, "mu_star", "sigma"},
                              Case{EnsembleMethod::OneAtATime, "elasticity", "partial_variance"}}) {
            const ScratchEnsemble ensemble(mFixture->path(std::string(methodName(c.method))), c.method);
            for (std::size_t m = 1; m <= ensemble.members(); ++m)
                ensemble.store(m, c.method != EnsembleMethod::Sobol || m != 5); // one base point dropped
            EnsembleFolder folder(ensemble.path);
            folder.load();
            // The window is opened after the file is written and read, and has to arrive at the
            // same numbers.
            analyseEnsemble(folder);
            const auto written = readIndices(folder.file("indices.csv"));

            auto window = openWindow(ensemble);
            for (int measure = 0; measure < 2; ++measure) {
                window->chooseMeasure(measure);
                if (c.method == EnsembleMethod::Sobol) { // the status line and the notes say what the failure cost
                    QVERIFY(window->findChild<QLabel*>("LblFailures")->text().contains(": 1 of 16 base points dropped"));
                    QVERIFY(window->findChild<QLabel*>("LblIndexNotes")->text().contains(": 1 of 16 base points dropped"));
                }
                IndicesChart& chart = window->indicesChart();
                const std::string measureText = ensemble.setup.measures[static_cast<std::size_t>(measure)];
                const std::vector<std::string>& shown = chart.shownFactors();
                QCOMPARE(shown.size(), std::size_t(3));
                // Largest first, by the index that ranks them.
                const std::string ranking = c.method == EnsembleMethod::Sobol ? "ST"
                                            : c.method == EnsembleMethod::Morris ? "mu_star"
                                                                                 : "partial_variance";
                // Comparing neighbours is enough to prove the whole order.
                for (std::size_t i = 1; i < shown.size(); ++i)
                    QVERIFY(written.at({measureText, shown[i - 1], ranking})[0]
                            >= written.at({measureText, shown[i], ranking})[0]);
                if (c.method == EnsembleMethod::Morris) {
                    auto* points = static_cast<QCPGraph*>(chart.plottableNamed("mu_star"));
                    QVERIFY(points);
                    // A graph keeps its points in the order of their keys.
                    // The points in the order of their keys, each whisker with the point at its place.
                    auto* whiskers = static_cast<QCPErrorBars*>(chart.plottableNamed("mu_star interval"));
                    // Each entry holds mu_star, sigma, low and high. With mu_star first, sorting
                    // the arrays gives the order of the graph's keys, and sigma and the interval
                    // move along with their point.
                    std::vector<std::array<double, 4>> expected;
                    for (const std::string& factor : shown) {
                        const auto& [muStar, low, high] = written.at({measureText, factor, "mu_star"});
                        expected.push_back({muStar, written.at({measureText, factor, "sigma"})[0], low, high});
                    }
                    std::sort(expected.begin(), expected.end());
                    QCOMPARE(points->dataCount(), int(expected.size()));
                    for (int i = 0; i < points->dataCount(); ++i) {
                        const auto& [muStar, sigma, low, high] = expected[static_cast<std::size_t>(i)];
                        QCOMPARE(points->data()->at(i)->key, muStar);
                        QCOMPARE(points->data()->at(i)->value, sigma);
                        // Whiskers are stored as distances from the point, the file holds the
                        // bounds themselves: a value of 5 with a low of 4 has an errorMinus of 1.
                        QCOMPARE(muStar - whiskers->data()->at(i).errorMinus, low);
                        QCOMPARE(muStar + whiskers->data()->at(i).errorPlus, high);
                    }
                    // Morris has no bars, so the checks below are for the other two methods.
                    continue;
                }
                for (const char* index : {c.first, c.second}) {
                    auto* bars = static_cast<QCPBars*>(chart.plottableNamed(index));
                    QVERIFY(bars);
                    auto* whiskers = static_cast<QCPErrorBars*>(chart.plottableNamed(QString(index) + " interval"));
                    for (int i = 0; i < 3; ++i) {
                        const auto& [value, low, high] = written.at({measureText, shown[static_cast<std::size_t>(i)], index});
                        // Bars stand at 1, 2 and 3 in the order of shownFactors(), not in that of
                        // the ranges file.
                        QCOMPARE(bars->data()->at(i)->key, double(i + 1));
                        QCOMPARE(bars->data()->at(i)->value, value);
                        // An index may be written without an interval; its low was then read as
                        // NaN, which could not be compared.
                        if (std::isfinite(low)) {
                            QCOMPARE(value - whiskers->data()->at(i).errorMinus, low);
                            QCOMPARE(value + whiskers->data()->at(i).errorPlus, high);
                        }
                    }
                }
            }
        }
    }

    void theTablesExportAsTheFilesAnalyseWrites()
    {
        const ScratchEnsemble ensemble(mFixture->path("export"), EnsembleMethod::Sobol);
        // One failed member, so that the tables compared are not only those of a complete
        // ensemble.
        for (std::size_t m = 1; m <= ensemble.members(); ++m)
            ensemble.store(m, m != 7);
        EnsembleFolder folder(ensemble.path);
        folder.load();
        analyseEnsemble(folder);
        auto window = openWindow(ensemble);
        // Answers are taken in turn, so their order has to be that of the two exports below.
        mFixture->dialogs.fileNames = {QString::fromStdString(mFixture->path("members.csv")),
                                       QString::fromStdString(mFixture->path("indices.csv"))};
        window->MIExportMembersClick();
        window->MIExportIndicesClick();
        QCOMPARE(readFileText(mFixture->path("members.csv")), readFileText(folder.file("members.csv")));
        QCOMPARE(readFileText(mFixture->path("indices.csv")), readFileText(folder.file("indices.csv")));
        QCOMPARE(mFixture->dialogs.dialogTitles,
                 (std::vector<QString>{"Export Members As CSV", "Export Indices As CSV"}));
    }

    void theBandsAreTheQuantilesOfTheMembersThatRanToTheirEnd()
    {
        const ScratchEnsemble ensemble(mFixture->path("bands"), EnsembleMethod::Sobol);
        // Members 3, 13, 23 and so on fail. Their day 1 is stored nevertheless, so the test would
        // notice if it were counted in the bands.
        for (std::size_t m = 1; m <= ensemble.members(); ++m)
            ensemble.store(m, m % 10 != 3);
        auto window = openWindow(ensemble);
        // Series 1 is NepT, which store() makes from rm, the design's column 1.
        window->chooseSeries(1);
        window->finishReadingSeries();
        BandsChart& chart = window->bandsChart();
        for (int t = 0; t < 3; ++t) {
            std::vector<double> values;
            for (std::size_t m = 1; m <= ensemble.members(); ++m)
                if (m % 10 != 3)
                    values.push_back(ensemble.values.row(m - 1)[1] * (t + 1) + double(m % 7));
            // sortedQuantile() is given its values in ascending order.
            std::sort(values.begin(), values.end());
            const char* names[] = {"q2.5", "q25", "median", "q75", "q97.5"};
            // The names follow the order of kSeriesQuantiles, so that q picks the curve and its
            // probability together.
            for (std::size_t q = 0; q < 5; ++q) {
                const QCPGraph* graph = chart.graphNamed(names[q]);
                QCOMPARE(graph->data()->at(t)->key, double(t + 1));
                QCOMPARE(graph->data()->at(t)->value, sortedQuantile(values, kSeriesQuantiles[q]));
            }
        }
        // The base run shows when it holds the chosen series; a picked member is drawn, a
        // failed one up to where it stopped.
        window->setBaseRun({{1, 2, 3}, {"Cf", "NepT"}, {{7, 8, 9}, {4, 5, 6}}, ""});
        // The third value of NepT, the second series of the run given above.
        QCOMPARE(chart.graphNamed("base")->data()->at(2)->value, 6.0);
        window->pickMember(3, true);
        window->pickMember(4, true);
        // Member 3 failed at 1.5 and so has day 1 alone.
        QCOMPARE(chart.graphNamed("member 3")->dataCount(), 1);
        // Index 1 is day 2, row 3 is member 4, and 4 % 7 adds the 4.
        QCOMPARE(chart.graphNamed("member 4")->data()->at(1)->value, ensemble.values.row(3)[1] * 2 + 4);
        window->chooseSeries(0);
        window->finishReadingSeries();
        // The base run is set once and must follow the change of series: its third value of Cf is
        // 9.
        QCOMPARE(chart.graphNamed("base")->data()->at(2)->value, 9.0);
        window->pickMember(3, false);
        QVERIFY(!chart.graphNamed("member 3"));
    }

    void theSecondOrderIndicesAnalyseWritesAreNamedBelowTheChart()
    {
        const ScratchEnsemble ensemble(mFixture->path("s2"), EnsembleMethod::Sobol, true);
        ensemble.storeEveryMember();
        EnsembleFolder folder(ensemble.path);
        folder.load();
        analyseEnsemble(folder);
        const auto written = readIndices(folder.file("indices.csv"));
        std::string largest;
        double largestValue = -1e300;
        int pairs = 0;
        // In an S2 row the parameter field names the pair. The largest is sought by signed value,
        // not by size.
        for (const auto& [key, value] : written)
            if (std::get<0>(key) == ensemble.setup.measures[0] && std::get<2>(key) == "S2") {
                ++pairs;
                if (value[0] > largestValue) {
                    largestValue = value[0];
                    largest = std::get<1>(key);
                }
            }
        // Three factors make 3 * 2 / 2 = 3 pairs.
        QCOMPARE(pairs, 3);
        auto window = openWindow(ensemble);
        window->chooseMeasure(0);
        const QString notes = window->findChild<QLabel*>("LblIndexNotes")->text();
        QVERIFY2(notes.startsWith("Second-order indices (S2), the largest 3 of 3: " + QString::fromStdString(largest) + " "
                                  + QString::number(largestValue, 'g', 3) + " ("),
                 qPrintable(notes));
    }

    void eachLetterOpensOneThing()
    {
        // No results are stored, so the letters are checked on the window as it opens over an
        // ensemble that has not run.
        const ScratchEnsemble ensemble(mFixture->path("letters"), EnsembleMethod::Sobol);
        auto window = openWindow(ensemble);
        const QStringList clashes = mnemonicClashes(*window);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join("; ")));
    }

    void anUncertaintyEnsembleHasBandsAndRankCorrelations()
    {
        const ScratchEnsemble ensemble(mFixture->path("mc"), EnsembleMethod::MonteCarlo);
        ensemble.storeEveryMember();
        EnsembleFolder folder(ensemble.path);
        folder.load();
        analyseEnsemble(folder);
        const auto written = readIndices(folder.file("indices.csv"));
        auto window = openWindow(ensemble);
        window->finishReadingSeries();
        QCOMPARE(window->bandsChart().graphNamed("median")->dataCount(), 3);

        IndicesChart& chart = window->indicesChart();
        const std::vector<std::string>& shown = chart.shownFactors();
        QCOMPARE(shown.size(), std::size_t(3));
        auto* bars = static_cast<QCPBars*>(chart.plottableNamed("PRCC"));
        auto* whiskers = static_cast<QCPErrorBars*>(chart.plottableNamed("PRCC interval"));
        QVERIFY(bars && whiskers);
        for (int i = 0; i < 3; ++i) {
            // No measure has been chosen, so the window shows the first one of the set-up.
            const auto& [value, low, high] = written.at({"NepT@2", shown[static_cast<std::size_t>(i)], "PRCC"});
            QCOMPARE(bars->data()->at(i)->value, value);
            QCOMPARE(value - whiskers->data()->at(i).errorMinus, low);
            QCOMPARE(value + whiskers->data()->at(i).errorPlus, high);
            // Correlations have a sign, and rm lowers this measure, so the order is tested on
            // absolute values.
            if (i > 0) // strongest first, whichever its sign
                QVERIFY(std::abs(value) <= std::abs(bars->data()->at(i - 1)->value));
        }
        // The measure's spread over the members above the bars.
        auto* spread = chart.findChild<QCPTextElement*>("Spread");
        QVERIFY(spread);
        // Rows on the measure's own distribution have no parameter, hence the empty name in the
        // key.
        const double median = written.at({"NepT@2", "", "q0.5"})[0];
        QVERIFY2(spread->text().contains(", median " + QString::number(median, 'g', 5)), qPrintable(spread->text()));
        QVERIFY(spread->text().contains("over 20 members"));

        // A measure the same in every member: no bars, whatever the method.
        ensemble.clearResults();
        for (std::size_t m = 1; m <= ensemble.members(); ++m) {
            MemberResult constant;
            constant.stopTime = 4;
            constant.measures = {5.0, 7.0};
            constant.times = {1, 2, 3};
            constant.series = {{1, 2, 3}, {4, 5, 6}};
            ensemble.store(m, constant);
        }
        auto same = openWindow(ensemble);
        QCOMPARE(same->progressLabel().text(), QString("%1 members: %1 done, 0 failed, 0 missing").arg(ensemble.members()));
        // Without any variation in the measure there is nothing to attribute to a parameter or
        // correlate with it.
        QCOMPARE(same->indicesChart().plottableCount(), 0);
    }

    void theWindowFollowsMembersWrittenIntoTheFolder()
    {
        const ScratchEnsemble ensemble(mFixture->path("running"), EnsembleMethod::Sobol);
        const std::size_t count = ensemble.members();
        // Just enough for the window to have something to count, but too little for indices.
        for (std::size_t m = 1; m <= 3; ++m)
            ensemble.store(m);
        auto window = openWindow(ensemble);
        window->show();
        QCOMPARE(window->progressLabel().text(), QString("%1 members: 3 done, 0 failed, %2 missing").arg(count).arg(count - 3));
        QVERIFY(!window->indicesChart().plottableNamed("S1"));
        // Another process finishes the others, one of them failing.
        for (std::size_t m = 4; m <= count; ++m)
            ensemble.store(m, m != 9);
        // Keeps the event loop running until the text matches, for 10 seconds at most. The results
        // were written through the ensemble's own folder object, so the window can learn of them
        // only from the files.
        QTRY_COMPARE_WITH_TIMEOUT(window->progressLabel().text(),
                                  QString("%1 members: %2 done, 1 failed, 0 missing").arg(count).arg(count - 1), 10000);
        QAbstractItemModel& table = *window->membersTable().model();
        // Row 8 is member 9, the one that failed; column 4 holds its state and column 5 its
        // message. Member 10 in the next row shows that the failure was not given to a neighbour.
        QCOMPARE(table.data(table.index(8, 4)).toString(), QString("failed"));
        QCOMPARE(table.data(table.index(8, 5)).toString(), QString("Step size too small"));
        QCOMPARE(table.data(table.index(9, 4)).toString(), QString("ok"));
        QVERIFY(window->findChild<QLabel*>("LblFailures")->text().contains("1 x Step size too small"));
        QVERIFY(window->indicesChart().plottableNamed("S1"));
        // The table sorts by number, not by text.
        window->membersTable().sortByColumn(6, Qt::DescendingOrder);
        // Infinity lets the first number pass whatever it is.
        double previous = INFINITY;
        for (int row = 0; row < table.rowCount(); ++row) {
            const QVariant value = table.data(table.index(row, 6), Qt::UserRole);
            // NaN has no place in an order, and the comparison below would fail on it.
            if (std::isnan(value.toDouble()))
                continue;
            QVERIFY(value.toDouble() <= previous);
            previous = value.toDouble();
        }
    }

    void loadIntoOstrelPutsTheMembersValuesIntoTheModelAsAnEdit()
    {
        const ScratchEnsemble ensemble(mFixture->path("load"), EnsembleMethod::Morris);
        ensemble.storeEveryMember();
        mFixture->nameExampleFiles();
        // Proves that the flag tested further down is set by the loading and not by the
        // preparation.
        QVERIFY(!ParamsChanged);
        TFmEnsemble* window = openFromMainWindow(ensemble.path);
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Open Ensemble"));
        QVERIFY(window);
        // Connected before the values are loaded, or the signal would be missed.
        QSignalSpy requested(window, &TFmEnsemble::loadIntoOstrelRequested);
        window->loadIntoOstrel(5);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested[0][1].toStringList(), QStringList({"aNf", "rm", "mF"}));
        for (std::size_t c = 0; c < 3; ++c) {
            // Member 5 is row 4. The same number is expected in the signal and in the model, where
            // the parameter is looked up by its symbol.
            const double value = ensemble.values.row(4)[c];
            QCOMPARE(requested[0][2].value<QVector<double>>()[static_cast<qsizetype>(c)], value);
            QCOMPARE(ParamArray[GetArrayIndex(TArrayKind::akParameter, ensemble.ranges[c].symbol)].value, value);
        }
        QVERIFY(ParamsChanged);
        QVERIFY(mFixture->windows->main().statusBar()->currentMessage().startsWith("The parameter values of ensemble member 5 (run with --start 1 --stop 3)"));
        // The parameter editor shows them as changed from the file, as any edit.
        TFmParameter& editor = mFixture->windows->parameters();
        editor.FormShow();
        bool found = false;
        // The parameter is searched for over the editor's pages, so the test does not depend on
        // which page or row it stands in.
        for (int page = 0; page < editor.pageControl().pageCount(); ++page) {
            ParameterTableModel& model = editor.pageModel(page);
            for (int row = 0; row < model.rowCount(); ++row)
                if (ParamArray[model.parameterIndex(row)].symbol == "aNf") {
                    QCOMPARE(model.data(model.index(row, 2), Qt::ToolTipRole).toString(), QString("Differs from the parameter file"));
                    found = true;
                }
        }
        QVERIFY(found);
        // A run takes its parameters as it goes: a member's values wait until it has ended.
        WindowsFixture::typeInto(mFixture->windows->main(), "MEStopTime", "30");
        mFixture->dialogs.messages.clear();
        // The click below returns only when the run is over, so the attempt is queued beforehand
        // and carried out when events are processed during the run.
        QTimer::singleShot(0, &mFixture->windows->progress(), [window] { window->loadIntoOstrel(6); });
        mFixture->windows->main().findChild<QPushButton*>("BtnRun")->click();
        QCOMPARE(mFixture->dialogs.messageTexts(),
                 std::vector<std::string>{"A run is in progress: load the values when it has ended."});
        // Still member 5's value: the refused attempt for member 6 changed nothing.
        QCOMPARE(ParamArray[GetArrayIndex(TArrayKind::akParameter, "aNf")].value, ensemble.values.row(4)[0]);
        window->close();
        // The window disappears from the list only after events have been processed, hence the
        // wait.
        QTRY_VERIFY(!mFixture->windows->ensembles().lastOpened());
    }

    void anOpenWindowTakesEachRunAsItsBaseRunLabelledByWhatItRan()
    {
        const ScratchEnsemble ensemble(mFixture->path("base"), EnsembleMethod::Morris);
        ensemble.storeEveryMember();
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(mFixture->windows->main(), "MEStopTime", "3");
        TFmEnsemble* window = openFromMainWindow(ensemble.path);
        QVERIFY(window);
        window->finishReadingSeries();
        // One reference for the whole test: later runs have to refill this graph rather than put
        // another in its place.
        const QCPGraph& base = *window->bandsChart().graphNamed("base");
        QCOMPARE(base.dataCount(), 0); // opened before any run

        window->loadIntoOstrel(5);
        mFixture->windows->main().findChild<QPushButton*>("BtnRun")->click();
        // The run brings its own times, four records here against the three days of the ensemble's
        // members.
        QCOMPARE(base.dataCount(), 4);
        // Loaded values differ from the parameter file, so the label gives them after the file's
        // name.
        QVERIFY(base.name().startsWith("Base run: forest.par, "));
        QVERIFY(base.name().contains("aNf = "));

        // A run of the file's own values is named by the file alone.
        mFixture->windows->reload().ReloadFromParameterFile();
        // Reloading has put the file's values back, and with no differences the list after the
        // name has to vanish.
        mFixture->windows->main().findChild<QPushButton*>("BtnRun")->click();
        QCOMPARE(base.name(), QString("Base run: forest.par"));
        window->close();
    }

    void theMainWindowsLastRunIsDrawnOverTheBands()
    {
        const ScratchEnsemble ensemble(mFixture->path("base"), EnsembleMethod::Sobol);
        ensemble.storeEveryMember();
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(mFixture->windows->main(), "MEStopTime", "30");
        // Run before the window exists, the reverse of the test above: the window has to fetch the
        // last run when it opens.
        QVERIFY(mFixture->windows->main().BtnRunClick());
        TFmEnsemble* window = openFromMainWindow(ensemble.path);
        QVERIFY(window);
        window->finishReadingSeries();
        OutputCells output;
        output.load(mFixture->path("forest.out"));
        const QCPGraph* base = window->bandsChart().graphNamed("base");
        QCOMPARE(base->dataCount(), int(output.recordCount()));
        // Finds the column of Cf, the series shown when none has been chosen.
        std::size_t cf = 0;
        while (output.symbol(cf) != "Cf")
            ++cf;
        // The first record, one further in and the last. Column 0 of the output holds the times,
        // which are the graph's keys.
        for (int record : {0, 17, int(output.recordCount()) - 1}) {
            QCOMPARE(base->data()->at(record)->key, output.fileValue(std::size_t(record), 0));
            QCOMPARE(base->data()->at(record)->value, output.fileValue(std::size_t(record), cf));
        }
        window->close();
    }

    void aFolderWithoutAnEnsembleIsRefusedWithItsReason()
    {
        // An empty name gives the scratch folder itself, in which no ensemble has been written.
        QVERIFY(!openFromMainWindow(mFixture->path("")));
        QCOMPARE(mFixture->dialogs.messages.size(), std::size_t(1));
        QVERIFY(mFixture->dialogs.messages[0].text.find("not an ensemble folder") != std::string::npos);
    }
};

// Supplies main() with the application object that widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(EnsembleWindowTest)
#include "EnsembleWindowTest.moc"
