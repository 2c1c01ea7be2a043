// SPDX-License-Identifier: GPL-3.0-or-later
// A century of the example site, run as its README says: it completes, its seasons come and
// go, its annual figures agree with those of an independent implementation, its carbon,
// nitrogen and water budgets close year by year, and its daily output is the same whichever
// thread writes it.
#include "engine/RunController.h"
#include "files/OutputFile.h"
#include "files/OutputTable.h"
#include "model/ModelSymbols.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t stateColumn(int state) { return 18 + static_cast<std::size_t>(state); }
constexpr std::size_t processColumn(int process) { return 19 + static_cast<std::size_t>(process - 62) + 61; }

class CenturyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const fs::path output = fs::temp_directory_path() / ("century-" + std::to_string(::getpid()) + ".out");
        testing::prepareExampleCentury(output.string());
        for (int i = 1; i <= ModelDef.numstate; ++i)
            sStart[i] = StateArray[i].value;

        // One line at the end of every year, after which the flagged states are reset.
        CurrentOptions.OutputTimeStep = 365;
        CurrentOptions.OutputOffset = 365;
        SilentRunFeedback feedback;
        RunController controller;
        sSummary = controller.run(feedback);
        sYears = readOutputTable(OutputFileName, outputColumnCount());
        fs::remove(output);
    }

    static double year(std::size_t index, std::size_t column) { return sYears.value(index, column); }

    static inline StateVector sStart{};
    static inline RunSummary sSummary;
    static inline OutputTable sYears;
};

TEST_F(CenturyTest, CompletesWithOneLinePerYear)
{
    ASSERT_EQ(sYears.rowCount(), 100u);
    EXPECT_EQ(year(0, 0), 365);
    EXPECT_EQ(year(99, 0), 36500);
    // About 109 derivative evaluations a day.
    EXPECT_GT(sSummary.integrator.derivativeEvaluations, 3'000'000);
    EXPECT_LT(sSummary.integrator.derivativeEvaluations, 5'000'000);
}

TEST_F(CenturyTest, AnnualFiguresAgreeWithAnIndependentImplementation)
{
    struct Figures {
        std::size_t year;
        double gpp, npp, soilRespiration, nep, et, precipitation, uptake;
    };
    const Figures expected[] = {
        {1, 1523, 759, 538, 220, 484, 1042, 14.8},
        {2, 1517, 709, 481, 229, 431, 1119, 10.7},
        {3, 1604, 777, 502, 275, 469, 1174, 10.2},
        {100, 1623, 825, 609, 217, 509, 1087, 9.5},
    };
    for (const Figures& f : expected) {
        const std::size_t row = f.year - 1;
        EXPECT_NEAR(year(row, stateColumn(state::PsT)), f.gpp, 1.5) << f.year;
        EXPECT_NEAR(year(row, stateColumn(state::NPPT)), f.npp, 1.5) << f.year;
        EXPECT_NEAR(year(row, stateColumn(state::RST)), f.soilRespiration, 1.5) << f.year;
        EXPECT_NEAR(year(row, stateColumn(state::NepT)), f.nep, 1.5) << f.year;
        EXPECT_NEAR(year(row, stateColumn(state::EtT)), f.et, 1.5) << f.year;
        EXPECT_NEAR(year(row, stateColumn(state::PptT)), f.precipitation, 1.5) << f.year;
        EXPECT_NEAR(year(row, stateColumn(state::UNT)), f.uptake, 0.15) << f.year;
    }
    // The stand is still aggrading: heartwood 7,900 -> 10,800 g C, soil C 11,700 -> 14,600 g C.
    EXPECT_NEAR(year(99, stateColumn(state::Chw)), 10800, 100);
    EXPECT_NEAR(year(99, processColumn(process::CTS)), 14600, 150);
}

TEST_F(CenturyTest, BudgetsCloseEveryYear)
{
    const auto pools = [](const double* values, std::initializer_list<int> states) {
        double sum = 0;
        for (int s : states)
            sum += values[s];
        return sum;
    };
    // Ecosystem totals at the start, from the initial states.
    double carbonBefore = pools(sStart.data(), {state::Cf, state::Csw, state::Chw, state::Cr, state::Cl,
                                                 state::Cs, state::Ce, state::Ci, state::Ch});
    double nitrogenBefore = pools(sStart.data(), {state::Nf, state::Nsw, state::Nhw, state::Nr, state::Nl,
                                                   state::Na, state::Nh, state::Nnh4, state::Nno3});
    double waterBefore = pools(sStart.data(), {state::Wr, state::Wg, state::Ws});
    for (std::size_t row = 0; row < sYears.rowCount(); ++row) {
        const double carbon = year(row, processColumn(process::CTE));
        const double nitrogen = year(row, processColumn(process::NTE));
        const double water = year(row, stateColumn(state::Wr)) + year(row, stateColumn(state::Wg))
                             + year(row, stateColumn(state::Ws));
        // The cumulative totals start each year from 0, so each line holds that year's sums.
        const double nep = year(row, stateColumn(state::NepT));
        const double nitrogenIn = year(row, stateColumn(state::UnfixT)) + year(row, stateColumn(state::DnT))
                                  - year(row, stateColumn(state::QnT));
        const double waterIn = year(row, stateColumn(state::PptT)) - year(row, stateColumn(state::PptIT))
                               - year(row, stateColumn(state::EtT)) - year(row, stateColumn(state::QgT));
        EXPECT_NEAR(carbon - carbonBefore, nep, 1e-11 * carbon) << "year " << row + 1;
        EXPECT_NEAR(nitrogen - nitrogenBefore, nitrogenIn, 1e-11 * nitrogen) << "year " << row + 1;
        EXPECT_NEAR(water - waterBefore, waterIn, 1e-11 * (water + year(row, stateColumn(state::PptT))))
            << "year " << row + 1;
        carbonBefore = carbon;
        nitrogenBefore = nitrogen;
        waterBefore = water;
    }
}

// True when the two files hold the same bytes; read in blocks, as a century of daily lines
// is a few hundred megabytes.
bool sameBytes(const fs::path& a, const fs::path& b)
{
    if (fs::file_size(a) != fs::file_size(b))
        return false;
    std::ifstream fileA(a, std::ios::binary);
    std::ifstream fileB(b, std::ios::binary);
    std::vector<char> blockA(1 << 20);
    std::vector<char> blockB(1 << 20);
    while (fileA && fileB) {
        fileA.read(blockA.data(), static_cast<std::streamsize>(blockA.size()));
        fileB.read(blockB.data(), static_cast<std::streamsize>(blockB.size()));
        if (fileA.gcount() != fileB.gcount() || blockA != blockB)
            return false;
    }
    return true;
}

TEST(CenturyOutput, DailyLinesAreTheSameWrittenInTheBackgroundOrInTheRun)
{
    const fs::path folder = fs::temp_directory_path() / ("century-output-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const auto runCentury = [&](OutputWriting writing, const std::string& name) {
        setOutputWriting(writing);
        testing::prepareExampleCentury((folder / name).string());
        SilentRunFeedback feedback;
        RunController controller;
        EXPECT_EQ(controller.run(feedback).outputLines, 36501);
    };
    runCentury(OutputWriting::Background, "background.out");
    runCentury(OutputWriting::InCallersThread, "in-run.out");
    setOutputWriting(OutputWriting::Background);
    EXPECT_GT(fs::file_size(folder / "background.out"), 200'000'000u);
    EXPECT_TRUE(sameBytes(folder / "background.out", folder / "in-run.out"));
    fs::remove_all(folder);
}

} // namespace
} // namespace kestrin
