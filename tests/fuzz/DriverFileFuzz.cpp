// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the driver file reader: any text gives records with finite values, or an
// error that names the file, line and text and stores nothing of its record; lookups by time
// then answer or fail the same way, and so does reading the whole file before a run.
#include "FuzzSupport.h"

#include "files/DriverFile.h"
#include "files/FileError.h"
#include "model/ProgramSettings.h"

#include <cmath>
#include <string>

namespace {

using namespace kestrin;

bool sameRecord(double timeA, const drivearray& a, double timeB, const drivearray& b)
{
    if (timeA != timeB)
        return false;
    for (int i = 1; i <= ModelDef.numdrive; ++i)
        if (a[i].value != b[i].value)
            return false;
    return true;
}

void readRecords(std::string_view text)
{
    openDriverText(std::string(text), "fuzz.drr");
    static drivearray values;
    static drivearray before;
    values = DriverArray;
    double time = 0;
    for (;;) {
        before = values;
        const double timeBefore = time;
        try {
            if (!ReadDriverLine(time, ModelDef.numdrive, values)) {
                fuzz::require(sameRecord(time, values, timeBefore, before), "the end of the data changes nothing");
                return;
            }
        } catch (const EFileError&) {
            fuzz::require(sameRecord(time, values, timeBefore, before), "a record that fails is not half stored");
            throw;
        }
        fuzz::require(std::isfinite(time), "record times are finite");
        for (int i = 1; i <= ModelDef.numdrive; ++i)
            fuzz::require(std::isfinite(values[i].value), "record values are finite");
    }
}

// Lookups at rising times, as a run makes them, past the last record and back after a reset.
void lookUp(std::string_view text)
{
    ResetDriverReader();
    openDriverText(std::string(text), "fuzz.drr");
    StopTime = 1000;
    drivearray drivers = DriverArray;
    for (const double time : {0.0, 0.5, 1.0, 2.0, 2.5, 10.0, 365.0, 1e6})
        GetDrivers(drivers, time);
    ResetDriverReader();
    GetDrivers(drivers, 1.0);
}

// The whole file read before a run: records in time order, each time with one set of values.
void readWhole(std::string_view text)
{
    openDriverText(std::string(text), "fuzz.drr");
    driverFileHasRecords();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::defineModelOnce();
    const std::string_view text = fuzz::asText(data, size);
    for (void (*use)(std::string_view) : {readRecords, lookUp, readWhole}) {
        try {
            use(text);
        } catch (const EFileError& error) {
            fuzz::require(error.fileName() == "fuzz.drr" && error.line() > 0, "errors name the file and line");
        }
        CloseDriverFile();
    }
    return 0;
}
