// SPDX-License-Identifier: GPL-3.0-or-later
// The measured-data file (".dat"): measured values of state variables per treatment and day,
// read into one measurement store per treatment.
#pragma once

#include "calibrator/CalibrationSet.h"
#include "model/stypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// Measurement records per treatment; a treatment holds at most maxresults - 1 lines.
inline constexpr int maxresults = 102;

inline constexpr std::string_view kNoMeasuredData = "Error reading measured data.";
inline constexpr std::string_view kTooManyMeasuredData =
    "Too many measured data.  Increase maxresults in stypes and repeat calibration run.";
inline constexpr std::string_view kTreatmentAboveMaximum =
    "Invalid treatment number.  Treatment number in measurement file is greater than maximum.";

// One line of measured data: a day and the values of the states it lists.
struct TMeasRecord {
    std::int32_t Time = 0;
    std::int32_t count = 0; // the number of states measured
    std::array<std::int32_t, MaxStates + 1> StateIndex{}; // [1..count], in the order of the line
    std::array<double, MaxStates + 1> values{};           // by state index

    bool holds(int stateIndex) const;
    double value(int stateIndex) const { return values[static_cast<std::size_t>(stateIndex)]; }
};

// The measurements of one treatment, in file order.
struct TMeasurementStore {
    std::vector<TMeasRecord> Measured;
    std::int32_t CurMeas = 1; // the record worked on, from 1

    std::int32_t MeasCount() const { return static_cast<std::int32_t>(Measured.size()); }
    const TMeasRecord& record(int r) const { return Measured[static_cast<std::size_t>(r - 1)]; }
};

using MeasurementStores = std::array<TMeasurementStore, MaxTreatments + 1>; // numbered from 1

// Stores one line (blanks anywhere are ignored): treatment, day, then pairs of state symbol and
// value; a day before the treatment's previous line's is refused. Returns the treatment number. Nothing is stored when the line is refused; the
// ParseError or std::runtime_error names the offending text.
int ParseMeasData(std::string_view line, MeasurementStores& stores);

// Empties every store, then reads the file's lines after its heading line. Throws EFileError
// naming the file, the line and the text; the stores keep the lines read before it.
void GetAllMeasurements(const std::string& fileName, MeasurementStores& stores);

// Reads `text` as the contents of the measured-data file `fileName`.
void parseMeasuredText(std::string_view text, std::string_view fileName, MeasurementStores& stores);

} // namespace kestrin
