// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration grid's rules without a window: a state once per treatment, a parameter in
// one row only, entries tied to rows and freed, and a set shown row by row.
#include "calibrator/CalibrationGrid.h"

#include "model/stypes.h"
#include "tests/files/FilesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrin {
namespace {

// The match is exact, case included, and the leading blank counts as an item like the symbols do.
bool offers(const GridBox& box, const std::string& item)
{
    return std::find(box.items.begin(), box.items.end(), item) != box.items.end();
}

// GoogleTest builds a new fixture for each test, so no test sees rows that another one filled.
class CalibrationGridTest : public ::testing::Test {
protected:
    // The treatment goes in before the state because the states a row may take depend on its
    // treatment. An empty message list means the choice was accepted; a refusal is recorded as a
    // failure, but the row is still filled to the end.
    void fillRow(int row, const std::string& treatment, const std::string& state, const std::string& parameter,
                 double alpha, double beta)
    {
        EXPECT_TRUE(grid.chooseTreatment(row, treatment).empty());
        EXPECT_TRUE(grid.chooseState(row, state).empty());
        grid.chooseParameter(row, parameter);
        grid.storeGain(row, CalibrationGrid::Gain::Alpha, alpha);
        grid.storeGain(row, CalibrationGrid::Gain::Beta, beta);
    }
    // The grid takes its lists from the catalogue, which must be defined first.
    CalibrationGrid grid = (test::defineModelOnce(), CalibrationGrid::fromCatalogue());
};

TEST_F(CalibrationGridTest, BoxesOfferTheBlankThenTheSymbolsSortedWithoutRegardToCase)
{
    EXPECT_EQ(grid.rowCount(), ModelDef.numstate);
    const GridBox& states = grid.stateBox(7);
    // One more than the number of states, for the blank in front.
    ASSERT_EQ(states.items.size(), static_cast<std::size_t>(ModelDef.numstate) + 1);
    EXPECT_EQ(states.items.front(), " ");
    // No choice yet is an unset optional, which differs from a chosen blank, held as " ".
    EXPECT_FALSE(states.chosen);
    // Case-blind order puts "aNf" among the a's, before "B..." and after "A...".
    const GridBox& params = grid.parameterBox(61);
    // A symbol that is not in the list gets the position after the last item, so a missing "aNf"
    // fails the comparison too.
    const auto position = [&](const std::string& symbol) {
        return std::find(params.items.begin(), params.items.end(), symbol) - params.items.begin();
    };
    EXPECT_LT(position("aNf"), position("mF"));
    EXPECT_EQ(grid.treatmentNumbers(), (std::vector<std::string>{" ", "1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(CalibrationGridTest, ARowBecomesValidOnlyWithEveryChoiceAndBothGains)
{
    EXPECT_TRUE(grid.chooseTreatment(1, "1").empty());
    EXPECT_TRUE(grid.chooseState(1, "Cf").empty());
    grid.chooseParameter(1, "aNf");
    grid.storeGain(1, CalibrationGrid::Gain::Alpha, -0.01);
    // Three choices and one gain are not enough: the count takes in complete rows only.
    EXPECT_EQ(grid.set().CalSetCount, 0);
    grid.storeGain(1, CalibrationGrid::Gain::Beta, 0.0); // a beta of 0 is not given
    EXPECT_EQ(grid.set().CalSetCount, 0);
    grid.storeGain(1, CalibrationGrid::Gain::Beta, 0.5);
    EXPECT_EQ(grid.set().CalSetCount, 1);
    const TCalSetEntry& entry = grid.set().CalSet[1];
    EXPECT_EQ(entry.Row, 1);
    // The entry holds indexes into the model's arrays, so reading the symbols back through them
    // shows that the choices were resolved.
    EXPECT_EQ(StateArray[entry.StateIndex].symbol, "Cf");
    EXPECT_EQ(ParamArray[entry.ParamIndex].symbol, "aNf");
    grid.storeGain(1, CalibrationGrid::Gain::Alpha, std::nullopt); // emptied
    EXPECT_EQ(grid.set().CalSetCount, 0);
    // An emptied gain reads as 0, the same as one not given, which is why the row stopped
    // counting.
    EXPECT_EQ(grid.gain(1, CalibrationGrid::Gain::Alpha), 0.0);
}

TEST_F(CalibrationGridTest, AStateIsOfferedOncePerTreatmentAndAMoveThatRepeatsItIsRefused)
{
    fillRow(1, "1", "Cf", "aNf", 1, 1);
    EXPECT_TRUE(grid.chooseTreatment(2, "1").empty());
    EXPECT_FALSE(offers(grid.stateBox(2), "Cf"));
    EXPECT_TRUE(offers(grid.stateBox(2), "Nf"));
    // The rule is on the pair: Cf under treatment 2 does not clash with Cf under treatment 1.
    EXPECT_TRUE(grid.chooseTreatment(3, "2").empty());
    EXPECT_TRUE(grid.chooseState(3, "Cf").empty());

    // The move would give treatment 1 Cf twice, in rows 1 and 3. The refusal must leave both the
    // box and the stored entry at treatment 2.
    EXPECT_EQ(grid.chooseTreatment(3, "1"),
              std::vector<std::string>{"State Variable, Cf, already selected for this treatment."});
    EXPECT_EQ(grid.treatmentChoice(3), std::optional<std::string>("2"));
    EXPECT_EQ(grid.set().CalSet[grid.set().FindEntryForRow(3)].Treatment, 2);

    // The blank gives the pair back, so row 2 is offered Cf again. Row 1 was the only complete
    // row, hence the count of 0.
    EXPECT_TRUE(grid.chooseState(1, " ").empty());
    EXPECT_TRUE(offers(grid.stateBox(2), "Cf"));
    EXPECT_EQ(grid.set().CalSetCount, 0);
}

TEST_F(CalibrationGridTest, AParameterIsOfferedInOneRowOnlyUntilTheBlankIsChosen)
{
    // No treatment is chosen here: unlike a state, a parameter is taken for the whole grid.
    grid.chooseParameter(1, "aNf");
    for (int row : {2, 30, 61})
        EXPECT_FALSE(offers(grid.parameterBox(row), "aNf"));
    // The row that holds the parameter goes on offering it, so its own choice stays in its list.
    EXPECT_TRUE(offers(grid.parameterBox(1), "aNf"));
    // Read before the release, as the revision has to differ once the box's list has changed.
    const std::uint64_t revision = grid.parameterBox(2).revision;
    grid.chooseParameter(1, " ");
    EXPECT_TRUE(offers(grid.parameterBox(2), "aNf"));
    EXPECT_NE(grid.parameterBox(2).revision, revision);
    EXPECT_EQ(grid.parameterBox(1).chosen, std::optional<std::string>(" "));
}

TEST_F(CalibrationGridTest, ARowClearedOfEveryChoiceFreesItsEntryForTheNextRowUsed)
{
    fillRow(1, "1", "Cf", "aNf", 1, 1);
    fillRow(2, "1", "Nf", "mF", 1, 1);
    EXPECT_EQ(grid.set().CalSetInUse, (std::vector<std::string>{"1", "2"}));
    grid.chooseTreatment(1, " ");
    grid.chooseState(1, " ");
    grid.chooseParameter(1, " ");
    // Beta is still 1 after this, and one remaining value is enough to keep the entry tied to row
    // 1.
    grid.storeGain(1, CalibrationGrid::Gain::Alpha, 0.0);
    EXPECT_EQ(grid.set().CalSet[1].Row, 1);
    grid.storeGain(1, CalibrationGrid::Gain::Beta, 0.0);
    // Row 0 marks a free entry.
    EXPECT_EQ(grid.set().CalSet[1].Row, 0);
    EXPECT_EQ(grid.set().CalSetInUse, std::vector<std::string>{"2"});
    grid.chooseTreatment(9, "3");
    // Row 9 takes the freed entry 1, although entry 2 is in use: entry numbers do not follow row
    // numbers, so look them up by row.
    EXPECT_EQ(grid.set().FindEntryForRow(9), 1);
}

TEST_F(CalibrationGridTest, EntriesShownFillRowsOneOnAndKeepTheRules)
{
    // Row 10 lies beyond the three entries shown below, to prove that showing a set also clears
    // the rows it does not fill.
    fillRow(10, "4", "Cr", "atau", 3, 3);
    calsetarray entries;
    // Row and both indexes are 0 and the entry is not marked valid: the grid has to work these out
    // from the symbols.
    entries[1] = {false, 0, 1, "Cf", 0, "aNf", 0, -0.05, 0.5, 0.0};
    // A negative beta is a given gain, so this entry counts as complete.
    entries[2] = {false, 0, 2, "Cf", 0, "mF", 0, 1e-5, -2, 0.0};
    // A symbol no box offers leaves the box empty, and a row with an empty box is incomplete.
    entries[3] = {false, 0, 3, "Cr", 0, "gff", 0, 1, 1, 0.0};
    EXPECT_FALSE(grid.showEntries(entries, 3));
    EXPECT_FALSE(grid.parameterBox(3).chosen);
    EXPECT_FALSE(grid.set().CalSet[3].Valid);
    EXPECT_EQ(grid.set().CalSetCount, 2);
    // Row 3 is incomplete but still in use, as its other values were taken over.
    EXPECT_EQ(grid.set().CalSetInUse, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(grid.treatmentChoice(2), std::optional<std::string>("2"));
    EXPECT_EQ(grid.parameterBox(2).chosen, std::optional<std::string>("mF"));
    EXPECT_FALSE(grid.treatmentChoice(10));
    EXPECT_EQ(ParamArray[grid.set().CalSet[2].ParamIndex].symbol, "mF");
    // Row 4 is now bound by the rows shown, as if they had been chosen by hand: row 1 holds Cf for
    // treatment 1, and aNf.
    EXPECT_TRUE(grid.chooseTreatment(4, "1").empty());
    EXPECT_FALSE(offers(grid.stateBox(4), "Cf"));
    EXPECT_FALSE(offers(grid.parameterBox(4), "aNf"));
}

} // namespace
} // namespace kestrin
