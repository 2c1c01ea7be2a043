// SPDX-License-Identifier: GPL-3.0-or-later
// A NetCDF file being written, its statuses turned into the project's file error.
#include "files/NetcdfWriter.h"

#include "files/FileError.h"

#include <netcdf.h>
#include <vector>

namespace kestrin {

// Owns one NetCDF file from creation to close and passes library statuses through check, which
// throws with the reported name. The ids returned by dimension and define are what later calls
// refer to. Call close to learn whether closing succeeded, since the destructor drops that status.
NetcdfWriter::NetcdfWriter(std::string fileName, std::string reportedName)
    : mReportedName(reportedName.empty() ? fileName : std::move(reportedName))
{
    check(nc_create(fileName.c_str(), NC_CLOBBER | NC_NETCDF4 | NC_CLASSIC_MODEL, &mId));
    mOpen = true;
}

NetcdfWriter::~NetcdfWriter()
{
    if (mOpen)
        nc_close(mId);
}

void NetcdfWriter::check(int status) const
{
    if (status != NC_NOERR)
        throw EFileError(std::string("Cannot write NetCDF file: ") + nc_strerror(status), mReportedName);
}

void NetcdfWriter::text(int variable, const char* attribute, std::string_view value) const
{
    check(nc_put_att_text(mId, variable, attribute, value.size(), value.data()));
}

int NetcdfWriter::dimension(const std::string& name, std::size_t length) const
{
    int dimension = 0;
    check(nc_def_dim(mId, name.c_str(), length, &dimension));
    return dimension;
}

int NetcdfWriter::define(const std::string& name, int type, std::initializer_list<int> dimensions) const
{
    int variable = 0;
    const std::vector<int> dims(dimensions);
    // An empty dimension list gives a count of 0, which defines a scalar variable.
    check(nc_def_var(mId, name.c_str(), type, static_cast<int>(dims.size()), dims.data(), &variable));
    return variable;
}

void NetcdfWriter::close()
{
    // Cleared before the status is checked, so that the destructor does not close the same id
    // again when check throws.
    mOpen = false;
    check(nc_close(mId));
}

} // namespace kestrin
