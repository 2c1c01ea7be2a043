// SPDX-License-Identifier: GPL-3.0-or-later
// A fit through the model itself: measurements made by a run at known parameter values, found
// again by SCE-UA through the evaluation a fit's members make.
#include "calibrator/FitEvaluation.h"

#include "files/FieldFormats.h"
#include "files/ParamFile.h"
#include "fitting/SceUa.h"
#include "model/calculate.h"
#include "tests/files/FilesTestSupport.h"
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// One year of the example site; Cf and Cr "measured" on three days by a run at the site's own
// parameters.
class FitEvaluationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::defineModelOnce();
        fs::copy_file(testing::sourcePath("examples/forest.par"), folder.path("site.par"));
        std::ifstream century(testing::sourcePath("examples/forest.drr"));
        std::ofstream drivers(folder.path("site.drr"), std::ios::binary);
        std::string line;
        for (int n = 0; n < 2 + 400 && std::getline(century, line); ++n)
            drivers << line << '\n';
        drivers.close();
        test::writeBytes(folder.path("site.bch"), "param,driver,output,start,stop,...\r\n"
                                                  "site.par,site.drr,site_t1.out,1,365,1,1,T,F,0,F,0,F,0,0,F,1,0,F,F\r\n");
        double residual = 0;
        ReadParamFile(folder.path("site.par"), ModelDef.numparam, ParamArray, residual, StateArray, ModelDef.numstate);
        startStates = StateArray;
        gf = GetArrayIndex(TArrayKind::akParameter, "gf");
        truth = ParamArray[gf].value;

        const std::vector<int> days{100, 200, 300};
        std::string placeholder = "Treatment,Day,State,Value,State,Value\r\n";
        for (const int day : days)
            placeholder += "1," + std::to_string(day) + ",Cf,1,Cr,1\r\n";
        test::writeBytes(folder.path("site.dat"), placeholder);
        const SimulatedSeries atTruth = MeasuredTreatments(folder.path("site.bch"), folder.path("site.dat"),
                                                           startStates)
                                            .simulate();
        std::string measured = "Treatment,Day,State,Value,State,Value\r\n";
        for (std::size_t j = 0; j < days.size(); ++j)
            measured += "1," + std::to_string(days[j]) + ",Cf," + G15(atTruth[0][j]).str() + ",Cr," +
                        G15(atTruth[1][j]).str() + "\r\n";
        test::writeBytes(folder.path("site.dat"), measured);
    }

    test::TempDir folder;
    statearray startStates;
    int gf = 0;
    double truth = 0;
};

TEST_F(FitEvaluationTest, SceUaFindsTheParameterTheMeasurementsWereMadeWith)
{
    MeasuredTreatments treatments(folder.path("site.bch"), folder.path("site.dat"), startStates);
    const WeightedSumOfSquares objective(treatments.series(), {parseStateError("Cf=1%"), parseStateError("Cr=1%")});
    FitEvaluation evaluation(treatments, {gf});
    SceUa sce({0.5 * truth}, {2 * truth}, SceUaSettings{});
    std::vector<double> values;
    while (!sce.pending().empty()) {
        values.clear();
        for (const std::vector<double>& x : sce.pending())
            values.push_back(evaluation.objective(objective, x));
        sce.tell(values);
    }
    EXPECT_EQ(sce.stop(), SceUaStop::Converged);
    EXPECT_NEAR(sce.best()[0], truth, 1e-3 * truth);
    EXPECT_EQ(ParamArray[gf].value, truth); // each evaluation puts the parameter back
}

TEST_F(FitEvaluationTest, TheLikelihoodTakesTheFittedErrorsAfterTheParameters)
{
    MeasuredTreatments treatments(folder.path("site.bch"), folder.path("site.dat"), startStates);
    const GaussianLikelihood likelihood(treatments.series(), {parseStateError("Cr=5")});
    ASSERT_EQ(likelihood.errorFactorPriors().size(), 1u); // sd:Cf
    FitEvaluation evaluation(treatments, {gf});
    const double atTruth = evaluation.logLikelihood(likelihood, std::vector<double>{truth, 1.0});
    EXPECT_GT(atTruth, evaluation.logLikelihood(likelihood, std::vector<double>{1.2 * truth, 1.0}));
    // A wider error of Cf costs its log: 3 measurements of ln 2 each, at the truth's tiny residuals.
    EXPECT_NEAR(evaluation.logLikelihood(likelihood, std::vector<double>{truth, 2.0}), atTruth - 3 * std::log(2.0),
                1e-6);
    EXPECT_TRUE(evaluation.failure().empty());
}

// A parameter value the model's equations cannot take ends the run: the evaluation fails with
// the model's message, and the next one starts clean.
TEST_F(FitEvaluationTest, AModelErrorIsAFailedEvaluation)
{
    MeasuredTreatments treatments(folder.path("site.bch"), folder.path("site.dat"), startStates);
    const WeightedSumOfSquares objective(treatments.series(), {});
    FitEvaluation evaluation(treatments, {gf});
    EXPECT_TRUE(std::isnan(evaluation.objective(objective, std::vector<double>{-1e6})));
    EXPECT_NE(evaluation.failure().find("Photosynthesis"), std::string::npos) << evaluation.failure();
    EXPECT_EQ(ParamArray[gf].value, truth);
    EXPECT_LT(evaluation.objective(objective, std::vector<double>{truth}), 1e-6);
    EXPECT_TRUE(evaluation.failure().empty());
}

} // namespace
} // namespace kestrin
