// SPDX-License-Identifier: GPL-3.0-or-later
// One number an ensemble keeps from each member's run: a variable's value on one day's output
// line (`SYMBOL@DAY`), or a statistic over the lines from day A to day B (`SYMBOL:STAT@A-B`,
// STAT one of mean, min, max, sum, last).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

enum class MeasureStatistic { Value, Mean, Min, Max, Sum, Last };

struct Measure {
    std::string text;   // as the user wrote it, which names it in every file
    std::string symbol; // a state, driver or process symbol
    MeasureStatistic statistic = MeasureStatistic::Value;
    double firstDay = 0.0;
    double lastDay = 0.0;
};

// Throws std::invalid_argument with a message quoting the text for a measure that is not laid
// out as above, names an unknown statistic, or a period whose end comes before its start.
// The symbol is checked by modelVariable.
Measure parseMeasure(std::string_view text);

// The value in the model's global arrays that an output line shows for a state, driver or
// process symbol (the model must be started); nullptr for any other text.
const double* modelVariable(std::string_view symbol);

// A state's, driver's or process's name and units, for files and charts; the symbol itself and
// no units for any other text. The model must be started.
struct VariableLabel {
    std::string name;
    std::string units;
};
VariableLabel variableLabel(std::string_view symbol);

// Throws std::invalid_argument when the measure's symbol is unknown, or a day lies outside the
// run from `startDay` to `stopDay`.
void checkMeasure(const Measure& measure, double startDay, double stopDay);

// Each text parsed and checked as above, in order.
std::vector<Measure> checkedMeasures(const std::vector<std::string>& texts, double startDay, double stopDay);

} // namespace kestrin
