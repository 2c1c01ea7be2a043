// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-data: a site's own data in and out: driver files from climate sources, measured-data
// files from tables, outputs as CSV and NetCDF, and the check of a driver file.
#include "engine/DriverCoverage.h"
#include "engine/ModelStartUp.h"
#include "exchange/DriverChecks.h"
#include "exchange/DriverImport.h"
#include "exchange/DriverRecords.h"
#include "exchange/MeasuredTable.h"
#include "exchange/MetSource.h"
#include "exchange/OutputExport.h"
#include "files/AtomicFile.h"
#include "exchange/SiteConversion.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "model/RunOptions.h"
#include "programs/DataCommandLine.h"
#include "programs/ProgramInformation.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace kestrin;

// Converts a site's files to and from the model's formats, one subcommand per call. main answers
// the information options, starts the model and hands the arguments after the subcommand to one of
// four functions, each of which parses them, reads its input, writes or reports, and returns the
// exit status. The functions refuse by throwing, and main turns what they throw into a message and
// status 2. Status 1 is kept for drivers that could be read but that the model cannot run on.
constexpr int kExitRefused = 2;
constexpr int kExitCannotRun = 1;
// Without --start-date the export's time counts from the first day of year 1.
constexpr CivilDate kDefaultExportStart{1, 1, 1};

int convertDrivers(const std::vector<std::string>& arguments)
{
    DriversCommand command = parseDriversCommand(arguments);
    DriverImportRequest request{command.sources, command.format, command.columns, command.options};
    // The CO2 supply is built only when one was named; otherwise the options keep what the parser
    // put there.
    if (!command.co2.empty())
        request.options.co2 = co2SupplyOf(command.co2);
    const DriverImport import = importDrivers(request);
    std::cout << import.report();
    // The report is already printed at this point, so the user sees what was found in the sources
    // even though the output file is not written.
    if (!import.writable()) {
        std::cerr << "Nothing written: the model cannot run on these drivers.\n";
        return kExitCannotRun;
    }
    writeDriverRecords(import.conversion.records, command.output);
    std::cout << import.conversion.records.size() << " days written to " << command.output << '\n';
    return 0;
}

int checkDrivers(const std::vector<std::string>& arguments)
{
    const CheckCommand command = parseCheckCommand(arguments);
    readFileText(command.driverFile); // refuses a missing file, or one of another kind, with the reason
    const std::vector<DriverRecord> records = readDriverRecords(command.driverFile);
    // The span below takes records.front(), which needs at least one record.
    if (records.empty())
        throw EFileError("The driver file holds no driver records.", command.driverFile);
    const DriverCheck check = checkDriverRecords(records);
    std::cout << describeDriverCheck(check);
    // Without a stop time the run is taken to end at the last record, so the note can then only
    // concern the start: records from day 5 to 365 are held against a run from 1 to 365.
    const double stop = command.stopTime.value_or(check.lastTime);
    // A run of the site starts on its first day, day 1.
    const DriverSpan span{records.front().time, check.lastTime};
    const std::string note = driverCoverageNote(span, 1, stop, TRunOptions{});
    // The cast drops a fraction for display: a stop of 365.5 is shown as 365, while the note was
    // worked out with 365.5.
    std::cout << (note.empty() ? "The drivers cover a run from 1 to " + std::to_string(static_cast<long>(stop)) + "."
                               : note)
              << '\n';
    // The coverage note does not change the status; it is the check of the records that decides
    // between 0 and 1.
    return check.stopsRun() ? kExitCannotRun : 0;
}

int convertMeasured(const std::vector<std::string>& arguments)
{
    const MeasuredCommand command = parseMeasuredCommand(arguments);
    MeasuredTableOptions options;
    options.startDate = command.startDate;
    options.leap = command.leap;
    options.treatment = command.treatment;
    options.columns = command.columns;
    // The table is read and converted in full before the output is written, so a table that is
    // refused leaves an existing output file as it was.
    const std::string text = readFileText(command.table);
    const MeasuredConversion measured = readMeasuredTable(text, command.table, options);
    writeFileAtomically(command.output, measuredDataText(measured, command.treatment));
    std::cout << measured.days.size() << " days of " << measured.states.size() << " states ("
              << (measured.longTable ? "a long table" : "a wide table") << ", day 1 is " << isoDate(command.startDate)
              << ") written to " << command.output << " for treatment " << command.treatment << '\n';
    return 0;
}

int exportOutput(const std::vector<std::string>& arguments)
{
    const ExportCommand command = parseExportCommand(arguments);
    // The ending is compared with case, and whatever else the parser lets through is written as
    // NetCDF. The start date matters to that branch alone.
    if (command.target.ends_with(".csv"))
        exportOutputCsv(command.outputFile, command.target);
    else
        exportOutputNetcdf(command.outputFile, command.target, command.startDate.value_or(kDefaultExportStart));
    std::cout << command.outputFile << " written to " << command.target << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        std::cerr << kestrin::kDataUsage;
        return kExitRefused;
    }
    // Passing 2 as the count shows the helper just the program name and this first argument. The
    // result is dereferenced unchecked, so the helper must answer each of the three spellings
    // tested here.
    if (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "--version")
        return *kestrin::answerInformationOption(2, argv, "ostrel-data", kestrin::kDataUsage);
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    kestrin::startModel();
    try {
        if (arguments[0] == "drivers")
            return convertDrivers(rest);
        if (arguments[0] == "check")
            return checkDrivers(rest);
        if (arguments[0] == "measured")
            return convertMeasured(rest);
        if (arguments[0] == "export")
            return exportOutput(rest);
        throw kestrin::UsageError("Unknown command \"" + arguments[0] + "\".");
    } catch (const kestrin::UsageError& error) {
        std::cerr << error.what() << "\n\n" << kestrin::kDataUsage;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
    }
    return kExitRefused;
}
