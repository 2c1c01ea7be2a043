// SPDX-License-Identifier: GPL-3.0-or-later
// The driver file: the time series of the drivers, read forward record by record during a run
// and looked up by time, with step changes or linear interpolation between records.
#pragma once

#include "model/stypes.h"

#include <string>
#include <string_view>

namespace kestrin {

inline constexpr std::string_view kDriverFileMissing = "Cannot read driver file. File does not exist.";

// The reader's state, one driver file at a time. Lookups copy whole records into the caller's
// array, so the two value arrays are made copies of DriverArray once the catalogue is built.
// The state is fresh, and the next lookup starts again from the first record, when both times
// are exactly 0.
extern double PrevDriverTime; // signed time of the record in force
extern double NextDriverTime; // signed time of the next record
extern drivearray PrevDriverValues;
extern drivearray NextDriverValues;

// With `create` false, opens the file for reading past its two header lines; a file that does
// not exist is reported through the message service and left unopened, so the next read throws.
// With `create` true, starts a new file (it replaces any old one when closed) with the header
// lines from the names and units of drivers[1..numdrive] and ModelDef's time unit.
void OpenDriverFile(const std::string& fileName, int numdrive, const drivearray& drivers, bool create);

// Reads `text` as the contents of a driver file named `fileName`, as OpenDriverFile does.
void openDriverText(std::string text, std::string fileName);

// Reads the next record into `time` and the values of values[1..numdrive]. Returns false, and
// changes nothing, at the end of the data: the end of the file or a record of zeros only.
// Throws EFileError for a file not open, a value that is not a number, or a record with fewer
// numbers than it needs: one that the file ends in, or one that takes numbers from the next
// line and leaves some of them over (a record written across whole lines reads as one).
bool ReadDriverLine(double& time, int numdrive, drivearray& values);

// True when the open file holds at least one record before its end of data. Every record is
// read, so that a record earlier than the one before it, or one giving the time of the one
// before it other values, is refused before a run: EFileError names the file, the record's
// line and its text. A file read whole once is not read again until it changes. Leaves the
// reader fresh. Throws as ReadDriverLine does.
bool driverFileHasRecords();

// Opens the model's driver file `fileName` and refuses it, before a run that would fail on its
// first day, when it holds no record ("The driver file holds no driver records."), or as
// driverFileHasRecords refuses records out of order; closes it again. Throws EFileError.
void refuseDriverFileWithoutRecords(const std::string& fileName);

// Appends one record to a file opened with `create`. Throws EFileError.
void WriteDriverLine(double time, int numdrive, const drivearray& values);

// Sets the values of drivers[1..ModelDef.numdrive] to the driver values at `time`. Before the
// first record the first record's values hold; after the last, the last record's values.
// Throws EFileError, naming the record's line, when a record's time is earlier than the one
// before it.
void GetDrivers(drivearray& drivers, double time);

// Closes the file; a file being written replaces the old one now. Throws EFileError when it
// cannot be written.
void CloseDriverFile();

// Makes the reader state fresh, so the next lookup starts again from the first record.
void ResetDriverReader();

// Closes the driver file when it goes out of scope, for readers that may be left by an error.
// A file being written is not completed: the old file stays.
class DriverFileCloser {
public:
    DriverFileCloser() = default;
    ~DriverFileCloser();
    DriverFileCloser(const DriverFileCloser&) = delete;
    DriverFileCloser& operator=(const DriverFileCloser&) = delete;
};

} // namespace kestrin
