// SPDX-License-Identifier: GPL-3.0-or-later
// A fit's stored search: read back as written, a store cut short by a kill ignored and written
// over, and the whole-state files of folders made before rows were kept apart still read.
#include "ensemble/SearchStore.h"

#include "files/FileError.h"
#include "files/FileText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

class SearchStoreTest : public ::testing::Test {
protected:
    SearchStoreTest()
    {
        mSetup.method = "dream";
        mSetup.chains = 3;
        mSetup.generations = 100;
    }
    void SetUp() override { fs::create_directories(mRoot); }
    void TearDown() override { fs::remove_all(mRoot); }

    std::unique_ptr<GenerationalSearch> started() const
    {
        return startSearch(mSetup, {{"a", PriorShape::Uniform, -5, 5}, {"b", PriorShape::LogUniform, 1, 100}});
    }
    static void tell(GenerationalSearch& search, int generations)
    {
        for (int g = 0; g < generations; ++g) {
            std::vector<double> values;
            for (const std::vector<double>& x : search.pending())
                values.push_back(-0.5 * (x[0] * x[0] + std::pow(std::log(x[1] / 10), 2)));
            search.tell(values);
        }
    }
    SearchStore store() const { return SearchStore(mState, mRows); }
    std::string stateRead(SearchStore& from, std::size_t& generation) const
    {
        std::unique_ptr<GenerationalSearch> search;
        generation = from.read(mSetup, search);
        return search->state();
    }

    const fs::path mRoot = fs::temp_directory_path() / ("kestrin-search-store-" + std::to_string(::getpid()));
    const std::string mState = (mRoot / "search.txt").string();
    const std::string mRows = (mRoot / "search-rows.txt").string();
    FitSetup mSetup;
};

TEST_F(SearchStoreTest, AStoreCutShortIsIgnoredAndWrittenOver)
{
    std::unique_ptr<GenerationalSearch> search = started();
    SearchStore writer = store();
    writer.write(1, *search); // nothing told yet: no rows
    tell(*search, 12);
    writer.write(13, *search);
    // Killed while storing generation 16: its rows appended, the last cut short, the state not renamed.
    std::unique_ptr<GenerationalSearch> later = started();
    tell(*later, 15);
    const std::string tail = later->rowsText(search->rowsApart());
    std::ofstream(mRows, std::ios::app) << tail.substr(0, tail.size() - 9);

    SearchStore reader = store();
    std::size_t generation = 0;
    EXPECT_EQ(stateRead(reader, generation), search->state());
    EXPECT_EQ(generation, 13u);
    // Run on from there: the rows are those of the search, once each.
    std::unique_ptr<GenerationalSearch> resumed;
    reader.read(mSetup, resumed);
    tell(*resumed, 3);
    reader.write(16, *resumed);
    EXPECT_EQ(resumed->state(), later->state());
    EXPECT_EQ(readFileText(mRows), later->rowsText(0));
    SearchStore again = store();
    EXPECT_EQ(stateRead(again, generation), later->state());
    EXPECT_EQ(generation, 16u);

    // Rows the state counts that are gone cannot be made up.
    std::ofstream(mRows, std::ios::trunc) << later->rowsText(0).substr(0, 200);
    std::unique_ptr<GenerationalSearch> broken;
    SearchStore brokenStore = store();
    EXPECT_THROW(brokenStore.read(mSetup, broken), EFileError);
}

TEST_F(SearchStoreTest, AWholeStateOfAnEarlierFolderReadsAndIsStoredApartFromThen)
{
    std::unique_ptr<GenerationalSearch> search = started();
    tell(*search, 7);
    std::ofstream(mState) << "generation 8\n" << search->state();
    SearchStore reader = store();
    std::size_t generation = 0;
    EXPECT_EQ(stateRead(reader, generation), search->state());
    EXPECT_EQ(generation, 8u);
    std::unique_ptr<GenerationalSearch> resumed;
    reader.read(mSetup, resumed);
    tell(*resumed, 2);
    tell(*search, 2);
    reader.write(10, *resumed);
    EXPECT_EQ(readFileText(mRows), search->rowsText(0));
    SearchStore again = store();
    EXPECT_EQ(stateRead(again, generation), search->state());

    // An optimiser's state keeps no rows apart.
    mSetup.method = "sce";
    std::unique_ptr<GenerationalSearch> sce = startSearch(mSetup, {{"a", PriorShape::Uniform, -5, 5}});
    fs::remove(mRows);
    SearchStore sceStore = store();
    sceStore.write(1, *sce);
    EXPECT_EQ(readFileText(mState), "generation 1\n" + sce->state());
    EXPECT_FALSE(fs::exists(mRows));
}

} // namespace
} // namespace kestrin
