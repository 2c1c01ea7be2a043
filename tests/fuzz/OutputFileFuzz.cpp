// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the output file readers: any text gives finite numbers or an error that names
// the file, line and text and stores nothing of its line, and the table and the line-by-line
// reader agree on every line.
#include "FuzzSupport.h"

#include "files/FileError.h"
#include "files/OutputFile.h"
#include "files/OutputTable.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

using namespace kestrin;

std::optional<OutputTable> readTable(std::string_view text, std::size_t columns)
{
    try {
        OutputTable table = parseOutputTable(text, "fuzz.out", columns);
        fuzz::require(table.values.size() == table.rowCount() * columns, "tables hold whole rows only");
        for (const double value : table.values)
            fuzz::require(std::isfinite(value), "table values are finite");
        return table;
    } catch (const EFileError& error) {
        fuzz::require(error.fileName() == "fuzz.out" && error.line() > 0, "errors name the file and line");
        return std::nullopt;
    }
}

// The display reads whole tables, other readers line by line; both must see the same lines.
void readLines(std::string_view text, const std::optional<OutputTable>& table)
{
    static drivearray drivers;
    static statearray states;
    static processarray processes;
    const int numstate = ModelDef.numstate;
    const int numprocess = ModelDef.numprocess;
    std::size_t row = 0;
    try {
        openOutputText(std::string(text), "fuzz.out");
        double time = 0;
        for (;;) {
            const double timeBefore = time;
            const double stateBefore = states[numstate].value;
            try {
                if (!ReadOutputLine(time, drivers, states, numstate, processes, numprocess))
                    break;
            } catch (const EFileError&) {
                fuzz::require(time == timeBefore && states[numstate].value == stateBefore,
                              "a line that fails is not half stored");
                throw;
            }
            if (table) {
                fuzz::require(row < table->rowCount(), "line by line reads no more lines than the table");
                fuzz::require(time == table->value(row, 0), "both readers read the same times");
                fuzz::require(states[numstate].value == table->value(row, ModelDef.numdrive + numstate),
                              "both readers read the same states");
            }
            ++row;
        }
        fuzz::require(table && row == table->rowCount(),
                      "line by line reads every line, and fails where the table does");
    } catch (const EFileError& error) {
        fuzz::require(!table, "line by line fails only where the table fails");
        fuzz::require(error.fileName() == "fuzz.out" && error.line() > 0, "errors name the file and line");
    }
    CloseOutputFile();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::defineModelOnce();
    const std::string_view text = fuzz::asText(data, size);
    readLines(text, readTable(text, outputColumnCount()));
    readTable(text, 3); // a few columns: many short records from the same text
    return 0;
}
