// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing the measurement errors and resolving each measurement's standard deviation.
#include "fitting/MeasurementError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace kestrin {

namespace {

// Turns texts such as STATE=SD into errors and resolves them, together with the measured series,
// into a standard deviation for each measurement. parseStateError checks one text by itself; the
// ErrorModel constructor checks the errors against the measured states and does the remaining work
// once. It leaves each series either a stored SD per measurement or an index into the fitted
// factors, so that sd() is a plain lookup, and it builds the lines that definition() joins.
std::string numberText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Quotes the whole text, not just the bad part: Cf=0 gives measurement error "Cf=0": the error
// must be above zero.
[[noreturn]] void refuse(std::string_view text, std::string_view why)
{
    throw std::invalid_argument("measurement error \"" + std::string(text) + "\": " + std::string(why));
}

// Divides by n - 1: the values 4, 6 and 8 have mean 6 and squares summing to 8, so the spread is
// sqrt(8 / 2) = 2. Fewer than two values give 0, which the constructor treats like equal values:
// no spread.
double sampleSpread(std::span<const double> values)
{
    if (values.size() < 2)
        return 0.0;
    double sum = 0.0;
    for (const double value : values)
        sum += value;
    const double mean = sum / static_cast<double>(values.size());
    double squares = 0.0;
    for (const double value : values)
        squares += (value - mean) * (value - mean);
    return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

} // namespace

// Splits at the first =, so the state cannot contain one. Cf=5% yields kind Percent with amount 5,
// not 0.05; the division by 100 comes where the percentage is applied.
StateError parseStateError(std::string_view text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0)
        refuse(text, "expected STATE=SD, STATE=PERCENT% or STATE=fit");
    StateError error;
    error.state = std::string(text.substr(0, equals));
    std::string_view amount = text.substr(equals + 1);
    if (amount == "fit") {
        error.kind = ErrorKind::Fitted;
        return error;
    }
    error.kind = ErrorKind::Given;
    if (!amount.empty() && amount.back() == '%') {
        error.kind = ErrorKind::Percent;
        amount.remove_suffix(1);
    }
    // The number must use up the whole amount: 5kg stops at the k and is refused, as is a lone %
    // sign, which leaves nothing to read.
    const auto result = std::from_chars(amount.data(), amount.data() + amount.size(), error.amount);
    if (amount.empty() || result.ec != std::errc() || result.ptr != amount.data() + amount.size())
        refuse(text, "expected a number after the =");
    // from_chars also reads nan and inf. The negated comparison refuses NaN along with zero and
    // negative numbers, and isfinite refuses infinity.
    if (!(error.amount > 0.0) || !std::isfinite(error.amount))
        refuse(text, "the error must be above zero");
    return error;
}

ErrorModel::ErrorModel(const std::vector<MeasuredSeries>& series, const std::vector<StateError>& errors,
                       ErrorKind otherwise)
{
    std::vector<std::string> states;
    for (const MeasuredSeries& s : series)
        if (std::find(states.begin(), states.end(), s.state) == states.end())
            states.push_back(s.state);
    // Both checks run before anything is resolved. An error for an unmeasured state would
    // otherwise have no effect, and of two for the same state the last would win unnoticed in the
    // loop below.
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (std::find(states.begin(), states.end(), errors[i].state) == states.end())
            throw std::invalid_argument("measurement error for " + errors[i].state + ", which no measurement has");
        for (std::size_t j = 0; j < i; ++j)
            if (errors[j].state == errors[i].state)
                throw std::invalid_argument("two measurement errors for " + errors[i].state);
    }

    // Entry i describes series[i], although the loop below fills the entries state by state.
    mSeries.resize(series.size());
    for (const std::string& state : states) {
        // Starts from the default kind; an error stated for this state replaces it whole.
        StateError error{state, otherwise, 0.0};
        for (const StateError& given : errors)
            if (given.state == state)
                error = given;

        std::vector<double> pooled;
        for (const MeasuredSeries& s : series)
            if (s.state == state)
                pooled.insert(pooled.end(), s.values.begin(), s.values.end());

        std::string line = "SD of " + state + ": ";
        if (error.kind == ErrorKind::Fitted) {
            // The mean of absolute values, so that measurements of opposite sign do not cancel. It
            // scales the prior: 100 and 300 give 200, hence a range from 2 to 200. A magnitude of
            // zero is refused because a log-uniform range needs bounds above zero; the negated
            // test also catches the NaN that a state without values gives.
            double magnitude = 0.0;
            for (const double value : pooled)
                magnitude += std::fabs(value);
            magnitude /= static_cast<double>(pooled.size());
            if (!(magnitude > 0.0))
                throw std::invalid_argument("the measurements of " + state +
                                            " are all zero: give its error instead of fitting it");
            // The state and its prior are pushed together, so index k means the same factor in
            // both vectors and in the errorFactors passed to sd() and sdAt().
            mFittedStates.push_back(state);
            mFittedPriors.push_back({"sd:" + state, PriorShape::LogUniform, 0.01 * magnitude, magnitude});
            line += "fitted as sd:" + state + ", log-uniform from " + numberText(0.01 * magnitude) + " to " +
                    numberText(magnitude);
        } else if (error.kind == ErrorKind::Given) {
            line += numberText(error.amount) + " (given)";
        } else if (error.kind == ErrorKind::Percent) {
            line += numberText(error.amount) + " % of each measured value";
        } else {
            line += "the standard deviation of the treatment's measurements";
        }

        const double pooledSpread = sampleSpread(pooled);
        std::string spreads;
        for (std::size_t i = 0; i < series.size(); ++i) {
            const MeasuredSeries& s = series[i];
            if (s.state != state)
                continue;
            SeriesError& target = mSeries[i];
            target.kind = error.kind;
            target.amount = error.amount;
            if (error.kind == ErrorKind::Fitted) {
                // The state was pushed last, so its factor is the last index, and all its series
                // share it. sds stays empty, because sd() reads the factor whenever the index is
                // not negative.
                target.factor = static_cast<int>(mFittedStates.size() - 1);
                continue;
            }
            target.sds.resize(s.values.size());
            for (std::size_t j = 0; j < s.values.size(); ++j) {
                if (error.kind == ErrorKind::Given) {
                    target.sds[j] = error.amount;
                } else if (error.kind == ErrorKind::Percent) {
                    // Takes the absolute value, so 5 % of -40 is an SD of 2. A measured zero would
                    // give an SD of 0, by which no difference can be divided, hence the refusal.
                    target.sds[j] = error.amount / 100.0 * std::fabs(s.values[j]);
                    if (!(target.sds[j] > 0.0))
                        throw std::invalid_argument("treatment " + s.treatment + " measures " + state + " as 0 on day " +
                                                    std::to_string(s.days[j]) + ": a percentage of it is no error");
                }
            }
            if (error.kind == ErrorKind::MeasuredSpread) {
                // One measurement, or equal ones, have no spread: the state's spread over every
                // treatment stands in.
                double spread = sampleSpread(s.values);
                if (!(spread > 0.0))
                    spread = pooledSpread;
                if (!(spread > 0.0))
                    throw std::invalid_argument("the measurements of " + state +
                                                " have no spread to weigh them by: give its error (" + state +
                                                "=SD or " + state + "=PERCENT%)");
                std::fill(target.sds.begin(), target.sds.end(), spread);
                // Kept beside the SDs for sdAt(), which returns amount for this kind and has no
                // measurement index to look one up by.
                target.amount = spread;
                spreads += (spreads.empty() ? " (" : ", ") + s.treatment + ": " + numberText(spread);
            }
        }
        // Closes the bracket opened by the first spread, giving an ending such as (A: 1.5, B: 2).
        // The other kinds leave spreads empty.
        if (!spreads.empty())
            line += spreads + ")";
        mDefinitionLines.push_back(line);
    }
}

// Unlike sd(), takes a percentage of the simulated value, since there need be no measurement at
// that point. The other kinds do not depend on the value.
double ErrorModel::sdAt(std::size_t series, double simulated, std::span<const double> errorFactors) const
{
    const SeriesError& error = mSeries[series];
    switch (error.kind) {
    case ErrorKind::Fitted:
        return errorFactors[static_cast<std::size_t>(error.factor)];
    case ErrorKind::Percent:
        return error.amount / 100.0 * std::fabs(simulated);
    case ErrorKind::Given:
    case ErrorKind::MeasuredSpread:
        break;
    }
    return error.amount;
}

std::string ErrorModel::definition() const
{
    std::string text;
    for (const std::string& line : mDefinitionLines)
        text += line + '\n';
    return text;
}

} // namespace kestrin
