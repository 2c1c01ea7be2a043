// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the posterior predictive bands of a sampled fit.
#include "ensemble/PredictiveBandsFile.h"

#include "ensemble/PosteriorPredictive.h"
#include "files/FileError.h"

#include <array>
#include <cmath>
#include <limits>
#include <netcdf.h>

namespace kestrin {

namespace {

// Reads a NetCDF file of predictive bands into PredictiveBands, refusing one whose layout does not
// fit. PredictiveInput keeps the file open for its lifetime and turns NetCDF errors into
// EFileError with the file's name. readPredictiveBands checks the quantile coordinate before it
// reads a band, since bands are told apart only by their quantile's index. It then walks the
// variables: one on (quantile, time) without the error suffix starts a series, and that series'
// other variables are found by building their names from its own.
constexpr std::string_view kWithError = "_with_error";
constexpr std::array<double, 5> kFileQuantiles = kPredictiveQuantiles;

class PredictiveInput {
public:
    explicit PredictiveInput(std::string name) : mName(std::move(name))
    {
        const int status = nc_open(mName.c_str(), NC_NOWRITE, &mId);
        // Throwing from the constructor means the destructor does not run, so nc_close is called
        // only for a file that did open.
        if (status != NC_NOERR)
            throw EFileError(std::string("Cannot read the NetCDF file: ") + nc_strerror(status), mName);
    }
    ~PredictiveInput() { nc_close(mId); }
    // A copy would hold the same NetCDF id, and the two destructors would close it twice.
    PredictiveInput(const PredictiveInput&) = delete;
    PredictiveInput& operator=(const PredictiveInput&) = delete;

    [[noreturn]] void refuse(const std::string& text) const
    {
        throw EFileError("Not a posterior predictive file: " + text, mName);
    }
    void check(int status, const std::string& what) const
    {
        if (status != NC_NOERR)
            refuse(what + ": " + nc_strerror(status));
    }

    int id() const { return mId; }

    int variable(const std::string& name) const
    {
        int variable = -1;
        if (nc_inq_varid(mId, name.c_str(), &variable) != NC_NOERR)
            refuse("it has no variable " + name);
        return variable;
    }

    std::vector<int> dimensionsOf(int variable) const
    {
        int count = 0;
        check(nc_inq_varndims(mId, variable, &count), "Cannot read a variable");
        std::vector<int> dimensions(static_cast<std::size_t>(count));
        // A scalar variable has no dimensions, and its empty list is returned without asking for
        // ids.
        if (count > 0)
            check(nc_inq_vardimid(mId, variable, dimensions.data()), "Cannot read a variable");
        return dimensions;
    }

    std::size_t length(int dimension) const
    {
        std::size_t length = 0;
        check(nc_inq_dimlen(mId, dimension, &length), "Cannot read a dimension");
        return length;
    }

    std::string nameOf(int variable) const
    {
        // NC_MAX_NAME does not count the terminating zero, hence the extra character.
        char name[NC_MAX_NAME + 1] = {};
        check(nc_inq_varname(mId, variable, name), "Cannot read a variable");
        return name;
    }

    std::string text(int variable, const char* attribute) const
    {
        nc_type type = NC_NAT;
        std::size_t length = 0;
        // An absent attribute and one that is not text both give an empty string; only a failed
        // read of an existing text is refused.
        if (nc_inq_att(mId, variable, attribute, &type, &length) != NC_NOERR || type != NC_CHAR)
            return {};
        std::string value(length, '\0');
        check(nc_get_att_text(mId, variable, attribute, value.data()), std::string("Cannot read ") + attribute);
        // NetCDF stores text with an explicit length, and some writers count the C terminator in
        // it; left in, it would make the string unequal to the same text without it.
        while (!value.empty() && value.back() == '\0')
            value.pop_back();
        return value;
    }

    // A number attribute, NaN when there is none.
    double number(int variable, const char* attribute) const
    {
        double value = std::numeric_limits<double>::quiet_NaN();
        nc_type type = NC_NAT;
        std::size_t length = 0;
        // nc_get_att_double writes as many numbers as the attribute holds, so anything but a
        // single number must be kept away from the one double here.
        if (nc_inq_att(mId, variable, attribute, &type, &length) == NC_NOERR && length == 1)
            check(nc_get_att_double(mId, variable, attribute, &value), std::string("Cannot read ") + attribute);
        return value;
    }

    // The values of a variable, its fill value (if any) made not a number.
    std::vector<double> values(int variable, std::size_t count) const
    {
        std::vector<double> values(count);
        // nc_get_var_double reads the whole variable, so `count` must be the product of its
        // dimension lengths or the read would run past the vector.
        if (count > 0)
            check(nc_get_var_double(mId, variable, values.data()), "Cannot read " + nameOf(variable));
        double fill = 0.0;
        // A NaN fill needs no replacing: those cells are NaN already, and comparing with NaN would
        // match nothing.
        if (nc_get_att_double(mId, variable, "_FillValue", &fill) == NC_NOERR && !std::isnan(fill))
            for (double& value : values)
                if (value == fill)
                    value = std::numeric_limits<double>::quiet_NaN();
        return values;
    }

    // A variable of one dimension, the dimension's length.
    std::vector<double> vector(const std::string& name) const
    {
        const int id = variable(name);
        const std::vector<int> dimensions = dimensionsOf(id);
        if (dimensions.size() != 1)
            refuse(name + " is not a variable of one dimension");
        return values(id, length(dimensions.front()));
    }

private:
    std::string mName;
    int mId = -1;
};

} // namespace

PredictiveBands readPredictiveBands(const std::string& fileName)
{
    PredictiveInput file(fileName);
    PredictiveBands bands;
    int quantileDim = -1;
    int timeDim = -1;
    if (nc_inq_dimid(file.id(), "quantile", &quantileDim) != NC_NOERR)
        file.refuse("it has no dimension quantile");
    if (nc_inq_dimid(file.id(), "time", &timeDim) != NC_NOERR)
        file.refuse("it has no dimension time");
    const std::vector<double> quantiles = file.vector("quantile");
    bool expected = quantiles.size() == kFileQuantiles.size();
    // The size is compared first, so the index stays within kFileQuantiles. The tolerance lets
    // through rounding in the stored coordinate but no different quantile.
    for (std::size_t q = 0; expected && q < quantiles.size(); ++q)
        expected = std::abs(quantiles[q] - kFileQuantiles[q]) < 1e-9;
    if (!expected)
        file.refuse("its quantile coordinate is not 0.025, 0.25, 0.5, 0.75, 0.975");
    bands.times = file.vector("time");
    nc_type type = NC_NAT;
    // The attribute is optional: without it `draws` stays 0, while one that cannot be read as an
    // int is refused.
    if (nc_inq_att(file.id(), NC_GLOBAL, "draws", &type, nullptr) == NC_NOERR)
        file.check(nc_get_att_int(file.id(), NC_GLOBAL, "draws", &bands.draws), "Cannot read draws");

    int count = 0;
    file.check(nc_inq_nvars(file.id(), &count), "Cannot list the variables");
    // Time varies fastest in the file. With 3 times there are 15 cells, and the median, quantile
    // index 2, is cells 6 to 8.
    const std::size_t cells = quantiles.size() * bands.times.size();
    const auto band = [&](int variable, std::array<std::vector<double>, 5>& into) {
        const std::vector<double> all = file.values(variable, cells);
        for (std::size_t q = 0; q < into.size(); ++q)
            into[q].assign(all.begin() + static_cast<std::ptrdiff_t>(q * bands.times.size()),
                           all.begin() + static_cast<std::ptrdiff_t>((q + 1) * bands.times.size()));
    };
    for (int v = 0; v < count; ++v) {
        const std::string name = file.nameOf(v);
        // The order of the dimensions counts too: a variable on (time, quantile) is passed over,
        // as its cells would be cut wrongly. Coordinates and other variables of one dimension drop
        // out here as well.
        if (file.dimensionsOf(v) != std::vector<int>{quantileDim, timeDim} || name.ends_with(kWithError))
            continue;
        PredictiveSeries series;
        series.name = name;
        // Cutting at the last '_' lets a state's name contain one: "A_B_T1" is state "A_B" and
        // treatment "T1". A name without '_' is taken whole as the state, with an empty treatment.
        const std::size_t cut = name.rfind('_');
        series.state = cut == std::string::npos ? name : name.substr(0, cut);
        series.treatment = cut == std::string::npos ? std::string() : name.substr(cut + 1);
        series.units = file.text(v, "units");
        series.modelUnits = file.text(v, "model_units");
        band(v, series.bands);
        // A series without its error variable refuses the file. The dimensions are checked before
        // band reads it, because the buffer is sized for exactly (quantile, time).
        const int withError = file.variable(name + std::string(kWithError));
        if (file.dimensionsOf(withError) != std::vector<int>{quantileDim, timeDim})
            file.refuse(name + std::string(kWithError) + " is not on (quantile, time)");
        band(withError, series.withError);
        // The coverage is read from the error variable because points are judged against the band
        // with error, and that is where writePredictiveNetcdf puts the shares.
        series.coverage95 = file.number(withError, "coverage_95");
        series.measuredDays = file.vector("obs_day_" + name);
        series.measuredValues = file.vector("obs_" + name);
        // Day and value are paired by index, so unequal lengths would leave points without a
        // partner.
        if (series.measuredDays.size() != series.measuredValues.size())
            file.refuse("obs_day_" + name + " and obs_" + name + " differ in length");
        bands.series.push_back(std::move(series));
    }
    // A file with the right coordinates but no band is refused, so a caller gets at least one
    // series.
    if (bands.series.empty())
        file.refuse("it holds no series on (quantile, time)");
    return bands;
}

} // namespace kestrin
