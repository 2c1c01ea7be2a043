// SPDX-License-Identifier: GPL-3.0-or-later
// The process equations: guards and branches, clamping, the discrete step, the hold rule,
// floating-point faults and the budgets that the derivatives must close.
#include "model/FloatingPointFaults.h"
#include "model/ModelSymbols.h"
#include "model/RunOptions.h"
#include "model/equations.h"
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace kestrin {
namespace {

class EquationsTest : public ::testing::Test {
protected:
    void SetUp() override { testing::loadForestSite(); }

    // Evaluates on the global arrays, as the run controller does.
    void evaluate(bool calcDiscrete = false)
    {
        ProcessEquations(DriverArray, ParamArray, StateArray, 0.0, 0.0, ProcessArray, calcDiscrete);
    }
    static double& s(int index) { return StateArray[index].value; }
    static double& d(int index) { return DriverArray[index].value; }
    static double& par(int index) { return ParamArray[index].value; }
    static double pr(int index) { return ProcessArray[index].value; }
};

TEST_F(EquationsTest, SummerDayIsPlausible)
{
    evaluate();
    EXPECT_DOUBLE_EQ(pr(process::Ta), 20.5);
    EXPECT_DOUBLE_EQ(pr(process::LAI), 400 / par(param::mF));
    EXPECT_GT(pr(process::Ps), 0);
    EXPECT_GT(pr(process::ET), 0);
    EXPECT_GT(pr(process::Hd), 14);
    EXPECT_LT(pr(process::Hd), 16);
    EXPECT_DOUBLE_EQ(pr(process::FGrow), 0); // past the end of leaf growth at 600 degree days
    EXPECT_DOUBLE_EQ(pr(process::WGrow), 1);
    for (int i = 1; i <= ModelDef.numprocess; ++i)
        EXPECT_TRUE(std::isfinite(pr(i))) << ProcessArray[i].symbol;
}

TEST_F(EquationsTest, AvailableWaterAndTensionDeficit)
{
    s(state::Wr) = par(param::Womega) - 1; // below wilting: Aw 0, the deficit floors at 0.001
    evaluate();
    EXPECT_EQ(pr(process::Aw), 0);
    EXPECT_EQ(pr(process::PsiD), 0.001);

    s(state::Wr) = par(param::Wf) + 10; // above field capacity
    evaluate();
    EXPECT_GT(pr(process::Aw), 1);
    EXPECT_DOUBLE_EQ(pr(process::PsiD), par(param::Psif) - par(param::PsiOmega));
    EXPECT_GT(pr(process::DR), 0);
}

TEST_F(EquationsTest, FrozenSoilStopsDrainageAndDischarge)
{
    s(state::Wr) = par(param::Wf) + 10;
    d(driver::Ts) = 0;
    evaluate();
    EXPECT_EQ(pr(process::DR), 0);
    EXPECT_EQ(pr(process::Qg), 0);
}

TEST_F(EquationsTest, DayLength)
{
    par(param::Deltad) = 0;
    for (double jday : {0.0, 100.0, 171.0, 300.0}) {
        s(state::Jday) = jday;
        evaluate();
        EXPECT_NEAR(pr(process::Hd), 12, 1e-12) << jday;
    }
    par(param::Deltad) = 80; // polar summer and winter
    s(state::Jday) = 170;
    evaluate();
    EXPECT_EQ(pr(process::Hd), 24);
    s(state::Jday) = 355;
    evaluate();
    EXPECT_EQ(pr(process::Hd), 0);
}

TEST_F(EquationsTest, DayNumberUsesTheIntegratorTimeStep)
{
    // jd = Jday + time step; the window of leaf fall opens at jd = Jdfs.
    s(state::Jdfs) = 200.5;
    CurrentOptions.IntegratorTimeStep = 0.25;
    evaluate();
    EXPECT_EQ(pr(process::FFall), 0); // jd 200.25
    CurrentOptions.IntegratorTimeStep = 0.5;
    evaluate();
    EXPECT_EQ(pr(process::FFall), 1); // jd 200.5
    s(state::Jdfs) = 200.5 - par(param::DsensF);
    evaluate();
    EXPECT_EQ(pr(process::FFall), 0); // the window is open at its end
}

TEST_F(EquationsTest, NegativePoolsAreClampedButComputedUnclamped)
{
    s(state::Cs) = -50;
    s(state::Ws) = -3;
    evaluate();
    EXPECT_EQ(s(state::Cs), 0);
    EXPECT_EQ(s(state::Ws), 0);
    EXPECT_LT(pr(process::FCSE), 0); // rSm * aSE * Cs with Cs = -50
    EXPECT_LT(pr(process::CTS), StateArray[state::Ce].value + s(state::Ci) + s(state::Ch));
    s(state::Laieos) = -1; // not a pool: left alone
    evaluate();
    EXPECT_EQ(s(state::Laieos), -1);
}

TEST_F(EquationsTest, PhotosynthesisStopsBelowFreezingButCarboxylationIsComputed)
{
    d(driver::Tamax) = -2;
    d(driver::Tamin) = -8;
    evaluate();
    EXPECT_EQ(pr(process::Ps), 0);
    EXPECT_NE(pr(process::deltaPs), 0);
}

TEST_F(EquationsTest, GrowingSeasonWindowsAreClosed)
{
    for (double dd : {par(param::DDfstart), par(param::DDfstop)}) {
        s(state::DDa) = dd;
        evaluate();
        EXPECT_EQ(pr(process::FGrow), 1) << dd;
    }
    s(state::DDa) = par(param::DDfstop) + 0.001;
    evaluate();
    EXPECT_EQ(pr(process::FGrow), 0);
}

TEST_F(EquationsTest, AllocationAndGrowthGuards)
{
    s(state::Cl) = par(param::qLopt) * s(state::Nl);
    evaluate();
    EXPECT_DOUBLE_EQ(pr(process::Af), 0.5);
    EXPECT_DOUBLE_EQ(pr(process::Ar), 0.5);

    s(state::Cl) = 0;
    par(param::thetaG) = 0; // otherwise the root allocation divides by a labile ratio of 0
    evaluate();
    for (int growth : {process::Gcf, process::Gnf, process::Gcsw, process::Gnsw, process::Gcr, process::Gnr})
        EXPECT_EQ(pr(growth), 0) << ProcessArray[growth].symbol;
    EXPECT_EQ(pr(process::fL), 0);
    EXPECT_EQ(pr(process::RfmetL), 0);
    EXPECT_EQ(pr(process::RrmetL), 0);
    EXPECT_EQ(pr(process::RfmetS), pr(process::RFmet));
}

TEST_F(EquationsTest, RespirationTemperatureResponses)
{
    d(driver::Tamax) = par(param::TRmax) + 4;
    d(driver::Tamin) = par(param::TRmax) - 4; // Ta exactly at the maximum
    d(driver::Ts) = 15;
    evaluate();
    EXPECT_EQ(pr(process::RFmet), 0);
    EXPECT_EQ(pr(process::RWmet), 0);
    EXPECT_GT(pr(process::RRmet), 0);
    EXPECT_GT(pr(process::HR), 0); // the reported value is the soil one

    // Foliage C:N exactly at the minimum takes the second branch, which equals the first.
    testing::loadForestSite();
    s(state::Nf) = s(state::Cf) / par(param::qFmin);
    evaluate();
    const double ta = pr(process::Ta), tMax = par(param::TRmax), tOpt = par(param::TRopt), gamma = par(param::gammaR);
    const double airResponse = std::pow((tMax - ta) / (tMax - tOpt), (tMax - tOpt) * gamma) * std::exp((ta - tOpt) * gamma);
    EXPECT_NEAR(pr(process::RFmet), par(param::rm) * airResponse * s(state::Nf), 1e-12 * pr(process::RFmet));
}

TEST_F(EquationsTest, FixationAtItsCostThresholdIsZero)
{
    s(state::qUnT) = par(param::qUnfix);
    evaluate();
    EXPECT_EQ(pr(process::Unfix), 0);
    s(state::qUnT) = par(param::qUnfix) + 5;
    evaluate();
    EXPECT_GT(pr(process::Unfix), 0);
    EXPECT_DOUBLE_EQ(pr(process::RUnfix), par(param::qUnfix) * pr(process::Unfix));
}

TEST_F(EquationsTest, LitterDrivers)
{
    s(state::Jdfs) = 195; // in leaf fall
    evaluate();
    const double computed = pr(process::lambdaCFs);
    EXPECT_GT(computed, 0);

    d(driver::DlambdaCF) = 0; // any value but -1 is the flux itself
    evaluate();
    EXPECT_EQ(pr(process::lambdaCFs), 0);
    d(driver::DlambdaCF) = 2.5;
    evaluate();
    EXPECT_EQ(pr(process::lambdaCFs), 2.5);

    d(driver::DlambdaNHW) = 0.7;
    evaluate();
    EXPECT_EQ(pr(process::lambdaNHWs), 0.7);
    s(state::Chw) = 0; // no heartwood: no heartwood N litter, whatever the driver
    s(state::Nhw) = 0;
    evaluate();
    EXPECT_EQ(pr(process::lambdaNHWs), 0);
    EXPECT_EQ(pr(process::qHW), 0);
}

TEST_F(EquationsTest, LitterSeasonsWaitForTheSenescenceDate)
{
    s(state::Jdfs) = 999;
    for (double jday : {0.0, 500.0, 997.0}) {
        s(state::Jday) = jday;
        evaluate();
        EXPECT_EQ(pr(process::FFall), 0) << jday;
    }
}

TEST_F(EquationsTest, DroughtLitterAndSoilRates)
{
    s(state::Wr) = par(param::Womega) + par(param::Awd) * (par(param::Wf) - par(param::Womega));
    evaluate();
    EXPECT_NEAR(pr(process::Aw), par(param::Awd), 1e-15);
    if (pr(process::Aw) <= par(param::Awd)) { // exactly at the threshold: the branch, with a zero term
        EXPECT_EQ(pr(process::lambdaCFD), 0);
    }

    s(state::Wr) = par(param::Womega); // Aw 0, well inside the drought branch
    evaluate();
    EXPECT_GT(pr(process::lambdaCFD), 0);
    EXPECT_GT(pr(process::tauND), 0);

    s(state::Wr) = par(param::Womega) + par(param::Awxiopt) * (par(param::Wf) - par(param::Womega));
    evaluate();
    EXPECT_NEAR(pr(process::rSm), std::pow(par(param::Q10XI), d(driver::Ts) / 10), 1e-12);
}

TEST_F(EquationsTest, NoLitterGivesNoSoilInput)
{
    for (int litter = driver::DlambdaCF; litter <= driver::DlambdaNR; ++litter)
        d(litter) = 0;
    s(state::Wr) = 150; // no drought litter either
    evaluate();
    EXPECT_EQ(pr(process::FClambdaE), 0);
    EXPECT_EQ(pr(process::FClambdaS), 0);
    EXPECT_EQ(pr(process::FClambdaI), 0);
}

TEST_F(EquationsTest, ImmobilisationNeedsAnActiveNitrogenDeficit)
{
    s(state::Na) = s(state::Ci) / par(param::qShopt);
    evaluate();
    EXPECT_EQ(pr(process::INH4), 0);
    EXPECT_EQ(pr(process::INO3), 0);
    s(state::Na) *= 0.5;
    evaluate();
    EXPECT_GT(pr(process::INH4), 0);
}

TEST_F(EquationsTest, WithoutTheDiscreteStepCalendarAndSnowStayPut)
{
    s(state::Ws) = 40;
    d(driver::Ppt) = 12;
    const statearray before = StateArray;
    evaluate(false);
    EXPECT_EQ(StateArray, before);
    for (int p : {process::Pptr, process::Ppts, process::PptI, process::Ms})
        EXPECT_EQ(pr(p), 0) << ProcessArray[p].symbol;
}

TEST_F(EquationsTest, DiscreteStepUpdatesCalendarWaterAndTotals)
{
    d(driver::Ppt) = 12;
    s(state::Ws) = 0;
    const statearray before = StateArray;
    evaluate(true);
    EXPECT_EQ(s(state::Jday), before[state::Jday].value + 1);
    EXPECT_DOUBLE_EQ(s(state::DDa), before[state::DDa].value + pr(process::Ta));
    EXPECT_DOUBLE_EQ(s(state::DDs), before[state::DDs].value + d(driver::Ts));
    EXPECT_EQ(pr(process::Pptr), 12);
    EXPECT_GT(pr(process::PptI), 0);
    EXPECT_DOUBLE_EQ(s(state::Wr), before[state::Wr].value + 12 - pr(process::PptI));
    EXPECT_DOUBLE_EQ(s(state::PptT), before[state::PptT].value + 12);
    EXPECT_DOUBLE_EQ(s(state::PptIT), before[state::PptIT].value + pr(process::PptI));
    EXPECT_DOUBLE_EQ(s(state::QwT), before[state::QwT].value + pr(process::PptI));
    EXPECT_DOUBLE_EQ(s(state::DnT), before[state::DnT].value + pr(process::Dn));
    EXPECT_EQ(s(state::Ws), before[state::Ws].value); // no snow, no melt
}

TEST_F(EquationsTest, SnowfallAndMeltStayWithinThePack)
{
    d(driver::Tamax) = -1;
    d(driver::Tamin) = -5;
    d(driver::Ppt) = 9;
    s(state::Ws) = 20;
    const double wrBefore = s(state::Wr);
    evaluate(true);
    EXPECT_EQ(pr(process::Ppts), 9);
    EXPECT_EQ(pr(process::Pptr), 0);
    EXPECT_LE(pr(process::Ms), 20);
    EXPECT_DOUBLE_EQ(s(state::Ws), 20 + 9 - pr(process::Ms));
    EXPECT_DOUBLE_EQ(s(state::Wr), wrBefore + pr(process::Ms));

    testing::loadForestSite(); // a warm day melts at most the whole pack
    s(state::Ws) = 0.5;
    evaluate(true);
    EXPECT_EQ(pr(process::Ms), 0.5);
    EXPECT_EQ(s(state::Ws), 0);
}

TEST_F(EquationsTest, SnowSurfaceTemperatureIsContinuousAtTheThreshold)
{
    // At Ta = 2.5 the snow surface is 273.15 K either way, so melt is continuous there.
    s(state::Ws) = 1000;
    d(driver::Tamax) = 2.5;
    d(driver::Tamin) = 2.5;
    evaluate(true);
    const double atThreshold = pr(process::Ms);
    testing::loadForestSite();
    s(state::Ws) = 1000;
    d(driver::Tamax) = 2.5 + 1e-9;
    d(driver::Tamin) = 2.5 + 1e-9;
    evaluate(true);
    EXPECT_NEAR(pr(process::Ms), atThreshold, 1e-6);
}

TEST_F(EquationsTest, HoldRule)
{
    StateArray[state::Wr].holdconstant = true;
    d(driver::Ppt) = 12;
    const double wr = s(state::Wr);

    CurrentOptions.HoldStatesConstant = false; // derivative as usual, no discrete update
    evaluate(true);
    EXPECT_EQ(pr(state::Wr), -pr(process::ET) - pr(process::DR));
    EXPECT_EQ(s(state::Wr), wr);

    CurrentOptions.HoldStatesConstant = true; // derivative 0 as well
    evaluate(true);
    EXPECT_EQ(pr(state::Wr), 0);
    EXPECT_EQ(s(state::Wr), wr);
    EXPECT_NE(pr(state::Cf), 0); // states without the flag move on
}

TEST_F(EquationsTest, SenescenceDates)
{
    par(param::JlambdaStart) = 100;
    d(driver::Tamax) = 14;
    d(driver::Tamin) = 6; // Ta = 10, exactly the critical temperature of foliage
    par(param::TacrF) = 10;
    par(param::TacrW) = 5;
    par(param::TacrR) = 10;
    StateArray[state::Jdfs].holdconstant = true; // the dates ignore the hold selection
    CurrentOptions.HoldStatesConstant = true;

    s(state::Jday) = 198.5; // jd + 1 = 200.5: halves round to even
    evaluate(true);
    EXPECT_EQ(s(state::Jdfs), 200);
    EXPECT_EQ(s(state::Jdws), 999); // Ta above its critical temperature
    EXPECT_EQ(s(state::Jdrs), 200);

    s(state::Jday) = 199.5; // a date once set stays
    s(state::Jdws) = 999;
    par(param::TacrW) = 10;
    evaluate(true);
    EXPECT_EQ(s(state::Jdfs), 200);
    EXPECT_EQ(s(state::Jdws), 202);

    testing::loadForestSite();
    par(param::JlambdaStart) = 300; // too early in the year
    d(driver::Tamax) = 0;
    d(driver::Tamin) = 0;
    evaluate(true);
    EXPECT_EQ(s(state::Jdfs), 999);
}

TEST_F(EquationsTest, EndOfSeasonLeafArea)
{
    s(state::DDa) = par(param::DDfstop) + 1;
    s(state::Jdfs) = 999;
    evaluate(true);
    EXPECT_DOUBLE_EQ(s(state::Laieos), pr(process::LAI));
}

TEST_F(EquationsTest, DegreeDaysWaitForTheirStartDay)
{
    s(state::Jday) = par(param::Jddstart) - 2;
    const double dda = s(state::DDa);
    evaluate(true);
    EXPECT_EQ(s(state::DDa), dda);
    d(driver::Tamax) = -3;
    d(driver::Tamin) = -9;
    s(state::Jday) = par(param::Jddstart);
    evaluate(true);
    EXPECT_EQ(s(state::DDa), dda); // no negative degree days
}

struct FaultCase {
    const char* what;
    void (*arrange)();
    const std::type_info& expected;
    const char* where; // what the message says after the fault's name
};

TEST_F(EquationsTest, FloatingPointFaultsRaiseAndLeaveProcessesAlone)
{
    const FaultCase cases[] = {
        {"zero foliar N", [] { StateArray[state::Nf].value = 0; }, typeid(EDivisionByZero),
         " in the equation of qF (C:N Foliage)"},
        {"zero root-zone water", [] { StateArray[state::Wr].value = 0; }, typeid(EDivisionByZero),
         " in the equation of Nnh4aq (NH4: Aqueous)"},
        {"zero CO2", [] { DriverArray[driver::Ca].value = 0; }, typeid(EDivisionByZero),
         " in the equation of deltaPs (Photosyn: isotopic sig)"},
        {"fractional power of a negative labile pool",
         [] {
             StateArray[state::Cl].value = -1;
             ParamArray[param::epsilonPs].value = 1.5;
         },
         typeid(EInvalidOperation), " in the equation of Ps (Photosynthesis: daily)"},
        {"no foliage", [] { StateArray[state::Cf].value = 0; }, typeid(EInvalidOperation),
         " in the equation of Ps (Photosynthesis: daily)"},
        {"overflowing uptake cost", [] { ParamArray[param::thetaU].value = 10; }, typeid(EFloatOverflow),
         " in the equation of qUn (N Uptake cost - daily)"},
        {"NaN parameter", [] { ParamArray[param::rg].value = std::nan(""); }, typeid(EInvalidOperation),
         " in the parameter rg (growth resp coeff)"},
        {"infinite state", [] { StateArray[state::Ce].value = INFINITY; }, typeid(EFloatOverflow),
         " in the state Ce (C: extractive soil)"},
        {"respiration optimum above its maximum", [] { ParamArray[param::TRopt].value = 55; },
         typeid(EInvalidOperation), " in the equation of HR (Resp: temp response)"},
    };
    for (const FaultCase& c : cases) {
        testing::loadForestSite();
        for (int i = 1; i <= ModelDef.numprocess; ++i)
            ProcessArray[i].value = -7;
        c.arrange();
        try {
            evaluate(true);
            ADD_FAILURE() << c.what << ": no fault";
        } catch (const EFloatingPointFault& e) {
            EXPECT_EQ(typeid(e), c.expected) << c.what << ": " << e.what();
            EXPECT_TRUE(std::string(e.what()).ends_with(c.where)) << c.what << ": " << e.what();
        }
        for (int i = 1; i <= ModelDef.numprocess; ++i)
            ASSERT_EQ(ProcessArray[i].value, -7) << c.what;
        EXPECT_EQ(StateArray[state::Jday].value, 200) << c.what << ": discrete step applied";
    }
    // The next evaluation is not disturbed by the flags of the last one.
    testing::loadForestSite();
    EXPECT_NO_THROW(evaluate(true));
}

// The terms computed once per step must not change which fault a call reports first: here the
// foliar C:N divides by zero before the respiration response, at Ta = TRmax = TRopt, is 0/0.
TEST_F(EquationsTest, DerivsReportsTheFirstFaultOfTheEquationsOrder)
{
    d(driver::Tamax) = 25;
    d(driver::Tamin) = 25;
    par(param::TRmax) = 30;
    par(param::TRopt) = 30;
    d(driver::Ts) = 30;
    s(state::Nf) = 0;
    StateVector y{}, dydt{};
    for (int i = 1; i <= ModelDef.numstate; ++i)
        y[i] = StateArray[i].value;
    EXPECT_THROW(Derivs(DriverArray, ParamArray, y, 0, 0, dydt), EDivisionByZero);
    EXPECT_THROW(evaluate(), EDivisionByZero);
    s(state::Nf) = 12; // only the response faults now
    y[state::Nf] = 12;
    EXPECT_THROW(Derivs(DriverArray, ParamArray, y, 0, 0, dydt), EDivisionByZero);
}

// The derivatives a trial step asks for name the process of a fault as the run's evaluation does.
TEST_F(EquationsTest, DerivsNamesTheProcessWhoseEquationFaulted)
{
    par(param::TRopt) = 55; // above TRmax: a negative base to a fractional power
    StateVector y{}, dydt{};
    for (int i = 1; i <= ModelDef.numstate; ++i)
        y[i] = StateArray[i].value;
    try {
        Derivs(DriverArray, ParamArray, y, 0, 0, dydt);
        ADD_FAILURE() << "no fault";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Invalid floating point operation in the equation of HR (Resp: temp response)");
    }
}

// Every equation is evaluated, also where its value goes unused: the light response is 0/0 on
// a day without radiation and a maximum temperature of exactly 0, although photosynthesis is
// then 0 by its branch.
TEST_F(EquationsTest, AValueThatGoesUnusedStillFaults)
{
    d(driver::Tamax) = 0;
    d(driver::Tamin) = -6;
    d(driver::II) = 0;
    try {
        evaluate();
        ADD_FAILURE() << "no fault";
    } catch (const EInvalidOperation& e) {
        // The light response belongs to photosynthesis, which the branch sets to 0.
        EXPECT_STREQ(e.what(), "Invalid floating point operation in the equation of Ps (Photosynthesis: daily)");
    }
}

TEST_F(EquationsTest, DerivsMatchesProcessEquationsAndChangesNoGlobal)
{
    StateVector y{}, dydt{};
    for (int i = 1; i <= ModelDef.numstate; ++i)
        y[i] = StateArray[i].value;
    y[state::Cs] = -10; // a negative pool: the clamping lands in a discarded copy
    const statearray statesBefore = StateArray;
    const processarray processesBefore = ProcessArray;
    Derivs(DriverArray, ParamArray, y, 0, 0, dydt);
    EXPECT_EQ(StateArray, statesBefore);
    EXPECT_EQ(ProcessArray, processesBefore);

    StateArray[state::Cs].value = -10;
    evaluate();
    for (int i = 1; i <= ModelDef.numstate; ++i)
        EXPECT_EQ(dydt[i], pr(i)) << StateArray[i].symbol;
}

// The derivatives must conserve carbon, nitrogen and water: sign or term errors in any of
// them break one of these sums.
TEST_F(EquationsTest, DerivativesCloseTheBudgets)
{
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> scale(0.6, 1.4);
    const int carbonPools[] = {state::Cf, state::Csw, state::Chw, state::Cr, state::Cl,
                               state::Cs, state::Ce, state::Ci, state::Ch};
    const int nitrogenPools[] = {state::Nf, state::Nsw, state::Nhw, state::Nr, state::Nl,
                                 state::Na, state::Nh, state::Nnh4, state::Nno3};
    const struct {
        double jday, wr, tamax, tamin, ts;
    } days[] = {{200, 150, 26, 15, 18}, {150, 260, 18, 6, 10}, {290, 70, 12, 2, 8}, {10, 210, -2, -9, 1}};
    for (const auto& day : days) {
        for (int trial = 0; trial < 5; ++trial) {
            testing::loadForestSite();
            s(state::Jday) = day.jday;
            s(state::Wr) = day.wr;
            s(state::Jdfs) = day.jday - 5; // in leaf fall, so every litter stream flows
            s(state::Jdws) = day.jday - 5;
            s(state::Jdrs) = day.jday - 5;
            s(state::qUnT) = par(param::qUnfix) + 3; // fixation on
            d(driver::Tamax) = day.tamax;
            d(driver::Tamin) = day.tamin;
            d(driver::Ts) = day.ts;
            for (int i = 1; i <= 20; ++i)
                s(i) *= scale(random);
            evaluate();

            double carbon = 0, nitrogen = 0, carbonScale = 0, nitrogenScale = 0;
            for (int i : carbonPools) {
                carbon += pr(i);
                carbonScale += std::fabs(pr(i));
            }
            for (int i : nitrogenPools) {
                nitrogen += pr(i);
                nitrogenScale += std::fabs(pr(i));
            }
            EXPECT_NEAR(carbon, pr(process::NEP), 1e-12 * carbonScale);
            EXPECT_NEAR(nitrogen, pr(process::Unfix) + pr(process::Dn) - pr(process::Qn), 1e-12 * nitrogenScale);
            EXPECT_NEAR(pr(state::Wr) + pr(state::Wg) + pr(state::Ws), -pr(process::ET) - pr(process::Qg), 1e-12);
            EXPECT_GT(pr(process::lambdaCF), 0);
        }
    }
}

} // namespace
} // namespace kestrin
