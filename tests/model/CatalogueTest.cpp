// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue, the parameter blocks and the symbol lookup.
#include "model/ModelSymbols.h"
#include "model/calculate.h"
#include "model/catalogue.h"
#include "model/stypes.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

// Checks the global arrays that DefineModel fills, how parameters are divided among processes, and
// how symbols are turned into indices. The fixture defines the model before each of its tests,
// since they all read the same global arrays. Entries count from 1, and process entries 1 to 61
// stand for the derivatives of the 61 states, so the processes proper run from 62 to 208. A test
// that changes an array has to put it back, because the arrays outlive the test.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { DefineModel(); }
};

TEST_F(CatalogueTest, CountsAndIdentity)
{
    EXPECT_EQ(ModelDef.modelname, "Kestrin Tovara");
    EXPECT_EQ(ModelDef.versionnumber, "6.4.4.3");
    EXPECT_EQ(ModelDef.timeunit, "days");
    EXPECT_EQ(ModelDef.numstate, 61);
    EXPECT_EQ(ModelDef.numdrive, 18);
    EXPECT_EQ(ModelDef.numprocess, 208);
    EXPECT_EQ(ModelDef.numparam, 112);
    EXPECT_EQ(ParamArray[112].symbol, "aNtri");
    // The entry just past the last one in use must still equal a default-constructed record.
    EXPECT_EQ(ParamArray[113], Tparamvariable{});
    EXPECT_EQ(StateArray[62], Tstatevariable{});
    EXPECT_EQ(ProcessArray[209], Tprocessvariable{});
}

TEST_F(CatalogueTest, DerivativeEntriesAreNamedAfterTheirStates)
{
    EXPECT_EQ(ProcessArray[1].symbol, "dCfdt");
    // The state's name, "C: foliar", is wrapped in "d" and "dt" with no blank between; the units
    // get "t-1" appended in the same way.
    EXPECT_EQ(ProcessArray[1].name, "dC: foliardt");
    EXPECT_EQ(ProcessArray[1].units, "g C m-2 groundt-1");
    EXPECT_EQ(ProcessArray[1].parameters, 0);
    EXPECT_EQ(ProcessArray[61].symbol, "dJdrsdt");
    EXPECT_EQ(ProcessArray[62].symbol, "Ta");
}

TEST_F(CatalogueTest, NamesKeepTheirTrailingBlanks)
{
    EXPECT_EQ(DriverArray[10].name, "Driver: Sapwood Litter ");
    // The trailing blank counts: the text without it has 22 characters. "Driver: Heartwood Litte"
    // is also 23 long, with its last letter missing.
    EXPECT_EQ(DriverArray[10].name.size(), 23u);
    EXPECT_EQ(DriverArray[14].name, DriverArray[10].name);
    EXPECT_EQ(DriverArray[11].name, "Driver: Heartwood Litte");
    EXPECT_EQ(ProcessArray[135].name, "Litter: Sens Heartwood ");
    EXPECT_EQ(ProcessArray[139].name, ProcessArray[135].name);
    // Two entries may share a name, so only the symbol tells them apart.
    EXPECT_NE(ProcessArray[139].symbol, ProcessArray[135].symbol);
    EXPECT_EQ(ProcessArray[202].name, "N: Total translocation ");
}

TEST_F(CatalogueTest, ParameterBlocks)
{
    EXPECT_EQ(ParamBase(62), 0);
    EXPECT_EQ(ParamBase(63), 0);
    // ParamBase is the number of parameters held by earlier processes, so the step from 0 to 1
    // means that process 63 has one parameter.
    EXPECT_EQ(ParamBase(64), 1);
    EXPECT_EQ(ParamBase(110), 57);
    EXPECT_EQ(ParamArray[58].symbol, "Jddstart");
    EXPECT_EQ(ParamArray[63].symbol, "DsensF");
    // The block starts one past its base: 111 + 1 gives 112, the last parameter.
    EXPECT_EQ(ParamBase(167), 111);
    EXPECT_EQ(ProcessArray[167].parameters, 1);
    // Every parameter sits in the block of the process it belongs to.
    int total = 0;
    for (int p = 62; p <= 208; ++p) {
        // Compared before adding, so total holds the parameters of processes 62 to p - 1 only.
        EXPECT_EQ(ParamBase(p), total) << ProcessArray[p].symbol;
        total += ProcessArray[p].parameters;
    }
    EXPECT_EQ(total, 112);
}

// Index 0 is free to mark a failed lookup because entries count from 1.
struct Lookup {
    TArrayKind kind;
    const char* symbol;
    int index; // 0: not found
};

TEST_F(CatalogueTest, LookupBySymbol)
{
    const Lookup cases[] = {
        {TArrayKind::akState, "Cf", state::Cf},
        {TArrayKind::akState, "Jdrs", 61},
        {TArrayKind::akDriver, "DNno3", 18},
        {TArrayKind::akProcess, "Ta", 62},
        {TArrayKind::akProcess, "Qn", 208},
        {TArrayKind::akParameter, "aNtri", 112},
        {TArrayKind::akParameter, "Deltad", param::Deltad},
        {TArrayKind::akState, "cf", 0},          // case-sensitive
        {TArrayKind::akProcess, "dCfdt", 0},     // derivative entries are not processes
        {TArrayKind::akParameter, "Cf", 0},      // only the array of the kind is searched
        {TArrayKind::akDriver, "Ta", 0},
    };
    for (const Lookup& c : cases) {
        if (c.index != 0) {
            EXPECT_EQ(GetArrayIndex(c.kind, c.symbol), c.index) << c.symbol;
            continue;
        }
        try {
            GetArrayIndex(c.kind, c.symbol);
            // Reached only if the lookup did not throw; it records a failure without throwing, so
            // the remaining cases still run.
            ADD_FAILURE() << c.symbol << " was found";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Could not find symbol, " + std::string(c.symbol) + " in array.");
        }
    }
}

TEST_F(CatalogueTest, LastMatchWins)
{
    const std::string saved = StateArray[5].symbol;
    // Entry 1 already has the symbol "Cf", so entries 1 and 5 now both match and the later must be
    // returned.
    StateArray[5].symbol = "Cf";
    EXPECT_EQ(GetArrayIndex(TArrayKind::akState, "Cf"), 5);
    // EXPECT_EQ does not leave the test on a mismatch, so the symbol is put back then too.
    StateArray[5].symbol = saved;
}

TEST_F(CatalogueTest, CompiledIndicesMatchTheCatalogue)
{
    // This also shows that symbols are unique: as the last match wins, the earlier of two equal
    // symbols would give the later one's index.
    for (int i = 1; i <= ModelDef.numstate; ++i)
        EXPECT_EQ(GetArrayIndex(TArrayKind::akState, StateArray[i].symbol), i);
    for (int i = 1; i <= ModelDef.numparam; ++i)
        EXPECT_EQ(GetArrayIndex(TArrayKind::akParameter, ParamArray[i].symbol), i);
    EXPECT_EQ(state::QnT, 58);
    EXPECT_EQ(process::NEP, 198);
    EXPECT_EQ(driver::DlambdaNR, 16);
    EXPECT_EQ(param::qShopt, 107);
}

TEST(RecordCopy, CopiesAreIndependent)
{
    // A plain TEST has no fixture to define the model for it.
    DefineModel();
    statearray copy = StateArray;
    StateArray[1].name = "changed";
    EXPECT_EQ(copy[1].name, "C: foliar");
    DefineModel();
}

} // namespace
} // namespace kestrin
