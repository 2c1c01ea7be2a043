// SPDX-License-Identifier: GPL-3.0-or-later
// Parameter files: the sample file's round trip, the header checks, the state and parameter
// sections, and every failure with the file, line and text it names.
#include "files/ParamFile.h"

#include "FilesTestSupport.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "model/ProgramSettings.h"
#include "model/calculate.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrin {
namespace {

using test::crlfLines;

// Ends the last line with CR LF too, so an empty list gives an empty text, which the test for
// incompatible files uses to make a file of zero bytes.
std::string joinCrlf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Builds a state line from five L25 fields joined by single blanks. The value follows a 25-column
// name and one blank, so it starts at column 27, the column that the bad-value cases expect for
// "abc".
std::string stateLine(std::string_view value, std::string_view hold, std::string_view reset)
{
    return L25("a state") + " " + L25(value) + " " + L25("units") + " " + L25(hold) + " " + L25(reset);
}

// Holds the states and parameters that the tests write and compare, plus the helpers that turn
// them into file lines, let a test damage those lines, and parse the result. GoogleTest builds a
// new fixture for each test, so changes to these members don't carry over; the global ModelDef and
// ParamsChanged do.
class ParamFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first, because the counts and arrays below are taken from the globals of the
        // defined model.
        test::defineModelOnce();
        numstate = ModelDef.numstate;
        numparam = ModelDef.numparam;
        states = StateArray;
        params = ParamArray;
        // Both arrays are used from index 1. Flags set on multiples of 2 and of 3 give all four
        // combinations: state 1 has neither, 2 is held, 3 is reset and 6 has both. Thirds have no
        // exact decimal form, so they show the rounding in the file.
        for (int i = 1; i <= numstate; ++i) {
            states[i].value = i / 3.0;
            states[i].holdconstant = i % 2 == 0;
            states[i].reset = i % 3 == 0;
        }
        for (int j = 1; j <= numparam; ++j)
            params[j].value = -j * 1e-7;
    }

    // A valid file of the values above, split into its lines.
    std::vector<std::string> validLines() const
    {
        // The residual of 12.5 is neither 0 nor 999, so a test can tell a residual that was read
        // from one that was filled in.
        return crlfLines(formatParamFile(numparam, params, 12.5, states, numstate));
    }

    // Works on text alone and touches no file; "test.par" is just the name that located errors
    // must repeat.
    ParamFileValues parse(const std::vector<std::string>& lines) const
    {
        return parseParamFile(joinCrlf(lines), "test.par", numstate, numparam);
    }

    // The located error that parsing `lines` throws.
    EFileError parseError(const std::vector<std::string>& lines) const
    {
        try {
            parse(lines);
        } catch (const EFileError& error) {
            // Returned by value, so the caller can check line, column and text after the handler
            // has ended.
            return error;
        }
        // Reached when the lines parse without an error. The failure is recorded here, and the
        // empty error below merely gives the caller something to return.
        ADD_FAILURE() << "no EFileError";
        return EFileError("", "");
    }

    int numstate = 0;
    int numparam = 0;
    statearray states;
    paramarray params;
    test::TempDir dir;
};

// The sample file reads and writes back byte for byte; only its residual of 0 comes back as
// 999, which is how a zero residual reads.
TEST_F(ParamFileTest, SampleFileRoundTripsByteForByte)
{
    const std::string original = test::readBytes(test::examplePath("forest.par"));
    std::vector<std::string> lines = crlfLines(original);
    // One header line, the states, the parameters and one residual line. This is an ASSERT because
    // the comparisons below make no sense with another number of lines.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(1 + numstate + numparam + 1));

    double residual = 0.0;
    ASSERT_TRUE(ReadParamFile(test::examplePath("forest.par"), numparam, params, residual, states, numstate));
    EXPECT_EQ(residual, kMissingResidual);
    EXPECT_EQ(states[1].value, 4.0);
    EXPECT_TRUE(states[GetArrayIndex(TArrayKind::akState, "Jday")].reset);

    const std::string written = dir.path("written.par");
    WriteParamFile(written, numparam, params, residual, states, numstate);
    // The expected text is the original with its last line replaced, so any other byte that
    // differs fails the comparison.
    lines.back() = L25("Total Residual ") + " " + L25("999");
    EXPECT_EQ(test::readBytes(written), joinCrlf(lines));

    // With a residual that is not 0 the whole file comes back unchanged.
    lines.back() = L25("Total Residual ") + " " + L25("0.0123");
    const std::string withResidual = dir.path("residual.par");
    test::writeBytes(withResidual, joinCrlf(lines));
    ReadParamFile(withResidual, numparam, params, residual, states, numstate);
    EXPECT_EQ(residual, 0.0123);
    WriteParamFile(written, numparam, params, residual, states, numstate);
    EXPECT_EQ(test::readBytes(written), joinCrlf(lines));
}

TEST_F(ParamFileTest, WrittenFileReadsBackToValuesRoundedTo15Digits)
{
    const std::string fileName = dir.path("values.par");
    // Set to true beforehand, so the false below can only come from the write. The same is done
    // before the read further down.
    ParamsChanged = true;
    WriteParamFile(fileName, numparam, params, 1.0 / 7.0, states, numstate);
    EXPECT_FALSE(ParamsChanged);

    const std::vector<std::string> lines = crlfLines(test::readBytes(fileName));
    // Five fields of 25 columns and four blanks make 5 * 25 + 4 = 129. A field starts every 26
    // columns, which puts the third, fourth and fifth at offsets 52, 78 and 104.
    EXPECT_EQ(lines[0].size(), 129u);
    EXPECT_EQ(lines[0].substr(52, 5), "Units");
    EXPECT_EQ(lines[0].substr(78, 12), "Holdconstant");
    EXPECT_EQ(lines[0].substr(104, 5), "Reset");
    EXPECT_EQ(lines[1].size(), 129u);
    // The first parameter line, right after the header and the states. It has three fields, so 3 *
    // 25 + 2 = 77 characters.
    EXPECT_EQ(lines[1 + numstate].size(), 77u);
    EXPECT_EQ(lines.back(), "Total Residual            0.142857142857143        ");

    statearray readStates = StateArray;
    paramarray readParams = ParamArray;
    double residual = 0.0;
    ParamsChanged = true;
    ReadParamFile(fileName, numparam, readParams, residual, readStates, numstate);
    EXPECT_FALSE(ParamsChanged);
    for (int i = 1; i <= numstate; ++i) {
        // Compared with the value passed through its own text form, not with the original: 1/3 cut
        // to 15 digits does not read back as the same double.
        EXPECT_EQ(readStates[i].value, parseNumber(E15(states[i].value)));
        EXPECT_EQ(readStates[i].holdconstant, states[i].holdconstant);
        EXPECT_EQ(readStates[i].reset, states[i].reset);
    }
    for (int j = 1; j <= numparam; ++j)
        EXPECT_EQ(readParams[j].value, parseNumber(E15(params[j].value)));
    EXPECT_EQ(residual, parseNumber(G15(1.0 / 7.0)));
}

TEST_F(ParamFileTest, ModelNameIgnoresCaseAndBlanksAndVersionIsTheFirstWord)
{
    for (const char* modelField : {"KESTRIN TOVARA", "KestrinTovara", "Kestrin  Tovara", " kestrin tovara"}) {
        std::vector<std::string> lines = validLines();
        lines[0] = L25(modelField) + " " + L25("6.4.4.3") + " anything after the version";
        // State 2 was written as 2/3, so finding it shows that the lines after the accepted header
        // were read as well.
        EXPECT_EQ(parse(lines).states[2].value, parseNumber(E15(2.0 / 3.0))) << modelField;
    }
}

TEST_F(ParamFileTest, IncompatibleFilesAreRefusedAndNothingIsStored)
{
    const std::vector<std::string> valid = validLines();
    std::vector<std::vector<std::string>> files;
    // In turn: another model, another version, a version that merely begins with the right one,
    // and a name with no version. The third shows that the version word is compared whole, not by
    // its beginning.
    for (const std::string& firstLine : {L25("Other Model") + " " + L25("6.4.4.3"),
                                        L25("Kestrin Tovara") + " " + L25("6.4.4.2"),
                                        L25("Kestrin Tovara") + " " + L25("6.4.4.3b"),
                                        L25("Kestrin Tovara")}) {
        files.push_back(valid);
        files.back()[0] = firstLine;
    }
    // Here the first state line stands where the header belongs.
    files.emplace_back(valid.begin() + 1, valid.end()); // no header line
    files.emplace_back();                                // empty file

    for (const auto& lines : files) {
        const std::string fileName = dir.path("other.par");
        test::writeBytes(fileName, joinCrlf(lines));
        const statearray statesBefore = states;
        const paramarray paramsBefore = params;
        // Differs from the 12.5 in the files and from 999, so a residual stored by mistake would
        // show.
        double residual = 5.0;
        try {
            ReadParamFile(fileName, numparam, params, residual, states, numstate);
            // The list for the empty file has no first line to print, hence the check before
            // lines[0].
            ADD_FAILURE() << "accepted " << (lines.empty() ? "" : lines[0]);
        } catch (const EInvalidParFile& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.substr(0, kIncompatibleParamFile.size() + 1), std::string(kIncompatibleParamFile) + "\n");
            EXPECT_NE(message.find(fileName), std::string::npos);
            EXPECT_NE(message.find("line 1"), std::string::npos);
        }
        EXPECT_EQ(states, statesBefore);
        EXPECT_EQ(params, paramsBefore);
        EXPECT_EQ(residual, 5.0);
    }
}

TEST_F(ParamFileTest, FileWithoutHeaderReadsWhenTheModelVersionIsUnknown)
{
    const std::string version = ModelDef.versionnumber;
    // Must be in place when the text is parsed; with the known version, a file without its header
    // is refused. ModelDef is global, so the old version is put back before the checks.
    ModelDef.versionnumber = "Unknown";
    std::vector<std::string> lines = validLines();
    lines.erase(lines.begin());
    const ParamFileValues values = parse(lines);
    ModelDef.versionnumber = version;
    EXPECT_EQ(values.states[1].value, parseNumber(E15(1.0 / 3.0)));
    // The residual stands last, so reading 12.5 shows that the lines were counted correctly from a
    // first line that is already state 1.
    EXPECT_EQ(values.totalResidual, 12.5);
}

TEST_F(ParamFileTest, FlagsAreSetByAnythingStartingWithT)
{
    // A leading blank is skipped and case is ignored, so " t" counts as true. Other words, "1" and
    // an empty field count as false and are not errors.
    const std::pair<const char*, bool> cases[] = {{"True", true}, {"true", true}, {"TRUE", true}, {"T", true},
                                                  {" t", true},   {"False", false}, {"1", false}, {"yes", false},
                                                  {"", false}};
    for (const auto& [text, expected] : cases) {
        std::vector<std::string> lines = validLines();
        lines[1] = stateLine("1.5", text, text);
        const ParamFileValues values = parse(lines);
        EXPECT_EQ(values.states[1].holdconstant, expected) << text;
        EXPECT_EQ(values.states[1].reset, expected) << text;
    }
}

TEST_F(ParamFileTest, ShortStateLineClearsTheMissingFlags)
{
    std::vector<std::string> lines = validLines();
    // The line ends after the value, so there is no text where the two flags belong. The number
    // may also stand one blank further on than the writer puts it.
    lines[2] = L25("a state") + "  1.5 ";
    const ParamFileValues values = parse(lines);
    EXPECT_EQ(values.states[2].value, 1.5);
    EXPECT_FALSE(values.states[2].holdconstant);
    EXPECT_FALSE(values.states[2].reset);
}

// A file that lacks a line or holds one twice would give every later value to the wrong
// state or parameter; it is refused with the line where the count goes wrong. Only the
// residual line may be missing.
TEST_F(ParamFileTest, MissingOrDoubledLinesAreRefusedButAMissingResidualReadsAs999)
{
    // Indices into the lines, counted from 0 with the header at 0. With 61 states and 112
    // parameters, the first parameter is at 62 and the residual at 174; line numbers in errors are
    // one higher.
    const std::size_t firstParam = 1 + static_cast<std::size_t>(numstate);
    const std::size_t residual = firstParam + static_cast<std::size_t>(numparam);
    struct LineCase {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the index of the first
        // parameter is passed in as an argument.
        void (*change)(std::vector<std::string>& lines, std::size_t firstParam);
        int line;
        std::string message;
    };
    const LineCase cases[] = {
        {"parameters cut off", [](auto& lines, auto firstParam) { lines.resize(firstParam + 10); }, 73,
         "The file lacks a line: the model has 61 states and 112 parameters, and the line of parameter 11 is "
         "missing at the end of the file"},
        {"state lines cut off", [](auto& lines, auto) { lines.resize(11); }, 12,
         "the line of state 11 is missing at the end of the file"},
        // Where a line is missing or doubled, the error stands at the first line out of place.
        {"a state line missing", [](auto& lines, auto) { lines.erase(lines.begin() + 5); }, 6,
         "the line of parameter 112 is missing: the residual line stands in its place; line 6 is the first out of "
         "place: it holds \"" + StateArray[6].name + "\" where the line of state 5 (" + StateArray[5].name
             + ") belongs"},
        {"the first parameter line missing",
         [](auto& lines, auto firstParam) { lines.erase(lines.begin() + static_cast<long>(firstParam)); }, 63,
         "line 63 is the first out of place: it holds \"" + ParamArray[2].name + "\" where the line of parameter 1 ("
             + ParamArray[1].name + ") belongs"},
        {"a parameter line missing",
         [](auto& lines, auto firstParam) { lines.erase(lines.begin() + static_cast<long>(firstParam) + 3); }, 66,
         "the line of parameter 112 is missing"},
        {"a parameter line twice",
         [](auto& lines, auto firstParam) {
             lines.insert(lines.begin() + static_cast<long>(firstParam) + 3, lines[firstParam + 3]);
         },
         67, "The line after the last parameter must be the residual line"},
        {"a state line twice", [](auto& lines, auto) { lines.insert(lines.begin() + 7, lines[7]); }, 9,
         "line 9 is the first out of place"},
    };
    for (const LineCase& c : cases) {
        std::vector<std::string> lines = validLines();
        c.change(lines, firstParam);
        const EFileError error = parseError(lines);
        EXPECT_EQ(error.line(), c.line) << c.what;
        EXPECT_NE(error.message().find(c.message), std::string::npos) << c.what << ": " << error.message();
    }

    std::vector<std::string> lines = validLines();
    // Keeps the header, states and parameters and drops the residual line. The line of blanks
    // added in its place counts as a missing residual, and the last parameter is still read.
    lines.resize(residual);
    lines.push_back("   ");
    const ParamFileValues values = parse(lines);
    EXPECT_EQ(values.params[static_cast<std::size_t>(numparam)], parseNumber(E15(-numparam * 1e-7)));
    EXPECT_EQ(values.totalResidual, kMissingResidual);
}

// Blanks between a parameter's name column and its number are free, but the number stands on
// the parameter's own line, after the name's 26 columns: written with tabs for blanks, a value
// would be read from the middle of its digits, or from the next line.
TEST_F(ParamFileTest, NumbersStandAfterTheNameColumnOnTheirOwnLine)
{
    std::vector<std::string> lines = validLines();
    const std::size_t firstParam = 1 + static_cast<std::size_t>(numstate);
    // The number starts well past column 27 and text follows it; 2.5E+001 is still read as 25.
    lines[firstParam] = L25("short name") + "         2.5E+001      units far on";
    EXPECT_EQ(parse(lines).params[1], 25.0);

    struct TabCase {
        std::size_t lineIndex;
        std::string line;
        int column;
        std::string message;
    };
    // In the first line the name takes 22 columns and the tab one, so column 27 falls inside the
    // digits. The second has 12 characters and ends before the value column, so its error has
    // column 0. In the third, column 27 falls within the units.
    const TabCase cases[] = {
        {firstParam, "Maximum photosynthesis\t4.00000000000000E+004\tg C", 26, "The name column"},
        {firstParam + 4, "gf\t40000\tg C", 0, "The line holds no value after its name column"},
        {3, "C: foliar\t1.5E+002\tg C m-2 ground\tFalse\tFalse", 26, "The name column"},
    };
    for (const TabCase& c : cases) {
        lines = validLines();
        lines[c.lineIndex] = c.line;
        const EFileError error = parseError(lines);
        EXPECT_EQ(error.line(), static_cast<int>(c.lineIndex) + 1) << c.line;
        EXPECT_EQ(error.column(), c.column) << c.line;
        EXPECT_NE(error.message().find(c.message), std::string::npos) << error.message();
    }
}

// The column counts from 1: a value after the name field and one blank starts at 27, while a line
// that ends with its 25-column name is reported at 26.
struct BadValueCase {
    const char* what;
    int lineIndex; // 0-based line replaced
    std::string line;
    std::string_view message;
    int column;
    const char* text;
};

TEST_F(ParamFileTest, BadValuesNameFileLineAndText)
{
    const int firstParam = 1 + numstate;
    const int residualLine = firstParam + numparam;
    // NAN and INF are refused like any other text that is not a number, though many number parsers
    // accept them.
    const BadValueCase cases[] = {
        {"state value", 5, stateLine("abc", "True", "False"), kInvalidNumber, 27, "abc"},
        {"empty state value", 7, L25("a state"), kMissingNumber, 26, ""},
        {"parameter", firstParam + 2, L25("a parameter") + " 1.2.3", kInvalidNumber, 27, "1.2.3"},
        {"parameter NAN", firstParam, L25("a parameter") + " NAN", kInvalidNumber, 27, "NAN"},
        {"residual", residualLine, L25("Total Residual ") + " INF", kInvalidNumber, 27, "INF"},
    };
    for (const BadValueCase& c : cases) {
        std::vector<std::string> lines = validLines();
        lines[static_cast<std::size_t>(c.lineIndex)] = c.line;
        const EFileError error = parseError(lines);
        EXPECT_EQ(error.message(), c.message) << c.what;
        EXPECT_EQ(error.fileName(), "test.par") << c.what;
        EXPECT_EQ(error.line(), c.lineIndex + 1) << c.what;
        EXPECT_EQ(error.column(), c.column) << c.what;
        EXPECT_EQ(error.text(), c.text) << c.what;
        EXPECT_EQ(std::string(error.what()),
                  std::string(c.message) + "\nFile \"test.par\", line " + std::to_string(c.lineIndex + 1) +
                      ", column " + std::to_string(c.column) + ": \"" + c.text + "\"")
            << c.what;
    }
}

TEST_F(ParamFileTest, FailedReadStoresNothing)
{
    std::vector<std::string> lines = validLines();
    // States 1 to 29 are valid and come before the bad value, so a reader that stored values as it
    // went would already have changed the target.
    lines[30] = stateLine("x", "True", "True");
    const std::string fileName = dir.path("bad.par");
    test::writeBytes(fileName, joinCrlf(lines));
    statearray target = StateArray;
    paramarray targetParams = ParamArray;
    const statearray before = target;
    double residual = 1.0;
    EXPECT_THROW(ReadParamFile(fileName, numparam, targetParams, residual, target, numstate), EFileError);
    EXPECT_EQ(target, before);
    EXPECT_EQ(residual, 1.0);
}

TEST_F(ParamFileTest, MissingFileIsReportedAfterClearingTheFlag)
{
    // The flag is cleared even though the read fails, so a caller cannot take a false flag as
    // proof that a file was loaded.
    ParamsChanged = true;
    double residual = 0.0;
    try {
        ReadParamFile(dir.path("none.par"), numparam, params, residual, states, numstate);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.message(), kFileNotFound);
        EXPECT_EQ(error.fileName(), dir.path("none.par"));
    }
    EXPECT_FALSE(ParamsChanged);
}

TEST_F(ParamFileTest, WritingReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    const std::string fileName = dir.path("p.par");
    test::writeBytes(fileName, "old contents");
    WriteParamFile(fileName, numparam, params, 3.0, states, numstate);
    EXPECT_EQ(test::readBytes(fileName), formatParamFile(numparam, params, 3.0, states, numstate));
    // The old file was replaced under the same name, and the folder holds nothing else after the
    // write.
    EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"p.par"});

    // The folder does not exist, so the write fails, and that failure too arrives as an
    // EFileError.
    EXPECT_THROW(WriteParamFile(dir.path("no folder/p.par"), numparam, params, 3.0, states, numstate), EFileError);
}

} // namespace
} // namespace kestrin
