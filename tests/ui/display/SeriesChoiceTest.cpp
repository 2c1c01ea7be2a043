// SPDX-License-Identifier: GPL-3.0-or-later
// Which columns the output display lists, lets through its find box, and plots, and how kept
// runs are told from the current one.
#include "ui/display/RunDifference.h"
#include "ui/display/SeriesChoice.h"

#include "files/OutputCells.h"
#include "model/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrin;

// Checks the rules behind the output display by calling them directly, with no window open.
// SeriesChoice turns the columns of OutputCells into a sorted list, decides which names a filter
// lets through and holds a capped selection; RunDifference compares two parameter arrays and words
// the result. Each test builds its own data.
TEST(SeriesChoiceTest, ListsEveryColumnSortedWithoutRegardToCase)
{
    DefineModel();
    const OutputCells cells;
    const std::vector<std::string> names = SeriesChoice::sortedNames(cells);
    ASSERT_EQ(names.size(), cells.columnCount());
    EXPECT_TRUE(std::find(names.begin(), names.end(), "Time") != names.end());
    const auto lowered = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    // Neighbours are compared in lower case with "less or equal", so names that differ only in
    // case may stand in either order.
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_LE(lowered(names[i - 1]), lowered(names[i])) << names[i - 1] << " before " << names[i];
}

TEST(SeriesChoiceTest, FilterFindsTheTextAnywhereInTheNameWhateverTheCaseAndKeepsSelectedSeries)
{
    struct Case {
        const char* name;
        const char* filter;
        bool passes;
    };
    // Blanks around the filter don't count, and a filter of blanks alone passes everything.
    // "Times" fails on "Time" because the filter must lie within the name, not the name within the
    // filter.
    for (const Case& c : {Case{"Foliage Carbon", "", true}, Case{"Foliage Carbon", "   ", true},
                          Case{"Foliage Carbon", "carb", true}, Case{"Foliage Carbon", " CARBON ", true},
                          Case{"Foliage Carbon", "nitrogen", false}, Case{"Time", "Times", false}})
        EXPECT_EQ(SeriesChoice::listed(c.name, c.filter, false), c.passes) << c.name << " / \"" << c.filter << "\"";
    EXPECT_TRUE(SeriesChoice::listed("Foliage Carbon", "nitrogen", true)); // a selected series stays listed
}

TEST(SeriesChoiceTest, KeepsTheFirstTenSelectedAndCountsTheRest)
{
    SeriesChoice choice;
    std::vector<std::string> selected;
    // S0 to S11 are offered: S0 to S9 stay, and the 2 returned counts S10 and S11.
    for (int i = 0; i < 12; ++i)
        selected.push_back(std::string("S").append(std::to_string(i)));
    EXPECT_EQ(choice.select(selected), 2u);
    ASSERT_EQ(choice.selected().size(), 10u);
    EXPECT_EQ(choice.selected().back(), "S9");
    // A new selection replaces the former one instead of adding to it.
    EXPECT_EQ(choice.select({"A"}), 0u);
    EXPECT_EQ(choice.selected(), std::vector<std::string>{"A"});
    choice.clearSelection();
    EXPECT_TRUE(choice.selected().empty());
    EXPECT_EQ(choice.xSeries(), "Time");
}

TEST(SeriesChoiceTest, OneListColumnPer200PixelsAtLeastOne)
{
    // Width 0 rounds to 0 columns and is raised to 1.
    EXPECT_EQ(SeriesChoice::listColumns(0), 1);
    EXPECT_EQ(SeriesChoice::listColumns(299), 1);
    EXPECT_EQ(SeriesChoice::listColumns(300), 2); // halves go to the even neighbour
    // 500 / 200 = 2.5 goes down to 2, while 300 / 200 = 1.5 goes up to 2.
    EXPECT_EQ(SeriesChoice::listColumns(500), 2);
    EXPECT_EQ(SeriesChoice::listColumns(1000), 5);
}

TEST(RunDifferenceTest, NamesTheFirstThreeDifferingParametersWithTheKeptValues)
{
    paramarray kept;
    for (int i = 1; i <= 6; ++i) {
        kept[i].symbol = std::string("p").append(std::to_string(i));
        kept[i].value = i;
    }
    paramarray current = kept;
    EXPECT_EQ(RunDifference::describe(kept, current, 6), "");
    current[2].value = 20;
    EXPECT_EQ(RunDifference::describe(kept, current, 6), "p2 = 2");
    // Five of the six now differ: p1, p2 and p4 are named, p5 and p6 make up the "2 more".
    current[1].value = current[4].value = current[5].value = current[6].value = 0.5;
    EXPECT_EQ(RunDifference::describe(kept, current, 6), "p1 = 1, p2 = 2, p4 = 4 and 2 more");
    // The count is the last index compared, so p4 to p6 are left out.
    EXPECT_EQ(RunDifference::describe(kept, current, 3), "p1 = 1, p2 = 2");
}
