// Writing an ensemble's series as CF NetCDF.
#include "ensemble/EnsembleNetcdf.h"

#include "ensemble/Measure.h"
#include "ensemble/MemberResult.h"
#include "files/FileError.h"
#include "model/stypes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <netcdf.h>
#include <vector>

namespace kestrin {

namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// Turns a NetCDF status into the file error every writer throws.
class NetcdfFile {
public:
    explicit NetcdfFile(std::string name) : mName(std::move(name))
    {
        check(nc_create(mName.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &mId));
        mOpen = true;
    }
    ~NetcdfFile()
    {
        if (mOpen)
            nc_close(mId);
    }
    NetcdfFile(const NetcdfFile&) = delete;
    NetcdfFile& operator=(const NetcdfFile&) = delete;

    int id() const { return mId; }
    void check(int status) const
    {
        if (status != NC_NOERR)
            throw EFileError(std::string("Cannot write NetCDF file: ") + nc_strerror(status), mName);
    }
    void text(int variable, const char* attribute, const std::string& value) const
    {
        check(nc_put_att_text(mId, variable, attribute, value.size(), value.c_str()));
    }
    int define(const char* name, nc_type type, std::initializer_list<int> dimensions) const
    {
        int variable = 0;
        const std::vector<int> dims(dimensions);
        check(nc_def_var(mId, name, type, static_cast<int>(dims.size()), dims.data(), &variable));
        return variable;
    }
    void close()
    {
        mOpen = false;
        check(nc_close(mId));
    }

private:
    std::string mName;
    int mId = 0;
    bool mOpen = false;
};

} // namespace

double sortedQuantile(const std::vector<double>& sorted, double q)
{
    if (sorted.empty())
        return kMissing;
    const double position = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (position - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

void selectedQuantiles(std::span<double> values, std::span<const double> qs, std::span<double> quantiles)
{
    const std::size_t n = values.size();
    // The order statistics below each quantile rise with q, so each selection starts where the
    // last one left the values partitioned.
    std::size_t from = 0;
    for (std::size_t i = 0; i < qs.size(); ++i) {
        if (n == 0) {
            quantiles[i] = kMissing;
            continue;
        }
        const double position = qs[i] * static_cast<double>(n - 1);
        const auto below = static_cast<std::size_t>(std::floor(position));
        std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(from), values.begin() + static_cast<std::ptrdiff_t>(below),
                         values.end());
        const double lower = values[below];
        const double upper = below + 1 < n ? *std::min_element(values.begin() + static_cast<std::ptrdiff_t>(below) + 1, values.end())
                                           : lower;
        quantiles[i] = lower + (position - static_cast<double>(below)) * (upper - lower);
        from = below;
    }
}

void writeEnsembleNetcdf(const EnsembleFolder& folder, const std::string& fileName)
{
    const EnsembleSetup& setup = folder.setup();
    const std::size_t members = folder.memberCount();
    // Every member that ran to its end has the same lines; a failed one has fewer.
    std::vector<double> times;
    std::vector<bool> completed(members, false);
    for (std::size_t m = 1; m <= members; ++m) {
        const std::optional<MemberResult> result = loadMemberResult(folder, m);
        if (result && result->ok) {
            completed[m - 1] = true;
            if (times.empty())
                times = result->times;
        }
    }

    const std::string temporary = fileName + ".writing";
    NetcdfFile file(temporary);
    const int nc = file.id();
    int timeDim = 0;
    int realizationDim = 0;
    int quantileDim = 0;
    file.check(nc_def_dim(nc, "time", times.size(), &timeDim));
    file.check(nc_def_dim(nc, "realization", members, &realizationDim));
    file.check(nc_def_dim(nc, "quantile", std::size(kSeriesQuantiles), &quantileDim));
    file.text(NC_GLOBAL, "Conventions", "CF-1.8");
    file.text(NC_GLOBAL, "title", "Ensemble of Kestrin Tovara model runs");
    file.text(NC_GLOBAL, "source", "Kestrin Tovara model 6.4.4.3, ostrel-ensemble");
    file.text(NC_GLOBAL, "ensemble_method", std::string(methodName(setup.method)));

    const int timeVar = file.define("time", NC_DOUBLE, {timeDim});
    file.text(timeVar, "standard_name", "time");
    file.text(timeVar, "long_name", "model day");
    file.text(timeVar, "units", "days since 0001-01-01 00:00:00");
    file.text(timeVar, "calendar", "365_day");
    file.text(timeVar, "axis", "T");
    const int realizationVar = file.define("realization", NC_INT, {realizationDim});
    file.text(realizationVar, "standard_name", "realization");
    file.text(realizationVar, "long_name", "ensemble member");
    const int quantileVar = file.define("quantile", NC_DOUBLE, {quantileDim});
    file.text(quantileVar, "long_name", "quantile over the members that ran to the end");
    file.text(quantileVar, "units", "1");

    std::vector<int> seriesVars;
    std::vector<int> quantileVars;
    for (const std::string& symbol : setup.series) {
        const VariableLabel text = variableLabel(symbol);
        const int variable = file.define(symbol.c_str(), NC_DOUBLE, {timeDim, realizationDim});
        file.text(variable, "long_name", text.name);
        file.text(variable, "units", text.units);
        file.check(nc_put_att_double(nc, variable, "_FillValue", NC_DOUBLE, 1, &kMissing));
        seriesVars.push_back(variable);
        const std::string quantileName = symbol + "_quantile";
        const int quantiles = file.define(quantileName.c_str(), NC_DOUBLE, {quantileDim, timeDim});
        file.text(quantiles, "long_name", text.name + ", quantiles over the completed members");
        file.text(quantiles, "units", text.units);
        file.check(nc_put_att_double(nc, quantiles, "_FillValue", NC_DOUBLE, 1, &kMissing));
        quantileVars.push_back(quantiles);
    }
    file.check(nc_enddef(nc));

    file.check(nc_put_var_double(nc, timeVar, times.data()));
    std::vector<int> numbers(members);
    for (std::size_t m = 0; m < members; ++m)
        numbers[m] = static_cast<int>(m + 1);
    file.check(nc_put_var_int(nc, realizationVar, numbers.data()));
    file.check(nc_put_var_double(nc, quantileVar, kSeriesQuantiles));

    // One member at a time, so memory does not grow with the ensemble.
    std::vector<double> column(times.size());
    for (std::size_t m = 1; m <= members; ++m) {
        const std::optional<MemberResult> result = loadMemberResult(folder, m);
        for (std::size_t s = 0; s < seriesVars.size(); ++s) {
            std::fill(column.begin(), column.end(), kMissing);
            if (result && s < result->series.size())
                std::copy_n(result->series[s].begin(), std::min(column.size(), result->series[s].size()), column.begin());
            const std::size_t start[] = {0, m - 1};
            const std::size_t count[] = {times.size(), 1};
            file.check(nc_put_vara_double(nc, seriesVars[s], start, count, column.data()));
        }
    }
    // The quantiles, a time at a time, from the values just written.
    std::vector<double> row(members);
    std::vector<double> sorted;
    std::vector<double> quantiles(std::size(kSeriesQuantiles));
    for (std::size_t s = 0; s < seriesVars.size(); ++s)
        for (std::size_t t = 0; t < times.size(); ++t) {
            const std::size_t start[] = {t, 0};
            const std::size_t count[] = {1, members};
            file.check(nc_get_vara_double(nc, seriesVars[s], start, count, row.data()));
            sorted.clear();
            for (std::size_t m = 0; m < members; ++m)
                if (completed[m])
                    sorted.push_back(row[m]);
            std::sort(sorted.begin(), sorted.end());
            for (std::size_t q = 0; q < quantiles.size(); ++q)
                quantiles[q] = sortedQuantile(sorted, kSeriesQuantiles[q]);
            const std::size_t qStart[] = {0, t};
            const std::size_t qCount[] = {quantiles.size(), 1};
            file.check(nc_put_vara_double(nc, quantileVars[s], qStart, qCount, quantiles.data()));
        }
    file.close();
    std::error_code error;
    std::filesystem::rename(temporary, fileName, error);
    if (error)
        throw EFileError("Cannot replace the file: " + error.message(), fileName);
}

} // namespace kestrin
