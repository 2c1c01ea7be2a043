// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a climate source file of any of the known formats into the standard.
#pragma once

#include "exchange/ColumnMapping.h"
#include "exchange/MetSeries.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

enum class SourceFormat { Auto, Csv, Daymet, Fluxnet, Netcdf };

// "auto", "csv", "daymet", "fluxnet", "netcdf"; nothing for another text.
std::optional<SourceFormat> parseSourceFormat(std::string_view text);
std::string_view sourceFormatName(SourceFormat format);

// The format a file's text is in: NetCDF's signature, Daymet's or FLUXNET's header, or else
// any table.
SourceFormat detectSourceFormat(std::string_view text);

// Reads a source's text in the format (detected when Auto); a NetCDF file is read from its
// name. `columns` name the columns of a
// table, or the maximum and minimum temperature of a daily FLUXNET file. Throws EFileError.
MetSeries readMetText(std::string_view text, std::string_view fileName, SourceFormat format,
                      const std::vector<ColumnMapping>& columns);

// The file read whole, then as readMetText. Throws EFileError.
MetSeries readMetSource(const std::string& fileName, SourceFormat format, const std::vector<ColumnMapping>& columns);

} // namespace kestrin
