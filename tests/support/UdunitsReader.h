// SPDX-License-Identifier: GPL-3.0-or-later
// UDUNITS-2 as CF readers use it, for tests that check how a unit string is read.
#pragma once

#include <optional>
#include <string>

struct ut_system;

namespace kestrin::testing {

class UdunitsReader {
public:
    UdunitsReader(); // the unit database UDUNITS is installed with
    ~UdunitsReader();
    UdunitsReader(const UdunitsReader&) = delete;
    UdunitsReader& operator=(const UdunitsReader&) = delete;

    bool parses(const std::string& units) const;
    // `value` in `units` expressed in `reference`; nothing when either does not parse or the
    // two are not convertible.
    std::optional<double> convert(double value, const std::string& units, const std::string& reference) const;

private:
    ut_system* mSystem = nullptr;
};

} // namespace kestrin::testing
