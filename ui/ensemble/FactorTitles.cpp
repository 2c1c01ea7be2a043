// SPDX-License-Identifier: GPL-3.0-or-later
// Axis titles of fitted factors.
#include "ui/ensemble/FactorTitles.h"

#include "ensemble/Measure.h"
#include "model/stypes.h"

#include <string_view>

namespace kestrin {

namespace {

std::string unitsOf(const std::string& name)
{
    constexpr std::string_view kErrorPrefix = "sd:";
    // For "sd:Cf" the three characters of the prefix are cut off and the units are those of the
    // state "Cf".
    if (name.starts_with(kErrorPrefix))
        return variableLabel(std::string_view(name).substr(kErrorPrefix.size())).units;
    // The catalogue is searched from index 1 up to and including numparam. A name it does not hold
    // gets empty units, which factorTitle() shows as the name alone.
    for (int i = 1; i <= ModelDef.numparam; ++i)
        if (ParamArray[i].symbol == name)
            return ParamArray[i].units;
    return {};
}

} // namespace

QString factorTitle(const std::string& name)
{
    const std::string units = unitsOf(name);
    const QString text = QString::fromStdString(name);
    // Units of "-" are treated like empty ones, so no title ends in " (-)".
    return units.empty() || units == "-" ? text : text + " (" + QString::fromStdString(units) + ")";
}

} // namespace kestrin
