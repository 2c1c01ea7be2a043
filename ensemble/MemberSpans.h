// SPDX-License-Identifier: GPL-3.0-or-later
// Member numbers as spans, "3-7,12,15-20": how `run --members` takes them, how `status` lists the
// missing ones, and how a batch of members is cut into slices for the tasks of a cluster job.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

struct MemberSpan {
    std::size_t first = 0;
    std::size_t last = 0;
    bool operator==(const MemberSpan&) const = default;
};

// Increasing member numbers as the fewest spans: {3,4,5,12} gives 3-5,12.
std::vector<MemberSpan> spansOf(const std::vector<std::size_t>& members);
std::string formatSpans(const std::vector<MemberSpan>& spans);

// "3-7,12" back into spans; throws std::invalid_argument with the offending part for a text
// that is not increasing spans of member numbers from 1.
std::vector<MemberSpan> parseSpans(std::string_view text);

// The members of the spans, in order.
std::vector<std::size_t> membersOf(const std::vector<MemberSpan>& spans);

// The members cut into `count` consecutive slices whose sizes differ by at most one (fewer when
// there are fewer members than slices).
std::vector<std::vector<std::size_t>> slicesOf(const std::vector<std::size_t>& members, std::size_t count);

} // namespace kestrin
