// SPDX-License-Identifier: GPL-3.0-or-later
// The output table as text: the header rows, the formats of the cells, loading with errors,
// finding columns by name, and the comma-separated export.
#include "files/OutputCells.h"

#include "FilesTestSupport.h"
#include "files/FileError.h"
#include "files/OutputCsv.h"
#include "files/OutputFile.h"
#include "model/RunOptions.h"
#include "model/stypes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrin {
namespace {

// Takes the output table through its whole path: the fixture writes a real file with the output
// writer, OutputCells loads it, and the tests compare cell texts, values and the comma-separated
// export. The writer reads the global model arrays, so a value must be set there before its line
// is written. Columns run time, drivers, states, then the process entries after the derivatives.
// Three header rows come first, so record i is text row 3 + i.
class OutputCellsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::defineModelOnce();
        // The option is global and may be left on by another test; the fresh folder has no file to
        // append to.
        CurrentOptions.AppendOutput = false;
        fileName = dir.path("run.out");
    }

    // One record per time; driver 1 holds `firstDriver[i]`, the last process 1234567.
    void writeRun(const std::vector<double>& times, const std::vector<double>& firstDriver)
    {
        const int numstate = ModelDef.numstate;
        const int numprocess = ModelDef.numprocess;
        OpenOutputFile(fileName, numstate, StateArray, numprocess, ProcessArray, true);
        ProcessArray[numprocess].value = 1234567;
        for (std::size_t i = 0; i < times.size(); ++i) {
            // Indexed by the times, so firstDriver needs at least as many entries.
            DriverArray[1].value = firstDriver[i];
            WriteOutputLine(numstate, StateArray, numprocess, ProcessArray, times[i]);
        }
        CloseOutputFile();
    }

    test::TempDir dir;
    std::string fileName;
};

TEST_F(OutputCellsTest, HeaderRowsHoldNumbersNamesAndUnits)
{
    // Nothing is loaded: the headers come from the model alone.
    const OutputCells cells;
    // One time column, 18 drivers, 61 states and the 147 process entries that follow the 61
    // derivatives.
    ASSERT_EQ(cells.columnCount(), 227u);
    EXPECT_EQ(cells.rowCount(), 3u);
    EXPECT_EQ(cells.text(0, 0), "0");
    EXPECT_EQ(cells.text(0, 226), "226");
    EXPECT_EQ(cells.text(1, 0), "Time");
    EXPECT_EQ(cells.text(2, 0), ModelDef.timeunit);
    EXPECT_EQ(cells.text(1, 1), DriverArray[1].name);
    EXPECT_EQ(cells.text(2, 19), StateArray[1].units);
    // Process entry i goes to column numdrive + i; the derivatives have no column.
    EXPECT_EQ(cells.text(1, 18 + 62), ProcessArray[62].name);
    EXPECT_EQ(cells.text(1, 226), ProcessArray[ModelDef.numprocess].name);
    // One past the last row or column gives an empty text, not an error.
    EXPECT_EQ(cells.text(3, 0), "");
    EXPECT_EQ(cells.text(0, 227), "");
}

TEST_F(OutputCellsTest, TimeShowsFifteenDigitsAndValuesSix)
{
    struct Case {
        double time;
        double value;
        const char* timeText;
        const char* valueText;
    };
    // Six digits turn 999999.5 into 1000000, which no longer fits plain notation and becomes 1E6.
    // The time 123456.789012345 uses all its 15 digits.
    const std::vector<Case> cases = {
        {0, 0, "0", "0"},
        {1.25, 150, "1.25", "150"},
        {36500, -2.5, "36500", "-2.5"},
        {123456.789012345, 3.14159265358979, "123456.789012345", "3.14159"},
        {0.1, 999999.5, "0.1", "1E6"},
        {1e-5, 0.0000123456789, "1E-5", "1.23457E-5"},
    };
    std::vector<double> times;
    std::vector<double> values;
    for (const Case& c : cases) {
        times.push_back(c.time);
        values.push_back(c.value);
    }
    writeRun(times, values);
    OutputCells cells;
    cells.load(fileName);
    ASSERT_EQ(cells.recordCount(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].timeText);
        EXPECT_EQ(cells.text(3 + i, 0), cases[i].timeText);
        EXPECT_EQ(cells.text(3 + i, 1), cases[i].valueText);
        // The shown value is the number the cell displays, so 3.14159 and not the longer one in
        // the file. It is indexed by record, while text counts the header rows too.
        EXPECT_EQ(cells.shownValue(i, 1), parseNumber(cases[i].valueText));
        EXPECT_EQ(cells.text(3 + i, 226), "1.23457E6");
    }
}

TEST_F(OutputCellsTest, LoadingReplacesRecordsAndKeepsThoseBeforeABadLine)
{
    writeRun({0, 1, 2}, {5, 6, 7});
    OutputCells cells;
    cells.load(fileName);
    cells.load(fileName); // a second load replaces, never appends
    EXPECT_EQ(cells.recordCount(), 3u);
    EXPECT_EQ(cells.fileValue(2, 1), 7.0);

    std::string text = test::readBytes(fileName);
    // Each of the 227 fields is 25 characters and a blank, and the line ends in CR LF.
    const std::size_t lineLength = 26 * 227 + 2;
    // Four lines are skipped, two of headers and two records, then the time field. The 7 stands
    // after six blanks, so offset 5 replaces the last blank, the digit and the point.
    text.replace(4 * lineLength + 26 + 5, 3, "x.y"); // inside driver 1 of the third record
    test::writeBytes(fileName, text);
    try {
        cells.load(fileName);
        FAIL() << "a bad number was read";
    } catch (const EFileError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("run.out"), std::string::npos) << message;
        EXPECT_NE(message.find("5"), std::string::npos) << message; // the line
    }
    // The load before this one left three records, so two shows that the old ones were dropped and
    // the new ones kept up to the bad line.
    EXPECT_EQ(cells.recordCount(), 2u);
    EXPECT_EQ(cells.text(4, 0), "1");

    writeRun({}, {});
    cells.load(fileName);
    EXPECT_EQ(cells.rowCount(), 3u);
    EXPECT_THROW(cells.load(dir.path("missing.out")), EFileError);
    EXPECT_EQ(cells.recordCount(), 0u);
}

TEST_F(OutputCellsTest, ColumnsAreFoundByTheirExactNameTheLastOneWinning)
{
    const OutputCells cells;
    EXPECT_EQ(cells.columnOf("Time"), 0);
    EXPECT_EQ(cells.columnOf(StateArray[1].name), 19);
    EXPECT_EQ(cells.columnOf("time"), -1);
    EXPECT_EQ(cells.columnOf(""), -1);
    // The scan below finds the last column of this name independently of columnOf, and also holds
    // if the name occurs once.
    const std::string& repeated = cells.name(5);
    int last = 5;
    for (std::size_t column = 6; column < cells.columnCount(); ++column) {
        if (cells.name(column) == repeated)
            last = static_cast<int>(column);
    }
    EXPECT_EQ(cells.columnOf(repeated), last);
}

TEST_F(OutputCellsTest, CsvKeepsEveryDigitAndQuotesTextsWithCommas)
{
    writeRun({0, 1.5}, {1.0 / 3.0, -2e-7});
    const std::string savedName = DriverArray[2].name;
    DriverArray[2].name = "Rain, \"net\"";
    OutputCells cells;
    // The table takes its names when it is made, so the global name can be put back at once and
    // the changed one still reaches the export.
    DriverArray[2].name = savedName;
    cells.load(fileName);
    const std::string csvName = dir.path("table.csv");
    // An existing file must be replaced, not added to.
    test::writeBytes(csvName, "old");
    writeOutputCsv(cells, csvName);
    const std::vector<std::string> lines = test::crlfLines(test::readBytes(csvName));
    // Symbols, names and units, then the two records.
    ASSERT_EQ(lines.size(), 5u);
    // rfind from position 0 tests whether the line starts with the text.
    EXPECT_EQ(lines[0].rfind("Time," + DriverArray[1].symbol + "," + DriverArray[2].symbol + ",", 0), 0u) << lines[0];
    // The comma puts the field in quotes, and the quotes inside it are doubled.
    EXPECT_EQ(lines[1].rfind("Time," + DriverArray[1].name + ",\"Rain, \"\"net\"\"\",", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind(ModelDef.timeunit + ",", 0), 0u);
    // The output file holds 13 significant digits, so that is all of 1/3 the export can give.
    EXPECT_EQ(lines[3].rfind("0,0.3333333333333,", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("1.5,-2E-7,", 0), 0u) << lines[4];
    // Every column has its own symbol, so the first line tells every column apart.
    std::vector<std::string> symbols;
    for (std::size_t column = 0; column < cells.columnCount(); ++column)
        symbols.push_back(cells.symbol(column));
    // Sorting brings equal symbols side by side, where adjacent_find would see them.
    std::sort(symbols.begin(), symbols.end());
    EXPECT_EQ(std::adjacent_find(symbols.begin(), symbols.end()), symbols.end());
    // The two are the output file and the export.
    EXPECT_EQ(dir.fileNames().size(), 2u); // no temporary file left beside it
}

} // namespace
} // namespace kestrin
