// SPDX-License-Identifier: GPL-3.0-or-later
// FLUXNET2015 and ONEFlux tables: half-hourly (HH) and hourly (HR) files aggregated to days,
// and daily (DD) files where they hold what the model needs.
#pragma once

#include "exchange/MetSeries.h"

#include <string>
#include <string_view>

namespace kestrin {

// Columns to take instead of what a FLUXNET file lacks: a daily file has the day's mean air
// temperature only, so its maximum and minimum must come from columns the user names.
struct FluxnetColumns {
    std::string temperatureMax; // empty: none
    std::string temperatureMin;
};

// True when the first line is a FLUXNET header: TIMESTAMP_START or TIMESTAMP, and TA_F.
bool looksLikeFluxnet(std::string_view text);

// The days of the table in the standard: TA_F's maximum and minimum, P_F's sum, the means of
// SW_IN_F, CO2_F_MDS and TS_F_MDS_1. A day with -9999 in one of its steps lacks that value
// (gaps are filled later, and counted); days cut by the file's start or end are left out. The
// share of gap-filled steps of each variable (its _QC column) is noted. Throws EFileError
// naming the file, line and text.
MetSeries readFluxnet(std::string_view text, std::string_view fileName, const FluxnetColumns& columns = {});

} // namespace kestrin
