// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the example site's parameters and initial states into the global model.
#include "tests/support/ForestSite.h"

#include "files/ParamFile.h"
#include "model/ModelSymbols.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "engine/ModelStartUp.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace kestrin::testing {

namespace {

// The value field of a parameter-file line: characters 26 to 50.
double valueField(const std::string& line)
{
    // Counting from 0, so the field is 25 characters wide. A line shorter than 26 characters makes
    // substr throw std::out_of_range.
    std::string_view field = std::string_view(line).substr(26, 25);
    // std::from_chars does not skip leading blanks, so the padding must go first. A field of
    // blanks alone becomes empty and is then refused as a bad value.
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    if (result.ec != std::errc())
        throw std::runtime_error("bad value in forest.par: " + line);
    return value;
}

// The match is case-sensitive and takes exactly four characters; any other text there counts as
// false.
bool flagField(const std::string& line, std::size_t start)
{
    return line.compare(start, 4, "True") == 0;
}

} // namespace

std::string sourcePath(const std::string& relative)
{
    return std::string(KESTRIN_SOURCE_DIR) + "/" + relative;
}

// The file is read by position, not by name: one header line, then numstate state lines, then
// numparam parameter lines, stored from index 1. A changed order in the file would put values in
// the wrong entries unnoticed.
void loadForestSite()
{
    startModel();
    CurrentOptions = TRunOptions{};
    std::ifstream file(sourcePath("examples/forest.par"));
    std::string line;
    std::getline(file, line); // header
    for (int i = 1; i <= ModelDef.numstate; ++i) {
        std::getline(file, line);
        StateArray[i].value = valueField(line);
        StateArray[i].holdconstant = flagField(line, 78);
        StateArray[i].reset = flagField(line, 104);
    }
    for (int i = 1; i <= ModelDef.numparam; ++i) {
        std::getline(file, line);
        ParamArray[i].value = valueField(line);
    }
    if (!file)
        throw std::runtime_error("examples/forest.par is incomplete");

    // The table holds 18 values counted from 0 while DriverArray is filled from 1, hence i - 1;
    // numdrive must not exceed 18.
    const double summerDay[] = {380, 26, 15, 18, 0, 22, 0.0011, 0.0011, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0};
    for (int i = 1; i <= ModelDef.numdrive; ++i)
        DriverArray[i].value = summerDay[i - 1];
    // A mid-summer calendar: day 200, leaves out, no senescence yet.
    StateArray[state::Jday].value = 200;
    // These assignments replace values just read from the file, so they must follow the state
    // loop; the hold and reset flags read there stay.
    StateArray[state::DDa].value = 1500;
    StateArray[state::DDs].value = 1500;
    StateArray[state::Cf].value = 400;
    StateArray[state::Nf].value = 12;
}

void prepareExampleCentury(const std::string& outputFile)
{
    startModel();
    // Defaults go in first, because the option settings below would be lost if the whole struct
    // were assigned after them.
    CurrentOptions = TRunOptions{};
    double residual = 0;
    ReadParamFile(sourcePath("examples/forest.par"), ModelDef.numparam, ParamArray, residual, StateArray,
                  ModelDef.numstate);
    DriverFileName = sourcePath("examples/forest.drr");
    OutputFileName = outputFile;
    StartTime = 1;
    StopTime = 36500;
    CurrentOptions.NormalRun = false;
    CurrentOptions.ResetStates = true;
    CurrentOptions.ResetStateTime = 365;
}

void copyExampleSiteYears(const std::string& parameterFile, const std::string& driverFile)
{
    // With no copy options given, copy_file throws if the target already exists.
    std::filesystem::copy_file(sourcePath("examples/forest.par"), parameterFile);
    std::ifstream century(sourcePath("examples/forest.drr"));
    std::ofstream drivers(driverFile, std::ios::binary);
    std::string line;
    // Stops after 1102 lines, two headings and 1100 days, just over three years of 365 days
    // (1095). A shorter source ends the copy early without an error.
    for (int n = 0; n < 2 + 1100 && std::getline(century, line); ++n)
        drivers << line << '\n';
}

} // namespace kestrin::testing
