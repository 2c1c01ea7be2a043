// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a table of measurements into the calibrator's measured-data file.
#include "exchange/MeasuredTable.h"

#include "calibrator/MeasuredData.h"
#include "exchange/CsvLines.h"
#include "exchange/ModelUnits.h"
#include "exchange/UnitConversion.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "model/catalogue.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace kestrin {

namespace {

// Reads a CSV table of measurements into one record per day and writes such records as the
// calibrator's measured-data text. The header is settled first: it decides between a long layout,
// one value per row, and a wide one, one column per state. The rows then fill a map keyed by day,
// and only after the last row are the days compared with each other and put into one common order
// of states. States travel through all of this as numbers counted from 1, with 0 for a symbol the
// catalogue lacks.
int stateIndexOf(std::string_view symbol)
{
    for (std::size_t i = 0; i < kStateCatalogue.size(); ++i)
        if (kStateCatalogue[i].symbol == symbol)
            return static_cast<int>(i) + 1;
    return 0;
}

// Takes a number that stateIndexOf found. Its 0 for an unknown symbol would wrap to a huge
// unsigned position outside the catalogue, so callers refuse 0 before they get here.
const CatalogueEntry& stateEntry(int index)
{
    return kStateCatalogue[static_cast<std::size_t>(index - 1)];
}

// Without a unit text nothing is looked up and a default LinearConversion comes back. Otherwise
// the catalogue's unit is first put into its UDUNITS form, because a text such as "g C m-2 ground"
// names more than a unit.
LinearConversion toStateUnit(int state, std::string_view unit)
{
    if (unit.empty())
        return {};
    try {
        return unitConversion(unit, udunitsOfModelUnit(stateEntry(state).units));
    } catch (const std::runtime_error& error) {
        // unitConversion is given only the two unit texts, so the state they belong to is added to
        // the message here.
        throw std::runtime_error(std::string(error.what()) + ", the unit of " + stateEntry(state).symbol + " (\""
                                 + stateEntry(state).units + "\")");
    }
}

// Where a line's day comes from: a date column or a day column.
class DayColumn {
public:
    DayColumn(const std::vector<std::string_view>& header, const MeasuredTableOptions& options) : mOptions(options)
    {
        mDate = findColumn(header, "date");
        mDay = findColumn(header, "day");
        if (mDate < 0 && mDay < 0)
            throw std::runtime_error("The table has no column \"date\" (YYYY-MM-DD) or \"day\" (days of the run)");
    }
    // A date column wins when the header has both. The constructor has refused a header with
    // neither, so the result is a valid position.
    int column() const { return mDate >= 0 ? mDate : mDay; }

    long dayOf(const std::vector<std::string_view>& fields) const
    {
        const std::string_view field = fields[static_cast<std::size_t>(column())];
        if (mDate < 0) {
            const double day = parseNumber(field);
            // NaN fails the comparison with its own floor, and infinities fail the range. The
            // upper limit also keeps the cast below within a 32-bit long.
            if (day != std::floor(day) || day < 0 || day > 1e9)
                throw ParseError("A day of the run is a whole number of at least 0", field);
            return static_cast<long>(day);
        }
        const auto date = parseIsoDate(field);
        if (!date || field.size() != 10)
            throw ParseError("No date YYYY-MM-DD", field);
        const auto day = modelDayNumber(mOptions.startDate, *date, mOptions.leap);
        if (!day)
            throw ParseError("The day is the leap day the model's calendar leaves out ("
                                 + std::string(leapPolicyName(mOptions.leap)) + ")",
                             field);
        // The start date itself is day 1 and the day before it day 0, so anything below 1 lies
        // outside the run.
        if (*day < 1)
            throw ParseError("The date comes before --start-date " + isoDate(mOptions.startDate), field);
        return *day;
    }

private:
    // Held by reference: the options must outlive this object, which they do while it stays local
    // to readMeasuredTable.
    const MeasuredTableOptions& mOptions;
    int mDate = -1;
    int mDay = -1;
};

// One state column of a wide table: its position in a row, the state's number, and the conversion,
// worked out once from the header and then used for every row.
struct WideColumn {
    int index;
    int state;
    LinearConversion conversion;
};

} // namespace

MeasuredConversion readMeasuredTable(std::string_view text, std::string_view fileName, const MeasuredTableOptions& options)
{
    LineCursor lines(text);
    std::string_view line;
    std::vector<std::string_view> header;
    if (!lines.next(line))
        throw EFileError("The table is empty", fileName);
    splitCsvLine(line, header);
    const std::string headerText(line);
    auto refuseHeader = [&](const std::string& message) { throw EFileError(message, fileName, 1, 0, headerText); };

    MeasuredConversion result;
    // Optional so that it can be built inside the try below: its constructor throws on a header
    // without a day, and refuseHeader then adds the file and line.
    std::optional<DayColumn> dayColumn;
    int stateColumn = -1, valueColumn = -1, unitColumn = -1;
    std::vector<WideColumn> wide;
    try {
        dayColumn.emplace(header, options);
        // The first of these names that the header holds wins, in this order.
        for (const std::string_view name : {"state", "symbol", "variable"})
            if (stateColumn < 0)
                stateColumn = findColumn(header, name);
        valueColumn = findColumn(header, "value");
        unitColumn = std::max(findColumn(header, "unit"), findColumn(header, "units"));
        // Both columns are needed for the long layout; a header with only one of them is treated
        // as wide.
        result.longTable = stateColumn >= 0 && valueColumn >= 0;
        if (!result.longTable) {
            // Without mappings every column except the day's must be a state symbol, and its
            // values are taken as being in the catalogue's unit already.
            if (options.columns.empty()) {
                for (std::size_t c = 0; c < header.size(); ++c) {
                    if (static_cast<int>(c) == dayColumn->column())
                        continue;
                    const int state = stateIndexOf(header[c]);
                    if (state == 0)
                        throw std::runtime_error("The column \"" + std::string(header[c])
                                                 + "\" is no state symbol: name the columns with --column STATE=NAME");
                    wide.push_back({static_cast<int>(c), state, {}});
                }
            }
            // With mappings only the columns they name are read; further columns of the header are
            // ignored.
            for (const ColumnMapping& mapping : options.columns) {
                const int state = stateIndexOf(mapping.symbol);
                if (state == 0)
                    throw std::runtime_error("\"" + mapping.symbol + "\" is no state symbol of the model");
                const int column = findColumn(header, mapping.column);
                if (column < 0)
                    throw std::runtime_error("The header has no column \"" + mapping.column + "\"");
                wide.push_back({column, state, toStateUnit(state, mapping.unit)});
            }
            if (wide.empty())
                throw std::runtime_error("The table has no column of a state");
        }
    } catch (const std::runtime_error& error) {
        refuseHeader(error.what());
    }

    std::map<long, MeasuredDay> byDay;
    std::map<long, int> lineOfDay;
    std::vector<std::string_view> fields;
    std::map<std::pair<std::string, std::string>, std::pair<int, LinearConversion>> longStates;
    while (lines.next(line)) {
        // Rows of nothing but separators, such as ",,,", are skipped and not reported as bad days.
        if (line.find_first_not_of(" \t,") == std::string_view::npos)
            continue;
        splitCsvLine(line, fields);
        try {
            if (fields.size() < header.size() && !result.longTable)
                throw ParseError("The line has fewer fields than the header", line);
            // A long row may stop early if it reaches the furthest column in use. Columns not
            // found are -1 and do not raise the maximum: day 0, state 1, value 2 and no unit need
            // 3 fields.
            const std::size_t needed = static_cast<std::size_t>(std::max({dayColumn->column(), stateColumn, valueColumn, unitColumn})) + 1;
            if (fields.size() < needed)
                throw ParseError("The line has fewer fields than the header", line);
            const long day = dayColumn->dayOf(fields);
            // Makes the day's record even if all its values turn out to be missing; such empty
            // records are removed after the loop.
            MeasuredDay& measured = byDay[day];
            measured.day = day;
            // emplace leaves an existing entry alone, so a day spread over several rows keeps the
            // number of its first row for later messages.
            lineOfDay.emplace(day, lines.lineNumber());
            // Refuses a second value of the same state on the same day. Missing fields never get
            // here, so an empty cell followed by a real value for that day is accepted. Finiteness
            // is tested after the conversion.
            auto add = [&](int state, double value, std::string_view field) {
                for (const auto& [s, v] : measured.values)
                    if (s == state)
                        throw ParseError(std::string(stateEntry(state).symbol) + " is measured twice on day "
                                             + std::to_string(day),
                                         field);
                if (!std::isfinite(value))
                    throw ParseError("The value is not finite", field);
                measured.values.emplace_back(state, value);
            };
            if (result.longTable) {
                const std::string name(fields[static_cast<std::size_t>(stateColumn)]);
                const std::string unit = unitColumn >= 0 ? std::string(fields[static_cast<std::size_t>(unitColumn)]) : "";
                // Each pair of name and unit is resolved once and then reused, which saves a
                // catalogue search and a unit conversion for every further row.
                auto found = longStates.find({name, unit});
                if (found == longStates.end()) {
                    std::string symbol = name;
                    std::string mappedUnit;
                    for (const ColumnMapping& mapping : options.columns)
                        if (mapping.column == name) {
                            symbol = mapping.symbol;
                            mappedUnit = mapping.unit;
                        }
                    const int state = stateIndexOf(symbol);
                    if (state == 0)
                        throw ParseError("\"" + name + "\" is no state symbol of the model", name);
                    // A unit in the row goes before the mapping's unit, which only fills in when
                    // the row gives none.
                    found = longStates.emplace(std::pair{name, unit},
                                               std::pair{state, toStateUnit(state, unit.empty() ? mappedUnit : unit)})
                                .first;
                }
                // The state was resolved first, so an unknown name is refused even where its value
                // is missing.
                const std::string_view field = fields[static_cast<std::size_t>(valueColumn)];
                if (!isMissingField(field))
                    add(found->second.first, found->second.second(parseNumber(field)), field);
            } else {
                for (const WideColumn& c : wide) {
                    const std::string_view field = fields[static_cast<std::size_t>(c.index)];
                    if (!isMissingField(field))
                        add(c.state, c.conversion(parseNumber(field)), field);
                }
            }
        } catch (const std::runtime_error&) {
            rethrowNamingRow(fileName, lines.lineNumber(), line);
        }
    }

    // Must come before the days are compared: a day without values would seem to measure different
    // states from the others.
    std::erase_if(byDay, [](const auto& entry) { return entry.second.values.empty(); });
    if (byDay.empty())
        throw EFileError("The table holds no measurement", fileName);
    if (byDay.size() > static_cast<std::size_t>(maxresults - 1))
        throw EFileError("The table holds " + std::to_string(byDay.size()) + " days of measurements; the calibrator "
                             + "takes at most " + std::to_string(maxresults - 1) + " per treatment",
                         fileName);
    // The calibrator takes the number of states of every line from one line: each day must
    // list the same states.
    const MeasuredDay& first = byDay.begin()->second;
    // The earliest day, not the first row, sets the order of states. It is copied before any
    // sorting below, so it stays fixed.
    for (const auto& [state, value] : first.values)
        result.states.push_back(state);
    // Sorted copies make the comparison one of sets: a day listing states 3, 1 matches one listing
    // 1, 3.
    auto statesOf = [](const MeasuredDay& d) {
        std::vector<int> states;
        for (const auto& [state, value] : d.values)
            states.push_back(state);
        std::sort(states.begin(), states.end());
        return states;
    };
    const std::vector<int> firstStates = statesOf(first);
    for (auto& [day, measured] : byDay) {
        if (statesOf(measured) != firstStates) {
            std::string names;
            for (const auto& [state, value] : measured.values)
                names += (names.empty() ? "" : ", ") + std::string(stateEntry(state).symbol);
            std::string firstNames;
            for (const int state : result.states)
                firstNames += (firstNames.empty() ? "" : ", ") + std::string(stateEntry(state).symbol);
            throw EFileError("Day " + std::to_string(day) + " measures " + names + ", day "
                                 + std::to_string(first.day) + " " + firstNames
                                 + ": the calibrator needs the same states on every day (split the table)",
                             fileName, lineOfDay[day]);
        }
        // Every line in the order of the first.
        std::sort(measured.values.begin(), measured.values.end(), [&](const auto& a, const auto& b) {
            // Sorts by position in result.states. Each state is found there, since the sets were
            // just shown to be equal: with the order 3, 1 a day holding 1, 3 becomes 3, 1.
            return std::find(result.states.begin(), result.states.end(), a.first)
                 < std::find(result.states.begin(), result.states.end(), b.first);
        });
        result.days.push_back(measured);
    }
    return result;
}

// The heading repeats "State, Value" once per state, so two states give "Treatment, Day, State,
// Value, State, Value". The lines fit it only if each day holds as many values as there are
// states, which readMeasuredTable ensures.
std::string measuredDataText(const MeasuredConversion& measured, int treatment)
{
    std::string text = "Treatment, Day";
    for (std::size_t s = 0; s < measured.states.size(); ++s)
        text += ", State, Value";
    text += '\n';
    for (const MeasuredDay& day : measured.days) {
        text += std::to_string(treatment) + ", " + std::to_string(day.day);
        for (const auto& [state, value] : day.values)
            text += ", " + std::string(stateEntry(state).symbol) + ", " + G15(value).str();
        text += '\n';
    }
    return text;
}

} // namespace kestrin
