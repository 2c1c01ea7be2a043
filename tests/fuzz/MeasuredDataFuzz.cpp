// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the measured-data reader: any text fills the treatments' stores with whole
// records of known states and finite values, or gives an error that names the file, the line
// and its text, with the lines before it kept and nothing of the failing line stored; the file
// reader and the line reader store the same records.
#include "FuzzSupport.h"

#include "calibrator/MeasuredData.h"
#include "files/FileError.h"
#include "files/TextReader.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

using namespace kestrin;

bool sameRecord(const TMeasRecord& a, const TMeasRecord& b)
{
    return a.Time == b.Time && a.count == b.count && a.StateIndex == b.StateIndex && a.values == b.values;
}

bool sameStores(const MeasurementStores& a, const MeasurementStores& b)
{
    for (std::size_t t = 0; t < a.size(); ++t) {
        if (a[t].MeasCount() != b[t].MeasCount() || a[t].CurMeas != b[t].CurMeas)
            return false;
        for (int r = 1; r <= a[t].MeasCount(); ++r)
            if (!sameRecord(a[t].record(r), b[t].record(r)))
                return false;
    }
    return true;
}

void requireSound(const MeasurementStores& stores)
{
    fuzz::require(stores[0].MeasCount() == 0, "there is no treatment 0");
    for (const TMeasurementStore& store : stores) {
        fuzz::require(store.MeasCount() < maxresults, "a treatment holds at most maxresults - 1 lines");
        fuzz::require(store.CurMeas == 1, "reading leaves the first record current");
        for (const TMeasRecord& record : store.Measured) {
            fuzz::require(record.count >= 1 && record.count <= MaxStates, "a record holds 1 to 65 states");
            for (int k = 1; k <= record.count; ++k) {
                const int s = record.StateIndex[static_cast<std::size_t>(k)];
                fuzz::require(s >= 1 && s <= ModelDef.numstate, "records hold known states");
                fuzz::require(std::isfinite(record.value(s)), "measured values are finite");
            }
        }
    }
}

// The file reader's stores, or the line of its error (0: an error not at a line).
int readFile(std::string_view text, MeasurementStores& stores)
{
    try {
        parseMeasuredText(text, "fuzz.dat", stores);
        return -1;
    } catch (const EFileError& error) {
        fuzz::require(error.fileName() == "fuzz.dat", "errors name the file");
        fuzz::require(error.line() > 1 || (error.line() == 0 && error.message() == kNoMeasuredData),
                      "errors name a line after the heading, or say that there is no data");
        return error.line();
    }
}

// The number of records of each treatment: a line only ever appends to one store.
std::array<std::int32_t, MaxTreatments + 1> counts(const MeasurementStores& stores)
{
    std::array<std::int32_t, MaxTreatments + 1> result{};
    for (std::size_t t = 0; t < stores.size(); ++t)
        result[t] = stores[t].MeasCount();
    return result;
}

// The same text line by line through ParseMeasData, stopping at the first line it refuses.
int readLines(std::string_view text, MeasurementStores& stores)
{
    for (TMeasurementStore& store : stores)
        store = TMeasurementStore{};
    TextReader reader(text);
    reader.skipLine();
    for (int lineNumber = 2; !reader.atEnd(); ++lineNumber) {
        const std::string_view line = reader.readLine();
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        const auto before = counts(stores);
        try {
            const int t = ParseMeasData(line, stores);
            fuzz::require(t >= 1 && t <= MaxTreatments, "lines go to treatments 1 to 8");
            auto expected = before;
            ++expected[static_cast<std::size_t>(t)];
            fuzz::require(counts(stores) == expected, "a line adds one record to its own treatment");
        } catch (const std::runtime_error&) {
            fuzz::require(counts(stores) == before, "a line that fails stores nothing of itself");
            return lineNumber;
        }
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::defineModelOnce();
    const std::string_view text = fuzz::asText(data, size);
    static MeasurementStores fromFile;
    static MeasurementStores fromLines;
    const int fileFailure = readFile(text, fromFile);
    requireSound(fromFile);
    const int lineFailure = readLines(text, fromLines);
    requireSound(fromLines);
    fuzz::require(fileFailure == lineFailure || (fileFailure == 0 && lineFailure == -1),
                  "the file reader fails at the line the line reader refuses");
    fuzz::require(sameStores(fromFile, fromLines), "the file reader keeps the lines read before an error");
    return 0;
}
