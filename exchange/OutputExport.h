// SPDX-License-Identifier: GPL-3.0-or-later
// An output file written for other tools: CSV for spreadsheets and pandas, CF-NetCDF for
// xarray, R's ncdf4 and Panoply.
#pragma once

#include "exchange/CivilDate.h"

#include <string>

namespace kestrin {

class OutputCells;

// The output's table as CSV: a line of symbols, one of names, one of units, then the records
// with every digit the output file holds. Throws EFileError.
void exportOutputCsv(const std::string& outputFile, const std::string& csvFile);

// The output as CF-NetCDF: time in days since `startDate` in the 365-day calendar, each column
// a variable named by its symbol, with units UDUNITS reads, its name as long_name and the
// model's own unit text as model_units. The file is written beside and renamed into place.
// Throws EFileError.
void exportOutputNetcdf(const OutputCells& cells, const std::string& netcdfFile, const CivilDate& startDate);
void exportOutputNetcdf(const std::string& outputFile, const std::string& netcdfFile, const CivilDate& startDate);

} // namespace kestrin
