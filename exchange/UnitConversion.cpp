// SPDX-License-Identifier: GPL-3.0-or-later
// UDUNITS-2 behind a small interface: its unit system read once, its converters freed at once.
#include "exchange/UnitConversion.h"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <udunits2.h>
#include <vector>

namespace kestrin {

namespace {

// Builds linear conversions between unit texts, with UDUNITS doing the parsing and the arithmetic.
// A text is respelled, parsed and paired with its target, and the resulting converter is sampled
// and freed, so callers hold just two numbers. conversionToStandard tries a direct conversion
// first and then the forms that need a water density or the length of a day. The mutex is not
// recursive: parseUnit expects its caller to hold it, while unitConversion and the functions built
// on it must be called without it.
constexpr double kSecondsPerDay = 86400;
constexpr double kWaterDensity = 1000; // kg m-3

ut_system* unitSystem()
{
    // Initialised on the first call and kept for the life of the process. If the read throws, the
    // static stays uninitialised and the next call tries again. With UDUNITS' own messages
    // silenced, failures show only as null results.
    static ut_system* system = [] {
        ut_set_error_message_handler(ut_ignore);
        ut_system* read = ut_read_xml(nullptr);
        if (!read)
            throw std::runtime_error("The UDUNITS unit database cannot be read (is UDUNITS2_XML_PATH right?)");
        return read;
    }();
    return system;
}

std::mutex gUnitsMutex; // UDUNITS is not safe to call from two threads at once

struct UnitDeleter {
    void operator()(ut_unit* unit) const { ut_free(unit); }
};
using UnitHandle = std::unique_ptr<ut_unit, UnitDeleter>;

UnitHandle parseUnit(std::string_view text)
{
    const std::string spelled = udunitsSpelling(text);
    UnitHandle unit(ut_parse(unitSystem(), spelled.c_str(), UT_UTF8));
    if (!unit)
        throw std::runtime_error("UDUNITS cannot read the unit \"" + std::string(text) + "\"");
    return unit;
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string_view::npos)
            break;
        // The last word has no space after it: find gives npos, which min cuts to the text's
        // length.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        result.push_back(text.substr(start, end - start));
        pos = end;
    }
    return result;
}

} // namespace

std::string udunitsSpelling(std::string_view unit)
{
    std::string result;
    const std::vector<std::string_view> parts = words(unit);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string_view word = parts[i];
        // "g N m-2" becomes "g m-2". The C of "deg C" does not get here, because the branch below
        // consumes both words at once.
        if (word == "N" || word == "C" || word == "H2O")
            continue;
        std::string spelled(word);
        if (word == "oC" || word == "°C" || word == "℃")
            spelled = "degC";
        else if ((word == "deg" || word == "degree" || word == "degrees") && i + 1 < parts.size()
                 && (parts[i + 1] == "c" || parts[i + 1] == "C")) {
            spelled = "degC";
            ++i;
        } else if (word == "ppmv")
            spelled = "ppm";
        if (!result.empty())
            result += ' ';
        result += spelled;
    }
    return result;
}

LinearConversion unitConversion(std::string_view from, std::string_view to)
{
    // Declared before the handles, so it is destroyed after them and the units are freed under the
    // lock too.
    const std::lock_guard lock(gUnitsMutex);
    const UnitHandle source = parseUnit(from);
    const UnitHandle target = parseUnit(to);
    cv_converter* converter = ut_get_converter(source.get(), target.get());
    if (!converter)
        throw std::runtime_error("The unit \"" + std::string(from) + "\" cannot be converted to \"" + std::string(to)
                                 + "\"");
    // Two points fix a line: from degC to K, 0 gives 273.15 and 1 gives 274.15, hence scale 1 and
    // offset 273.15.
    const double zero = cv_convert_double(converter, 0.0);
    const double one = cv_convert_double(converter, 1.0);
    cv_free(converter);
    return {one - zero, zero};
}

bool unitsConvertible(std::string_view from, std::string_view to)
{
    try {
        unitConversion(from, to);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

LinearConversion conversionToStandard(MetQuantity quantity, std::string_view unit)
{
    const MetQuantityInfo& info = metQuantityInfo(quantity);
    if (unitsConvertible(unit, info.standardUnit))
        return unitConversion(unit, info.standardUnit);
    // The factor multiplies the converted result, so it applies to the offset as well as the
    // scale.
    auto scaled = [](LinearConversion conversion, double factor) {
        return LinearConversion{conversion.scale * factor, conversion.offset * factor};
    };
    const bool massFlux = info.standardUnit == "kg m-2 s-1";
    const bool radiation = quantity == MetQuantity::Shortwave;
    // 5 mm day-1 is 5.787e-8 m s-1, and times 1000 kg m-3 gives 5.787e-5 kg m-2 s-1.
    if (quantity == MetQuantity::Precipitation && unitsConvertible(unit, "m s-1"))
        return scaled(unitConversion(unit, "m s-1"), kWaterDensity);
    // A depth without a time counts as the day's total: 0.005 m gives the same 5.787e-5 kg m-2
    // s-1.
    if (quantity == MetQuantity::Precipitation && unitsConvertible(unit, "m"))
        return scaled(unitConversion(unit, "m"), kWaterDensity / kSecondsPerDay);
    // A day's mass spread evenly over its seconds: 8.64 g N m-2 is 0.00864 kg m-2, or 1e-7 kg m-2
    // s-1.
    if (massFlux && unitsConvertible(unit, "kg m-2"))
        return scaled(unitConversion(unit, "kg m-2"), 1 / kSecondsPerDay);
    if (radiation && unitsConvertible(unit, "J m-2"))
        return scaled(unitConversion(unit, "J m-2"), 1 / kSecondsPerDay);
    {
        // unitsConvertible drops the reason for a failure, so the unit is parsed once more for its
        // exception. The lock is taken here because no unitConversion call holds it.
        const std::lock_guard lock(gUnitsMutex);
        parseUnit(unit); // names a unit UDUNITS cannot read
    }
    throw std::runtime_error("The unit \"" + std::string(unit) + "\" is no unit of " + std::string(info.cfName)
                             + " (" + std::string(info.standardUnit) + ")");
}

} // namespace kestrin
