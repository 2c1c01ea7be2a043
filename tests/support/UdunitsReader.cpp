// SPDX-License-Identifier: GPL-3.0-or-later
// UDUNITS-2's parser and converter behind a small class.
#include "tests/support/UdunitsReader.h"

#include <stdexcept>
#include <udunits2.h>

namespace kestrin::testing {

// Keeps one UDUNITS-2 unit system for the object's whole life; each query parses its own units
// against it and frees them before returning.
UdunitsReader::UdunitsReader()
{
    // Set before the database is read, so UDUNITS prints nothing for that or for later bad texts;
    // the handler counts for the whole process.
    ut_set_error_message_handler(ut_ignore);
    mSystem = ut_read_xml(nullptr);
    if (mSystem == nullptr)
        throw std::runtime_error("Cannot read the UDUNITS-2 unit database");
}

UdunitsReader::~UdunitsReader()
{
    ut_free_system(mSystem);
}

bool UdunitsReader::parses(const std::string& units) const
{
    ut_unit* unit = ut_parse(mSystem, units.c_str(), UT_ASCII);
    ut_free(unit);
    return unit != nullptr;
}

std::optional<double> UdunitsReader::convert(double value, const std::string& units, const std::string& reference) const
{
    ut_unit* from = ut_parse(mSystem, units.c_str(), UT_ASCII);
    ut_unit* to = ut_parse(mSystem, reference.c_str(), UT_ASCII);
    std::optional<double> converted;
    // Tested in this order, ut_are_convertible sees two parsed units; metres against seconds leave
    // the result empty.
    if (from != nullptr && to != nullptr && ut_are_convertible(from, to) != 0) {
        cv_converter* converter = ut_get_converter(from, to);
        converted = cv_convert_double(converter, value);
        cv_free(converter);
    }
    ut_free(from);
    ut_free(to);
    return converted;
}

} // namespace kestrin::testing
