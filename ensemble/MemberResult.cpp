// SPDX-License-Identifier: GPL-3.0-or-later
// A member's result, as the folder's record files hold it.
#include "ensemble/MemberResult.h"

#include "ensemble/EnsembleFolder.h"
#include "ensemble/ResultStore.h"

#include <charconv>
#include <cmath>

namespace kestrin {

// Writes numbers as short text and fetches members' results, each fetch being passed on to the
// folder's result store.
std::string shortestText(double value)
{
    // Handled apart so that every NaN, whatever its sign, is spelt the same.
    if (std::isnan(value))
        return "nan";
    // The longest shortest form of a double takes 24 characters, so 32 suffice and the error code
    // needs no look.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<MemberResult> loadMemberResult(const EnsembleFolder& folder, std::size_t member)
{
    return folder.results().result(member);
}

std::optional<MemberHead> loadMemberHead(const EnsembleFolder& folder, std::size_t member)
{
    return folder.results().head(member);
}

std::optional<MemberSeries> loadMemberSeries(const EnsembleFolder& folder, std::size_t member, std::size_t series,
                                             bool withTimes)
{
    return folder.results().series(member, series, withTimes);
}

bool hasCompleteResult(const EnsembleFolder& folder, std::size_t member)
{
    return folder.results().complete(member);
}

} // namespace kestrin
