// SPDX-License-Identifier: GPL-3.0-or-later
// What ostrel-data's command lines ask for: the command, its files and its options, read and
// refused before anything is read or written.
#pragma once

#include "exchange/ColumnMapping.h"
#include "exchange/MetSource.h"
#include "exchange/SiteConversion.h"
#include "programs/UsageError.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrin {

inline constexpr const char* kDataUsage =
    "Usage:\n"
    "  ostrel-data drivers SOURCE... --output FILE.drr [--format auto|csv|daymet|fluxnet|netcdf]\n"
    "              [--column DRIVER=NAME[:UNIT]]... [--from DATE] [--to DATE] [--co2 PPM|FILE]\n"
    "              [--ndep NH4,NO3] [--leap drop-feb29|drop-dec31] [--fill N]\n"
    "  ostrel-data measured TABLE.csv --output FILE.dat --start-date DATE [--treatment N]\n"
    "              [--column STATE=NAME[:UNIT]]... [--leap drop-feb29|drop-dec31]\n"
    "  ostrel-data check FILE.drr [--stop TIME]\n"
    "  ostrel-data export FILE.out --output FILE.nc|FILE.csv [--start-date DATE]\n";

struct DriversCommand {
    std::vector<std::string> sources;
    std::string output;
    SourceFormat format = SourceFormat::Auto;
    std::vector<ColumnMapping> columns;
    ConversionOptions options;
    std::string co2; // a number or a file, read once the command line is whole
};

struct CheckCommand {
    std::string driverFile;
    std::optional<double> stopTime;
};

struct MeasuredCommand {
    std::string table;
    std::string output;
    CivilDate startDate;
    int treatment = 1;
    std::vector<ColumnMapping> columns;
    LeapPolicy leap = LeapPolicy::DropFebruary29;
};

struct ExportCommand {
    std::string outputFile;
    std::string target;
    std::optional<CivilDate> startDate;
};

// The arguments after the command's name. Each throws UsageError naming what is wrong.
DriversCommand parseDriversCommand(const std::vector<std::string>& arguments);
CheckCommand parseCheckCommand(const std::vector<std::string>& arguments);
MeasuredCommand parseMeasuredCommand(const std::vector<std::string>& arguments);
ExportCommand parseExportCommand(const std::vector<std::string>& arguments);

// --co2's value: a number of ppm, or the name of a file of yearly values, read. Throws
// UsageError or EFileError.
Co2Supply co2SupplyOf(const std::string& value);

} // namespace kestrin
