// SPDX-License-Identifier: GPL-3.0-or-later
// Reading measures and finding the variables they take.
#include "ensemble/Measure.h"

#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "model/stypes.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace kestrin {

namespace {

// Turns the text of a measure into a Measure and ties its symbol to the model's global arrays.
// parseMeasure looks at the layout alone; checkMeasure then needs the started model, to find the
// symbol and hold the days against the run. checkedMeasures does both for a list and gives up at
// the first bad text. Symbols are sought among the states, then the drivers, then the processes,
// so the first match wins, and variableLabel and modelVariable must keep the same order to speak
// of the same variable.
constexpr std::array<std::pair<std::string_view, MeasureStatistic>, 5> kStatistics{{
    {"mean", MeasureStatistic::Mean},
    {"min", MeasureStatistic::Min},
    {"max", MeasureStatistic::Max},
    {"sum", MeasureStatistic::Sum},
    {"last", MeasureStatistic::Last},
}};

// Being noreturn, it lets parseDay end in its handler without a return value.
[[noreturn]] void refuse(std::string_view text, const std::string& why)
{
    throw std::invalid_argument("Measure \"" + std::string(text) + "\": " + why);
}

// Turns a ParseError into the std::invalid_argument that parseMeasure promises, quoting the whole
// measure and not just the day.
double parseDay(std::string_view measure, std::string_view day)
{
    try {
        return parseNumber(day);
    } catch (const ParseError&) {
        refuse(measure, "\"" + std::string(day) + "\" is not a day");
    }
}

} // namespace

Measure parseMeasure(std::string_view text)
{
    const std::string layout = "write SYMBOL@DAY or SYMBOL:STAT@A-B with STAT mean, min, max, sum or last";
    Measure measure;
    measure.text = std::string(text);
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0)
        refuse(text, layout);
    const std::string_view variable = text.substr(0, at);
    const std::string_view days = text.substr(at + 1);
    const std::size_t colon = variable.find(':');
    // Without a colon the count is npos, and substr then takes the whole variable.
    measure.symbol = std::string(variable.substr(0, colon));
    if (colon == std::string_view::npos) {
        // The statistic stays Value and the period shrinks to one day: "X@30" gives days 30 to 30.
        measure.firstDay = measure.lastDay = parseDay(text, days);
        return measure;
    }
    const std::string_view statistic = variable.substr(colon + 1);
    bool known = false;
    for (const auto& [name, value] : kStatistics)
        if (name == statistic) {
            measure.statistic = value;
            known = true;
        }
    if (!known)
        refuse(text, "unknown statistic \"" + std::string(statistic) + "\"; " + layout);
    // For "-5-10" the search from index 1 finds the dash at 2, giving -5 and 10; "-5--2" splits at
    // the same place into -5 and -2.
    const std::size_t dash = days.find('-', 1); // the first character may be a minus sign
    if (dash == std::string_view::npos)
        refuse(text, "a statistic needs a period of days A-B");
    measure.firstDay = parseDay(text, days.substr(0, dash));
    measure.lastDay = parseDay(text, days.substr(dash + 1));
    // Equal days pass: "X:mean@5-5" is a period of one day.
    if (measure.lastDay < measure.firstDay)
        refuse(text, "the period ends before it starts");
    return measure;
}

VariableLabel variableLabel(std::string_view symbol)
{
    for (int i = 1; i <= ModelDef.numstate; ++i)
        if (StateArray[i].symbol == symbol)
            return {StateArray[i].name, StateArray[i].units};
    for (int i = 1; i <= ModelDef.numdrive; ++i)
        if (DriverArray[i].symbol == symbol)
            return {DriverArray[i].name, DriverArray[i].units};
    // Process entries up to numstate are skipped: with 3 states and 10 processes, 4 to 10 are
    // searched. The arrays count from 1.
    for (int i = ModelDef.numstate + 1; i <= ModelDef.numprocess; ++i)
        if (ProcessArray[i].symbol == symbol)
            return {ProcessArray[i].name, ProcessArray[i].units};
    return {std::string(symbol), ""};
}

// The pointer leads into the live array, so a caller can look a symbol up once and read the
// current value at every output line.
const double* modelVariable(std::string_view symbol)
{
    for (int i = 1; i <= ModelDef.numstate; ++i)
        if (StateArray[i].symbol == symbol)
            return &StateArray[i].value;
    for (int i = 1; i <= ModelDef.numdrive; ++i)
        if (DriverArray[i].symbol == symbol)
            return &DriverArray[i].value;
    for (int i = ModelDef.numstate + 1; i <= ModelDef.numprocess; ++i)
        if (ProcessArray[i].symbol == symbol)
            return &ProcessArray[i].value;
    return nullptr;
}

void checkMeasure(const Measure& measure, double startDay, double stopDay)
{
    if (!modelVariable(measure.symbol))
        refuse(measure.text, "unknown symbol \"" + measure.symbol + "\"; a measure takes a state, driver or process");
    // Both ends of the run are allowed. As parseMeasure keeps firstDay at or below lastDay, these
    // two tests cover the whole period.
    if (measure.firstDay < startDay || measure.lastDay > stopDay)
        refuse(measure.text, "day outside the run (days " + G15(startDay).str() + " to " + G15(stopDay).str() + ")");
}

std::vector<Measure> checkedMeasures(const std::vector<std::string>& texts, double startDay, double stopDay)
{
    std::vector<Measure> measures;
    for (const std::string& text : texts) {
        measures.push_back(parseMeasure(text));
        checkMeasure(measures.back(), startDay, stopDay);
    }
    return measures;
}

} // namespace kestrin
