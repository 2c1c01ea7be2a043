// SPDX-License-Identifier: GPL-3.0-or-later
// What the options dialog does with each typed entry.
#include "ui/runner/RunOptionsEntry.h"

#include "model/stypes.h"
#include "ui/shared/NumberText.h"

#include <stdexcept>

namespace kestrin {

namespace {

// A period the user typed: a whole number of time units, at least 1. The text "0" is no
// entry at all (nothing is returned); anything else that is not such a period is refused.
std::optional<std::int32_t> periodFromText(const QString& text)
{
    // Only the exact text "0" is passed over; any other text has to parse as a whole number.
    if (text == "0")
        return std::nullopt;
    const std::int32_t period = wholeNumberFromText(text);
    // enterPeriod catches this and shows its own message, so this wording does not reach the user.
    if (period < 1)
        throw std::runtime_error("A period must be at least 1. ");
    return period;
}

// The dialog shows a correction's own warning.
std::optional<std::string> messageOf(const std::optional<OptionCorrection>& correction)
{
    if (!correction)
        return std::nullopt;
    return correction->message;
}

} // namespace

std::optional<std::string> RunOptionsEntry::enterPeriod(const QString& text, std::int32_t& period, bool& option,
                                                        const char* invalidMessage)
{
    // `period` and `option` refer to fields of mOptions, which lets the three period entries share
    // this code: "5" as repeat period stores 5 in RepeatDriverTime and sets RepeatDrivers. An
    // invalid text leaves both as they were and sets NormalRun; a valid one does not touch
    // NormalRun.
    try {
        if (const auto value = periodFromText(text)) {
            period = *value;
            option = true;
        }
    } catch (const std::runtime_error&) {
        mOptions.NormalRun = true;
        return invalidMessage;
    }
    return std::nullopt;
}

std::optional<std::string> RunOptionsEntry::enterRepeatPeriod(const QString& text)
{
    return enterPeriod(text, mOptions.RepeatDriverTime, mOptions.RepeatDrivers,
                       "Invalid driver repeat time. Run set to Normal run.");
}

std::optional<std::string> RunOptionsEntry::enterResetPeriod(const QString& text)
{
    return enterPeriod(text, mOptions.ResetStateTime, mOptions.ResetStates,
                       "Invalid state variable reset time. Run set to Normal run.");
}

std::optional<std::string> RunOptionsEntry::enterSteadyStatePeriod(const QString& text)
{
    return enterPeriod(text, mOptions.SteadyStateTime, mOptions.RunToSteadyState,
                       "Invalid steady state time. Run set to Normal run.");
}

std::optional<std::string> RunOptionsEntry::enterSteadyStateCriterion(const QString& text)
{
    try {
        if (text != "0") {
            // Typed in percent, stored as a fraction: "5" becomes 0.05. A text that is no number
            // throws before the assignment, so the old criterion is kept.
            mOptions.SteadyStateCriterion = numberFromText(text) / 100;
            mOptions.RunToSteadyState = true;
        }
    } catch (const std::runtime_error&) {
        mOptions.NormalRun = true;
        return "Invalid steady state criteria. Run set to Normal run.";
    }
    return std::nullopt;
}

std::optional<std::string> RunOptionsEntry::enterOutputStep(const QString& text)
{
    // An empty box counts as no entry, so it neither changes the interval nor warns.
    if (text.isEmpty())
        return std::nullopt;
    double step = 0;
    try {
        step = numberFromText(text);
    } catch (const std::runtime_error& error) {
        // Not a number: the interval stays as it was.
        return std::string("Invalid output time step. ") + error.what();
    }
    // The parsed number goes on to the checks, which may store a corrected interval; the warning
    // returned is then that correction's message.
    return messageOf(steps().enterOutputTimeStep(step));
}

std::optional<std::string> RunOptionsEntry::enterOutputOffset(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    double offset = 0;
    try {
        // Unlike the output step, an unreadable offset is not left alone: the handler stores the
        // integrator time step in its place and says so in the warning.
        offset = wholeNumberFromText(text);
    } catch (const std::runtime_error& error) {
        mOptions.OutputOffset = mOptions.IntegratorTimeStep;
        return std::string("Invalid output offset. ") + error.what() + "Output offset reset to simulation time step. ";
    }
    return messageOf(steps().enterOutputOffset(offset));
}

std::optional<std::string> RunOptionsEntry::enterIntegratorStep(double step)
{
    // The step arrives as a number, so there is no text to refuse here, and an exception from the
    // check passes to the caller.
    return messageOf(steps().enterIntegratorTimeStep(step));
}

std::optional<std::string> RunOptionsEntry::enterDiscreteStep(double step)
{
    return messageOf(steps().enterDiscreteTimeStep(step));
}

RunOptionsView RunOptionsEntry::view() const
{
    const TRunOptions& options = mOptions;
    const TRunOptions& defaults = mDefaults;
    RunOptionsView view;
    // A normal run shows the stored values in its disabled boxes; a special run shows each
    // option's value while it is on and the default while it is off.
    const bool normal = options.NormalRun;
    // With a special run on and RepeatDrivers off, the box shows the default period even if
    // another is stored; the stored one shows again once the option is on. The reset and steady
    // state periods follow the same rule.
    view.repeatPeriod = QString::number(normal || options.RepeatDrivers ? options.RepeatDriverTime : defaults.RepeatDriverTime);
    view.resetPeriod = QString::number(normal || options.ResetStates ? options.ResetStateTime : defaults.ResetStateTime);
    // In a special run the fraction is turned back into percent, undoing the division in
    // enterSteadyStateCriterion: 0.05 gives 5.
    view.steadyStateCriterion =
        normal ? g15Text(options.SteadyStateCriterion)
               : g15Text((options.RunToSteadyState ? options.SteadyStateCriterion : defaults.SteadyStateCriterion) * 100);
    view.steadyStatePeriod =
        QString::number(normal || options.RunToSteadyState ? options.SteadyStateTime : defaults.SteadyStateTime);

    view.outputStep = g15Text(options.OutputTimeStep);
    view.outputOffset = g15Text(options.OutputOffset);
    // End-of-run-only or append output sets the mark by itself, whatever the defaults say. The
    // step and offset are compared exactly, so the mark clears only when they equal the defaults
    // again.
    view.outputMark = options.OutputEndOfRunOnly || options.AppendOutput
                      || options.OutputTimeStep != defaults.OutputTimeStep
                      || options.OutputOffset != defaults.OutputOffset;
    view.integratorStep = g15Text(options.IntegratorTimeStep);
    view.discreteStep = g15Text(options.DiscreteTimeStep);
    view.timeStepMark = options.IntegratorTimeStep != defaults.IntegratorTimeStep
                        || options.DiscreteTimeStep != defaults.DiscreteTimeStep;
    return view;
}

} // namespace kestrin
