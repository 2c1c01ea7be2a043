// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of rounding to the nearest whole number with halves to even.
#include "model/ModelMath.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace kestrin {
namespace {

TEST(Nint, RoundsHalvesToTheEvenNeighbourWhateverTheRoundingMode)
{
    const struct {
        double x;
        double expected;
    } cases[] = {
        {0.5, 0.0}, {1.5, 2.0}, {2.5, 2.0}, {3.5, 4.0}, {-0.5, 0.0}, {-1.5, -2.0}, {-2.5, -2.0},
        {2.4999999, 2.0}, {2.5000001, 3.0}, {-2.6, -3.0}, {7.0, 7.0}, {1e300, 1e300},
    };
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const auto& c : cases)
            EXPECT_EQ(nint(c.x), c.expected) << "x = " << c.x << ", rounding mode " << mode;
    }
    std::fesetround(FE_TONEAREST);
}

} // namespace
} // namespace kestrin
