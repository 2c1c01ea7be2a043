// SPDX-License-Identifier: GPL-3.0-or-later
// Reading CF-NetCDF meteorology into the standard.
#include "exchange/NetcdfMetReader.h"

#include "exchange/ClassicNetcdfHeader.h"
#include "exchange/UnitConversion.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <limits>
#include <map>
#include <netcdf.h>
#include <stdexcept>
#include <vector>

namespace kestrin {

namespace {

// Reads daily or sub-daily CF-NetCDF meteorology of a single site into one record per day.
// NetcdfInput owns the open file and turns failed library calls into errors naming it.
// readNetcdfMet decodes the time axis first and assigns every step to a day; each quantity found
// is then reduced to a daily maximum, minimum or mean, converted to its standard unit and passed
// to a MetSeriesBuilder. The time axis has to come first because all variables share its
// assignment of steps to days.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Days of a 365-day year before each month, indexed by month - 1: March begins after 59 days.
constexpr int kCumulativeNoLeap[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Holds the library's handle for as long as the object lives. Copying is disabled because two
// owners would close the same handle.
class NetcdfInput {
public:
    explicit NetcdfInput(std::string name) : mName(std::move(name))
    {
        // Has to run before nc_open, which already parses the header. If either step throws, the
        // destructor does not run, so no unopened handle is closed.
        refuseDamagedHeader();
        const int status = nc_open(mName.c_str(), NC_NOWRITE, &mId);
        if (status != NC_NOERR)
            throw EFileError(std::string("Cannot read the NetCDF file: ") + nc_strerror(status), mName);
    }
    ~NetcdfInput() { nc_close(mId); }
    NetcdfInput(const NetcdfInput&) = delete;
    NetcdfInput& operator=(const NetcdfInput&) = delete;

    [[noreturn]] void refuse(const std::string& text) const { throw EFileError(text, mName); }
    void check(int status, const std::string& what) const
    {
        if (status != NC_NOERR)
            refuse(what + ": " + nc_strerror(status));
    }

    // The variable named so, or whose standard_name is; -1 for none.
    int find(const std::string& name) const
    {
        // An exact variable name goes first; otherwise the first variable in the file's order with
        // that standard_name is taken.
        int variable = -1;
        if (nc_inq_varid(mId, name.c_str(), &variable) == NC_NOERR)
            return variable;
        int count = 0;
        check(nc_inq_nvars(mId, &count), "Cannot list the variables");
        for (int v = 0; v < count; ++v)
            if (textAttribute(v, "standard_name") == name)
                return v;
        return -1;
    }

    std::string textAttribute(int variable, const char* attribute) const
    {
        nc_type type = NC_NAT;
        std::size_t length = 0;
        // An attribute that is absent or not of type NC_CHAR counts as empty, so callers need only
        // one test.
        if (nc_inq_att(mId, variable, attribute, &type, &length) != NC_NOERR || type != NC_CHAR)
            return {};
        std::string text(length, '\0');
        check(nc_get_att_text(mId, variable, attribute, text.data()), std::string("Cannot read ") + attribute);
        // Some writers store the terminating NUL as part of the text; left in, it would spoil
        // comparisons with names such as "standard".
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    }

    std::optional<double> numberAttribute(int variable, const char* attribute) const
    {
        std::size_t length = 0;
        nc_type type = NC_NAT;
        // Only a single number counts; text, arrays and absent attributes give nothing.
        if (nc_inq_att(mId, variable, attribute, &type, &length) != NC_NOERR || length != 1 || type == NC_CHAR)
            return std::nullopt;
        double value = 0;
        check(nc_get_att_double(mId, variable, attribute, &value), std::string("Cannot read ") + attribute);
        return value;
    }

    std::string name(int variable) const
    {
        char text[NC_MAX_NAME + 1] = {};
        check(nc_inq_varname(mId, variable, text), "Cannot read a variable's name");
        return text;
    }

    // The values of a variable over time, which must be its only dimension longer than 1.
    std::vector<double> series(int variable, int timeDimension, std::size_t times) const
    {
        int dimensions = 0;
        check(nc_inq_varndims(mId, variable, &dimensions), "Cannot read " + name(variable));
        // At least one element, so that a scalar variable still has a valid buffer; it is refused
        // below for having no time.
        std::vector<int> ids(static_cast<std::size_t>(std::max(dimensions, 1)));
        check(nc_inq_vardimid(mId, variable, ids.data()), "Cannot read " + name(variable));
        bool hasTime = false;
        // The product of all lengths other than time. A variable of time 365, lat 1, lon 1 gives 1
        // and passes; a grid of 2 by 3 gives 6 and is refused.
        std::size_t points = 1;
        for (int d = 0; d < dimensions; ++d) {
            std::size_t length = 0;
            check(nc_inq_dimlen(mId, ids[static_cast<std::size_t>(d)], &length), "Cannot read " + name(variable));
            if (ids[static_cast<std::size_t>(d)] == timeDimension)
                hasTime = true;
            else
                points *= length;
        }
        if (!hasTime)
            refuse("The variable " + name(variable) + " has no time dimension");
        if (points != 1)
            refuse("The variable " + name(variable) + " holds " + std::to_string(points)
                   + " points per time: give the file of a single site");
        // The library writes the whole variable into this buffer. Its length is right only because
        // the checks above leave time as the one dimension that counts.
        std::vector<double> values(times);
        check(nc_get_var_double(mId, variable, values.data()), "Cannot read " + name(variable));
        const auto fill = numberAttribute(variable, "_FillValue");
        const auto missing = numberAttribute(variable, "missing_value");
        // The fixed limit lies just below the library's default fill value for floats, about
        // 9.97e36, and so catches steps never written in a file without a _FillValue attribute.
        for (double& v : values)
            if ((fill && v == *fill) || (missing && v == *missing) || std::abs(v) >= 9.9e36)
                v = kNaN;
        return values;
    }

    int id() const { return mId; }
    const std::string& fileName() const { return mName; }

    // A classic file holds every step of its time variable, a double, in its bytes; no file
    // holds more than a century of minutes. A longer time is damage, refused before the
    // values are read into memory.
    void refuseImpossibleLength(std::size_t times) const
    {
        constexpr std::size_t kMostSteps = 100 * 366 * 1440;
        int format = 0;
        check(nc_inq_format(mId, &format), "Cannot read the file's format");
        std::error_code error;
        const auto size = std::filesystem::file_size(mName, error);
        // The size test is kept to the classic formats: HDF5-based files may be compressed and
        // hold more steps than their size suggests. It is also left out when the size cannot be
        // read.
        const bool classic = format == NC_FORMAT_CLASSIC || format == NC_FORMAT_64BIT_OFFSET || format == NC_FORMAT_CDF5;
        if (times > kMostSteps || (classic && !error && times > size / sizeof(double)))
            refuse("The NetCDF file is damaged: its dimension time claims " + std::to_string(times)
                   + " steps, more than the file holds");
    }

private:
    // The library trusts a classic header's counts; a damaged one is refused before it reads.
    void refuseDamagedHeader() const
    {
        // At most 16 MiB are read for the check; the buffer is then cut to the bytes actually
        // there.
        constexpr std::size_t kHeaderBytes = 16 << 20;
        std::ifstream file(mName, std::ios::binary);
        std::string head(kHeaderBytes, '\0');
        file.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(file.gcount()));
        std::error_code error;
        const auto size = std::filesystem::file_size(mName, error);
        if (const auto fault = classicHeaderFault(head, error ? head.size() : size))
            throw EFileError(*fault, mName);
    }

    std::string mName;
    int mId = -1;
};

// The time axis: "days since 2000-01-01 00:00:00" and its calendar.
struct TimeAxis {
    double secondsPerUnit = 86400;
    CivilDate base;
    // Seconds after midnight at which the axis starts; 06:30:00 gives 23400.
    double baseSecondOfDay = 0;
    bool noLeap = false;
};

// Moves `pos` past the number only on success; on failure both `pos` and `value` keep what they
// had.
bool readInt(std::string_view text, std::size_t& pos, int& value)
{
    const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    if (result.ec != std::errc())
        return false;
    pos = static_cast<std::size_t>(result.ptr - text.data());
    return true;
}

std::optional<TimeAxis> parseTimeUnits(std::string_view units)
{
    TimeAxis axis;
    const std::size_t since = units.find(" since ");
    if (since == std::string_view::npos)
        return std::nullopt;
    const std::string_view unit = units.substr(0, since);
    if (unit == "days" || unit == "day" || unit == "d")
        axis.secondsPerUnit = 86400;
    else if (unit == "hours" || unit == "hour" || unit == "h")
        axis.secondsPerUnit = 3600;
    else if (unit == "minutes" || unit == "minute")
        axis.secondsPerUnit = 60;
    else if (unit == "seconds" || unit == "second" || unit == "s")
        axis.secondsPerUnit = 1;
    else
        return std::nullopt;
    // Skips the seven characters of " since ".
    const std::string_view date = units.substr(since + 7);
    std::size_t pos = 0;
    int hour = 0, minute = 0, second = 0;
    // Each position is tested against the end before it is read, and the order of the conditions
    // matters because every step moves `pos`. Months and days need no leading zero.
    if (!readInt(date, pos, axis.base.year) || pos >= date.size() || date[pos++] != '-'
        || !readInt(date, pos, axis.base.month) || pos >= date.size() || date[pos++] != '-'
        || !readInt(date, pos, axis.base.day))
        return std::nullopt;
    // The time of day is optional; without one the axis starts at midnight.
    if (pos < date.size() && (date[pos] == ' ' || date[pos] == 'T')) {
        ++pos;
        if (readInt(date, pos, hour) && pos < date.size() && date[pos] == ':') {
            ++pos;
            readInt(date, pos, minute);
            if (pos < date.size() && date[pos] == ':') {
                ++pos;
                readInt(date, pos, second);
            }
        }
    }
    if (axis.base.month < 1 || axis.base.month > 12 || axis.base.day < 1 || axis.base.day > 31)
        return std::nullopt;
    axis.baseSecondOfDay = hour * 3600.0 + minute * 60.0 + second;
    return axis;
}

// Days since January 1 of year 0 with every year 365 days long: 2001-03-01 gives 2001 * 365 + 59 =
// 730424. noLeapDate is the inverse.
long noLeapDays(const CivilDate& date)
{
    return static_cast<long>(date.year) * 365 + kCumulativeNoLeap[date.month - 1] + date.day - 1;
}

CivilDate noLeapDate(long days)
{
    // Division rounding down, as plain integer division rounds towards zero: day -1 belongs to
    // year -1, where it is day 364, December 31.
    const long year = days >= 0 ? days / 365 : (days - 364) / 365;
    int inYear = static_cast<int>(days - year * 365);
    // Walks back from December to the last month that starts on or before the day; 59 stops at
    // March and gives its day 1.
    int month = 12;
    while (kCumulativeNoLeap[month - 1] > inYear)
        --month;
    return {static_cast<int>(year), month, inYear - kCumulativeNoLeap[month - 1] + 1};
}

std::optional<CivilDate> dateAt(const TimeAxis& axis, double value)
{
    const double seconds = value * axis.secondsPerUnit + axis.baseSecondOfDay;
    // The small addition, under a tenth of a millisecond, keeps a midnight that rounding left just
    // below a whole day from falling on the day before.
    const double days = std::floor(seconds / 86400 + 1e-9);
    // Tested before the cast, since converting NaN or a value too large for a long is undefined.
    if (!std::isfinite(days) || std::abs(days) > 1e7)
        return std::nullopt;
    const long offset = static_cast<long>(days);
    return axis.noLeap ? noLeapDate(noLeapDays(axis.base) + offset) : civilFromDays(daysFromCivil(axis.base) + offset);
}

// One way to obtain a quantity. With neither flag set the day's steps are averaged.
struct Wanted {
    MetQuantity quantity;
    std::vector<std::string> names;
    bool maximum = false; // the day's maximum of sub-daily values
    bool minimum = false;
};

} // namespace

MetSeries readNetcdfMet(const std::string& fileName)
{
    NetcdfInput file(fileName);
    const int timeVariable = file.find("time");
    if (timeVariable < 0)
        file.refuse("The NetCDF file has no variable time");
    int timeDimension = -1;
    file.check(nc_inq_dimid(file.id(), "time", &timeDimension), "The NetCDF file has no dimension time");
    std::size_t times = 0;
    file.check(nc_inq_dimlen(file.id(), timeDimension, &times), "Cannot read the dimension time");
    file.refuseImpossibleLength(times);

    const std::string units = file.textAttribute(timeVariable, "units");
    auto axis = parseTimeUnits(units);
    if (!axis)
        file.refuse("The variable time has units \"" + units + "\", not \"days since 2000-01-01\" or the like");
    std::string calendar = file.textAttribute(timeVariable, "calendar");
    // CF takes a time variable without a calendar attribute to be in the standard calendar.
    if (calendar.empty())
        calendar = "standard";
    if (calendar == "noleap" || calendar == "365_day")
        axis->noLeap = true;
    else if (calendar != "standard" && calendar != "gregorian" && calendar != "proleptic_gregorian")
        file.refuse("The variable time's calendar is \"" + calendar + "\": "
                    + (calendar == "360_day" ? "its 30-day months hold no real dates to turn into the model's days"
                                             : "only standard, gregorian, proleptic_gregorian, noleap and 365_day are read"));
    std::vector<double> timeValues(times);
    file.check(nc_get_var_double(file.id(), timeVariable, timeValues.data()), "Cannot read the variable time");

    // Order matters: a ready-made daily maximum or minimum is preferred, and the entries deriving
    // them from air_temperature are used only if that is absent.
    const std::vector<Wanted> wanted{
        {MetQuantity::TemperatureMax, {"air_temperature_max"}},
        {MetQuantity::TemperatureMin, {"air_temperature_min"}},
        {MetQuantity::TemperatureMax, {"air_temperature"}, true},
        {MetQuantity::TemperatureMin, {"air_temperature"}, false, true},
        {MetQuantity::Precipitation, {"precipitation_flux"}},
        {MetQuantity::Shortwave, {"surface_downwelling_shortwave_flux_in_air"}},
        {MetQuantity::Co2, {"mole_fraction_of_carbon_dioxide_in_air"}},
        {MetQuantity::SoilTemperature, {"soil_temperature"}},
    };

    // Each time's day, and the days in order.
    std::vector<long> dayOf(times);
    std::vector<CivilDate> days;
    for (std::size_t t = 0; t < times; ++t) {
        // Written as a negated comparison so that NaN is refused as well. Since times strictly
        // rise, the steps of one day are adjacent, and comparing with the last day is enough to
        // group them.
        if (t > 0 && !(timeValues[t] > timeValues[t - 1]))
            file.refuse("The variable time goes back or stands still at index " + std::to_string(t) + " ("
                        + G15(timeValues[t]).str() + " after " + G15(timeValues[t - 1]).str() + ")");
        const auto date = dateAt(*axis, timeValues[t]);
        if (!date)
            file.refuse("The variable time holds " + G15(timeValues[t]).str() + " at index " + std::to_string(t)
                        + ", no time of the calendar");
        if (days.empty() || !(*date == days.back()))
            days.push_back(*date);
        // The position in `days`, not a calendar day: eight six-hourly steps from midnight give 0,
        // 0, 0, 0, 1, 1, 1, 1.
        dayOf[t] = static_cast<long>(days.size() - 1);
    }

    MetSeriesBuilder builder(fileName, axis->noLeap);
    std::vector<std::array<double, kMetQuantities>> daily(days.size());
    for (auto& row : daily)
        row.fill(kNaN);
    std::array<bool, kMetQuantities> done{};
    for (const Wanted& w : wanted) {
        // An earlier entry has already supplied this quantity.
        if (done[index(w.quantity)])
            continue;
        const int variable = file.find(w.names.front());
        if (variable < 0)
            continue;
        const std::string variableName = file.name(variable);
        LinearConversion conversion;
        try {
            conversion = conversionToStandard(w.quantity, file.textAttribute(variable, "units"));
        } catch (const std::runtime_error& error) {
            file.refuse("The variable " + variableName + ": " + error.what());
        }
        const std::vector<double> values = file.series(variable, timeDimension, times);
        // Per day: the aggregate of its steps; a missing step makes the day's value missing.
        std::vector<double> sum(days.size(), 0);
        std::vector<long> steps(days.size(), 0);
        std::vector<bool> missing(days.size(), false);
        for (std::size_t t = 0; t < times; ++t) {
            const auto d = static_cast<std::size_t>(dayOf[t]);
            const double v = values[t];
            if (std::isnan(v)) {
                missing[d] = true;
                continue;
            }
            // The first valid step sets the value, so a maximum of negative numbers is not held up
            // by the initial 0.
            if (steps[d] == 0)
                sum[d] = v;
            else if (w.maximum)
                sum[d] = std::max(sum[d], v);
            else if (w.minimum)
                sum[d] = std::min(sum[d], v);
            else
                sum[d] += v;
            ++steps[d];
        }
        // Steps of 280, 282, 286 and 284 give a mean of 283 or a maximum of 286. If one of the
        // four is missing, the day stays NaN, because an aggregate of the rest could miss the
        // extreme or shift the mean.
        for (std::size_t d = 0; d < days.size(); ++d)
            if (!missing[d] && steps[d] > 0)
                daily[d][index(w.quantity)] =
                    conversion(w.maximum || w.minimum ? sum[d] : sum[d] / static_cast<double>(steps[d]));
        done[index(w.quantity)] = true;
        builder.provide(w.quantity);
        builder.takeColumn(std::string(metQuantityInfo(w.quantity).driverSymbol),
                           variableName + (w.maximum ? " (the day's maximum)" : w.minimum ? " (the day's minimum)" : ""),
                           file.textAttribute(variable, "units"));
    }
    for (std::size_t d = 0; d < days.size(); ++d) {
        try {
            // Days absent from the time axis are not added here; finish fills them in. An error
            // from the builder knows only the date, so the file's name is added below.
            builder.addDay(days[d]) = daily[d];
        } catch (const std::runtime_error& error) {
            file.refuse(std::string("The variable time: ") + error.what());
        }
    }
    builder.note("NetCDF time in the " + calendar + " calendar");
    return builder.finish();
}

} // namespace kestrin
