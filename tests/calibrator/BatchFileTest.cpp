// SPDX-License-Identifier: GPL-3.0-or-later
// Batch files: the twenty fields, the true/false and number fields, the reset and hold lists,
// and the errors that name the file, the line and the text.
#include "calibrator/BatchFile.h"

#include "files/FileError.h"
#include "model/ModelSymbols.h"
#include "tests/files/FilesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace kestrin {
namespace {

// Fields 1 to 20 with every option off; `field(n, text)` replaces one.
class BatchLineBuilder {
public:
    // Numbers count from 1 as in the batch format, so field 4 is stored at index 3; a number
    // outside 1 to 20 would write outside the array. The text goes in unquoted: a comma inside it
    // makes one field more and moves all the later ones along.
    BatchLineBuilder& field(int number, std::string text)
    {
        mFields[static_cast<std::size_t>(number - 1)] = std::move(text);
        return *this;
    }
    // What follows field 20, given as one text, so that a test can write lists the reader must
    // refuse.
    BatchLineBuilder& lists(std::string text)
    {
        mLists = std::move(text);
        return *this;
    }
    std::string text() const
    {
        std::string line;
        for (std::size_t i = 0; i < mFields.size(); ++i)
            line += (i == 0 ? "" : ",") + mFields[i];
        // Without lists the line ends at field 20, with no comma after it.
        return mLists.empty() ? line : line + "," + mLists;
    }

private:
    // A line that reads without error as it stands: a normal run (field 8) from time 0 to 730,
    // with the reset list (field 11) and the hold list (field 16) switched off. Tests change just
    // the fields they are about.
    std::array<std::string, 20> mFields{"forest.par", "site.drr", "run_t1.out", "0", "730", "1", "1", "T", "F",
                                        "0", "F", "0", "F", "0", "0", "F", "1", "0", "F", "F"};
    std::string mLists;
};

class BatchFileTest : public ::testing::Test {
protected:
    // Clears both flags in a copy of the model's states, so that a flag found set later comes from
    // the line under test. Tests that parse several lines also call it themselves between two of
    // them.
    void SetUp() override
    {
        test::defineModelOnce();
        states = StateArray;
        for (int i = 1; i <= ModelDef.numstate; ++i)
            states[i].reset = states[i].holdconstant = false;
    }
    // Leaves a ParseError to the caller. The flags set by the lists go into `states` and stay
    // there for the next call.
    BatchLine parse(const std::string& text)
    {
        BatchLine line;
        int column = 0;
        parseBatchLine(text, line, states, column);
        return line;
    }
    std::string parseError(const std::string& text)
    {
        try {
            parse(text);
        } catch (const ParseError& error) {
            return error.what();
        }
        // Returned as text so that a line wrongly accepted shows up in the failed comparison.
        return "no error";
    }
    // The 1-based column at which reading the line stopped.
    int errorColumn(const std::string& text)
    {
        BatchLine line;
        int column = 0;
        try {
            parseBatchLine(text, line, states, column);
        } catch (const ParseError&) {
            // `column` is passed by reference and holds the stopping place even when the reader
            // throws. Columns start at 1, which leaves 0 free to mean that the line was read.
            return column;
        }
        return 0;
    }

    statearray states;
};

TEST_F(BatchFileTest, ReadsTheTwentyFields)
{
    const BatchLine line = parse(BatchLineBuilder()
                                     .field(1, " forest.par ")
                                     .field(4, "365")
                                     .field(5, " 1095")
                                     .field(6, "0.5")
                                     .field(7, "1")
                                     .field(9, "T")
                                     .field(10, "365")
                                     .field(13, "t")
                                     .field(14, "5")
                                     .field(15, "30")
                                     .field(17, "5")
                                     .field(18, "10")
                                     .field(19, "true")
                                     .field(20, "T")
                                     .text());
    EXPECT_EQ(line.paramFile, "forest.par");
    EXPECT_EQ(line.driverFile, "site.drr");
    EXPECT_EQ(line.outputFile, "run_t1.out");
    EXPECT_EQ(line.startTime, 365);
    EXPECT_EQ(line.stopTime, 1095);
    const TRunOptions& o = line.options;
    EXPECT_EQ(o.IntegratorTimeStep, 0.5);
    EXPECT_EQ(o.DiscreteTimeStep, 1);
    EXPECT_TRUE(o.NormalRun);
    EXPECT_TRUE(o.RepeatDrivers);
    EXPECT_EQ(o.RepeatDriverTime, 365);
    EXPECT_FALSE(o.ResetStates);
    EXPECT_TRUE(o.RunToSteadyState);
    // Field 14 is a percentage: 5 is stored as 5 / 100 = 0.05.
    EXPECT_DOUBLE_EQ(o.SteadyStateCriterion, 0.05);
    EXPECT_EQ(o.SteadyStateTime, 30);
    EXPECT_FALSE(o.HoldStatesConstant);
    EXPECT_EQ(o.OutputTimeStep, 5);
    EXPECT_EQ(o.OutputOffset, 10);
    EXPECT_TRUE(o.OutputEndOfRunOnly);
    EXPECT_TRUE(o.AppendOutput);
}

TEST_F(BatchFileTest, TrueIsAFieldStartingWithT)
{
    // The first letter after any blanks decides, in either case. Anything else, an empty field
    // included, is false and not an error.
    const std::pair<const char*, bool> cases[] = {{"T", true},   {"true", true}, {"Tx", true},  {" t ", true},
                                                  {"F", false},  {"1", false},   {"yes", false}, {"", false}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse(BatchLineBuilder().field(8, text).text()).options.NormalRun, expected) << text;
}

TEST_F(BatchFileTest, WholeNumberFieldsRefuseATrailingBlankAndFractionalOnesDoNot)
{
    EXPECT_EQ(parse(BatchLineBuilder().field(10, "  365").text()).options.RepeatDriverTime, 365);
    EXPECT_EQ(parseError(BatchLineBuilder().field(10, "365 ").text()), "Invalid numeric format");
    EXPECT_EQ(parseError(BatchLineBuilder().field(10, "365.5").text()), "Invalid numeric format");
    EXPECT_EQ(parse(BatchLineBuilder().field(6, "0.5 ").text()).options.IntegratorTimeStep, 0.5);
    // The comma splits field 4 into 1 and 5, and the rest move up by one: 730 lands in field 6,
    // and the F meant for field 9 lands in field 10, which must be a whole number.
    EXPECT_EQ(parseError(BatchLineBuilder().field(4, "1,5").text()), "Invalid numeric format");
    EXPECT_EQ(parseError(BatchLineBuilder().field(17, "").text()), "Number expected");
}

TEST_F(BatchFileTest, ResetAndHoldListsSetTheFlagsOfTheirStates)
{
    // The 1 ends the reset list; the hold list would come after it.
    parse(BatchLineBuilder().field(11, "T").lists("Cf,1").text());
    EXPECT_TRUE(states[state::Cf].reset);
    EXPECT_FALSE(states[state::Csw].reset);

    // Cf and Csw stand before the 1 and are reset, Cr and Nf stand after it and are held.
    parse(BatchLineBuilder().field(11, "T").field(16, "T").lists("Cf,Csw,1,Cr,Nf").text());
    EXPECT_TRUE(states[state::Csw].reset);
    EXPECT_TRUE(states[state::Cr].holdconstant);
    EXPECT_TRUE(states[state::Nf].holdconstant);
    EXPECT_FALSE(states[state::Cf].holdconstant);

    // Drops the flags left by the two lines above, which would otherwise hide what the next line
    // sets.
    SetUp();
    // With the reset option off there is no reset list, so the 1 comes first. Blanks around a
    // symbol are ignored.
    parse(BatchLineBuilder().field(16, "T").lists("1, Cr ,Nf").text());
    EXPECT_TRUE(states[state::Cr].holdconstant);
    EXPECT_TRUE(states[state::Nf].holdconstant);
    EXPECT_FALSE(states[state::Cr].reset);

    SetUp();
    parse(BatchLineBuilder().lists("Cf,1,Cr,Nf").text()); // flags off: the lists are not read
    EXPECT_FALSE(states[state::Cf].reset);
    EXPECT_FALSE(states[state::Cr].holdconstant);
}

TEST_F(BatchFileTest, ListsThatCannotBeReadAreRefusedAndSetNoFlag)
{
    // The column is where the symbol that failed begins, counted back from the line's end.
    const std::tuple<BatchLineBuilder, const char*, std::size_t> cases[] = {
        {BatchLineBuilder().field(16, "T").lists("1,Cr"), "Could not find symbol,  in array.", 2},
        {BatchLineBuilder().field(16, "T").lists(" 1,Cr,Nf"), "Could not find symbol,  in array.", 6},
        {BatchLineBuilder().field(16, "T").lists("1,Cr,Nq"), "Could not find symbol, Nq in array.", 2},
        {BatchLineBuilder().field(16, "T").lists("1,Nq,Cr"), "Could not find symbol, Nq in array.", 5},
        {BatchLineBuilder().field(11, "T").lists("Cf"), "Could not find symbol,  in array.", 0},
        {BatchLineBuilder().field(11, "T").lists("Cf,Cx,1"), "Could not find symbol, Cx in array.", 4},
        {BatchLineBuilder().field(11, "T").field(16, "T").lists("Cf,1,Cr,Nq"), "Could not find symbol, Nq in array.",
         2},
    };
    // `states` is not cleared between cases, so a flag set by one of them would also fail those
    // after it.
    for (const auto& [builder, message, fromEnd] : cases) {
        EXPECT_EQ(parseError(builder.text()), message) << builder.text();
        // For "1,Nq,Cr" the line has 74 characters and the failing symbol starts 5 from its end:
        // 74 - 5 + 1 = column 70. A distance of 0 is the place just past the end.
        EXPECT_EQ(errorColumn(builder.text()), static_cast<int>(builder.text().size() - fromEnd + 1)) << builder.text();
        // In "Cf,Cx,1" Cf is a known symbol, yet it stays unset because a later one fails: flags
        // may be set only once the lists have been read whole.
        EXPECT_FALSE(states[state::Cf].reset);
        EXPECT_FALSE(states[state::Cr].holdconstant);
    }
}

TEST_F(BatchFileTest, TheFileIsReadLineByLineAfterItsHeading)
{
    test::TempDir folder;
    const std::string name = folder.path("runs.bch");
    test::writeBytes(name, "heading, anything\r\n" + BatchLineBuilder().text() + "\r\n\r\n"
                               + BatchLineBuilder().field(3, "run_t2.out").field(5, "x").text() + "\r\n");
    // The reader keeps the open file itself, so the calls must come in this order: open, read
    // until false, close.
    OpenBatchFile(name);
    std::string paramFile, driverFile, outputFile;
    double start = -1, stop = -1;
    TRunOptions options;
    ASSERT_TRUE(ReadBatchLine(paramFile, driverFile, outputFile, start, stop, states, options));
    EXPECT_EQ(outputFile, "run_t1.out");
    EXPECT_EQ(stop, 730);
    try {
        ReadBatchLine(paramFile, driverFile, outputFile, start, stop, states, options);
        FAIL() << "the bad line was read";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.message(), "Invalid numeric format");
        EXPECT_EQ(error.fileName(), name);
        // The blank line is skipped but still counted, so the number matches what an editor shows.
        EXPECT_EQ(error.line(), 4);
        EXPECT_EQ(error.text(), "x");
    }
    EXPECT_EQ(outputFile, "run_t1.out"); // nothing of the bad line is stored
    // The bad line has been used up by the failed read; the next call goes on behind it and finds
    // the end.
    EXPECT_FALSE(ReadBatchLine(paramFile, driverFile, outputFile, start, stop, states, options));
    CloseBatchFile();

    test::writeBytes(name, "heading only\r\n");
    OpenBatchFile(name);
    // A file without batch lines is no error: the first read already reports the end.
    EXPECT_FALSE(ReadBatchLine(paramFile, driverFile, outputFile, start, stop, states, options));
    CloseBatchFile();
}

} // namespace
} // namespace kestrin
