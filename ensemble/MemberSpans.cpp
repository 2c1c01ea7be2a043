// SPDX-License-Identifier: GPL-3.0-or-later
#include "ensemble/MemberSpans.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace kestrin {

// Converts between increasing lists of member numbers, spans of them and the text form, and cuts a
// list into slices. Both ends of a span belong to it. Text goes through parseSpans, which throws
// on anything out of order, and membersOf expands the result; spansOf and formatSpans lead the
// other way and do not check the order of their input.
std::vector<MemberSpan> spansOf(const std::vector<std::size_t>& members)
{
    std::vector<MemberSpan> spans;
    for (std::size_t member : members) {
        // A repeated or lower number opens a new span, so only increasing input gives the fewest
        // spans.
        if (!spans.empty() && member == spans.back().last + 1)
            spans.back().last = member;
        else
            spans.push_back({member, member});
    }
    return spans;
}

std::string formatSpans(const std::vector<MemberSpan>& spans)
{
    std::string text;
    for (const MemberSpan& span : spans) {
        text.append(text.empty() ? "" : ",").append(std::to_string(span.first));
        if (span.last > span.first)
            text.append("-").append(std::to_string(span.last));
    }
    return text;
}

namespace {

std::size_t memberNumber(std::string_view text, std::string_view part)
{
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character that is not a digit, so "7x" is caught by `end`; a
    // number too large is caught by `error`.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number == 0)
        throw std::invalid_argument("\"" + std::string(part) + "\" is not a member number or a range A-B of them");
    return number;
}

} // namespace

std::vector<MemberSpan> parseSpans(std::string_view text)
{
    std::vector<MemberSpan> spans;
    while (true) {
        // Without a further comma the part runs to the end of the text, which also ends the loop.
        // A trailing comma leaves an empty part, which memberNumber refuses.
        const std::size_t comma = std::min(text.find(','), text.size());
        const std::string_view part = text.substr(0, comma);
        const std::size_t dash = part.find('-');
        MemberSpan span;
        span.first = memberNumber(part.substr(0, dash), part);
        span.last = dash == std::string_view::npos ? span.first : memberNumber(part.substr(dash + 1), part);
        if (span.last < span.first)
            throw std::invalid_argument("\"" + std::string(part) + "\" ends before it starts");
        // Touching is allowed but sharing a member is not: "3-7,8" stays two spans, "3-7,7"
        // throws.
        if (!spans.empty() && span.first <= spans.back().last)
            throw std::invalid_argument("\"" + std::string(part) + "\" does not come after the members before it");
        spans.push_back(span);
        if (comma == text.size())
            return spans;
        text.remove_prefix(comma + 1);
    }
}

std::vector<std::size_t> membersOf(const std::vector<MemberSpan>& spans)
{
    std::vector<std::size_t> members;
    for (const MemberSpan& span : spans)
        for (std::size_t member = span.first; member <= span.last; ++member)
            members.push_back(member);
    return members;
}

std::vector<std::vector<std::size_t>> slicesOf(const std::vector<std::size_t>& members, std::size_t count)
{
    // Keeps every slice non-empty; without members the count is 0 and the loop dividing by it
    // never runs.
    count = std::min(count, members.size());
    std::vector<std::vector<std::size_t>> slices;
    std::size_t begin = 0;
    for (std::size_t s = 0; s < count; ++s) {
        // The first slices take the remainder, one member each: 10 members in 4 slices give 3, 3,
        // 2, 2.
        const std::size_t size = members.size() / count + (s < members.size() % count ? 1 : 0);
        slices.emplace_back(members.begin() + begin, members.begin() + begin + size);
        begin += size;
    }
    return slices;
}

} // namespace kestrin
