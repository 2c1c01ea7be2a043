// SPDX-License-Identifier: GPL-3.0-or-later
// The whole conversion of climate sources to driver records, as ostrel-data drivers and
// Ostrel's import dialog perform it, so that both give the same file.
#pragma once

#include "exchange/ColumnMapping.h"
#include "exchange/MetSource.h"
#include "exchange/SiteConversion.h"

#include <string>
#include <vector>

namespace kestrin {

struct DriverImportRequest {
    std::vector<std::string> sources;
    SourceFormat format = SourceFormat::Auto;
    std::vector<ColumnMapping> columns;
    ConversionOptions options;
};

struct DriverImport {
    std::vector<SourceFormat> formats; // of each source, as read
    DriverConversion conversion;

    // What was done and the check, as the terminal and the dialog show it.
    std::string report() const;
    // False when the check found values the model cannot run on: such records are not written.
    bool writable() const { return !conversion.check.stopsRun(); }
};

// Reads every source and converts them. Throws EFileError naming the file and where.
DriverImport importDrivers(const DriverImportRequest& request);

// The format of the file's contents, as Auto would take it. Throws EFileError.
SourceFormat detectFileFormat(const std::string& fileName);

// The first line of a table, split into its column names (for a dialog to offer); empty for a
// NetCDF file. Throws EFileError.
std::vector<std::string> tableColumns(const std::string& fileName);

} // namespace kestrin
