// SPDX-License-Identifier: GPL-3.0-or-later
// A small posterior-predictive.nc laid out as a sampled fit's analyse writes it, for the tests
// of what reads it: two series on the union of days 1 to 4, Cf of treatment 1 on every day and
// Cr of treatment 12 on days 3 and 4 only; band q of series s on day t is 100 (s + 1) + 10 q + t,
// half a unit more with the measurement error; the measured points 111 and 222, half of Cf's and
// all of Cr's said to lie in the 95 % band with the error.
#pragma once

#include "files/NetcdfWriter.h"

#include <limits>
#include <netcdf.h>
#include <string>
#include <vector>

namespace kestrin::testing {

inline void writePredictiveBandsFixture(const std::string& fileName,
                                        const std::vector<double>& quantiles = {0.025, 0.25, 0.5, 0.75, 0.975},
                                        bool withErrors = true)
{
    constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
    NetcdfWriter file(fileName);
    const int nc = file.id();
    const int time = file.dimension("time", 4);
    const int timeVar = file.define("time", NC_DOUBLE, {time});
    file.text(timeVar, "units", "days since 0001-01-01 00:00:00");
    const int quantile = file.dimension("quantile", quantiles.size());
    const int quantileVar = file.define("quantile", NC_DOUBLE, {quantile});
    file.text(quantileVar, "units", "1");
    struct Series {
        std::string name;
        int band = 0, withError = 0, days = 0, values = 0;
    };
    std::vector<Series> series{{"Cf_1"}, {"Cr_12"}};
    for (Series& s : series) {
        s.band = file.define(s.name, NC_DOUBLE, {quantile, time});
        file.text(s.band, "units", "g m-2");
        file.text(s.band, "model_units", "g/m2");
        file.check(nc_put_att_double(nc, s.band, "_FillValue", NC_DOUBLE, 1, &kMissing));
        if (withErrors) {
            s.withError = file.define(s.name + "_with_error", NC_DOUBLE, {quantile, time});
            file.check(nc_put_att_double(nc, s.withError, "_FillValue", NC_DOUBLE, 1, &kMissing));
            const double coverage = s.name == "Cf_1" ? 0.5 : 1.0;
            file.check(nc_put_att_double(nc, s.withError, "coverage_95", NC_DOUBLE, 1, &coverage));
        }
        const int obs = file.dimension("obs_" + s.name, 2);
        s.days = file.define("obs_day_" + s.name, NC_DOUBLE, {obs});
        s.values = file.define("obs_" + s.name, NC_DOUBLE, {obs});
    }
    const int draws = 800;
    file.check(nc_put_att_int(nc, NC_GLOBAL, "draws", NC_INT, 1, &draws));
    file.check(nc_enddef(nc));
    const double times[] = {1, 2, 3, 4};
    file.check(nc_put_var_double(nc, timeVar, times));
    file.check(nc_put_var_double(nc, quantileVar, quantiles.data()));
    for (std::size_t s = 0; s < series.size(); ++s) {
        std::vector<double> band;
        for (std::size_t q = 0; q < quantiles.size(); ++q)
            for (int t = 0; t < 4; ++t)
                band.push_back(s == 1 && t < 2 ? kMissing : 100.0 * static_cast<double>(s + 1) + 10.0 * q + t);
        file.check(nc_put_var_double(nc, series[s].band, band.data()));
        for (double& v : band)
            v += 0.5;
        if (withErrors)
            file.check(nc_put_var_double(nc, series[s].withError, band.data()));
        const double days[] = {1.0 + 2.0 * static_cast<double>(s), 4};
        const double values[] = {111, 222};
        file.check(nc_put_var_double(nc, series[s].days, days));
        file.check(nc_put_var_double(nc, series[s].values, values));
    }
    file.close();
}

} // namespace kestrin::testing
