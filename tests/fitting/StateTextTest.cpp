// SPDX-License-Identifier: GPL-3.0-or-later
// The state text of the optimiser and the sampler: numbers come back bit for bit, and a text that
// is not whole or out of order is refused with its line.
#include "fitting/StateText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace kestrin {
namespace {

TEST(StateText, NumbersReadBackBitForBit)
{
    // The NaN has to stay last: the loop below leaves out the last value, and read.back() checks
    // it on its own.
    const std::vector<double> values{0.1,
                                     1.0 / 3,
                                     -0.0,
                                     std::numeric_limits<double>::denorm_min(),
                                     std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN()};
    StateWriter out;
    out.put("values", values);
    out.put("count", std::int64_t{-7});
    out.put("empty", std::vector<double>{});
    // The value holds spaces, so it comes back whole only if rest() takes everything after the
    // name.
    out.put("word", "mt 1 2 3");
    out.finish();

    StateReader in(out.text());
    const std::vector<double> read = in.numbers("values");
    ASSERT_EQ(read.size(), values.size());
    // Bits are compared because == takes -0.0 and 0.0 as equal, so a lost sign would pass. NaN
    // equals nothing, itself included, and is only asked to be some NaN.
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read[i]), std::bit_cast<std::uint64_t>(values[i])) << i;
    EXPECT_TRUE(std::isnan(read.back()));
    EXPECT_EQ(in.integer("count"), -7);
    EXPECT_TRUE(in.numbers("empty").empty());
    EXPECT_EQ(in.rest("word"), "mt 1 2 3");
    EXPECT_NO_THROW(in.finish());
}

TEST(StateText, RefusesTextsThatAreNotWholeOrOutOfOrder)
{
    StateWriter out;
    out.put("a", std::int64_t{1});
    out.put("b", 2.5);
    out.finish();
    const std::string text = out.text();

    // Gives the error's message, or "accepted" when nothing is thrown, so a text wrongly let
    // through shows up as a plain string mismatch. The reader is built inside the try, so a
    // refusal by its constructor counts too.
    const auto refusal = [](const std::string& state, auto read) {
        try {
            StateReader in(state);
            read(in);
        } catch (const StateTextError& error) {
            return std::string(error.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(refusal(text, [](StateReader& in) { in.number("b"); }), "state line 1: expected b: \"a 1\"");
    // This text has no end line either, but the bad number is met first, when it is read.
    EXPECT_EQ(refusal("a x\n", [](StateReader& in) { in.integer("a"); }), "state line 1: not a whole number: \"a x\"");
    // Cut before its last line, or with something after it.
    EXPECT_EQ(refusal(text.substr(0, text.size() - 4), [](StateReader& in) {
                  in.integer("a");
                  in.number("b");
                  // Dropping four characters takes away "end" and its newline. Both entries still
                  // read well, so only finish() can tell that the text was cut.
                  in.finish();
              }),
              "state line 3: ends before end: \"\"");
    // The line named is 3, the end line itself, not the extra line after it.
    EXPECT_EQ(refusal(text + "c 3\n", [](StateReader& in) {
                  in.integer("a");
                  in.number("b");
                  in.finish();
              }),
              "state line 3: expected the end of the state: \"end\"");
}

} // namespace
} // namespace kestrin
