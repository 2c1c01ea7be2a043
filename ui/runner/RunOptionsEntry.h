// SPDX-License-Identifier: GPL-3.0-or-later
// What the options dialog does with each typed entry, on the options record alone: which value
// an entry stores, which warning refuses or corrects it, and what the boxes and the main
// window's menu marks then show.
#pragma once

#include "engine/RunOptionEntry.h"
#include "model/RunOptions.h"

#include <QString>

#include <optional>
#include <string>

namespace kestrin {

// The texts of the dialog's boxes and the two menu marks, as the options say.
struct RunOptionsView {
    QString repeatPeriod;
    QString resetPeriod;
    QString steadyStateCriterion; // percent
    QString steadyStatePeriod;
    QString outputStep;
    QString outputOffset;
    QString integratorStep;
    QString discreteStep;
    bool outputMark = false;   // the output options differ from the defaults
    bool timeStepMark = false; // the time steps differ from the defaults
};

class RunOptionsEntry {
public:
    // The time steps are checked against a run from `startTime` to `stopTime`.
    RunOptionsEntry(TRunOptions& options, const TRunOptions& defaults, double startTime, double stopTime)
        : mOptions(options), mDefaults(defaults), mStartTime(startTime), mStopTime(stopTime)
    {
    }

    // Each entry returns the warning to show, if any. A period or criterion of "0" leaves the
    // option as it was; any other valid one switches its option on; an invalid one makes the
    // run a normal one.
    std::optional<std::string> enterRepeatPeriod(const QString& text);
    std::optional<std::string> enterResetPeriod(const QString& text);
    std::optional<std::string> enterSteadyStateCriterion(const QString& text);
    std::optional<std::string> enterSteadyStatePeriod(const QString& text);
    // An interval that fails its checks is stored corrected; one that is no number is not stored.
    std::optional<std::string> enterOutputStep(const QString& text);
    // An offset that is no whole number or lies after the stop time becomes the time step.
    std::optional<std::string> enterOutputOffset(const QString& text);
    // Stores an integrator time step and corrects the output interval when it no longer fits.
    // Throws EStepError for a step that is not a positive finite number, and changes nothing.
    std::optional<std::string> enterIntegratorStep(double step);
    // Stores a discrete step, corrected when it fails its checks.
    std::optional<std::string> enterDiscreteStep(double step);
    // The warning that the integrator time step does not divide the discrete one, if it does not.
    std::optional<std::string> stepsMismatch() const { return steps().stepsMismatch(); }

    RunOptionsView view() const;

private:
    std::optional<std::string> enterPeriod(const QString& text, std::int32_t& period, bool& option,
                                           const char* invalidMessage);

    RunOptionEntry steps() const { return RunOptionEntry(mOptions, mStartTime, mStopTime); }

    TRunOptions& mOptions;
    const TRunOptions& mDefaults;
    double mStartTime;
    double mStopTime;
};

} // namespace kestrin
