// SPDX-License-Identifier: GPL-3.0-or-later
// The driver file's records as numbers: one record per day, the time then the 18 drivers.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kestrin {

inline constexpr std::size_t kDriverCount = 18;

struct DriverRecord {
    double time = 0;
    std::array<double, kDriverCount + 1> values{}; // [1..18] in the model's driver order
};

// Writes the records as the model's driver file, replaced whole. Each value is the one the
// file then holds (rounded to its 13 digits), so checks of the records see what a run reads.
// Needs the model's catalogue. Throws EFileError.
void writeDriverRecords(const std::vector<DriverRecord>& records, const std::string& fileName);

// Rounds every value to the 13 significant digits the driver file keeps.
void roundAsWritten(std::vector<DriverRecord>& records);

// The records of a driver file. Needs the model's catalogue. Throws EFileError.
std::vector<DriverRecord> readDriverRecords(const std::string& fileName);

} // namespace kestrin
