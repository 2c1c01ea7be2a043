// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the sources and converting them in one call.
#include "exchange/DriverImport.h"

#include "exchange/CsvLines.h"
#include "files/FileText.h"

#include <cstdio>
#include <fstream>

namespace kestrin {

namespace {

// Enough of a file to know its format: NetCDF's signature, or a table's first lines.
std::string fileHead(const std::string& fileName)
{
    std::fclose(openInputFile(fileName)); // refuses a missing file, or one that is no plain file, with the reason
    std::ifstream file(fileName, std::ios::binary);
    std::string head(64 * 1024, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    return head;
}

} // namespace

std::string DriverImport::report() const
{
    std::string text;
    for (const std::string& line : conversion.summary)
        text += line + '\n';
    return text + describeDriverCheck(conversion.check);
}

DriverImport importDrivers(const DriverImportRequest& request)
{
    DriverImport result;
    std::vector<MetSeries> sources;
    for (const std::string& source : request.sources) {
        result.formats.push_back(request.format == SourceFormat::Auto ? detectFileFormat(source) : request.format);
        sources.push_back(readMetSource(source, result.formats.back(), request.columns));
    }
    result.conversion = convertToDrivers(std::move(sources), request.options);
    return result;
}

SourceFormat detectFileFormat(const std::string& fileName)
{
    return detectSourceFormat(fileHead(fileName));
}

std::vector<std::string> tableColumns(const std::string& fileName)
{
    const std::string head = fileHead(fileName);
    if (detectSourceFormat(head) == SourceFormat::Netcdf)
        return {};
    LineCursor lines(head);
    std::string_view line;
    std::vector<std::string_view> fields;
    std::vector<std::string> names;
    if (lines.next(line)) {
        splitCsvLine(line, fields);
        names.assign(fields.begin(), fields.end());
    }
    return names;
}

} // namespace kestrin
