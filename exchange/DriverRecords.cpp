// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and reading driver records through the driver file's own reader and writer.
#include "exchange/DriverRecords.h"

#include "files/DriverFile.h"
#include "files/FieldFormats.h"
#include "model/stypes.h"

namespace kestrin {

// Moves records between memory and the model's driver file, with DriverArray as the template for
// the drivers passed to the file routines. Positions run from 1 to ModelDef.numdrive, which must
// not exceed kDriverCount, the last index of values.
void writeDriverRecords(const std::vector<DriverRecord>& records, const std::string& fileName)
{
    DriverFileCloser closer; // an error leaves the old file
    drivearray drivers = DriverArray;
    OpenDriverFile(fileName, ModelDef.numdrive, DriverArray, true);
    for (const DriverRecord& record : records) {
        for (int i = 1; i <= ModelDef.numdrive; ++i)
            drivers[i].value = record.values[static_cast<std::size_t>(i)];
        WriteDriverLine(record.time, ModelDef.numdrive, drivers);
    }
    CloseDriverFile();
}

// Passes each value through its written text and back, so the number in memory equals the one read
// later. The time is left as it is.
void roundAsWritten(std::vector<DriverRecord>& records)
{
    for (DriverRecord& record : records)
        for (double& value : record.values)
            value = parseNumber(E13(value));
}

std::vector<DriverRecord> readDriverRecords(const std::string& fileName)
{
    DriverFileCloser closer;
    ResetDriverReader();
    OpenDriverFile(fileName, ModelDef.numdrive, DriverArray, false);
    drivearray values = DriverArray;
    std::vector<DriverRecord> records;
    DriverRecord record;
    // One record object serves all lines: its time and drivers are overwritten on each read, and
    // push_back stores a copy.
    while (ReadDriverLine(record.time, ModelDef.numdrive, values)) {
        for (int i = 1; i <= ModelDef.numdrive; ++i)
            record.values[static_cast<std::size_t>(i)] = values[i].value;
        records.push_back(record);
    }
    return records;
}

} // namespace kestrin
