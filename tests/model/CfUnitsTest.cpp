// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's unit texts as UDUNITS reads their CF units: each one what the text means.
#include "model/CfUnits.h"
#include "model/catalogue.h"
#include "tests/support/UdunitsReader.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace kestrin {
namespace {

// Tests cfUnitOf, which turns the catalogue's unit texts into CF units, from two sides. A
// hand-computed table is converted through UDUNITS to check what each listed text means, and the
// four catalogues are walked to check that each of their texts has a unit. The two belong
// together: a new catalogue text that is only mapped passes the walk, but its factor goes
// unchecked until it has a row in the table. The last test guards the reading of yearly texts as
// sums, on which the table relies.
constexpr double kDay = 86400.0;

// UDUNITS converts only between units of the same dimension, so the reference checks the dimension
// and perUnit the size.
struct UnitMeaning {
    // Matched character for character, so Julian Day and Julian day need a row each.
    const char* catalogue;
    const char* reference; // SI units of what the text means
    // For MJ m-2 day-1 this is 1e6 / 86400, about 11.57 W m-2.
    double perUnit;        // one of the text's unit in the reference
};

// Worked out by hand from the texts: the element and the basis named in a text are not units.
const UnitMeaning kMeanings[] = {
    {"Julian Day", "1", 1},
    {"Julian day", "1", 1},
    {"MJ m-2 day-1", "W m-2", 1e6 / kDay},
    {"MPa", "Pa", 1e6},
    {"day-1", "s-1", 1 / kDay},
    {"day number", "1", 1},
    {"days", "s", kDay},
    {"degree C day", "K s", kDay},
    {"degrees", "rad", std::numbers::pi / 180},
    {"empirical relationship", "1", 1},
    {"fraction", "1", 1},
    {"g C g-1 N", "1", 1},
    {"g C g-1 N day-1", "s-1", 1 / kDay},
    {"g C m-2", "kg m-2", 1e-3},
    {"g C m-2 day-1", "kg m-2 s-1", 1e-3 / kDay},
    {"g C m-2 ground", "kg m-2", 1e-3},
    {"g C m-2 leaf", "kg m-2", 1e-3},
    {"g C m-2 yr-1", "kg m-2", 1e-3}, // the sum since the last reset, a year's with yearly resets
    {"g N g-1 Cr day-1", "s-1", 1 / kDay},
    {"g N g-1 dry soil", "1", 1},
    {"g N m-2", "kg m-2", 1e-3},
    {"g N m-2 day-1", "kg m-2 s-1", 1e-3 / kDay},
    {"g N m-2 ground", "kg m-2", 1e-3},
    {"g N m-2 yr-1", "kg m-2", 1e-3},
    {"g m-3", "kg m-3", 1e-3},
    {"gC g-1 N MJ-1", "J-1", 1e-6},
    {"gC m3air ml-1 m-2 day-1", "kg m-2 s-1", 1e-3 * 1e6 / kDay},
    {"gN LH2O umol-1N m-2 day-1", "kg m mol-1 s-1", 1e-3 * 1e-3 / 1e-6 / kDay},
    {"hours", "s", 3600},
    {"m", "m", 1},
    {"m H2O sec-1", "m s-1", 1},
    {"m2 g-1 C", "m2 kg-1", 1e3},
    {"m2 gnd g-1 C", "m2 kg-1", 1e3},
    {"m2 leaf m-2 grd", "1", 1},
    {"m2 leaf m-2 ground", "1", 1},
    {"ml m-3", "1", 1e-6},
    {"mm H2O", "m", 1e-3},
    {"mm H2O day-1", "m s-1", 1e-3 / kDay},
    {"mm H2O m2 g-1 C day-1", "m3 kg-1 s-1", 1e-3 * 1e3 / kDay},
    {"mm H2O yr-1", "m", 1e-3},
    {"mmH2O m2 gnd m-2 leaf day-1", "m s-1", 1e-3 / kDay},
    {"o/oo", "1", 1e-3},
    {"oC-1", "K-1", 1},
    {"oC day", "K s", kDay},
    {"sec m2 MPa mmol-1", "m kg s-1 mol-1", 1e6 / 1e-3},
    {"umol N L-1 H2O", "mol m-3", 1e-6 / 1e-3},
    {"unitless", "1", 1},
};

TEST(CfUnitsTest, EachUnitTextIsReadByUdunitsAsItMeans)
{
    const testing::UdunitsReader udunits;
    for (const UnitMeaning& meaning : kMeanings) {
        SCOPED_TRACE(meaning.catalogue);
        const std::optional<CfUnit> unit = cfUnitOf(meaning.catalogue);
        // Ends the test at the first text without a unit, because the lines below dereference it.
        ASSERT_TRUE(unit);
        const std::optional<double> converted = udunits.convert(1.0, std::string(unit->units), meaning.reference);
        ASSERT_TRUE(converted) << unit->units << " is not read as " << meaning.reference;
        // The ratio makes the tolerance relative. Against a factor such as 1.16e-8 for g C m-2
        // day-1, an absolute 1e-12 would let through an error of nearly one part in ten thousand.
        EXPECT_NEAR(*converted / meaning.perUnit, 1.0, 1e-12) << unit->units;
        EXPECT_FALSE(unit->meaning.empty());
    }
}

// Stands outside the table because a scale with an offset has no single factor: 1 degree becomes
// 274.15 K. In oC-1 and oC day the degree is a difference, with factor 1.
TEST(CfUnitsTest, CelsiusIsTheScaleWithItsOffset)
{
    const testing::UdunitsReader udunits;
    const std::optional<CfUnit> unit = cfUnitOf("oC");
    ASSERT_TRUE(unit);
    // A failed conversion counts as 0 and so fails the comparison.
    EXPECT_DOUBLE_EQ(udunits.convert(20.0, std::string(unit->units), "K").value_or(0), 293.15);
}

TEST(CfUnitsTest, EveryUnitOfTheCatalogueHasOne)
{
    std::vector<const char*> texts;
    for (const CatalogueEntry& entry : kStateCatalogue)
        texts.push_back(entry.units);
    for (const CatalogueEntry& entry : kDriverCatalogue)
        texts.push_back(entry.units);
    for (const ProcessCatalogueEntry& entry : kProcessCatalogue)
        texts.push_back(entry.units);
    for (const CatalogueEntry& entry : kParameterCatalogue)
        texts.push_back(entry.units);
    // Goes on after a failure, so one run lists every text that lacks a unit; the quotes make a
    // stray blank visible.
    for (const char* text : texts)
        EXPECT_TRUE(cfUnitOf(text)) << '"' << text << '"';
    EXPECT_FALSE(cfUnitOf("g C m-2 ground ")); // matched to the character, as the catalogue binds
}

// The table reads g C m-2 yr-1 as kg m-2, without a time. That holds only for running totals; a
// true yearly rate in any catalogue would lose its time unit unnoticed.
TEST(CfUnitsTest, EveryYearlyUnitBelongsToACumulativeState)
{
    for (const CatalogueEntry& entry : kStateCatalogue)
        if (std::string(entry.units).ends_with("yr-1")) {
            EXPECT_TRUE(std::string(entry.name).starts_with("Cum. ")) << entry.symbol;
        }
    const auto isYearly = [](const char* units) { return std::string(units).ends_with("yr-1"); };
    for (const CatalogueEntry& entry : kDriverCatalogue)
        EXPECT_FALSE(isYearly(entry.units)) << entry.symbol;
    for (const ProcessCatalogueEntry& entry : kProcessCatalogue)
        EXPECT_FALSE(isYearly(entry.units)) << entry.symbol;
    for (const CatalogueEntry& entry : kParameterCatalogue)
        EXPECT_FALSE(isYearly(entry.units)) << entry.symbol;
}

} // namespace
} // namespace kestrin
