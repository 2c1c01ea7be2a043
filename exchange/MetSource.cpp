// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the reader of a climate source.
#include "exchange/MetSource.h"

#include "exchange/CsvClimateReader.h"
#include "exchange/DaymetReader.h"
#include "exchange/FluxnetReader.h"
#include "exchange/NetcdfMetReader.h"
#include "files/FileText.h"

#include <fstream>

namespace kestrin {

// Picks the reader for a climate source, from a format the caller names or from the content
// itself. readMetSource looks at the first bytes for NetCDF before it loads a file as text, and
// readMetText then hands the text to the matching reader. Format names are parsed by comparing
// with sourceFormatName, so both directions share one spelling.
std::optional<SourceFormat> parseSourceFormat(std::string_view text)
{
    for (const SourceFormat format :
         {SourceFormat::Auto, SourceFormat::Csv, SourceFormat::Daymet, SourceFormat::Fluxnet, SourceFormat::Netcdf})
        if (sourceFormatName(format) == text)
            return format;
    return std::nullopt;
}

std::string_view sourceFormatName(SourceFormat format)
{
    switch (format) {
    case SourceFormat::Auto: return "auto";
    case SourceFormat::Csv: return "csv";
    case SourceFormat::Daymet: return "daymet";
    case SourceFormat::Fluxnet: return "fluxnet";
    case SourceFormat::Netcdf: return "netcdf";
    }
    return "";
}

SourceFormat detectSourceFormat(std::string_view text)
{
    // The signatures of the classic NetCDF variants and of HDF5, which NetCDF-4 files are built
    // on. They are tested before the text headers, and a table is the answer when nothing else
    // fits.
    if (text.starts_with("CDF\x01") || text.starts_with("CDF\x02") || text.starts_with("CDF\x05")
        || text.starts_with("\x89HDF\r\n\x1a\n"))
        return SourceFormat::Netcdf;
    if (looksLikeFluxnet(text))
        return SourceFormat::Fluxnet;
    if (looksLikeDaymet(text))
        return SourceFormat::Daymet;
    return SourceFormat::Csv;
}

MetSeries readMetText(std::string_view text, std::string_view fileName, SourceFormat format,
                      const std::vector<ColumnMapping>& columns)
{
    if (format == SourceFormat::Auto)
        format = detectSourceFormat(text);
    switch (format) {
    case SourceFormat::Daymet: return readDaymet(text, fileName);
    case SourceFormat::Fluxnet: {
        // Only the mappings for Tamax and Tamin reach this reader; a later mapping of the same
        // symbol replaces an earlier one.
        FluxnetColumns named;
        for (const ColumnMapping& c : columns) {
            if (c.symbol == "Tamax")
                named.temperatureMax = c.column;
            if (c.symbol == "Tamin")
                named.temperatureMin = c.column;
        }
        return readFluxnet(text, fileName, named);
    }
    case SourceFormat::Netcdf: return readNetcdfMet(std::string(fileName));
    // Auto was resolved above and detection never returns it; the label only completes the switch.
    case SourceFormat::Auto:
    case SourceFormat::Csv: break;
    }
    return readCsvClimate(text, fileName, columns);
}

namespace {

// The file's first bytes, enough for NetCDF's signature: a NetCDF file is no text to read whole.
bool isNetcdfFile(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    char head[8] = {};
    file.read(head, sizeof head);
    // Eight bytes cover the longest signature. gcount limits the view to what was read, so a short
    // or unopened file is not compared on padding.
    return detectSourceFormat(std::string_view(head, static_cast<std::size_t>(file.gcount()))) == SourceFormat::Netcdf;
}

} // namespace

MetSeries readMetSource(const std::string& fileName, SourceFormat format, const std::vector<ColumnMapping>& columns)
{
    if (format == SourceFormat::Netcdf || (format == SourceFormat::Auto && isNetcdfFile(fileName)))
        return readNetcdfMet(fileName);
    const std::string text = readFileText(fileName);
    return readMetText(text, fileName, format, columns);
}

} // namespace kestrin
