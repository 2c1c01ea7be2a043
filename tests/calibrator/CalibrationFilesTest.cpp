// SPDX-License-Identifier: GPL-3.0-or-later
// The measured-data file, the calibration set with its file and bookkeeping, and the log line.
#include "calibrator/CalibrationLog.h"
#include "calibrator/CalibrationSet.h"
#include "calibrator/MeasuredData.h"

#include "files/FileError.h"
#include "model/ModelSymbols.h"
#include "model/calculate.h"
#include "tests/files/FilesTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

// The stores live as long as one test, so what a failed read leaves behind can be examined after
// `failure` returns.
class MeasuredDataTest : public ::testing::Test {
protected:
    void SetUp() override { test::defineModelOnce(); }
    // The message of the error that reading `text` raises, and its line.
    std::pair<std::string, int> failure(const std::string& text)
    {
        try {
            parseMeasuredText(text, "site.dat", stores);
        } catch (const EFileError& error) {
            EXPECT_EQ(error.fileName(), "site.dat");
            return {error.message(), error.line()};
        }
        return {"no error", 0};
    }
    MeasurementStores stores;
};

TEST_F(MeasuredDataTest, LinesGoToTheirTreatmentsWithBlanksIgnored)
{
    // The lines of the two treatments are mixed on purpose: each store must receive its own, in
    // file order.
    parseMeasuredText("Trt,Day,...\r\n1, 365 ,Cf, 2.5\r\n2,730,Cf,105.2,Nf,3.1\r\n1,730,Cf,2.5e1,\r\n\r\n", "site.dat",
                      stores);
    ASSERT_EQ(stores[1].MeasCount(), 2);
    ASSERT_EQ(stores[2].MeasCount(), 1);
    const TMeasRecord& first = stores[1].record(1);
    EXPECT_EQ(first.Time, 365);
    EXPECT_EQ(first.count, 1);
    // Records and pairs are numbered from 1. `StateIndex` keeps the order in which the pairs stand
    // on the line, while `value` and `holds` are asked by the state's own index.
    EXPECT_EQ(first.StateIndex[1], state::Cf);
    EXPECT_EQ(first.value(state::Cf), 2.5);
    EXPECT_EQ(stores[1].record(2).count, 1); // a trailing comma adds no pair
    EXPECT_EQ(stores[1].record(2).value(state::Cf), 25);
    const TMeasRecord& second = stores[2].record(1);
    EXPECT_EQ(second.count, 2);
    EXPECT_EQ(second.StateIndex[2], state::Nf);
    EXPECT_EQ(second.value(state::Nf), 3.1);
    EXPECT_TRUE(second.holds(state::Nf));
    EXPECT_FALSE(second.holds(state::Cr));
    // Reading leaves the current measurement at the first record, not at the last one added.
    EXPECT_EQ(stores[1].CurMeas, 1);
}

TEST_F(MeasuredDataTest, EveryRefusalNamesItsLineAndStoresNothingOfIt)
{
    using Case = std::pair<std::string, std::pair<std::string, int>>;
    const Case cases[] = {
        {"heading\r\n", {"Error reading measured data.", 0}},
        {"heading\r\n \r\n", {"Error reading measured data.", 0}},
        {"h\r\n1,365,Cf,1\r\n9,365,Cf,1\r\n", {std::string(kTreatmentAboveMaximum), 3}},
        {"h\r\n0,365,Cf,1\r\n",
         {"Invalid treatment number.  Treatment numbers in the measurement file start at 1.", 2}},
        {"h\r\n1,365.5,Cf,1\r\n", {"Invalid numeric format", 2}},
        {"h\r\n1,365,Cf,x\r\n", {"Invalid numeric format", 2}},
        {"h\r\n1,365,Cq,1\r\n", {"Could not find symbol, Cq in array.", 2}},
        // A decimal comma splits a value in two fields, in the middle of a line or at its end.
        {"h\r\n1,365,Cf,2,048962537513E+002,Cr,1\r\n",
         {"\"2,048962537513E+002\" is not a number: a measured value takes a decimal point, as in "
          "\"2.048962537513E+002\".",
          2}},
        {"h\r\n1,365,Cf,1.5,Cr,1, 5\r\n",
         {"\"1,5\" is not a number: a measured value takes a decimal point, as in \"1.5\".", 2}},
        // Out of day order within a treatment (the other treatment's lines do not count).
        {"h\r\n1,565,Cf,1\r\n2,100,Cf,1\r\n1,565,Cr,1\r\n1,200,Cf,1\r\n",
         {"Measured data out of day order: day 200 of treatment 1 comes after day 565. The lines of a treatment "
          "must be in ascending order of day.",
          5}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(failure(text), expected) << text;
        EXPECT_EQ(stores[8].MeasCount(), 0);
    }
    // Called for what it leaves in the stores; the message was checked in the cases above.
    failure("h\r\n1,365,Cf,1\r\n9,365,Cf,1\r\n");
    EXPECT_EQ(stores[1].MeasCount(), 1); // the lines before the bad one stay

    // One pair more than a record can take. Repeating Cf is enough, since the limit is on pairs
    // and not on different states.
    std::string tooManyPairs = "h\r\n1,365";
    for (int i = 0; i < MaxStates + 1; ++i)
        tooManyPairs += ",Cf,1";
    EXPECT_EQ(failure(tooManyPairs).first, "Too many measured values on one line: at most 65.");
}

TEST_F(MeasuredDataTest, ATreatmentHoldsAtMost101Lines)
{
    std::string text = "heading\r\n";
    // The days rise by one, which keeps the day order check from refusing the text before the
    // limit is reached.
    for (int day = 1; day <= 101; ++day)
        text += "3," + std::to_string(day) + ",Cf,1\r\n";
    parseMeasuredText(text, "site.dat", stores);
    EXPECT_EQ(stores[3].MeasCount(), 101);
    EXPECT_EQ(failure(text + "3,102,Cf,1\r\n"), std::make_pair(std::string(kTooManyMeasuredData), 103));
    EXPECT_EQ(stores[3].MeasCount(), 101);
}

class CalibrationSetTest : public ::testing::Test {
protected:
    void SetUp() override { test::defineModelOnce(); }
    // Ties a valid entry to the next row, as the grid does.
    int addEntry(int treatment, std::string state, std::string parameter, double alpha, double beta)
    {
        // Rows start at 1, because a `Row` of 0 marks an entry that is tied to no row.
        const int e = set.entryOfRow(++mRows);
        TCalSetEntry& entry = set.CalSet[e];
        entry.Treatment = treatment;
        entry.StateSymbol = std::move(state);
        entry.ParamSymbol = std::move(parameter);
        entry.Alpha = alpha;
        entry.Beta = beta;
        // The entry's number in `CalSet`. Its symbols are still plain text: a test must call
        // `resolveSymbols` before the entry can count as valid.
        return e;
    }
    CalibrationSet set;
    int mRows = 0;
};

TEST_F(CalibrationSetTest, EntriesInUseAreKeptInTextOrderAndWrittenSo)
{
    // Each entry takes a different state, so that none is refused as chosen twice for its
    // treatment. The treatments run from 2 to 8, then 1 to 5.
    for (int i = 1; i <= 12; ++i)
        addEntry(1 + i % 8, StateArray[i].symbol, ParamArray[i].symbol, 0.1 * i, -1e-9 * i);
    set.resolveSymbols();
    EXPECT_EQ(set.CalSetCount, 12);
    // Entry numbers are kept as text and sorted as such, which puts "10" before "2". The file
    // follows this order, so its second line is entry 10.
    EXPECT_EQ(set.CalSetInUse, (std::vector<std::string>{"1", "10", "11", "12", "2", "3", "4", "5", "6", "7", "8", "9"}));
    const std::vector<std::string> lines = test::crlfLines(formatCalSetFile(set.CalSetInUse, set.CalSet));
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "2, " + StateArray[1].symbol + ", " + ParamArray[1].symbol + ", 0.1, -1E-9");
    EXPECT_EQ(lines[1].substr(0, 3), "3, "); // entry 10: treatment 1 + 10 % 8
}

TEST_F(CalibrationSetTest, AWrittenSetReadsBackAsItWas)
{
    addEntry(1, "Cf", "aNf", 0.05, 0.5);
    // A third has no finite decimal form, which makes this gain a test of how many digits the file
    // keeps.
    addEntry(2, "Nf", "gf", -1.0 / 3.0, 1e-12);
    addEntry(2, "Cf", "", 1, 1); // incomplete: not written
    set.resolveSymbols();
    ASSERT_EQ(set.CalSetCount, 2);
    test::TempDir folder;
    const std::string name = folder.path("set.cst");
    WriteCalSetFile(name, set.CalSetInUse, set.CalSet);
    // The first line is 21 characters and its line end 2, hence 23.
    EXPECT_EQ(test::readBytes(name).substr(0, 23), "1, Cf, aNf, 0.05, 0.5\r\n");

    CalibrationSet read;
    loadCalibrationSet(name, read);
    EXPECT_EQ(read.CalSetCount, 2);
    EXPECT_EQ(read.CalSetInUse, (std::vector<std::string>{"1", "2"}));
    for (int e = 1; e <= 2; ++e) {
        const TCalSetEntry& a = set.CalSet[e];
        const TCalSetEntry& b = read.CalSet[e];
        EXPECT_EQ(b.Treatment, a.Treatment);
        EXPECT_EQ(b.StateSymbol, a.StateSymbol);
        EXPECT_EQ(b.StateIndex, a.StateIndex);
        EXPECT_EQ(b.ParamIndex, a.ParamIndex);
        // Entries read from a file are tied to rows 1, 2 and so on in file order.
        EXPECT_EQ(b.Row, e);
        EXPECT_TRUE(b.Valid);
        // The margin is relative to the gain, since a fixed one would mean nothing for a beta of
        // 1e-12.
        EXPECT_NEAR(b.Alpha, a.Alpha, 1e-15 * std::abs(a.Alpha));
        EXPECT_NEAR(b.Beta, a.Beta, 1e-15 * std::abs(a.Beta));
    }
}

// A row held back by a gain of 0 is written as it stands and read back incomplete, with the
// line and the reason the run leaves it out; a row naming no parameter cannot be written.
TEST_F(CalibrationSetTest, ARowHeldByAZeroGainIsKeptAndNamedAsUnused)
{
    addEntry(1, "Cf", "aNf", 0.05, 0.5);
    addEntry(1, "Cr", "gr", 0, 1e-9);
    addEntry(2, "Cf", "", 1, 1);
    addEntry(2, "Nf", "gf", 1, 0);
    set.resolveSymbols();
    // Only complete entries are counted; the three held back still keep their rows.
    ASSERT_EQ(set.CalSetCount, 1);
    EXPECT_EQ(set.CalSet[2].incompleteReason(), "alpha is 0");
    EXPECT_EQ(set.CalSet[3].incompleteReason(), "no parameter");
    EXPECT_EQ(set.CalSet[1].incompleteReason(), "");
    test::TempDir folder;
    const std::string name = folder.path("set.cst");
    WriteCalSetFile(name, set.CalSetInUse, set.CalSet);
    EXPECT_EQ(test::readBytes(name), "1, Cf, aNf, 0.05, 0.5\r\n1, Cr, gr, 0, 1E-9\r\n2, Nf, gf, 1, 0\r\n");

    // With a byte-order mark first, as some editors write, and a blank line.
    test::writeBytes(name, "\xEF\xBB\xBF" "1, Cf, aNf, 0.05, 0.5\r\n\r\n1, Cr, gr, 0, 1E-9\r\n2, Nf, gf, 1, 0\r\n");
    CalibrationSet read;
    loadCalibrationSet(name, read);
    EXPECT_EQ(read.CalSetCount, 1);
    EXPECT_EQ(read.CalSet[2].Row, 2);
    EXPECT_EQ(unusedCalSetLines(name, read), (std::vector<std::string>{"line 3: alpha is 0", "line 4: beta is 0"}));
}

TEST_F(CalibrationSetTest, EmptiedEntriesAreFreedAndZeroGainsAreIncomplete)
{
    addEntry(1, "Cf", "aNf", 0.05, 0.5);
    const int second = addEntry(1, "Nf", "gf", 0.05, 0.5);
    set.resolveSymbols();
    EXPECT_EQ(set.CalSetCount, 2);
    set.CalSet[second].Alpha = 0;
    // The count does not follow a change to an entry by itself; this call brings it up to date.
    set.CheckCalibrationSet();
    EXPECT_EQ(set.CalSetCount, 1);
    EXPECT_EQ(set.CalSet[second].Row, 2); // still tied: it holds something
    // Symbols made of blanks alone count as empty, so nothing but the row number is left and the
    // check may free the entry.
    set.CalSet[second] = TCalSetEntry{.Row = 2, .StateSymbol = " ", .ParamSymbol = " "};
    set.CheckCalibrationSet();
    EXPECT_EQ(set.CalSet[second].Row, 0);
    EXPECT_EQ(set.CalSetInUse, std::vector<std::string>{"1"});
    // Row 7 has no entry yet, so it is given a free one, and the one just emptied comes first.
    EXPECT_EQ(set.entryOfRow(7), second); // the freed entry serves another row
}

TEST_F(CalibrationSetTest, SetFilesThatCannotBeReadNameTheirLine)
{
    calsetarray entries;
    std::int32_t count = 0;
    parseCalSetText("1, Cf, aNf, 0.05, 0.5\r\n2,Nf , kF,1,2\r\n3, Cr, gr, 1,1\r\n", "a.cst", count, entries);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(entries[2].StateSymbol, "Nf");
    EXPECT_EQ(entries[3].Beta, 1);

    // Count and entries belong to the caller; both are cleared so that the checks below see this
    // read alone.
    count = 0;
    entries = calsetarray{};
    try {
        parseCalSetText("1, Cf, aNf, 0.05, 0.5\r\n2, Nf, kF, 0.1x, 2\r\n", "a.cst", count, entries);
        FAIL();
    } catch (const EFileError& error) {
        EXPECT_EQ(error.message(), "Invalid numeric format");
        EXPECT_EQ(error.line(), 2);
        // The offending field is reported as it stands in the file, with its leading blank.
        EXPECT_EQ(error.text(), " 0.1x");
    }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(entries[2].Treatment, 0); // nothing of the bad line is stored

    std::string tooMany;
    // Runs one past the limit. All the lines choose the same state for the same treatment, which
    // this parser lets through: that check belongs to `resolveSymbols`.
    for (int i = 0; i <= MaxCalSetEntries; ++i)
        tooMany += "1, Cf, aNf, 1, 1\r\n";
    EXPECT_THROW(parseCalSetText(tooMany, "a.cst", count, entries), EFileError);
    EXPECT_EQ(count, MaxCalSetEntries);
}

TEST_F(CalibrationSetTest, AnEntryWhoseSymbolsWereNeverLookedUpIsNeverValid)
{
    // Its indices would reach the model's arrays unchecked (index 0 is no variable).
    const int e = addEntry(1, "Cf", "aNf", 1, 1);
    set.CheckCalibrationSet();
    EXPECT_FALSE(set.CalSet[e].Valid);
    set.resolveSymbols();
    EXPECT_TRUE(set.CalSet[e].Valid);
    // The check goes by the index as it stands now, so an entry that was valid a moment ago loses
    // its validity when its index goes out of range.
    set.CalSet[e].ParamIndex = MaxParams;
    set.CheckCalibrationSet();
    EXPECT_FALSE(set.CalSet[e].Valid);
}

TEST_F(CalibrationSetTest, ASetFileNamingWhatTheModelDoesNotKnowIsRefusedWithItsLine)
{
    test::TempDir folder;
    // `offending` is the single symbol where a symbol is at fault, but the whole line where the
    // treatment number is.
    const struct {
        std::string text;
        int line;
        std::string offending;
        std::string message;
    } cases[] = {
        {"1, Nf, aNf, 1, 1\r\n\r\n1, Cf, gff, -200, 1E-9\r\n", 3, "gff", "Could not find symbol, gff in array."},
        {"1, Cff, aNf, 1, 1\r\n", 1, "Cff", "Could not find symbol, Cff in array."},
        {"1, Cf, aNf, 1, 1\r\n1, Cf, mF, 1, 1\r\n", 2, "Cf", "State Variable, Cf, already selected for this treatment."},
        {"0, Cf, aNf, 1, 1\r\n", 1, "0, Cf, aNf, 1, 1", "Invalid treatment number 0: treatments are numbered from 1 to 8."},
    };
    for (const auto& refused : cases) {
        const std::string name = folder.path("bad.cst");
        test::writeBytes(name, refused.text);
        try {
            readCalSetFileChecked(name);
            ADD_FAILURE() << refused.text;
        } catch (const EFileError& error) {
            EXPECT_EQ(error.message(), refused.message);
            EXPECT_EQ(error.line(), refused.line);
            EXPECT_EQ(error.text(), refused.offending);
        }
        // The command-line calibrator opens it the same way.
        CalibrationSet opened;
        // Loading must throw as well, so that a bad file never passes for a set with fewer
        // entries.
        EXPECT_THROW(loadCalibrationSet(name, opened), EFileError);
    }
    // A line that is no number keeps the lines before it, after checking them.
    const std::string name = folder.path("unread.cst");
    test::writeBytes(name, "1, Cf, aNf, 1, 1\r\n1, Nf, mF, x, 1\r\n");
    const CalSetFileRead read = readCalSetFileChecked(name);
    EXPECT_EQ(read.count, 1);
    // The unreadable line is handed back beside the good entries instead of being thrown, so the
    // caller can use the one and report the other.
    EXPECT_TRUE(read.unreadLine);
    // The entries that were kept already have their indices looked up.
    EXPECT_EQ(ParamArray[read.entries[1].ParamIndex].symbol, "aNf");
}

TEST_F(CalibrationSetTest, AStateChosenTwiceForATreatmentIsRefused)
{
    addEntry(1, "Cf", "aNf", 1, 1);
    // The same state under another treatment is allowed; the clash comes with the third entry,
    // which repeats treatment 1 with Cf.
    addEntry(2, "Cf", "gf", 1, 1);
    EXPECT_NO_THROW(set.resolveSymbols());
    addEntry(1, "Cf", "gr", 1, 1);
    try {
        set.resolveSymbols();
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "State Variable, Cf, already selected for this treatment.");
    }
}

TEST_F(CalibrationSetTest, ALogLineNamesEachParameterOfTheTreatmentWithItsNewValue)
{
    const int first = addEntry(2, "Cf", "aNf", 1, 1);
    addEntry(1, "Nf", "gf", 1, 1);
    const int third = addEntry(2, "Cr", "gr", 1, 1);
    set.resolveSymbols();
    // The log takes the values from the model's parameters at the time of writing, not from the
    // calibration entries, which hold only the gains.
    ParamArray[set.CalSet[first].ParamIndex].value = 0.1;
    ParamArray[set.CalSet[third].ParamIndex].value = 4.2;
    // Entry 2 belongs to treatment 1 and is left out. A comma and a blank follow each value, the
    // last one too, so the line ends with them.
    EXPECT_EQ(formatCalLine(2, set.CalSet, 730),
              "2, 730, " + ParamArray[set.CalSet[first].ParamIndex].name + ", 0.1, "
                  + ParamArray[set.CalSet[third].ParamIndex].name + ", 4.2, ");
    // The log shows a parameter's long name where the set file uses its symbol.
    EXPECT_EQ(ParamArray[GetArrayIndex(TArrayKind::akParameter, "aNf")].name, "Ps leaf N conversion");

    test::TempDir folder;
    const std::string name = folder.path("run.cal");
    {
        CalibrationLog log(name);
        log.WriteCalLine(2, set.CalSet, 365.5);
        // The log is closed before the file is read back, so that the lines have reached the disk.
        log.CloseCalLog();
    }
    const std::vector<std::string> lines = test::crlfLines(test::readBytes(name));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], kCalLogHeading);
    // A day with a fraction is written as it is, not rounded to a whole day.
    EXPECT_EQ(lines[1].substr(0, 10), "2, 365.5, ");
}

} // namespace
} // namespace kestrin
