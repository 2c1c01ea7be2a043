// SPDX-License-Identifier: GPL-3.0-or-later
// Reading FLUXNET's tables into the standard, aggregating sub-daily steps to days.
#include "exchange/FluxnetReader.h"

#include "exchange/CsvLines.h"
#include "exchange/UnitConversion.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace kestrin {

namespace {

// Reads a FLUXNET table line by line and folds its steps into daily values. readFluxnet chooses
// the columns from the header; then each new date closes the day before it through closeDay,
// resets the columns with startDay, and lets addStep take in the values of each line. Daily files
// follow the same path with one step per day. The running value of a day lives in the FluxColumn
// objects, so a day must be closed before startDay clears them.
constexpr double kMissingMark = -9999;

// The order matters: readFluxnet uses the enumerator's number as an index into its kHow texts.
enum class Aggregate { Max, Min, Sum, Mean };

// One variable of the file and how its steps make the day's value.
struct FluxColumn {
    // The header name; the quality column is looked up as this name with _QC added.
    std::string name;
    MetQuantity quantity = MetQuantity::TemperatureMax;
    Aggregate aggregate = Aggregate::Mean;
    std::string unit; // of the day's value, before conversion to the standard
    // Stays -1 when the header lacks the column; such entries are removed before any line is read.
    int index = -1;
    // Stays -1 when the file has no quality column for this variable, and its flags are then not
    // counted.
    int qcIndex = -1;
    LinearConversion conversion;
    // The day being aggregated.
    double value = 0;
    // Set by a single missing step and kept until the next startDay, so one gap makes the whole
    // day's value missing.
    bool missing = false;
    // The whole file's quality flags: steps measured (QC 0) and steps gap-filled.
    long measured = 0;
    long filled = 0;
    double qcFractionSum = 0; // daily files: the fraction of good data of each day
    long qcDays = 0;
};

FluxColumn fluxColumn(std::string name, MetQuantity quantity, Aggregate aggregate, std::string unit)
{
    FluxColumn column;
    column.name = std::move(name);
    column.quantity = quantity;
    column.aggregate = aggregate;
    column.unit = std::move(unit);
    return column;
}

// The infinities make the first real step win whatever its sign. Starting a maximum at 0 would
// give 0 for a day whose temperatures all lie below freezing.
void startDay(FluxColumn& column)
{
    column.missing = false;
    column.value = column.aggregate == Aggregate::Max   ? -std::numeric_limits<double>::infinity()
                 : column.aggregate == Aggregate::Min ? std::numeric_limits<double>::infinity()
                                                      : 0.0;
}

void addStep(FluxColumn& column, double value)
{
    // The mark must not reach the aggregate: it would become the day's minimum or spoil its sum.
    // The value kept so far no longer matters, since dayValue returns NaN for this day.
    if (value == kMissingMark) {
        column.missing = true;
        return;
    }
    switch (column.aggregate) {
    case Aggregate::Max: column.value = std::max(column.value, value); break;
    case Aggregate::Min: column.value = std::min(column.value, value); break;
    case Aggregate::Sum:
    case Aggregate::Mean: column.value += value; break;
    }
}

// NaN marks a missing day, which is what fillGaps looks for. A mean is held as a sum until here:
// 48 half-hours adding up to 9600 W m-2 give 200 W m-2. The unit conversion comes last, since the
// column's unit is that of the day's value and not of a step.
double dayValue(const FluxColumn& column, int steps)
{
    if (column.missing)
        return std::numeric_limits<double>::quiet_NaN();
    const double value = column.aggregate == Aggregate::Mean ? column.value / steps : column.value;
    return column.conversion(value);
}

// Minutes since midnight of a TIMESTAMP_START (YYYYMMDDHHMM).
int minuteOfDay(std::string_view stamp)
{
    // The stamp must have at least 12 characters, which the callers check first. 201501011330
    // gives 13 * 60 + 30 = 810.
    int hours = 0;
    int minutes = 0;
    std::from_chars(stamp.data() + 8, stamp.data() + 10, hours);
    std::from_chars(stamp.data() + 10, stamp.data() + 12, minutes);
    return hours * 60 + minutes;
}

// Rounds to a tenth of a percent: 0.98765 becomes 988 / 10, shown as 98.8%.
std::string percent(double fraction)
{
    return formatGeneral(std::round(fraction * 1000) / 10, 4).str() + "%";
}

} // namespace

bool looksLikeFluxnet(std::string_view text)
{
    LineCursor lines(text);
    std::string_view line;
    std::vector<std::string_view> header;
    if (!lines.next(line))
        return false;
    splitCsvLine(line, header);
    return (findColumn(header, "TIMESTAMP_START") >= 0 || findColumn(header, "TIMESTAMP") >= 0)
        && findColumn(header, "TA_F") >= 0;
}

MetSeries readFluxnet(std::string_view text, std::string_view fileName, const FluxnetColumns& named)
{
    LineCursor lines(text);
    std::string_view line;
    std::vector<std::string_view> header;
    if (!lines.next(line))
        throw EFileError("The file is empty", fileName);
    splitCsvLine(line, header);
    const int startColumn = findColumn(header, "TIMESTAMP_START");
    const int endColumn = findColumn(header, "TIMESTAMP_END");
    // The absence of TIMESTAMP_START alone decides that the file is daily; the rest of the reading
    // branches on this.
    const bool daily = startColumn < 0;
    const int stampColumn = daily ? findColumn(header, "TIMESTAMP") : startColumn;
    const std::string headerText(line);
    auto refuseHeader = [&](const std::string& message) { throw EFileError(message, fileName, 1, 0, headerText); };
    if (stampColumn < 0)
        refuseHeader("A FLUXNET file starts with TIMESTAMP_START (half-hourly, hourly) or TIMESTAMP (daily)");

    std::vector<FluxColumn> columns;
    if (daily) {
        if (named.temperatureMax.empty() || named.temperatureMin.empty())
            refuseHeader("A daily FLUXNET file has the day's mean air temperature (TA_F) but no maximum and minimum: "
                         "convert the half-hourly or hourly file, or name the columns with --column Tamax=NAME "
                         "--column Tamin=NAME");
        columns.push_back(fluxColumn(named.temperatureMax, MetQuantity::TemperatureMax, Aggregate::Mean, "degC"));
        columns.push_back(fluxColumn(named.temperatureMin, MetQuantity::TemperatureMin, Aggregate::Mean, "degC"));
    } else {
        // TA_F is entered twice, as two independent columns, because one pass must yield both the
        // maximum and the minimum.
        columns.push_back(fluxColumn("TA_F", MetQuantity::TemperatureMax, Aggregate::Max, "degC"));
        columns.push_back(fluxColumn("TA_F", MetQuantity::TemperatureMin, Aggregate::Min, "degC"));
    }
    columns.push_back(fluxColumn("P_F", MetQuantity::Precipitation, Aggregate::Sum, "mm day-1"));
    columns.push_back(fluxColumn("SW_IN_F", MetQuantity::Shortwave, Aggregate::Mean, "W m-2"));
    columns.push_back(fluxColumn("CO2_F_MDS", MetQuantity::Co2, Aggregate::Mean, "umol mol-1"));
    columns.push_back(fluxColumn("TS_F_MDS_1", MetQuantity::SoilTemperature, Aggregate::Mean, "degC"));
    if (daily)
        for (FluxColumn& c : columns)
            c.aggregate = Aggregate::Mean; // one step per day: its own value

    MetSeriesBuilder builder(std::string(fileName), false);
    // The number of fields a line must have: the highest index used plus one. An absent
    // TIMESTAMP_END has index -1 and does not count, because the stamp column is known to exist by
    // now.
    std::size_t neededFields = static_cast<std::size_t>(std::max(stampColumn, endColumn)) + 1;
    for (FluxColumn& c : columns) {
        c.index = findColumn(header, c.name);
        if (c.index < 0) {
            // Leaving before builder.provide keeps the quantity from being declared as provided.
            // The other quantities are required, and their absence ends the reading.
            if (c.quantity == MetQuantity::Co2 || c.quantity == MetQuantity::SoilTemperature)
                continue; // the source lacks it; filled in a stated way later
            refuseHeader("The FLUXNET header has no column " + c.name);
        }
        c.qcIndex = findColumn(header, c.name + "_QC");
        c.conversion = conversionToStandard(c.quantity, c.unit);
        builder.provide(c.quantity);
        static constexpr const char* kHow[] = {" (the day's maximum)", " (the day's minimum)", " (the day's sum)",
                                               " (the day's mean)"};
        builder.takeColumn(std::string(metQuantityInfo(c.quantity).driverSymbol),
                           c.name + (daily ? "" : kHow[static_cast<int>(c.aggregate)]), c.unit);
        // An absent quality column has index -1 and so contributes 0 here.
        neededFields = std::max({neededFields, static_cast<std::size_t>(c.index) + 1,
                                 static_cast<std::size_t>(c.qcIndex + 1)});
    }
    // After this, each remaining index is valid and covered by neededFields, so the line loop can
    // use it without a check.
    std::erase_if(columns, [](const FluxColumn& c) { return c.index < 0; });

    std::vector<std::string_view> fields;
    // These values are right for daily files. In sub-daily files, stepsPerDay of 1 also means that
    // the step length is not known yet; the first data line sets it to 48 or 24.
    int stepMinutes = 24 * 60;
    int stepsPerDay = 1;
    int stepsSeen = 0;
    int firstStep = 0; // of the day being read: not 0 when the file starts after its midnight
    int dayStartLine = 0;
    std::string currentDay;
    bool anyDay = false;
    int daysCut = 0;
    // True until the first day has been closed; it lets that day start after midnight.
    bool pendingFirst = true;

    // Ends the day in currentDay, and does nothing before the first one. An incomplete day is
    // dropped if it is the first or the last. One in the middle is still added, so its date keeps
    // its place in the series, but it gets no values from the steps read.
    auto closeDay = [&](bool lastDay) {
        if (currentDay.empty())
            return;
        const auto date = parseIsoDate(currentDay);
        // Both conditions are needed. A half-hourly file starting at 0600 begins with stepsSeen at
        // 12 and still reaches 48 by midnight, so only firstStep shows that the morning is absent.
        const bool whole = stepsSeen == stepsPerDay && firstStep == 0;
        if (!whole && (pendingFirst || lastDay)) {
            ++daysCut; // a day the file starts or ends within
        } else {
            auto& values = builder.addDay(*date);
            if (whole)
                for (const FluxColumn& c : columns)
                    values[index(c.quantity)] = dayValue(c, stepsPerDay);
            anyDay = true;
        }
        pendingFirst = false;
    };

    while (lines.next(line)) {
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        splitCsvLine(line, fields, neededFields);
        std::string_view field;
        try {
            // Must come before the fields are indexed below, which relies on the line being long
            // enough.
            if (fields.size() < neededFields)
                throw ParseError("The line has fewer fields than the columns it needs", line);
            field = fields[static_cast<std::size_t>(stampColumn)];
            // The length check also protects minuteOfDay, which reads characters 8 to 11, and the
            // date check lets closeDay use the parsed date without testing it.
            if (field.size() != (daily ? 8u : 12u) || !parseIsoDate(field.substr(0, 8)))
                throw ParseError(daily ? "TIMESTAMP is no date YYYYMMDD" : "TIMESTAMP_START is no time YYYYMMDDHHMM",
                                 field);
            if (!daily && stepsPerDay == 1) {
                // The step length from the first line's start and end.
                const std::string_view end = endColumn >= 0 ? fields[static_cast<std::size_t>(endColumn)] : "";
                if (end.size() != 12 || !parseIsoDate(end.substr(0, 8)))
                    throw ParseError("TIMESTAMP_END is no time YYYYMMDDHHMM", end);
                // The day difference is needed for a step that ends at midnight: from 2330 to 0000
                // of the next day gives 1440 + 0 - 1410 = 30 minutes.
                const long days = daysFromCivil(*parseIsoDate(end.substr(0, 8)))
                                - daysFromCivil(*parseIsoDate(field.substr(0, 8)));
                stepMinutes = static_cast<int>(days * 1440 + minuteOfDay(end) - minuteOfDay(field));
                // Both lengths divide 1440 evenly, and refusing zero or less also protects the
                // divisions by stepMinutes.
                if (stepMinutes != 30 && stepMinutes != 60)
                    throw ParseError("FLUXNET steps are 30 or 60 minutes; this one is " + std::to_string(stepMinutes),
                                     line);
                stepsPerDay = 1440 / stepMinutes;
            }
            const std::string_view day = field.substr(0, 8);
            if (day != currentDay) {
                // Comparing text is enough, because YYYYMMDD sorts in date order. This also
                // catches a date that comes back after a later one.
                if (!currentDay.empty() && day < std::string_view(currentDay))
                    throw ParseError("The line's time comes before the line above", field);
                // Has to run before the lines below, since it reads currentDay, firstStep,
                // stepsSeen and the column values of the day that ended.
                closeDay(false);
                currentDay.assign(day);
                dayStartLine = lines.lineNumber();
                // Only the file's first day may begin late. For later days the 0 makes the step
                // check below demand a line at 0000.
                firstStep = daily || !pendingFirst ? 0 : minuteOfDay(field) / stepMinutes;
                stepsSeen = firstStep;
                for (FluxColumn& c : columns)
                    startDay(c);
            }
            // stepsSeen is the number of the step expected now. After 0000 and 0030 it is 2, so
            // the next stamp must be 0100; a repeated 0030 or a jump to 0130 is refused. A first
            // stamp off the grid, such as 0615, fails here too, as 12 * 30 is 360 and not 375.
            if (!daily && minuteOfDay(field) != stepsSeen * stepMinutes)
                throw ParseError("A step is missing or out of order before this one (each day has "
                                     + std::to_string(stepsPerDay) + " steps from 0000)",
                                 field);
            ++stepsSeen;
            for (FluxColumn& c : columns) {
                field = fields[static_cast<std::size_t>(c.index)];
                addStep(c, parseNumber(field));
                if (c.qcIndex < 0)
                    continue;
                field = fields[static_cast<std::size_t>(c.qcIndex)];
                const double qc = parseNumber(field);
                // A missing flag counts as neither measured nor filled, so it stays out of the
                // shares reported at the end.
                if (qc == kMissingMark)
                    continue;
                if (daily) {
                    // In daily files the flag is a fraction of good data, so it is averaged over
                    // the days instead of counted.
                    c.qcFractionSum += qc;
                    ++c.qcDays;
                } else if (qc == 0) {
                    ++c.measured;
                } else {
                    ++c.filled;
                }
            }
        } catch (const std::runtime_error&) {
            rethrowNamingRow(fileName, lines.lineNumber(), line);
        }
    }
    try {
        // No later line closes the last day, so it is closed here. An error is reported at the
        // line where that day began, since no line is being read any more.
        closeDay(true);
    } catch (const std::runtime_error& error) {
        throw EFileError(error.what(), fileName, dayStartLine);
    }
    // Reached, for example, when the file covers just part of a single day, which closeDay leaves
    // out.
    if (!anyDay)
        throw EFileError("The FLUXNET file holds no whole day", fileName);

    builder.note(daily ? "FLUXNET daily file" : "FLUXNET file of " + std::to_string(stepMinutes) + "-minute steps");
    if (daysCut > 0)
        builder.note(std::to_string(daysCut) + " day(s) cut by the file's start or end left out");
    for (const FluxColumn& c : columns) {
        if (c.quantity == MetQuantity::TemperatureMin && !daily)
            continue; // the same column as the maximum
        // The two conditions also guard the divisions: a column without usable flags gets no note.
        if (daily && c.qcDays > 0)
            builder.note(c.name + "_QC: " + percent(c.qcFractionSum / static_cast<double>(c.qcDays))
                         + " of the steps measured or filled well, on average over the days");
        else if (c.measured + c.filled > 0)
            builder.note(c.name + "_QC: " + percent(static_cast<double>(c.measured) / static_cast<double>(c.measured + c.filled))
                         + " of the steps measured, "
                         + percent(static_cast<double>(c.filled) / static_cast<double>(c.measured + c.filled))
                         + " gap-filled");
    }
    return builder.finish();
}

} // namespace kestrin
