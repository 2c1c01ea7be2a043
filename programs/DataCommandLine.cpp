// SPDX-License-Identifier: GPL-3.0-or-later
// Reading ostrel-data's command lines.
#include "programs/DataCommandLine.h"

#include "files/FileText.h"
#include "programs/ArgumentReader.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace kestrin {

namespace {

using Setter = std::function<void(const std::string& option, const std::string& value)>;

// Arguments that are no option are the command's files, in order.
std::vector<std::string> readOptions(const std::vector<std::string>& arguments, const std::map<std::string, Setter>& valued)
{
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Only two leading dashes make an option, so "-x" is taken as a file name.
        if (!argument.starts_with("--")) {
            files.push_back(argument);
            continue;
        }
        // The whole argument must match a name in the table: "--from=2001" is unknown, and the
        // value has to be the next argument.
        const auto setter = valued.find(argument);
        if (setter == valued.end())
            throw UsageError("Unknown argument \"" + argument + "\".");
        if (i + 1 >= arguments.size())
            throw UsageError(argument + " needs a value.");
        // Advancing the index here consumes the value, so the loop does not see it as a file. A
        // setter runs each time its option appears: a repeated plain option keeps its last value,
        // while --column adds to its list.
        setter->second(argument, arguments[++i]);
    }
    return files;
}

// The end flag selects the other parser because a year alone is accepted, and it need not mean the
// same day at both ends of a range. Only --to sets the flag.
CivilDate dateOption(const std::string& option, const std::string& value, bool end = false)
{
    const auto date = end ? parseEndDate(value) : parseStartDate(value);
    if (!date)
        throw UsageError(option + ": \"" + value + "\" is no date YYYY-MM-DD or year YYYY.");
    return *date;
}

LeapPolicy leapOption(const std::string& option, const std::string& value)
{
    const auto policy = parseLeapPolicy(value);
    if (!policy)
        throw UsageError(option + ": \"" + value + "\" is neither drop-feb29 nor drop-dec31.");
    return *policy;
}

// The lower limit comes from the caller: 0 for --fill, 1 for --treatment.
int wholeNumber(const std::string& option, const std::string& value, int lowest)
{
    int number = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character it cannot use, so the end pointer must be checked as
    // well: "12x" would otherwise count as 12. It takes no leading space or plus sign, and a
    // number too large for an int comes back as an error code.
    if (value.empty() || result.ec != std::errc() || result.ptr != value.data() + value.size() || number < lowest)
        throw UsageError(option + ": \"" + value + "\" is no whole number of at least " + std::to_string(lowest) + ".");
    return number;
}

ColumnMapping columnOption(const std::string& option, const std::string& value)
{
    // The parser's own error does not know which option it came from, so it is rethrown as a
    // UsageError with the option's name in front and a full stop after it.
    try {
        return parseColumnMapping(value);
    } catch (const std::runtime_error& error) {
        throw UsageError(option + ": " + error.what() + ".");
    }
}

// Refuses none as well as several, which is what lets the callers take files.front() afterwards.
// The second argument completes the sentence "Name one ...".
void requireOne(const std::vector<std::string>& files, const char* what)
{
    if (files.size() != 1)
        throw UsageError(std::string("Name one ") + what + ".");
}

} // namespace

// The setters fill the command while readOptions runs, and the files it returns become the
// sources. Requirements are checked only after that, so options and files may come in any order.
// The --co2 text is stored unread; co2SupplyOf interprets it.
DriversCommand parseDriversCommand(const std::vector<std::string>& arguments)
{
    DriversCommand command;
    command.sources = readOptions(
        arguments,
        {{"--output", [&](const std::string&, const std::string& v) { command.output = v; }},
         {"--format",
          [&](const std::string& o, const std::string& v) {
              const auto format = parseSourceFormat(v);
              if (!format)
                  throw UsageError(o + ": \"" + v + "\" is none of auto, csv, daymet, fluxnet, netcdf.");
              command.format = *format;
          }},
         {"--column", [&](const std::string& o, const std::string& v) { command.columns.push_back(columnOption(o, v)); }},
         {"--from", [&](const std::string& o, const std::string& v) { command.options.from = dateOption(o, v); }},
         {"--to", [&](const std::string& o, const std::string& v) { command.options.to = dateOption(o, v, true); }},
         {"--co2", [&](const std::string&, const std::string& v) { command.co2 = v; }},
         {"--ndep",
          [&](const std::string& o, const std::string& v) {
              // Splits at the first comma, NH4 before it and NO3 after it: "0.4,0.6" gives 0.4 and
              // 0.6. Both parts go through parseNumber under the option's name.
              const std::size_t comma = v.find(',');
              if (comma == std::string::npos)
                  throw UsageError(o + ": give NH4,NO3 in g N m-2 yr-1, such as 0.4,0.4.");
              command.options.ndepPerYear = {{parseNumber(o, v.substr(0, comma)), parseNumber(o, v.substr(comma + 1))}};
          }},
         {"--leap", [&](const std::string& o, const std::string& v) { command.options.leap = leapOption(o, v); }},
         {"--fill", [&](const std::string& o, const std::string& v) { command.options.maxFillDays = wholeNumber(o, v, 0); }}});
    if (command.sources.empty())
        throw UsageError("Name at least one source file.");
    // An output that was never given and one given as an empty string are the same here, and both
    // are refused.
    if (command.output.empty())
        throw UsageError("Name the driver file to write with --output.");
    return command;
}

CheckCommand parseCheckCommand(const std::vector<std::string>& arguments)
{
    CheckCommand command;
    const auto files = readOptions(arguments, {{"--stop", [&](const std::string& o, const std::string& v) {
                                                    command.stopTime = parseNumber(o, v);
                                                    // The field was assigned on the line before, so it
                                                    // can be dereferenced. Without --stop it stays
                                                    // empty, which keeps "not given" apart from any
                                                    // time.
                                                    if (*command.stopTime <= 0)
                                                        throw UsageError(o + " must be above 0.");
                                                }}});
    requireOne(files, "driver file to check");
    command.driverFile = files.front();
    return command;
}

MeasuredCommand parseMeasuredCommand(const std::vector<std::string>& arguments)
{
    MeasuredCommand command;
    // The start date is a plain CivilDate with no empty state, so a flag records whether
    // --start-date was given.
    bool started = false;
    const auto files = readOptions(
        arguments,
        {{"--output", [&](const std::string&, const std::string& v) { command.output = v; }},
         {"--start-date",
          [&](const std::string& o, const std::string& v) {
              command.startDate = dateOption(o, v);
              started = true;
          }},
         {"--treatment", [&](const std::string& o, const std::string& v) { command.treatment = wholeNumber(o, v, 1); }},
         {"--column", [&](const std::string& o, const std::string& v) { command.columns.push_back(columnOption(o, v)); }},
         {"--leap", [&](const std::string& o, const std::string& v) { command.leap = leapOption(o, v); }}});
    requireOne(files, "table of measurements");
    command.table = files.front();
    if (command.output.empty())
        throw UsageError("Name the measured-data file to write with --output.");
    if (!started)
        throw UsageError("Give the run's first day with --start-date (its day 1).");
    // The upper half of the range check; wholeNumber has already refused values below 1. Without
    // the option the treatment stays 1.
    if (command.treatment > 8)
        throw UsageError("--treatment: treatments are numbered 1 to 8.");
    return command;
}

ExportCommand parseExportCommand(const std::vector<std::string>& arguments)
{
    ExportCommand command;
    const auto files = readOptions(
        arguments, {{"--output", [&](const std::string&, const std::string& v) { command.target = v; }},
                    {"--start-date", [&](const std::string& o, const std::string& v) { command.startDate = dateOption(o, v); }}});
    requireOne(files, "output file to export");
    command.outputFile = files.front();
    if (command.target.empty())
        throw UsageError("Name the file to write with --output (.csv or .nc).");
    // The comparison is exact, so "run.CSV" is refused. The start date may be left out here,
    // unlike for measured data.
    if (!command.target.ends_with(".csv") && !command.target.ends_with(".nc"))
        throw UsageError("--output: the file's name ends in .csv or .nc, which says what to write.");
    return command;
}

// Text that is a number from its first to its last character is a constant concentration; anything
// else is a file name. "420" gives 420 ppm, while "420ppm" is opened as a file. A file whose name
// is a bare number can be reached as "./420".
Co2Supply co2SupplyOf(const std::string& value)
{
    double ppm = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), ppm);
    if (!value.empty() && result.ec == std::errc() && result.ptr == value.data() + value.size()) {
        // from_chars also reads "inf" and "nan" as numbers, so they arrive here and have to be
        // refused along with 0 and negative values.
        if (!std::isfinite(ppm) || ppm <= 0)
            throw UsageError("--co2: \"" + value + "\" is no CO2 in ppm.");
        Co2Supply supply;
        supply.constantPpm = ppm;
        return supply;
    }
    return parseCo2Years(readFileText(value), value);
}

} // namespace kestrin
