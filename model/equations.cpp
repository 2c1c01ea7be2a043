// SPDX-License-Identifier: GPL-3.0-or-later
// The model's process equations, its discrete daily step and the derivative routine. Built once
// per instruction set (see InstructionSetVersion.h); EquationVersions.cpp calls the version in use.
#include "model/equations.h"

#include "model/EquationVersions.h"
#include "model/FloatingPointFaults.h"
#include "model/ModelMath.h"
#include "model/ModelSymbols.h"
#include "model/RunOptions.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <string>
#include <string_view>

// Last: the rest of this file is built with the instructions of the version being built.
#include "model/InstructionSetVersion.h"

namespace kestrin::KESTRIN_VERSION_NAMESPACE {

namespace {

// Computes the process values, the state derivatives and the discrete step, and turns a
// floating-point fault into an exception that names where it arose. ProcessEquations and
// DerivativeEvaluator both gather records into EvaluationInputs, reject non-finite numbers and
// reach the evaluate template through evaluateOrThrow. A fault-free call costs one evaluation;
// after a fault the equations are repeated to find the first fault and, with TracedValues, its
// process. DerivativeEvaluator::prepare must run before derivatives, which reuses the drivers,
// parameters, hold flags and step terms it stored. Variable arrays are 1-based.
constexpr int kStates = 61;
constexpr int kDrivers = 18;
constexpr int kParams = 112;
// Slots 1..61 hold the state derivatives and 62..208 the 147 catalogued processes. These counts
// must match the catalogue sizes, because the loops and array bounds here use them instead of
// ModelDef.
constexpr int kProcesses = 208;
// Depends on the numbering of the states: any state numbered at or below Ws falls under the clamp
// in ProcessEquations, so renumbering changes which values are limited.
constexpr int kLastClampedPool = state::Ws; // pools 1..21 never go below 0
constexpr double kPi = 3.14159265358979323846;
constexpr double kComputedLitter = -1.0; // a litter driver with this value leaves the flux to the model
// Compared exactly with the stored date. While jd stays below 999 it also keeps a litter window
// shut, since the window needs the date to be at or before jd.
constexpr double kSenescenceNotBegun = 999.0;

// Everything one evaluation reads, gathered into plain numbers so that the derivative routine
// never copies a record (and with it a string).
using ProcessValues = std::array<double, kProcesses + 1>;

// The increments of the discrete step, kept in memory so that the fault check before the
// states are updated sees them computed.
struct DiscreteIncrements {
    double Jday = 0, DDa = 0, DDs = 0, DnT = 0, Ws = 0, Wr = 0, PptT = 0, PptIT = 0, QwT = 0;
    // Unlike the other fields this holds the new value itself, not an increment, and is assigned
    // without adding the old one.
    double Laieos = 0;
};

// Copies the value fields only. DerivativeEvaluator keeps this copy between calls, so a driver or
// parameter changed after prepare has no effect until prepare runs again.
void gatherDriversAndParams(const drivearray& drivers, const paramarray& params, EvaluationInputs& in)
{
    for (int i = 1; i <= kDrivers; ++i)
        in.drivers[i] = drivers[i].value;
    for (int i = 1; i <= kParams; ++i)
        in.params[i] = params[i].value;
}

// Tests the exponent bits directly, which the compiler turns into a few vector instructions.
template <std::size_t N>
bool allFinite(const std::array<double, N>& values, int count)
{
    // An exponent field of all ones marks infinity or NaN: +infinity is 0x7FF0000000000000, while
    // 1.0 is 0x3FF0000000000000 and passes. Results are ORed without an early exit, which keeps
    // the loop free of branches.
    constexpr std::uint64_t kExponentBits = 0x7FF0000000000000ull;
    std::uint64_t nonFinite = 0;
    for (int i = 1; i <= count; ++i)
        nonFinite |= static_cast<std::uint64_t>((std::bit_cast<std::uint64_t>(values[i]) & kExponentBits) == kExponentBits);
    return nonFinite == 0;
}

// " in <what> <symbol> (<name>)" for a fault's message; the catalogue's names end in blanks.
template <typename Record>
std::string inCatalogueEntry(const char* what, const Record& entry)
{
    // The empty test has to come first, because back() on an empty view is undefined and a name
    // made of blanks shrinks to nothing.
    std::string_view name = entry.name;
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return std::string(" in ") + what + entry.symbol + " (" + std::string(name) + ")";
}

// `records` names the values: StateArray, DriverArray or ParamArray; `what` says which.
template <std::size_t N, typename Records>
void raiseIfAnyNotFinite(const std::array<double, N>& values, int count, const Records& records, const char* what)
{
    // The message text is built only after std::isfinite fails, so finite values cost no string.
    for (int i = 1; i <= count; ++i)
        if (!std::isfinite(values[i]))
            raiseIfNotFinite(values[i], inCatalogueEntry(what, records[i]));
}

// NaN and infinity arrive without raising a flag, so inputs are checked before use.
void raiseIfAnyInputNotFinite(const EvaluationInputs& in)
{
    // One quick pass covers all three arrays. The search by record runs only when that fails, and
    // looks at states, then drivers, then parameters.
    if (allFinite(in.states, kStates) && allFinite(in.drivers, kDrivers) && allFinite(in.params, kParams))
        return;
    raiseIfAnyNotFinite(in.states, kStates, StateArray, "the state ");
    raiseIfAnyNotFinite(in.drivers, kDrivers, DriverArray, "the driver ");
    raiseIfAnyNotFinite(in.params, kParams, ParamArray, "the parameter ");
}

// Serves derivatives(), which gets new states on each call while its drivers and parameters were
// already checked in prepare.
void raiseIfAnyStateNotFinite(const EvaluationInputs& in)
{
    if (!allFinite(in.states, kStates))
        raiseIfAnyNotFinite(in.states, kStates, StateArray, "the state ");
}

// Temperature response shared by respiration and uptake: 0 at and above the maximum.
double temperatureResponse(double t, double tMax, double tOpt, double gamma)
{
    // With tMax above tOpt, the early return leaves a positive base for power. At tOpt the result
    // is 1; with tMax 40, tOpt 30 and gamma 0.1, a t of 20 gives 2 * exp(-1), about 0.74.
    if (t >= tMax)
        return 0.0;
    const double base = (tMax - t) / (tMax - tOpt);
    return power(base, (tMax - tOpt) * gamma) * std::exp((t - tOpt) * gamma);
}

// The air's terms of the evapotranspiration formula, which depend on the day's temperatures only.
ClimateTerms climateTerms(double Tamax, double Tamin)
{
    ClimateTerms terms;
    terms.gammaPsy = std::exp(0.00097 * Tamax) * 6.46e-05;
    terms.rhoA = 353.0 / (273.2 + Tamax);
    // The same curve is evaluated at Tamax and Tamin, so equal temperatures give a VPD of 0 and a
    // vpdConductanceFactor of 1.
    const double saturationTamax = std::exp(17.269 * Tamax / (237.3 + Tamax));
    terms.slopeSat = saturationTamax * 2.5029 / ((237.3 + Tamax) * (237.3 + Tamax));
    terms.VPD = (saturationTamax - std::exp(17.269 * Tamin / (237.3 + Tamin))) * 0.00061078;
    terms.latentH = 2.501 - 0.00237 * Tamax;
    terms.vpdConductanceFactor = std::exp(-150.0 * terms.VPD);
    return terms;
}

// Solar declination and day length at the day number jd and the latitude in degrees.
DayLengthTerms dayLengthTerms(double jd, double Deltad)
{
    DayLengthTerms terms;
    terms.latRad = kPi * Deltad / 180.0;
    // trunc gives all times within one day the same declination. The cosine is close to 1 at day
    // 171, where declin is about 0.409 radians.
    terms.declin = std::cos((std::trunc(jd) - 171.25) * 2.0 * kPi / 365.25) * 0.40934952276275006;
    const double x = std::tan(terms.declin) * std::tan(terms.latRad);
    // Beyond -1 and 1 acos is undefined: the sun does not rise or does not set, so the day length
    // is set to 0 or 24. At the equator x is 0 and acos(0) * 24 / pi gives 12 hours.
    if (x < -1.0)
        terms.Hd = 0.0;
    else if (x > 1.0)
        terms.Hd = 24.0;
    else
        terms.Hd = std::acos(-x) * 24.0 / kPi;
    return terms;
}

// The factor is multiplied by Q10XI for each 10 degrees: with Q10XI 2, a Ts of 0 gives 1 and a Ts
// of 20 gives 4.
double decompositionTemperatureFactor(double Q10XI, double Ts)
{
    return power(Q10XI, Ts / 10.0);
}

// Senescence litter of a pool above its overwintering minimum.
double overwinterFactor(double pool, double minimum, double sigma)
{
    // A smooth switch: an empty pool gives 0, a pool far above the minimum comes near 1, and with
    // sigma 1 a pool equal to the minimum gives 0.5. The minimum must not be 0 when the pool is 0,
    // or this divides by zero.
    return 1.0 - minimum / power(power(pool, sigma) + power(minimum, sigma), 1.0 / sigma);
}

// Gives the condition as a number, so it can be stored as a process value and also multiply a rate
// to 0 outside the window.
double windowFlag(bool inside)
{
    return inside ? 1.0 : 0.0;
}

// Process values that note the order in which the equations first reach each of them, and the
// first one reached after the fault flags were raised. Used only after a fault, to tell the
// process whose equation raised it.
class TracedValues {
public:
    // Evaluate binds a reference to a slot close to the equation that fills it, so the first
    // access stands for the moment that equation is reached.
    double& operator[](std::size_t k)
    {
        if (!mReached[k]) {
            mReached[k] = true;
            mOrder[mCount++] = k;
        }
        // The flags are tested before slot k is handed out, so a fault seen here comes from work
        // done since the previous access. Only the first such slot is kept.
        if (mReachedAfterFault == 0 && raisedFaultFlags(mValues.data()))
            mReachedAfterFault = k;
        return mValues[k];
    }
    // fill and data match the interface of ProcessValues, so evaluate can be instantiated with
    // either type. fill does not go through operator[], so clearing the values marks no process as
    // reached.
    void fill(double value) { mValues.fill(value); }
    double* data() { return mValues.data(); }

    // The process whose equation raised the fault: the first one reached that holds no finite
    // number, since a fault's NaN or infinity goes into the value being computed; failing that
    // (a faulted intermediate that its process did not use), the process the equations went on
    // to, which the intermediate belongs to. 0 when neither is known.
    std::size_t faultingProcess() const
    {
        // NaN spreads into the processes that read it. Searching in order of first access, not by
        // slot number, finds the source before those it reached later.
        for (std::size_t i = 0; i < mCount; ++i)
            if (!std::isfinite(mValues[mOrder[i]]))
                return mOrder[i];
        return mReachedAfterFault;
    }

private:
    ProcessValues mValues{};
    std::array<bool, kProcesses + 1> mReached{};
    // Filled from position 0 up to mCount. Because mReached lets each slot in once, mCount cannot
    // outgrow the array.
    std::array<std::size_t, kProcesses + 1> mOrder{};
    std::size_t mCount = 0;
    // 0 means no fault seen yet, which works because no process uses slot 0.
    std::size_t mReachedAfterFault = 0;
};

// Evaluates the equations, the discrete step (writing into `discreteTarget` unless it is null)
// and the derivatives into `pv`, taking the terms that stay the same through a step from
// `step` when it is given (they are then bit for bit what the call would compute). Returns the floating-point fault flags of the first checkpoint
// that found any, 0 when none: a fault in the equations stops the call before the discrete step
// updates any state, a fault in the discrete step before the ten state updates.
template <typename Values>
int evaluate(const EvaluationInputs& in, const TRunOptions& options, bool calcDiscrete,
             statearray* discreteTarget, const StepTerms* step, Values& pv)
{
    const auto& s = in.states;
    const auto& d = in.drivers;
    const auto& p = in.params;
    pv.fill(0.0); // Pptr, Ppts, PptI and Ms stay 0 without the discrete step; so do Pf, Pw, Pr

    // States as passed in (before any clamping).
    const double Cf = s[state::Cf], Csw = s[state::Csw], Chw = s[state::Chw], Cr = s[state::Cr];
    const double Nf = s[state::Nf], Nsw = s[state::Nsw], Nhw = s[state::Nhw], Nr = s[state::Nr];
    const double Cl = s[state::Cl], Nl = s[state::Nl];
    const double Cs = s[state::Cs], Ce = s[state::Ce], Ci = s[state::Ci], Ch = s[state::Ch];
    const double Na = s[state::Na], Nh = s[state::Nh], Nnh4 = s[state::Nnh4], Nno3 = s[state::Nno3];
    const double Wr = s[state::Wr], Wg = s[state::Wg], Ws = s[state::Ws];
    const double Laieos = s[state::Laieos], Jday = s[state::Jday], DDa = s[state::DDa], DDs = s[state::DDs];
    const double qUnT = s[state::qUnT];
    const double Jdfs = s[state::Jdfs], Jdws = s[state::Jdws], Jdrs = s[state::Jdrs];

    // Drivers.
    const double Ca = d[driver::Ca], Tamax = d[driver::Tamax], Tamin = d[driver::Tamin], Ts = d[driver::Ts];
    const double Ppt = d[driver::Ppt], II = d[driver::II], DNH4 = d[driver::DNH4], DNO3 = d[driver::DNO3];

    // The day number at the end of the integrator step: Jday 100 with a step of 1 gives 101. Day
    // length, litter windows and the discrete step use this value.
    const double jd = Jday + 1.0 * options.IntegratorTimeStep;

    // ---- Air temperature, ratios, water, mineral nitrogen, day length ----
    double& Ta = pv[process::Ta];
    Ta = (Tamax + Tamin) / 2.0;
    double& Cw = pv[process::Cw];
    Cw = Csw + Chw;
    pv[process::Nw] = Nsw + Nhw;
    double& LAI = pv[process::LAI];
    LAI = Cf / p[param::mF];
    double& qF = pv[process::qF];
    qF = Cf / Nf;
    double& qSW = pv[process::qSW];
    qSW = Csw / Nsw;
    // Heartwood may be empty, so its ratio gets a test. The neighbouring ratios have none and need
    // non-zero nitrogen pools.
    pv[process::qHW] = Nhw != 0.0 ? Chw / Nhw : 0.0;
    pv[process::qW] = (Csw + Chw) / (Nsw + Nhw);
    double& qR = pv[process::qR];
    qR = Cr / Nr;
    pv[process::qL] = Cl / Nl;
    pv[process::qSia] = Ci / Na;
    pv[process::qSh] = Ch / Nh;

    const double Womega = p[param::Womega], Wf = p[param::Wf];
    double& Aw = pv[process::Aw];
    // Linear from 0 at Womega to 1 at Wf and not capped above: with Womega 100 and Wf 300, a Wr of
    // 200 gives 0.5 and 400 gives 1.5.
    Aw = Wr < Womega ? 0.0 : (Wr - Womega) / (Wf - Womega);

    const double PsiOmega = p[param::PsiOmega], Psif = p[param::Psif];
    double& PsiD = pv[process::PsiD];
    // The two branches meet at Aw = 1, where the power formula also reduces to Psif - PsiOmega, so
    // PsiD does not jump there.
    if (Aw > 1.0)
        PsiD = Psif - PsiOmega;
    else
        PsiD = (1.0 - power(Psif / PsiOmega, Aw)) * (-PsiOmega);
    // At Aw = 0 the formula gives exactly 0. The floor keeps PsiD from making gcW and gcC zero,
    // and both are divisors further down.
    if (PsiD <= 0.0)
        PsiD = 0.001;

    // Without step terms the values are computed here. The fault searches take this route, so that
    // a fault in these terms is raised at its own place in the order of the equations.
    const ClimateTerms climate = step ? step->climate : climateTerms(Tamax, Tamin);
    const double gammaPsy = climate.gammaPsy, rhoA = climate.rhoA, slopeSat = climate.slopeSat;
    const double VPD = climate.VPD, latentH = climate.latentH;

    double& gcW = pv[process::gcW];
    gcW = climate.vpdConductanceFactor * ((0.1 + LAI) * 0.0004 * PsiD);
    const double alphaT = p[param::alphaT], gAW = p[param::gAW];
    double& ET = pv[process::ET];
    // gcW acts through the denominator: a smaller gcW raises gAW / gcW and so lowers ET. It
    // shrinks with PsiD and with LAI.
    ET = (1.21 * slopeSat * II * (1.0 - alphaT) + 52813036800.0 * rhoA * 1.012e-09 * VPD * gAW)
         / (((gAW / gcW + 1.0) * gammaPsy + slopeSat) * latentH);

    double& DR = pv[process::DR];
    // Both flows stop when Ts is 0 or below, and DR also needs Wr above Wf: Wr 320, Wf 300 and
    // alphaD 0.1 give 2.
    DR = (Wr > Wf && Ts > 0.0) ? (Wr - Wf) * p[param::alphaD] : 0.0;
    double& Qg = pv[process::Qg];
    Qg = Ts > 0.0 ? p[param::alphaQ] * Wg : 0.0;

    const double rhoS = p[param::rhoS], z = p[param::z];
    const double etaNH4 = p[param::etaNH4], etaNO3 = p[param::etaNO3];
    const double w = 1.4e-05 * Wr;
    // The dissolved concentration x solves Nnh4 = w * x + rhoS * z * Vsnh4max * x / (etaNH4 + x).
    // Clearing the fraction gives x * x - bNH4 * x - etaNH4 * Nnh4 / w = 0, whose larger root is
    // taken. Nitrate follows the same steps. Wr must not be 0, since w is a divisor.
    const double bNH4 = (Nnh4 - rhoS * z * p[param::Vsnh4max]) / w - etaNH4;
    double& Nnh4aq = pv[process::Nnh4aq];
    Nnh4aq = (std::sqrt(bNH4 * bNH4 + 4.0 * etaNH4 * Nnh4 / w) + bNH4) * 0.5;
    const double bNO3 = (Nno3 - rhoS * z * p[param::Vsno3max]) / w - etaNO3;
    double& Nno3aq = pv[process::Nno3aq];
    Nno3aq = (std::sqrt(bNO3 * bNO3 + 4.0 * etaNO3 * Nno3 / w) + bNO3) * 0.5;
    // 1.4e-05 * Wr is w again, so this is the state less its dissolved part, and the two parts add
    // up to the state.
    pv[process::Nnh4s] = Nnh4 - 1.4e-05 * Wr * Nnh4aq;
    pv[process::Nno3s] = Nno3 - 1.4e-05 * Wr * Nno3aq;
    double& QNH4 = pv[process::QNH4];
    QNH4 = 1.4e-05 * DR * Nnh4aq;
    double& QNO3 = pv[process::QNO3];
    QNO3 = 1.4e-05 * DR * Nno3aq;
    double& Dn = pv[process::Dn];
    Dn = DNH4 + DNO3;
    double& Qn = pv[process::Qn];
    Qn = QNH4 + QNO3;

    const DayLengthTerms day = step ? step->day : dayLengthTerms(jd, p[param::Deltad]);
    const double latRad = day.latRad, declin = day.declin;
    double& Hd = pv[process::Hd];
    Hd = day.Hd;

    // ---- Vegetation carbon and nitrogen ----
    const double lightEff = LAI * LAI * 0.161 / power(LAI, 1.146);
    double& gcC = pv[process::gcC];
    gcC = (-PsiD) / (50.41 * p[param::omegaS] + (Tamax - Tamin) * 0.5);

    double kCarb = 0.192 * p[param::aNf] * Nf / gcC;
    kCarb = 14.78 * kCarb * Tamax / (14.78 + Tamax);
    kCarb = kCarb / (power(Cl / p[param::Clmid], p[param::epsilonPs]) + 1.0);

    // Cint is the larger root of x * x - bCint * x - (499.832 * Ca + 0.468 * kCarb) = 0; 499.832
    // is 500.3 - 0.468, so the constants here must change together.
    const double bCint = 0.468 + Ca - 500.3 - kCarb;
    const double Cint = (std::sqrt(bCint * bCint - (-499.832 * Ca - 0.468 * kCarb) * 4.0) + bCint) / 2.0;
    const double PsC = (Ca - Cint) * gcC;
    // Two limits combined as a * b / (a + b), which for positive values stays below the smaller
    // one: 10 and 10 give 5.
    const double PsCI = PsC * lightEff * II / (lightEff * II + PsC);
    keepComputed(PsCI); // used only above freezing, computed every day
    double& Ps = pv[process::Ps];
    // The day length scales the daily total: 12 hours give 0.125 * 12 + 2.196 = 3.696 times PsCI.
    Ps = Tamax > 0.0 ? (0.125 * Hd + 2.196) * PsCI : 0.0;
    const double aDelta = p[param::aDelta];
    pv[process::deltaPs] = p[param::deltaCa] - aDelta - (p[param::bDelta] - aDelta) * (Cint / Ca);

    double& Cswreq = pv[process::Cswreq];
    // Uses Laieos instead of LAI. The discrete step refreshes Laieos only between the end of
    // foliage growth and the foliage senescence date, so the requirement does not follow LAI
    // through the season.
    Cswreq = power(Cw, p[param::bcsw2]) * (p[param::bcsw1] * Laieos);

    double& FGrow = pv[process::FGrow];
    // All three windows include both ends. Foliage and wood are timed by DDa, roots by DDs.
    FGrow = windowFlag(p[param::DDfstart] <= DDa && DDa <= p[param::DDfstop]);
    double& WGrow = pv[process::WGrow];
    WGrow = windowFlag(p[param::DDwstart] <= DDa && DDa <= p[param::DDwstop]);
    double& RGrow = pv[process::RGrow];
    RGrow = windowFlag(p[param::DDrstart] <= DDs && DDs <= p[param::DDrstop]);

    const double thetaG = p[param::thetaG];
    const double labileRatio = Cl / Nl / p[param::qLopt];
    double& Af = pv[process::Af];
    // Af and Ar add up to 1, being 1 / (r + 1) and r / (r + 1) with r = labileRatio to the power
    // thetaG. A labileRatio of 1 gives 0.5 each, and with a positive thetaG a higher one shifts
    // growth to the roots.
    Af = 1.0 / (power(labileRatio, thetaG) + 1.0);
    double& Ar = pv[process::Ar];
    Ar = 1.0 / (power(labileRatio, -thetaG) + 1.0);

    double& Gcf = pv[process::Gcf];
    double& Gnf = pv[process::Gnf];
    double& Gcsw = pv[process::Gcsw];
    double& Gnsw = pv[process::Gnsw];
    double& Gcr = pv[process::Gcr];
    double& Gnr = pv[process::Gnr];
    // When either labile pool is empty or negative, the six rates keep the 0 from pv.fill and
    // growth draws nothing from Cl or Nl.
    if (Cl > 0.0 && Nl > 0.0) {
        const double gf = p[param::gf], gSW = p[param::gSW], gr = p[param::gr];
        const double epsilonF = p[param::epsilonF], epsilonW = p[param::epsilonW], epsilonR = p[param::epsilonR];
        // Carbon and nitrogen growth mirror each other. With epsilonF 1 the power factor is 1 and
        // each rate follows its own labile pool; a smaller epsilonF makes it depend on the other
        // pool too.
        Gcf = power(Nl / Csw, 1.0 - epsilonF) * (FGrow * Af * gf * (Cl / Csw));
        Gnf = power(Cl / Csw, 1.0 - epsilonF) * (FGrow * Af * (gf / p[param::bGf]) * (Nl / Csw));
        Gcsw = power(Nl / Csw, 1.0 - epsilonW) * (WGrow * gSW * (Cl / Csw));
        Gnsw = power(Cl / Csw, 1.0 - epsilonW) * (gSW / p[param::bGsw] * WGrow * (Nl / Csw));
        Gcr = power(Nl / Csw, 1.0 - epsilonR) * (RGrow * Ar * gr * (Cl / Csw));
        Gnr = power(Cl / Csw, 1.0 - epsilonR) * (RGrow * Ar * (gr / p[param::bGr])) * (Nl / Csw);
    }

    double& Gchw = pv[process::Gchw];
    // Only the excess over Cswreq turns into heartwood: gHW 0.1 and an excess of 50 give 5. Gnhw
    // moves nitrogen in the ratio Nsw / Csw, so the transfer leaves qSW unchanged.
    Gchw = Csw >= Cswreq ? WGrow * p[param::gHW] * (Csw - Cswreq) : 0.0;
    double& Gnhw = pv[process::Gnhw];
    Gnhw = Gchw * Nsw / Csw;

    const double rg = p[param::rg];
    double& RFgr = pv[process::RFgr];
    RFgr = rg * Gcf;
    double& RWgr = pv[process::RWgr];
    RWgr = rg * Gcsw;
    double& RRgr = pv[process::RRgr];
    RRgr = rg * Gcr;

    const double TRmax = p[param::TRmax], TRopt = p[param::TRopt], gammaR = p[param::gammaR];
    const double rm = p[param::rm];
    double& HR = pv[process::HR];
    // HR is used twice. RFmet and RWmet must be computed before it is overwritten with the soil
    // value, which is also the one that remains as the process value.
    HR = step ? step->airRespirationResponse : temperatureResponse(Ta, TRmax, TRopt, gammaR);
    const double qFmin = p[param::qFmin];
    double& RFmet = pv[process::RFmet];
    // The two forms agree where Cf / Nf equals qFmin, so there is no jump. Below that ratio carbon
    // sets the rate: Cf 100, Nf 10 and qFmin 20 count as 5 of nitrogen, not 10.
    RFmet = Cf / Nf > qFmin ? rm * HR * Nf : rm * HR * Cf / qFmin;
    const double awr = p[param::awr], qWmin = p[param::qWmin];
    double& RWmet = pv[process::RWmet];
    RWmet = Csw / Nsw > qWmin ? rm * awr * HR * Nsw : rm * awr * HR * Csw / qWmin;
    // Roots respire at the soil temperature.
    HR = step ? step->soilRespirationResponse : temperatureResponse(Ts, TRmax, TRopt, gammaR);
    const double qRmin = p[param::qRmin];
    double& RRmet = pv[process::RRmet];
    RRmet = Cr / Nr > qRmin ? rm * HR * Nr : rm * HR * Cr / qRmin;

    double& fL = pv[process::fL];
    // The share of maintenance respiration paid from labile carbon: 0 when Cl is 0, close to 1
    // when it is large. The rest is charged to the tissue pools in the derivatives.
    fL = 1.0 - std::exp((-p[param::sL]) * Cl);
    double& RfmetL = pv[process::RfmetL];
    RfmetL = RFmet * fL;
    double& RwmetL = pv[process::RwmetL];
    RwmetL = RWmet * fL;
    double& RrmetL = pv[process::RrmetL];
    RrmetL = RRmet * fL;
    double& RfmetS = pv[process::RfmetS];
    RfmetS = (1.0 - fL) * RFmet;
    double& RwmetS = pv[process::RwmetS];
    RwmetS = (1.0 - fL) * RWmet;
    double& RrmetS = pv[process::RrmetS];
    RrmetS = (1.0 - fL) * RRmet;
    double& RF = pv[process::RF];
    RF = RFmet + RFgr;
    double& RW = pv[process::RW];
    RW = RWmet + RWgr;
    double& RR = pv[process::RR];
    RR = RRmet + RRgr;

    double& tauNRf = pv[process::tauNRf];
    // Tissue carbon that is respired frees its nitrogen at the tissue's ratio: 10 of carbon at qF
    // 50 frees 0.2. It leaves Nf and returns to Nl through tauN.
    tauNRf = RfmetS / qF;
    double& tauNRsw = pv[process::tauNRsw];
    tauNRsw = RwmetS / qSW;
    double& tauNRr = pv[process::tauNRr];
    tauNRr = RrmetS / qR;

    double& HU = pv[process::HU];
    HU = step ? step->uptakeResponse : temperatureResponse(Ts, p[param::TUmax], p[param::TUopt], p[param::gammaU]);

    const double thetaU = p[param::thetaU], UNH4max = p[param::UNH4max], UNO3max = p[param::UNO3max];
    const double kNH4 = p[param::kNH4], kNO3 = p[param::kNO3];
    // Divides both uptake rates, so a well-filled Nl slows them. At Nl = Nlmid it is 2 and halves
    // uptake, whatever epsilonUn is.
    const double labileUptakeBrake = power(Nl / p[param::Nlmid], p[param::epsilonUn]) + 1.0;
    const double rootAccess = 1.0 - std::exp((-thetaU) * Cr);
    double& UNH4 = pv[process::UNH4];
    // Half the maximum is reached at Nnh4aq = kNH4, before the other factors. No roots or an Aw of
    // 0 makes uptake 0.
    UNH4 = rootAccess * (HU * Aw * UNH4max) * Nnh4aq / (kNH4 + Nnh4aq);
    UNH4 = UNH4 / labileUptakeBrake;
    double& UNO3 = pv[process::UNO3];
    UNO3 = rootAccess * (HU * Aw * UNO3max) * Nno3aq / (kNO3 + Nno3aq);
    UNO3 = UNO3 / labileUptakeBrake;
    double& Uni = pv[process::Uni];
    Uni = UNH4 + UNO3;

    double& qUn = pv[process::qUn];
    qUn = std::exp(thetaU * Cr - 0.5 * LAI) * (p[param::gUn] * II) * Ca / (500.3 + Ca);
    qUn = qUn / (UNH4max * Nnh4aq / (kNH4 + Nnh4aq) + UNO3max * Nno3aq / (kNO3 + Nno3aq));

    const double qUnfix = p[param::qUnfix];
    double& Unfix = pv[process::Unfix];
    // The excess qUnT - qUnfix is a factor, so fixation starts from 0 at the threshold without a
    // jump and levels off as the excess outgrows kNfix.
    Unfix = qUnT >= qUnfix
                ? fL * HU * p[param::gNfix] * Cr * (qUnT - qUnfix) / (p[param::kNfix] + qUnT - qUnfix)
                : 0.0;
    double& RUnfix = pv[process::RUnfix];
    RUnfix = qUnfix * Unfix;
    pv[process::Un] = Uni + Unfix;

    // ---- Litter ----
    double& FFall = pv[process::FFall];
    // The window includes its first day but not its end: Jdfs 250 and DsensF 30 cover jd from 250
    // to just below 280.
    FFall = windowFlag(Jdfs <= jd && jd < Jdfs + p[param::DsensF]);
    double& WFall = pv[process::WFall];
    WFall = windowFlag(Jdws <= jd && jd < Jdws + p[param::DsensW]);
    double& RFall = pv[process::RFall];
    RFall = windowFlag(Jdrs <= jd && jd < Jdrs + p[param::DsensR]);

    const double Awd = p[param::Awd], atauD = p[param::atauD];
    double& lambdaCFD = pv[process::lambdaCFD];
    double& lambdaCRD = pv[process::lambdaCRD];
    double& lambdaNFD = pv[process::lambdaNFD];
    double& lambdaNRD = pv[process::lambdaNRD];
    double& tauND = pv[process::tauND];
    // Above Awd these five terms keep the 0 from pv.fill. Shedding grows with the square of the
    // shortfall: Awd 0.3 and Aw 0.1 give 0.04. Of the nitrogen in shed foliage the share atauD is
    // kept as tauND and the rest falls; roots keep none back.
    if (Aw <= Awd) {
        lambdaCFD = power(Awd - Aw, 2.0) * p[param::alambdaFD] * Cf;
        lambdaCRD = power(Awd - Aw, 2.0) * p[param::alambdaRD] * Cr;
        lambdaNFD = (1.0 - atauD) * lambdaCFD * Nf / Cf;
        lambdaNRD = lambdaCRD * Nr / Cr;
        tauND = atauD * lambdaCFD * Nf / Cf;
    }

    const double Cfo = p[param::Cfo], Cwo = p[param::Cwo], Cro = p[param::Cro];
    const double sigmaF = p[param::sigmaLambdaF], sigmaW = p[param::sigmaLambdaW], sigmaR = p[param::sigmaLambdaR];
    const double alambdaW = p[param::alambdaW], atau = p[param::atau];

    double& lambdaCFs = pv[process::lambdaCFs];
    // A driver value other than -1 is the flux itself, so 0 prescribes no litter. Each litter
    // driver is tested on its own, and drought litter is added to the carbon flux in either case.
    lambdaCFs = d[driver::DlambdaCF] != kComputedLitter
                    ? d[driver::DlambdaCF]
                    : overwinterFactor(Cf, Cfo, sigmaF) * (FFall * p[param::alambdaF] * Cf);
    double& lambdaCF = pv[process::lambdaCF];
    lambdaCF = lambdaCFs + lambdaCFD;
    // Sapwood and heartwood share the overwinter term of the whole wood, computed once.
    double woodOverwinter = 0.0;
    // With both wood fluxes prescribed the term is not needed, and skipping it avoids a fault from
    // a value that nothing would use.
    const bool woodLitterComputed = d[driver::DlambdaCSW] == kComputedLitter || d[driver::DlambdaCHW] == kComputedLitter;
    if (woodLitterComputed)
        woodOverwinter = overwinterFactor(Cw, Cwo, sigmaW);
    double& lambdaCSWs = pv[process::lambdaCSWs];
    lambdaCSWs = d[driver::DlambdaCSW] != kComputedLitter
                     ? d[driver::DlambdaCSW]
                     : woodOverwinter * (WFall * alambdaW * (Csw / Cw) * Cw);
    double& lambdaCSW = pv[process::lambdaCSW];
    lambdaCSW = lambdaCSWs;
    double& lambdaCHWs = pv[process::lambdaCHWs];
    lambdaCHWs = d[driver::DlambdaCHW] != kComputedLitter
                     ? d[driver::DlambdaCHW]
                     : woodOverwinter * (WFall * alambdaW * (Chw / Cw) * Cw);
    double& lambdaCHW = pv[process::lambdaCHW];
    lambdaCHW = lambdaCHWs;
    double& lambdaCRs = pv[process::lambdaCRs];
    lambdaCRs = d[driver::DlambdaCR] != kComputedLitter
                    ? d[driver::DlambdaCR]
                    : overwinterFactor(Cr, Cro, sigmaR) * (RFall * p[param::alambdaR] * Cr);
    double& lambdaCR = pv[process::lambdaCR];
    lambdaCR = lambdaCRs + lambdaCRD;

    double& lambdaNFs = pv[process::lambdaNFs];
    lambdaNFs = d[driver::DlambdaNF] != kComputedLitter ? d[driver::DlambdaNF] : (1.0 - atau) * lambdaCFs * Nf / Cf;
    double& lambdaNF = pv[process::lambdaNF];
    lambdaNF = lambdaNFs + lambdaNFD;
    double& lambdaNSWs = pv[process::lambdaNSWs];
    lambdaNSWs = d[driver::DlambdaNSW] != kComputedLitter ? d[driver::DlambdaNSW] : lambdaCSW * Nsw / Csw;
    double& lambdaNSW = pv[process::lambdaNSW];
    lambdaNSW = lambdaNSWs;
    double& lambdaNHWs = pv[process::lambdaNHWs];
    // Chw is a divisor in the computed form, so the empty pool is tested first. A prescribed
    // DlambdaNHW is therefore ignored while there is no heartwood.
    if (Chw == 0.0)
        lambdaNHWs = 0.0;
    else
        lambdaNHWs = d[driver::DlambdaNHW] != kComputedLitter ? d[driver::DlambdaNHW] : lambdaCHW * Nhw / Chw;
    double& lambdaNHW = pv[process::lambdaNHW];
    lambdaNHW = lambdaNHWs;
    double& lambdaNRs = pv[process::lambdaNRs];
    lambdaNRs = d[driver::DlambdaNR] != kComputedLitter ? d[driver::DlambdaNR] : lambdaCR * Nr / Cr;
    double& lambdaNR = pv[process::lambdaNR];
    lambdaNR = lambdaNRs + lambdaNRD;

    double& lambdaCW = pv[process::lambdaCW];
    lambdaCW = lambdaCSW + lambdaCHW;
    double& lambdaNW = pv[process::lambdaNW];
    lambdaNW = lambdaNSW + lambdaNHW;
    double& lambdaC = pv[process::lambdaC];
    lambdaC = lambdaCF + lambdaCW + lambdaCR;
    double& lambdaN = pv[process::lambdaN];
    lambdaN = lambdaNF + lambdaNW + lambdaNR;

    double& tauNlambda = pv[process::tauNlambda];
    // The share atau of the nitrogen in seasonal foliage litter goes back to Nl through tauN. It
    // leaves Nf as a separate term beside lambdaNF.
    tauNlambda = atau * lambdaCFs * Nf / Cf;
    double& tauN = pv[process::tauN];
    tauN = tauNlambda + tauND + tauNRf + tauNRsw + tauNRr;

    // ---- Soil organic matter ----
    double& FClambdaE = pv[process::FClambdaE];
    double& FClambdaS = pv[process::FClambdaS];
    const std::array<std::array<double, 2>, 4> litterStreams{{
        {lambdaCF, lambdaNF}, {lambdaCSW, lambdaNSW}, {lambdaCHW, lambdaNHW}, {lambdaCR, lambdaNR}}};
    // The sums start from the 0 of pv.fill. Litter without nitrogen sends 0.49 - 0.452 = 0.038 of
    // its carbon to FClambdaE and 0.79 to FClambdaS; nitrogen-rich litter approaches 0.49 and 0.4.
    // An empty stream is skipped because carbon is the divisor.
    for (const auto& [carbon, nitrogen] : litterStreams) {
        if (carbon == 0.0)
            continue;
        FClambdaE = FClambdaE + (0.49 - std::exp(-95.0 * nitrogen / carbon) * 0.452) * carbon;
        FClambdaS = FClambdaS + (std::exp(-155.0 * nitrogen / carbon) * 0.39 + 0.4) * carbon;
    }
    double& FClambdaI = pv[process::FClambdaI];
    // Taking the remainder closes the carbon balance: for litter without nitrogen it is 1 - 0.038
    // - 0.79 = 0.172 of the carbon.
    FClambdaI = lambdaC - FClambdaE - FClambdaS;
    double& FNlambdaA = pv[process::FNlambdaA];
    FNlambdaA = lambdaN;

    const double Awxiopt = p[param::Awxiopt], Jxib = p[param::Jxib];
    // Equals 1 at Aw = Awxiopt and falls on both sides; with sigmaXi 0 it reaches 0 at a distance
    // of Jxib. Further out it turns negative, which would make decomposition run backwards, so it
    // is cut off at 0.
    double xiW = 1.0 - (Aw - Awxiopt) * (Aw - Awxiopt) / (Jxib * Jxib * ((Aw - Awxiopt) * p[param::sigmaXi] + 1.0));
    if (xiW < 0.0)
        xiW = 0.0;
    double& rSm = pv[process::rSm];
    // Multiplies all the decomposition, immobilisation and nitrification rates below, so a value
    // of 0 halts them while litter still enters the soil pools.
    rSm = (step ? step->decompositionFactor : decompositionTemperatureFactor(p[param::Q10XI], Ts)) * xiW;

    const double qShopt = p[param::qShopt], aIE = p[param::aIE], aIH = p[param::aIH], aH = p[param::aH];
    double& FCSE = pv[process::FCSE];
    FCSE = rSm * p[param::aSE] * Cs;
    double& FCEI = pv[process::FCEI];
    FCEI = rSm * p[param::aEI] * Ce;
    double& FCIE = pv[process::FCIE];
    // The scarcer of carbon and nitrogen sets the rate: Ci 100, Na 5 and qShopt 10 count as 50.
    FCIE = std::min(rSm * aIE * Ci, rSm * aIE * Na * qShopt);
    double& FCIH = pv[process::FCIH];
    FCIH = std::min(rSm * aIH * Ci, rSm * aIH * Na * qShopt);
    double& RE = pv[process::RE];
    RE = (FCSE + FCEI + FCIE) * p[param::beta];
    double& RH = pv[process::RH];
    RH = rSm * aH * Ch;
    double& MNA = pv[process::MNA];
    MNA = rSm * p[param::aA] * Na;
    double& MNH = pv[process::MNH];
    MNH = rSm * aH * Nh; // humus nitrogen turns over at the humus respiration rate
    double& FNAH = pv[process::FNAH];
    // The limit inside FCIH keeps this at or below rSm * aIH * Na, so humus formation cannot ask
    // for more nitrogen than that.
    FNAH = FCIH / qShopt;

    double& INH4 = pv[process::INH4];
    double& INO3 = pv[process::INO3];
    // Mineral nitrogen is taken up only when Na falls short of what Ci needs: Ci 100, qShopt 10
    // and Na 6 leave a shortfall of 4. Otherwise both rates stay 0.
    if (Ci / qShopt > Na) {
        INH4 = rSm * p[param::VINH4max] * Nnh4aq * (Ci / qShopt - Na) / (p[param::kINH4] + Nnh4aq);
        INO3 = rSm * p[param::VINO3max] * Nno3aq * (Ci / qShopt - Na) / (p[param::kINO3] + Nno3aq);
    }
    double& Fntri = pv[process::Fntri];
    Fntri = rSm * p[param::aNtri] * Nnh4aq;
    double& Mn = pv[process::Mn];
    Mn = MNA + MNH;
    double& Inn = pv[process::Inn];
    Inn = INH4 + INO3;

    // ---- Totals, ratios and budgets ----
    double& CTP = pv[process::CTP];
    CTP = Cf + Csw + Chw + Cr + Cl;
    double& NTP = pv[process::NTP];
    NTP = Nf + Nsw + Nhw + Nr + Nl;
    double& CTS = pv[process::CTS];
    CTS = Cs + Ce + Ci + Ch;
    pv[process::CTSa] = Cs + Ce + Ci;
    double& NTS = pv[process::NTS];
    NTS = Na + Nh;
    pv[process::qTP] = CTP / NTP;
    pv[process::qTS] = CTS / NTS;
    double& NTI = pv[process::NTI];
    NTI = Nnh4 + Nno3;
    pv[process::CTE] = CTP + CTS;
    pv[process::NTE] = NTP + NTS + NTI;
    pv[process::qrs] = Cr / Cf;

    double& Rp = pv[process::Rp];
    Rp = RF + RW + RR + RUnfix;
    double& Rs = pv[process::Rs];
    Rs = RE + RH;
    double& NPPf = pv[process::NPPf];
    // The tissue values are charged only with respiration paid from the tissue itself. Growth and
    // labile respiration count in NPP alone, so the three need not add up to it.
    NPPf = Gcf - RfmetS;
    double& NPPw = pv[process::NPPw];
    NPPw = Gcsw - RwmetS;
    double& NPPr = pv[process::NPPr];
    NPPr = Gcr - RrmetS;
    double& NPP = pv[process::NPP];
    NPP = Ps - Rp;
    double& NEP = pv[process::NEP];
    NEP = NPP - Rs;
    double& Nmin = pv[process::Nmin];
    Nmin = Mn - Inn;
    pv[process::Pf] = 0.0;
    pv[process::Pw] = 0.0;
    pv[process::Pr] = 0.0;

    if (const int faults = raisedFaultFlags(pv.data()))
        return faults;

    // ---- Discrete step ----
    double& Pptr = pv[process::Pptr];
    double& Ppts = pv[process::Ppts];
    double& PptI = pv[process::PptI];
    double& Ms = pv[process::Ms];
    if (calcDiscrete) {
        const double DT = options.DiscreteTimeStep;
        // A null target makes the discrete step a dry run, which lets the fault searches repeat
        // its arithmetic without moving the states a second time.
        const auto setState = [discreteTarget](int index, double value) {
            if (discreteTarget)
                (*discreteTarget)[index].value = value;
        };
        DiscreteIncrements delta;
        delta.Jday = 1.0 * DT;
        // Sums start once jd reaches Jddstart, and only temperatures above 0 count: with DT 1, a
        // Ta of 12 adds 12 and a Ta of -3 adds nothing.
        if (jd >= p[param::Jddstart]) {
            delta.DDa = Ta > 0.0 ? Ta * DT : 0.0;
            delta.DDs = Ts > 0.0 ? Ts * DT : 0.0;
        }
        delta.Laieos = Laieos;
        // DDa is the sum on entry, without today's increment. In this period Laieos is taken anew
        // from LAI at each step; outside it the old value is carried over.
        if (DDa > p[param::DDfstop] && jd < Jdfs)
            delta.Laieos = LAI;

        // Senescence begins on the first day cold enough after the earliest start; a date
        // once set stays, and the hold selection does not apply to it.
        if (jd + delta.Jday >= p[param::JlambdaStart]) {
            // One row per tissue: where the date is stored, its value on entry and its temperature
            // limit. With Jday 250 and both time steps 1, jd is 251 and the date stored is 252.
            struct SenescenceDate {
                int index;
                double onEntry;
                double criticalTemperature;
            };
            const std::array<SenescenceDate, 3> dates{{{state::Jdfs, Jdfs, p[param::TacrF]},
                                                       {state::Jdws, Jdws, p[param::TacrW]},
                                                       {state::Jdrs, Jdrs, p[param::TacrR]}}};
            for (const SenescenceDate& date : dates)
                if (date.onEntry == kSenescenceNotBegun && Ta <= date.criticalTemperature)
                    setState(date.index, nint(jd + delta.Jday));
        }
        delta.DnT = Dn * DT;

        // Below Tas all precipitation is snow and none is intercepted. Otherwise interception is
        // capped by the rain, so a potential of 3 with 2 of rain gives 2 and Pptr - PptI cannot go
        // negative.
        if (Ta < p[param::Tas]) {
            Pptr = 0.0;
            Ppts = Ppt;
            PptI = 0.0;
        } else {
            Pptr = Ppt;
            Ppts = 0.0;
            PptI = p[param::bIsw] * Csw + p[param::bIf] * LAI;
            if (PptI > Pptr)
                PptI = Pptr;
        }

        const double rhot = p[param::rhot];
        // kPi * Hd / 24 is half the day length as an angle. At the equator with 12 hours the
        // bracket is 1 / pi and Ipot is about 37.4.
        const double Ipot = (std::sin(kPi * Hd / 24.0) * std::cos(latRad) / kPi
                             + std::sin(declin) * std::sin(latRad) * Hd / 24.0) * 117.5;
        // A day length of 0 makes Ipot 0, and the ratio would then divide by zero.
        const double fSun = Ipot != 0.0 ? (II / Ipot - 0.23) / 0.48 : 0.0;
        const double TaK = 273.15 + Ta;
        // The snow is taken as 2.5 degrees colder than the air but no warmer than 273.15: a Ta of
        // 1 gives 271.65. Both forms agree at Ta = 2.5.
        const double TsnowK = Ta > 2.5 ? 273.15 : TaK - 2.5;
        // The variable is reused in stages: a weight from fSun, then the exchange from the fourth
        // powers of both temperatures, then the balance with the II term. Each line reads the
        // previous value, so their order matters.
        double RnSnow = 0.9 * fSun + 0.1;
        RnSnow = (power(TaK, 4.0) * 0.76 - power(TsnowK, 4.0)) * RnSnow * (1.0 - rhot);
        RnSnow = (power(TaK, 4.0) - power(TsnowK, 4.0)) * rhot + RnSnow;
        RnSnow = std::exp((-p[param::gammat]) * rhot) * II * (1.0 - p[param::alphas]) + 4.9e-09 * RnSnow;

        // The radiation and temperature parts add up, limited by the snow on entry: a Ta of 3
        // alone gives 6, but a Ws of 4 lowers it to 4. Today's snowfall is not yet in Ws.
        Ms = 0.0;
        if (RnSnow > 0.0)
            Ms = 2.99 * RnSnow;
        if (Ta > 0.0)
            Ms = 2.0 * Ta + Ms;
        if (Ms > Ws)
            Ms = Ws;

        delta.Ws = (Ppts - Ms) * DT;
        // Melt leaves Ws and enters Wr. Intercepted rain reaches neither pool and is counted in
        // PptIT and QwT instead.
        delta.Wr = (Pptr - PptI + Ms) * DT;
        delta.PptT = Ppt * DT;
        delta.PptIT = PptI * DT;
        delta.QwT = delta.PptIT;
        if (const int faults = raisedFaultFlags(&delta))
            return faults;

        // Updates start from the values on entry, so a pool the clamping set to 0 is
        // overwritten from its unclamped value.
        const auto update = [&](int index, double newValue) {
            if (!in.hold[index])
                setState(index, newValue);
        };
        // Wr and QwT change in two ways: by these jumps, and through the derivatives that carry
        // ET, DR and Qg.
        update(state::Wr, Wr + delta.Wr);
        update(state::Ws, Ws + delta.Ws);
        update(state::Laieos, delta.Laieos);
        update(state::Jday, Jday + delta.Jday);
        update(state::DDa, DDa + delta.DDa);
        update(state::DDs, DDs + delta.DDs);
        update(state::PptT, s[state::PptT] + delta.PptT);
        update(state::PptIT, s[state::PptIT] + delta.PptIT);
        update(state::QwT, s[state::QwT] + delta.QwT);
        update(state::DnT, s[state::DnT] + delta.DnT);
    }

    // ---- Derivatives ----
    std::array<double, kStates + 1> dydt{};
    // Transfers between pools appear twice with opposite signs, as Gchw does in Csw and Chw.
    // Changing one side alone would break the mass balance.
    dydt[state::Cf] = Gcf - lambdaCF - RfmetS;
    dydt[state::Csw] = Gcsw - lambdaCSW - Gchw - RwmetS;
    dydt[state::Chw] = Gchw - lambdaCHW;
    dydt[state::Cr] = Gcr - lambdaCR - RrmetS;
    dydt[state::Nf] = Gnf - lambdaNF - tauNlambda - tauND - tauNRf;
    dydt[state::Nsw] = Gnsw - Gnhw - lambdaNSW - tauNRsw;
    dydt[state::Nhw] = Gnhw - lambdaNHW;
    dydt[state::Nr] = Gnr - lambdaNR - tauNRr;
    // Growth draws its own carbon and its respiration from here: a Gcf of 10 with rg 0.25 takes
    // 12.5 from Cl.
    dydt[state::Cl] = Ps - RFgr - RfmetL - RWgr - RwmetL - RRgr - RrmetL - RUnfix - Gcf - Gcsw - Gcr;
    dydt[state::Nl] = Uni + Unfix + tauN - Gnf - Gnsw - Gnr;
    dydt[state::Cs] = FClambdaS - FCSE;
    dydt[state::Ce] = FClambdaE + FCSE + FCIE - RE - FCEI;
    dydt[state::Ci] = FClambdaI + FCEI - FCIE - FCIH;
    dydt[state::Ch] = FCIH - RH;
    dydt[state::Na] = FNlambdaA + INH4 + INO3 - FNAH - MNA;
    dydt[state::Nh] = FNAH - MNH;
    dydt[state::Nnh4] = DNH4 + MNA + MNH - INH4 - UNH4 - Fntri - QNH4;
    dydt[state::Nno3] = DNO3 + Fntri - UNO3 - INO3 - QNO3;
    dydt[state::Wr] = -ET - DR;
    dydt[state::Wg] = DR - Qg;
    // qUnT trails qUn with a time constant of 365: a difference of 73 moves it by 0.2 per unit of
    // time.
    dydt[state::qUnT] = (qUn - qUnT) / 365.0;
    // From here on the states are running totals. Each derivative is the rate itself, and the
    // process equations above do not read these states.
    dydt[state::EtT] = ET;
    dydt[state::QgT] = Qg;
    dydt[state::QwT] = ET + Qg;
    dydt[state::PsT] = Ps;
    dydt[state::NPPT] = NPP;
    dydt[state::NPPFT] = NPPf;
    dydt[state::NPPWT] = NPPw;
    dydt[state::NPPRT] = NPPr;
    dydt[state::tauNT] = tauN;
    dydt[state::RPT] = Rp;
    dydt[state::RfT] = RF;
    dydt[state::RwT] = RW;
    dydt[state::RrT] = RR;
    dydt[state::lambdaCfT] = lambdaCF;
    dydt[state::lambdaCwT] = lambdaCW;
    dydt[state::lambdaCrT] = lambdaCR;
    dydt[state::lambdaNfT] = lambdaNF;
    dydt[state::lambdaNwT] = lambdaNW;
    dydt[state::lambdaNrT] = lambdaNR;
    dydt[state::lambdaCT] = lambdaC;
    dydt[state::lambdaNT] = lambdaN;
    dydt[state::RST] = Rs;
    dydt[state::NepT] = NEP;
    dydt[state::UNT] = pv[process::Un];
    dydt[state::UnfixT] = Unfix;
    dydt[state::MnT] = Mn;
    dydt[state::InnT] = Inn;
    dydt[state::NminT] = Nmin;
    dydt[state::QnT] = Qn;
    // Ws, Laieos, Jday, DDa, DDs, PptT, PptIT, DnT and the senescence dates change only in
    // the discrete step: their derivatives stay 0.

    const bool holdOption = options.HoldStatesConstant;
    // Needs both the option and the state's own flag. Only the derivative becomes 0; the process
    // values behind it stay as computed.
    for (int k = 1; k <= kStates; ++k)
        pv[k] = (holdOption && in.hold[k]) ? 0.0 : dydt[k];

    return raisedFaultFlags(pv.data());
}

// Carries the arguments through the void pointer of firstFault. It refers to the inputs without
// owning them, so it must not outlive them.
struct Evaluation {
    const EvaluationInputs& in;
    bool calcDiscrete;
};

// Repeats an evaluation that faulted, without touching any state, to find its first fault.
void repeatEvaluation(void* context)
{
    // scratch keeps the caller's process values untouched, and the null step has the step terms
    // computed in place, in equation order.
    const Evaluation& evaluation = *static_cast<const Evaluation*>(context);
    ProcessValues scratch;
    evaluate(evaluation.in, CurrentOptions, evaluation.calcDiscrete, nullptr, nullptr, scratch);
}

// " in the equation of <symbol> (<name>)" for the process where the evaluation's fault arose,
// found by repeating it; empty when it cannot be told. Kept out of line, away
// from the evaluations that raise nothing.
[[gnu::cold, gnu::noinline]] std::string faultingProcess(const EvaluationInputs& in, bool calcDiscrete)
{
    // Clearing before the run makes only its own faults count; clearing after it leaves no flag
    // raised while the message is built.
    TracedValues traced;
    clearFloatingPointFaults();
    evaluate(in, CurrentOptions, calcDiscrete, nullptr, nullptr, traced);
    clearFloatingPointFaults();
    const std::size_t k = traced.faultingProcess();
    return k == 0 ? std::string() : inCatalogueEntry("the equation of ", ProcessArray[k]);
}

// Throws the evaluation's first fault naming the process where it arose. The search costs an
// evaluation, and only a fault pays it.
void evaluateOrThrow(const EvaluationInputs& in, bool calcDiscrete, statearray* discreteTarget,
                     const StepTerms* step, ProcessValues& pv)
{
    // Flags left by earlier arithmetic would otherwise be taken for faults of this evaluation.
    clearFloatingPointFaults();
    if (const int faults = evaluate(in, CurrentOptions, calcDiscrete, discreteTarget, step, pv)) {
        Evaluation evaluation{in, calcDiscrete};
        const int fault = firstFault(faults, repeatEvaluation, &evaluation);
        throwFault(fault, faultingProcess(in, calcDiscrete));
    }
}

} // namespace

void processEquations(const drivearray& drivers, const paramarray& params, statearray& states,
                      processarray& processes, bool CalcDiscrete)
{
    EvaluationInputs in;
    for (int i = 1; i <= kStates; ++i) {
        in.states[i] = states[i].value;
        in.hold[i] = states[i].holdconstant;
    }
    gatherDriversAndParams(drivers, params, in);
    raiseIfAnyInputNotFinite(in);

    // The pools never go below 0 for later calls; this call still computes with the values passed in.
    for (int i = 1; i <= kLastClampedPool; ++i)
        if (states[i].value < 0.0)
            states[i].value = 0.0;

    ProcessValues pv;
    evaluateOrThrow(in, CalcDiscrete, &states, nullptr, pv);
    for (int i = 1; i <= kProcesses; ++i)
        processes[i].value = pv[i];
}

namespace {

// The terms are kept only when computing them raised no fault: a fault must come from the
// evaluation itself, in the order of its equations, so such a step computes them in place.
void prepareStepTerms(const EvaluationInputs& inputs, StepTerms& step)
{
    const auto& d = inputs.drivers;
    const auto& p = inputs.params;
    const double Ta = (d[driver::Tamax] + d[driver::Tamin]) / 2.0;
    const double Ts = d[driver::Ts];
    step.jday = StateArray[state::Jday].value;
    clearFloatingPointFaults();
    step.climate = climateTerms(d[driver::Tamax], d[driver::Tamin]);
    step.day = dayLengthTerms(step.jday + 1.0 * CurrentOptions.IntegratorTimeStep, p[param::Deltad]);
    step.airRespirationResponse = temperatureResponse(Ta, p[param::TRmax], p[param::TRopt], p[param::gammaR]);
    step.soilRespirationResponse = temperatureResponse(Ts, p[param::TRmax], p[param::TRopt], p[param::gammaR]);
    step.uptakeResponse = temperatureResponse(Ts, p[param::TUmax], p[param::TUopt], p[param::gammaU]);
    step.decompositionFactor = decompositionTemperatureFactor(p[param::Q10XI], Ts);
    step.valid = raisedFaultFlags(&step) == 0;
}

} // namespace

void prepareDerivatives(EvaluationInputs& inputs, StepTerms& step, const drivearray& drivers,
                        const paramarray& params)
{
    for (int i = 1; i <= kStates; ++i)
        inputs.hold[i] = StateArray[i].holdconstant;
    gatherDriversAndParams(drivers, params, inputs);
    if (!allFinite(inputs.drivers, kDrivers) || !allFinite(inputs.params, kParams)) {
        raiseIfAnyNotFinite(inputs.drivers, kDrivers, drivers, "the driver ");
        raiseIfAnyNotFinite(inputs.params, kParams, params, "the parameter ");
    }
    prepareStepTerms(inputs, step);
}

void derivatives(EvaluationInputs& inputs, const StepTerms& step, const StateVector& y, StateVector& dydt)
{
    for (int i = 1; i <= kStates; ++i)
        inputs.states[i] = y[i];
    raiseIfAnyStateNotFinite(inputs);
    // The day number comes from the states; it does not move within a step, but a caller may
    // pass any states.
    const bool stepTermsApply = step.valid && y[state::Jday] == step.jday;
    ProcessValues pv;
    evaluateOrThrow(inputs, false, nullptr, stepTermsApply ? &step : nullptr, pv);
    for (int i = 1; i <= kStates; ++i)
        dydt[i] = pv[i];
}

const EquationVersion equations{processEquations, prepareDerivatives, derivatives};

} // namespace kestrin::KESTRIN_VERSION_NAMESPACE
