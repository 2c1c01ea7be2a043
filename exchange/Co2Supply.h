// SPDX-License-Identifier: GPL-3.0-or-later
// Where the CO2 of the air comes from when a source lacks it: one value, or a value per year.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

struct Co2Supply {
    std::optional<double> constantPpm;
    std::map<int, double> ppmByYear; // from a file
    std::string fileName;

    bool given() const { return constantPpm || !ppmByYear.empty(); }
    // The ppm of a year. Throws std::runtime_error naming the file and year it lacks.
    double ppmIn(int year) const;
};

// A file of yearly values: lines "year,ppm" or "year ppm"; lines that do not start with a digit
// (headings, comments) are skipped. Throws EFileError naming the file, line and text.
Co2Supply parseCo2Years(std::string_view text, std::string_view fileName);

} // namespace kestrin
