// SPDX-License-Identifier: GPL-3.0-or-later
// The views of a DREAM(ZS) fit's folder over chains of a target whose answers are known: two
// parameters tied together and two errors the data say nothing of (their posterior is their
// prior). The histograms hold every draw after the burn-in, the priors' curves their area, the
// pair plot the tied pair first, the R-hat table what the diagnostics say of the same chains,
// the predictive bands the file's, and the views follow the folder while it runs.
#include "tests/support/PredictiveBandsFixture.h"
#include "tests/ui/support/ScriptedDialogs.h"

#include "engine/ModelStartUp.h"
#include "ensemble/FitFolder.h"
#include "ensemble/FitGenerations.h"
#include "ensemble/GenerationalSearch.h"
#include "ensemble/SearchStore.h"
#include "fitting/ChainDiagnostics.h"
#include "fitting/PosteriorSummary.h"
#include "ui/ensemble/DreamHistogramChart.h"
#include "ui/ensemble/DreamPairChart.h"
#include "ui/ensemble/DreamPlotFiles.h"
#include "ui/ensemble/DreamTraceChart.h"
#include "ui/ensemble/DreamViews.h"
#include "ui/ensemble/PredictiveBandsChart.h"
#include "ui/ensemble/RhatChart.h"
#include "ui/ensemble/RhatTableModel.h"

#include <QComboBox>
#include <QFont>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace kestrin;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChains = 4;

// gf and gr on a ridge (correlation about 0.95) well inside their bounds; sd:Cf and sd:Cr left
// to their priors.
DreamSearch sampled(std::size_t generations)
{
    DreamZsSettings settings;
    settings.chains = kChains;
    settings.generations = generations;
    settings.seed = 11;
    DreamZs dream({{"gf", PriorShape::Uniform, 20000, 80000},
                   {"gr", PriorShape::Uniform, 5000, 20000},
                   {"sd:Cf", PriorShape::LogUniform, 2, 200},
                   {"sd:Cr", PriorShape::Triangular, 10, 1000}},
                  settings);
    std::vector<double> values;
    while (!dream.pending().empty()) {
        values.clear();
        for (const auto& x : dream.pending()) {
            const double u = (x[0] - 40000) / 3000;
            const double v = (x[1] - 10000) / 750;
            values.push_back(-0.5 * (u * u - 1.9 * u * v + v * v) / (1 - 0.95 * 0.95));
        }
        dream.tell(values);
    }
    return DreamSearch(std::move(dream));
}

void writeSearch(const FitFolder& folder, std::size_t generations)
{
    const DreamSearch search = sampled(generations);
    SearchStore(folder.searchFile(), folder.searchRowsFile()).write(generations + 1, search);
}

double trapezoid(const std::vector<double>& x, const std::vector<double>& y)
{
    double area = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        area += 0.5 * (y[i] + y[i - 1]) * (x[i] - x[i - 1]);
    return area;
}

} // namespace

class DreamViewsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        startModel();
        QVERIFY(mScratch.isValid());
        const std::string example = std::string(KESTRIN_SOURCE_DIR) + "/examples/calibration/";
        FitRequest request;
        request.folder = path("fit");
        request.batchFile = example + "calibration.bch";
        request.measuredFile = example + "measured.dat";
        request.rangesFile = example + "fit-ranges.txt";
        request.setup.method = "dream";
        request.setup.chains = kChains;
        request.setup.generations = 600;
        createFitFolder(request);
        mFolder = std::make_unique<FitFolder>(request.folder);
        mFolder->load();
    }

    void waitsForTheFirstGenerationAndTheAnalysis()
    {
        DreamViews views(*mFolder, mDialogs);
        QCOMPARE(views.count(), 5);
        QCOMPARE(views.traceChart()->waitingText(), QString("No generation of the chains is done yet."));
        QCOMPARE(views.predictiveChart()->waitingText(), QString("Run analyse to draw the predictive bands"));
        QVERIFY(!views.predictiveSeriesChoice()->isEnabled());
    }

    void drawsTheChainsAndFollowsTheFolder()
    {
        writeSearch(*mFolder, 600);
        DreamViews views(*mFolder, mDialogs);
        const DreamSearch search = sampled(600);
        const DreamZs& dream = search.sampler();
        const std::size_t draws = kChains * (dream.generation() + 1 - halfOfTheChains(dream));

        QCOMPARE(views.traceChart()->panelCount(), 4);
        QCOMPARE(views.traceChart()->graphCount(), 4 * int(kChains));
        QCOMPARE(views.traceChart()->titleText(), QString("Traces of 4 chains over 600 generations"));

        // Every draw after the burn-in in some bin; each prior's curve holding the bars' area
        // where the posterior is the prior.
        const auto& histograms = views.histogramChart()->histograms();
        QCOMPARE(histograms.size(), std::size_t(4));
        for (std::size_t j = 0; j < histograms.size(); ++j) {
            const auto& h = histograms[j];
            double sum = 0;
            for (const double count : h.counts)
                sum += count;
            QCOMPARE(sum, double(draws));
            if (j >= 2) {
                const double area = trapezoid(h.priorX, h.priorY);
                QVERIFY2(std::abs(area / (sum * h.binWidth) - 1) < 0.04, qPrintable(QString::number(area / (sum * h.binWidth))));
            }
        }
        const FactorSummary gf = posteriorSummary(dream, halfOfTheChains(dream))[0];
        QCOMPARE(histograms[0].quantiles[0], gf.q2_5);
        QCOMPARE(histograms[0].quantiles[2], gf.q97_5);

        // All six pairs, the tied one first.
        const auto& pairs = views.pairChart()->pairs();
        QCOMPARE(pairs.size(), std::size_t(6));
        QCOMPARE(pairs[0].first, std::size_t(0));
        QCOMPARE(pairs[0].second, std::size_t(1));
        QVERIFY2(pairs[0].correlation > 0.85, qPrintable(QString::number(pairs[0].correlation)));
        // The other pairs are independent, but 600 generations of chains this autocorrelated
        // give their sample correlations up to about 0.4 either way.
        QVERIFY2(std::abs(pairs[1].correlation) < 0.5, qPrintable(QString::number(pairs[1].correlation)));

        // The table's values are R-hat of the second half of the chains up to each row's generation.
        RhatTableModel& table = *views.rhatTable();
        QCOMPARE(table.rowCount(), 20);
        QCOMPARE(table.columnCount(), 4);
        QCOMPARE(table.headerData(19, Qt::Vertical, Qt::DisplayRole).toString(), QString("Generation 600"));
        for (int row : {4, 19}) {
            const std::size_t generation = table.history().generations[std::size_t(row)];
            for (int j = 0; j < 4; ++j) {
                std::vector<std::vector<double>> chains = dream.chainValues(std::size_t(j), (generation + 2) / 2);
                for (auto& chain : chains)
                    chain.resize(generation + 1 - (generation + 2) / 2);
                QCOMPARE(table.data(table.index(row, j), Qt::UserRole).toDouble(), gelmanRubin(chains));
                QCOMPARE(table.data(table.index(row, j), Qt::DisplayRole).toString(),
                         QString::number(gelmanRubin(chains), 'f', 3));
            }
        }

        QCOMPARE(boldCells(table).second, 0);

        // Unchanged files are not read again; a new generation is.
        QCPAxisRect* first = views.traceChart()->panel(0);
        views.refresh();
        QCOMPARE(views.traceChart()->panel(0), first);
        writeSearch(*mFolder, 640);
        views.refresh();
        QCOMPARE(views.traceChart()->titleText(), QString("Traces of 4 chains over 640 generations"));

        // The predictive bands once analysed, series by series.
        testing::writePredictiveBandsFixture(mFolder->file("posterior-predictive.nc"));
        views.refresh();
        QComboBox& choice = *views.predictiveSeriesChoice();
        QCOMPARE(choice.count(), 2);
        QVERIFY(choice.itemText(0).startsWith("Cf, "));
        QVERIFY(choice.itemText(0).endsWith(", treatment 1"));
        PredictiveBandsChart& chart = *views.predictiveChart();
        QCOMPARE(chart.graphNamed("median")->data()->size(), 4);
        QCOMPARE(chart.graphNamed("median")->data()->at(2)->value, 122.0);
        QCOMPARE(chart.graphNamed("error q97.5")->data()->at(0)->value, 140.5);
        QCOMPARE(chart.graphNamed("error q97.5")->name(), QString("95 % with measurement error, holding 50 % of the points"));
        choice.setCurrentIndex(1);
        QCOMPARE(chart.graphNamed("median")->data()->size(), 2); // treatment 12 runs from day 3
        QCOMPARE(chart.graphNamed("measured")->data()->size(), 2);
        QVERIFY(chart.titleText().contains("treatment 12 over 800 posterior draws"));

        // The shown chart saved as the file named.
        views.setCurrentIndex(2);
        mDialogs.fileNames = {QString::fromStdString(path("pairs.png"))};
        views.saveShownChart();
        std::ifstream saved(path("pairs.png"), std::ios::binary);
        std::string start(4, '\0');
        saved.read(start.data(), 4);
        QCOMPARE(start, std::string("\x89PNG"));
        fs::remove(mFolder->file("posterior-predictive.nc"));
    }

    void refusesABrokenPredictiveFileNamingIt()
    {
        writeSearch(*mFolder, 40);
        std::ofstream(mFolder->file("posterior-predictive.nc")) << "not NetCDF\n";
        DreamViews views(*mFolder, mDialogs);
        QVERIFY(views.predictiveChart()->waitingText().contains("posterior-predictive.nc"));
        // Early on, some R-hat are far above 1.2.
        const auto [bold, wrong] = boldCells(*views.rhatTable());
        QVERIFY(bold > 0);
        QCOMPARE(wrong, 0);
        QVERIFY(mDialogs.messages.empty());
        fs::remove(mFolder->file("posterior-predictive.nc"));
    }

    void writesThePictureFiles()
    {
        writeSearch(*mFolder, 100);
        testing::writePredictiveBandsFixture(mFolder->file("posterior-predictive.nc"));
        const PlotFiles files = writeDreamPlots(*mFolder, path("plots"), ChartPictureType::Png);
        std::vector<std::string> expected;
        for (const char* name : {"traces", "histograms", "pairs", "rhat", "predictive-1-Cf", "predictive-12-Cr"})
            expected.push_back(path("plots/") + name + ".png");
        QCOMPARE(files.written, expected);
        for (const std::string& file : files.written)
            QVERIFY2(fs::file_size(file) > 1000, file.c_str());
        fs::remove(mFolder->file("posterior-predictive.nc"));
    }

private:
    // Only the values now (the last row) are bold, and those exactly where they are above 1.2:
    // how many are bold, and how many cells are bold where they should not be or the reverse.
    static std::pair<int, int> boldCells(const RhatTableModel& table)
    {
        int bold = 0;
        int wrong = 0;
        for (int row = 0; row < table.rowCount(); ++row)
            for (int j = 0; j < table.columnCount(); ++j) {
                const QModelIndex cell = table.index(row, j);
                const bool isBold = table.data(cell, Qt::FontRole).value<QFont>().bold();
                bold += isBold ? 1 : 0;
                if (isBold != (row + 1 == table.rowCount() && table.data(cell, Qt::UserRole).toDouble() > 1.2))
                    ++wrong;
            }
        return {bold, wrong};
    }

    std::string path(const std::string& name) const { return (fs::path(mScratch.path().toStdString()) / name).string(); }

    QTemporaryDir mScratch;
    testing::ScriptedDialogs mDialogs;
    std::unique_ptr<FitFolder> mFolder;
};

QTEST_MAIN(DreamViewsTest)
#include "DreamViewsTest.moc"
