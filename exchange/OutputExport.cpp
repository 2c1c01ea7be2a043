// SPDX-License-Identifier: GPL-3.0-or-later
// Writing outputs as CSV and CF-NetCDF.
#include "exchange/OutputExport.h"

#include "exchange/ModelUnits.h"
#include "files/AtomicFile.h"
#include "files/FileError.h"
#include "files/NetcdfWriter.h"
#include "files/OutputCells.h"
#include "files/OutputCsv.h"

#include <filesystem>
#include <netcdf.h>
#include <unistd.h>
#include <vector>

namespace kestrin {

namespace {

// The NetCDF file written under a scratch name of this process's own and renamed into place
// when whole; removed when it never gets there.
class NetcdfOutput {
public:
    // The scratch name extends the path linkTarget gives, so a target resolving to out.nc is
    // written by process 4711 as out.nc.tmp4711 and the later rename stays within one directory.
    // mTemp is declared before mWriter because the writer's initialiser reads it.
    explicit NetcdfOutput(const std::string& target)
        : mTarget(target), mTemp(linkTarget(target) + ".tmp" + std::to_string(getpid())), mWriter(mTemp, target)
    {
    }
    ~NetcdfOutput()
    {
        if (!mCommitted) {
            // The error-code overload of remove does not throw on a failed removal, which matters
            // because this destructor also runs while an exception unwinds.
            std::error_code ignored;
            std::filesystem::remove(mTemp, ignored);
        }
    }
    // A copy would share the scratch name, and its destructor could remove the file the other
    // still writes.
    NetcdfOutput(const NetcdfOutput&) = delete;
    NetcdfOutput& operator=(const NetcdfOutput&) = delete;

    const NetcdfWriter& writer() const { return mWriter; }
    void commit()
    {
        // Closing comes first because the library may hold data back until then; renaming earlier
        // could show readers a partial file. mCommitted is set after the rename succeeds, so a
        // failed rename still has the scratch file removed.
        mWriter.close();
        std::error_code error;
        std::filesystem::rename(mTemp, linkTarget(mTarget), error);
        if (error)
            throw EFileError("Cannot write NetCDF file: " + error.message(), mTarget);
        mCommitted = true;
    }

private:
    std::string mTarget;
    std::string mTemp;
    NetcdfWriter mWriter;
    bool mCommitted = false;
};

std::string trimmedName(const std::string& name)
{
    // Cuts trailing spaces alone; a name of nothing but spaces becomes empty.
    const std::size_t end = name.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

} // namespace

void exportOutputCsv(const std::string& outputFile, const std::string& csvFile)
{
    OutputCells cells;
    cells.load(outputFile);
    writeOutputCsv(cells, csvFile);
}

void exportOutputNetcdf(const OutputCells& cells, const std::string& netcdfFile, const CivilDate& startDate)
{
    NetcdfOutput output(netcdfFile);
    const NetcdfWriter& file = output.writer();
    const int nc = file.id();
    int timeDimension = 0;
    file.check(nc_def_dim(nc, "time", cells.recordCount(), &timeDimension));
    std::vector<int> variables(cells.columnCount());
    for (std::size_t c = 0; c < cells.columnCount(); ++c) {
        // Column 0 is named like its dimension, which makes it the coordinate variable that CF
        // readers look up.
        const std::string name = c == 0 ? "time" : cells.symbol(c);
        file.check(nc_def_var(nc, name.c_str(), NC_DOUBLE, 1, &timeDimension, &variables[c]));
        if (c == 0) {
            file.text(variables[c], "units", "days since " + isoDate(startDate) + " 00:00:00");
            file.text(variables[c], "calendar", "365_day");
            file.text(variables[c], "standard_name", "time");
            file.text(variables[c], "long_name", "time");
            file.text(variables[c], "axis", "T");
        } else {
            file.text(variables[c], "units", udunitsOfModelUnit(cells.units(c)));
            file.text(variables[c], "long_name", trimmedName(cells.name(c)));
        }
        file.text(variables[c], "model_units", cells.units(c));
    }
    file.text(NC_GLOBAL, "Conventions", "CF-1.8");
    file.text(NC_GLOBAL, "title", "Output of a run of the Kestrin Tovara model");
    file.text(NC_GLOBAL, "source", "Kestrin Tovara model 6.4.4.3");
    // Dimensions, variables and attributes are all defined above, since values are written in data
    // mode.
    file.check(nc_enddef(nc));
    // One buffer serves each column in turn, so memory grows with the records of one column and
    // not with the whole table.
    std::vector<double> column(cells.recordCount());
    for (std::size_t c = 0; c < cells.columnCount(); ++c) {
        for (std::size_t r = 0; r < column.size(); ++r)
            column[r] = cells.fileValue(r, c);
        file.check(nc_put_var_double(nc, variables[c], column.data()));
    }
    // Reached when no step above threw; otherwise the destructor drops the scratch file and an
    // older target stays as it was.
    output.commit();
}

void exportOutputNetcdf(const std::string& outputFile, const std::string& netcdfFile, const CivilDate& startDate)
{
    OutputCells cells;
    cells.load(outputFile);
    exportOutputNetcdf(cells, netcdfFile, startDate);
}

} // namespace kestrin
