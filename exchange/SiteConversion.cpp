// SPDX-License-Identifier: GPL-3.0-or-later
// The steps from the standard series to the model's driver records.
#include "exchange/SiteConversion.h"

#include "exchange/UnitConversion.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

namespace kestrin {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kModelYearDays = 365;

std::string sourceNames(const std::vector<MetSeries>& sources)
{
    std::string names;
    for (const MetSeries& s : sources)
        names += (names.empty() ? "" : ", ") + s.source;
    return names;
}

// The model's unit of each quantity, as UDUNITS reads it; a precipitation of 1 kg m-2 is 1 mm.
std::string_view modelUnit(MetQuantity q)
{
    // The switch has no default, so a compiler can warn when a quantity is added without a unit.
    switch (q) {
    case MetQuantity::TemperatureMax:
    case MetQuantity::TemperatureMin:
    case MetQuantity::SoilTemperature: return "degC";
    case MetQuantity::Precipitation: return "kg m-2 day-1";
    case MetQuantity::Shortwave: return "MJ m-2 day-1";
    case MetQuantity::Co2: return "ppm";
    case MetQuantity::Nh4Deposition:
    case MetQuantity::No3Deposition: return "g m-2 day-1";
    }
    return "";
}

int driverIndex(MetQuantity q)
{
    // Indexed by the position of the quantity in MetQuantity, so a reordering of that enum must be
    // carried over here. The slots 1 to 8 of DriverRecord::values each occur once;
    // convertToDrivers relies on 7 and 8 being NH4 and NO3 deposition.
    static constexpr int kIndex[kMetQuantities] = {2, 3, 5, 6, 1, 4, 7, 8};
    return kIndex[index(q)];
}

// One series over the days of all sources, the first source's value taken where several have one.
MetSeries mergeSources(std::vector<MetSeries>& sources, LeapPolicy policy)
{
    // A lone source is moved out as it stands: its notes get no source prefix, and days missing
    // from its dates are not added.
    if (sources.size() == 1)
        return std::move(sources.front());
    // rows is used as an ordered set of the days that at least one source holds, its mapped value
    // being unused. at[s] leads from a day to its row in source s; if a source repeats a day, its
    // later row counts.
    std::map<long, std::size_t> rows;
    std::vector<std::map<long, std::size_t>> at(sources.size());
    for (std::size_t s = 0; s < sources.size(); ++s)
        for (std::size_t d = 0; d < sources[s].dayCount(); ++d) {
            const long day = daysFromCivil(sources[s].dates[d]);
            at[s][day] = d;
            rows.emplace(day, 0);
        }
    MetSeries merged;
    merged.source = sourceNames(sources);
    merged.noLeap = true;
    if (rows.empty())
        return merged;
    // Walks every calendar day between the first and last, not just those held, so a hole between
    // sources becomes rows of NaN that fillGaps can see. Sources covering January 1 to 3 and
    // January 6 to 7 give seven rows, with the 4th and 5th empty.
    for (long day = rows.begin()->first; day <= rows.rbegin()->first; ++day) {
        const CivilDate date = civilFromDays(day);
        // In a leap year, February 29 and December 31 are the two days by which 365-day calendars
        // may differ, so their absence is no gap.
        const bool leapCandidate = isLeapYear(date.year) && ((date.month == 2 && date.day == 29) || (date.month == 12 && date.day == 31));
        if (leapCandidate && !rows.contains(day))
            continue; // the day the sources' 365-day years leave out
        // If one source leaves out February 29, 2004 and another December 31, 2004, their union
        // has 366 days. Both days are then in rows, and the one the policy names is skipped.
        if (leapCandidate && date == droppedDay(date.year, policy) && rows.contains(daysFromCivil({date.year, 2, 29}))
            && rows.contains(daysFromCivil({date.year, 12, 31})))
            continue; // sources of different calendars: the year keeps 365 days
        merged.dates.push_back(date);
    }
    for (auto& values : merged.values)
        values.assign(merged.dates.size(), kNaN);
    for (std::size_t s = 0; s < sources.size(); ++s) {
        // One source giving a quantity is enough for the merged series to count as having it; days
        // it does not cover stay NaN.
        for (std::size_t q = 0; q < kMetQuantities; ++q)
            merged.provided[q] = merged.provided[q] || sources[s].provided[q];
        for (const std::string& note : sources[s].notes)
            merged.notes.push_back(sources[s].source + ": " + note);
    }
    for (std::size_t d = 0; d < merged.dates.size(); ++d) {
        const long day = daysFromCivil(merged.dates[d]);
        for (std::size_t s = 0; s < sources.size(); ++s) {
            const auto found = at[s].find(day);
            if (found == at[s].end())
                continue;
            // Sources are visited in their given order and only a NaN is replaced, so the first
            // real value wins for each quantity and day separately. Where the first source has NaN
            // for precipitation and the second has 3, the day gets 3, while its other values still
            // come from the first.
            for (std::size_t q = 0; q < kMetQuantities; ++q)
                if (std::isnan(merged.values[q][d]))
                    merged.values[q][d] = sources[s].values[q][found->second];
        }
    }
    return merged;
}

void selectDays(MetSeries& series, const ConversionOptions& options, LeapPolicy policy)
{
    // Must come before front() and back() below, which need at least one day.
    if (series.dates.empty())
        throw EFileError("The sources hold no day", series.source);
    auto refuse = [&](const std::string& text) { throw EFileError(text, series.source); };
    // Taking the ends as first and last day relies on the dates being in ascending order.
    const long first = daysFromCivil(series.dates.front());
    const long last = daysFromCivil(series.dates.back());
    long from = first;
    long to = last;
    if (options.from) {
        // Checked apart from the range, because the left-out day can lie between the first and
        // last dates and would pass the tests below while matching no row.
        if (isLeapYear(options.from->year) && *options.from == droppedDay(options.from->year, policy))
            refuse("--from " + isoDate(*options.from) + " is the leap day the model's calendar leaves out ("
                   + std::string(leapPolicyName(policy)) + ")");
        from = daysFromCivil(*options.from);
        if (from < first)
            refuse("The sources begin on " + isoDate(series.dates.front()) + ", after --from "
                   + isoDate(*options.from));
    }
    if (options.to) {
        to = daysFromCivil(*options.to);
        // "--to 2004" of a source whose 365-day years leave out December 31 ends on December 30.
        const CivilDate& end = *options.to;
        // With a last day of December 30, 2004, a --to of December 31, 2004 is moved back by one
        // day. Any other day past the end is refused below.
        if (to == last + 1 && isLeapYear(end.year) && end.month == 12 && end.day == 31)
            to = last;
        if (to > last)
            refuse("The sources end on " + isoDate(series.dates.back()) + ", before --to " + isoDate(*options.to));
    }
    if (to < from)
        refuse("--to comes before --from");
    // Both ends are kept, so equal --from and --to select a single day.
    keepDays(series, [from, to](const CivilDate& date) {
        const long day = daysFromCivil(date);
        return day >= from && day <= to;
    });
}

std::string dayCount(std::size_t days)
{
    return std::to_string(days) + (days == 1 ? " day" : " days");
}

std::string listOfDates(const std::vector<CivilDate>& dates)
{
    // Eight dates are shown as the first six followed by " and 2 more", which keeps the summary
    // line short over long runs.
    constexpr std::size_t kShown = 6;
    std::string text;
    for (std::size_t i = 0; i < dates.size() && i < kShown; ++i)
        text += (i ? ", " : "") + isoDate(dates[i]);
    if (dates.size() > kShown)
        text += " and " + std::to_string(dates.size() - kShown) + " more";
    return text;
}

} // namespace

std::vector<double> soilTemperatureFromAir(const std::vector<double>& meanAir)
{
    std::vector<double> soil(meanAir.size());
    // The share of the distance to the day's air temperature that the soil covers in one day. With
    // a time constant of 15 days it is about 0.0645, so soil at 10 degrees under air at 20 warms
    // to about 10.645.
    const double weight = 1 - std::exp(-1 / kSoilTemperatureTimeConstantDays);
    // The first day has no predecessor and starts at its own air mean. Each later day builds on
    // the one before, so a single NaN would spread to the end of the series; gaps have to be
    // filled beforehand.
    for (std::size_t d = 0; d < meanAir.size(); ++d)
        soil[d] = d == 0 ? meanAir[0] : soil[d - 1] + (meanAir[d] - soil[d - 1]) * weight;
    return soil;
}

DriverConversion convertToDrivers(std::vector<MetSeries> sources, const ConversionOptions& options)
{
    DriverConversion result;
    // Each source is brought to the model's calendar before merging, so that mergeSources has only
    // the differences between 365-day years left to settle.
    for (MetSeries& source : sources)
        source = toModelCalendar(std::move(source), options.leap, result.droppedLeapDays);
    MetSeries series = mergeSources(sources, options.leap);
    selectDays(series, options, options.leap);
    // Leap days were collected over the full sources; those outside the selected days are taken
    // off the list so that the summary speaks of this run alone.
    std::erase_if(result.droppedLeapDays, [&](const CivilDate& d) {
        return daysFromCivil(d) < daysFromCivil(series.dates.front()) || daysFromCivil(d) > daysFromCivil(series.dates.back());
    });

    // These four have no substitute, unlike CO2 and N deposition, which options can supply, and
    // soil temperature, which is derived below.
    for (const MetQuantity q : {MetQuantity::TemperatureMax, MetQuantity::TemperatureMin, MetQuantity::Precipitation,
                                MetQuantity::Shortwave})
        if (!series.provided[index(q)])
            throw EFileError("The source gives no " + std::string(metQuantityInfo(q).cfName) + " (the driver "
                                 + std::string(metQuantityInfo(q).driverSymbol)
                                 + "), which the model cannot run without",
                             series.source);
    const bool co2Given = options.co2.given();
    if (co2Given)
        series.provided[index(MetQuantity::Co2)] = false; // replaced, so its gaps do not matter
    if (!co2Given && !series.provided[index(MetQuantity::Co2)])
        throw EFileError("The source gives no CO2 (mole_fraction_of_carbon_dioxide_in_air, the driver Ca): "
                         "give --co2 PPM, or --co2 FILE of yearly values",
                         series.source);
    // Tests whether the option is present, not its amount, so 0,0 counts as given and replaces the
    // deposition of the source.
    const bool ndepGiven = options.ndepPerYear.has_value();
    // The option replaces both forms together; without it the source must give both, as one alone
    // is refused.
    for (const MetQuantity q : {MetQuantity::Nh4Deposition, MetQuantity::No3Deposition})
        if (ndepGiven)
            series.provided[index(q)] = false;
        else if (!series.provided[index(q)])
            throw EFileError("The source gives no N deposition (the drivers DNH4 and DNO3): give --ndep NH4,NO3 in "
                             "g N m-2 yr-1 (0,0 for none)",
                             series.source);

    // Filling comes after the day selection and the replaced quantities, so gaps outside the run
    // or in unused series do not stop it. The catch adds the source name to the error.
    try {
        result.filled = fillGaps(series, options.maxFillDays);
    } catch (const std::runtime_error& error) {
        throw EFileError(error.what(), series.source);
    }

    const std::size_t n = series.dayCount();
    // Read after the filling, so the maximum and minimum used for the daily mean have had their
    // gaps handled.
    const bool soilFromAir = !series.provided[index(MetQuantity::SoilTemperature)];
    if (soilFromAir) {
        std::vector<double> meanAir(n);
        for (std::size_t d = 0; d < n; ++d)
            meanAir[d] = (series.of(MetQuantity::TemperatureMax)[d] + series.of(MetQuantity::TemperatureMin)[d]) / 2;
        series.of(MetQuantity::SoilTemperature) = soilTemperatureFromAir(meanAir);
    }
    // The series holds CO2 in mol mol-1, so ppm from the option is scaled down here and back up by
    // toModel: 400 ppm is stored as 0.0004 and written as 400. This lets given and source CO2
    // share one path.
    const double co2Scale = unitConversion("ppm", "mol mol-1").scale;
    // The value is looked up by calendar year, so yearly CO2 steps on January 1 even when the run
    // starts in mid-year.
    if (co2Given)
        for (std::size_t d = 0; d < n; ++d)
            series.of(MetQuantity::Co2)[d] = options.co2.ppmIn(series.dates[d].year) * co2Scale;

    // Conversions are found once per quantity and then applied to each day.
    std::array<LinearConversion, kMetQuantities> toModel;
    for (std::size_t q = 0; q < kMetQuantities; ++q)
        toModel[q] = unitConversion(metQuantityInfo(static_cast<MetQuantity>(q)).standardUnit,
                                    modelUnit(static_cast<MetQuantity>(q)));
    result.records.resize(n);
    result.dates = series.dates;
    for (std::size_t d = 0; d < n; ++d) {
        DriverRecord& record = result.records[d];
        // Model time counts from 1, so the row at index 0 is day 1.
        record.time = static_cast<double>(d + 1);
        for (std::size_t q = 0; q < kMetQuantities; ++q)
            record.values[static_cast<std::size_t>(driverIndex(static_cast<MetQuantity>(q)))] =
                toModel[q](series.values[q][d]);
        // Has to follow the loop above, which has already written slots 7 and 8 from the series.
        // The yearly amount is divided by 365: 3.65 g N m-2 yr-1 becomes 0.01 per day.
        if (ndepGiven) {
            record.values[7] = (*options.ndepPerYear)[0] / kModelYearDays;
            record.values[8] = (*options.ndepPerYear)[1] / kModelYearDays;
        }
        // Slots 9 to 16 are the eight litter drivers; -1 leaves the litter to the model.
        for (std::size_t litter = 9; litter <= 16; ++litter)
            record.values[litter] = -1;
    }
    // Rounding precedes the check so that the check and its yearly summaries see the rounded
    // values.
    roundAsWritten(result.records);
    result.check = checkDriverRecords(result.records);
    // year.year counts from 1, so model year 3 starts at index 730. A run from January 1, 2001
    // labels its years 2001, 2002 and so on; one from October 1, 2001 labels the first 2001-10-01.
    for (YearSummary& year : result.check.years) {
        // A model year is a calendar year when day 1 is a January 1; else it is named by its first day.
        const CivilDate& first = result.dates[static_cast<std::size_t>(year.year - 1) * 365];
        year.label = first.month == 1 && first.day == 1 ? std::to_string(first.year) : isoDate(first);
    }

    std::vector<std::string>& s = result.summary;
    s.push_back("Day 1 is " + isoDate(series.dates.front()) + "; the last day, " + std::to_string(n) + ", is "
                + isoDate(series.dates.back()) + " (years of 365 days)");
    if (!result.droppedLeapDays.empty())
        s.push_back("Leap days left out (" + std::string(leapPolicyName(options.leap))
                    + "): " + listOfDates(result.droppedLeapDays));
    for (const std::string& note : series.notes)
        s.push_back(note);
    // Lists just the quantities with filled days, by driver symbol; an empty text afterwards means
    // that nothing was filled.
    std::string filled;
    for (std::size_t q = 0; q < kMetQuantities; ++q)
        if (result.filled[q] > 0)
            filled += (filled.empty() ? "" : ", ") + std::string(metQuantityInfo(static_cast<MetQuantity>(q)).driverSymbol)
                    + " " + dayCount(result.filled[q]);
    s.push_back(filled.empty() ? "No gaps to fill"
                               : "Gaps filled linearly (at most " + dayCount(static_cast<std::size_t>(options.maxFillDays))
                                     + " long): " + filled);
    if (co2Given)
        s.push_back(options.co2.constantPpm
                        ? "CO2 (Ca): " + formatGeneral(*options.co2.constantPpm, 15).str() + " ppm on every day, as given"
                        : "CO2 (Ca): the yearly values of " + options.co2.fileName);
    if (soilFromAir)
        s.push_back("Soil temperature (Ts): the source has none; made from the daily mean air temperature through an "
                    "exponential filter with a 15-day time constant");
    if (ndepGiven)
        s.push_back("N deposition (DNH4, DNO3): " + formatGeneral((*options.ndepPerYear)[0], 15).str() + " and "
                    + formatGeneral((*options.ndepPerYear)[1], 15).str()
                    + " g N m-2 yr-1 as given, spread evenly over the 365 days of each year");
    s.push_back("Litter drivers (DlambdaCF to DlambdaNR): -1, litter computed by the model; soil NH4 and NO3 "
                "drivers (DNnh4, DNno3, read by no equation): 0");
    return result;
}

} // namespace kestrin
