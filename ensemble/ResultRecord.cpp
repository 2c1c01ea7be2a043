// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and reading one member's result record.
#include "ensemble/ResultRecord.h"

#include "ensemble/BlankWords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kestrin {

namespace {

// Far above any real head or series: a frame line claiming more is damage, not a record.
constexpr std::size_t kMaxHeadBytes = std::size_t(1) << 24;
// This bound also keeps the sum of frame, head and series bytes far below the range of 64-bit
// arithmetic, whatever counts a frame line claims.
constexpr std::size_t kMaxSeriesBytes = std::size_t(1) << 36;
// Room enough for the key's 7 characters and two counts of 20 digits with a blank between them, 48
// in all.
constexpr std::size_t kMaxFrameBytes = 64;
// The blank belongs to the key, so a line starting with "records" is not taken for a frame line.
constexpr std::string_view kFrameKey = "record ";

// Each number gets exactly one blank before it and none follows the last; checkRecordSeries counts
// numbers by these blanks. An empty list leaves the key alone on its line, which RecordLines::take
// accepts.
void appendNumbers(std::string& text, std::string_view key, std::span<const double> values)
{
    text += key;
    for (double v : values)
        text.append(" ").append(shortestText(v));
    text += '\n';
}

// Reads to the end even after a bad word and still stores an entry for it, so `values` is only
// meaningful when true is returned. A text without words gives true and an empty list.
bool parseNumbers(std::string_view text, std::vector<double>& values)
{
    values.clear();
    bool good = true;
    forEachWord(text, [&](std::string_view word, std::size_t) {
        double value = 0;
        const auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The whole word must be used up: "1.5x" parses as 1.5 but stops at the x and fails.
        // from_chars also accepts "inf" and "nan", so callers that need finite numbers test for
        // that themselves.
        good = good && error == std::errc() && stop == word.data() + word.size();
        values.push_back(value);
    });
    return good;
}

// Rejects a sign, blanks, trailing characters and numbers too large for size_t. With trailing
// characters, as in "12x", `value` has already been set to 12 when false is returned.
bool parseCount(std::string_view text, std::size_t& value)
{
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && stop == text.data() + text.size();
}

// A 64-bit FNV-1a over eight bytes at a time, then the rest and the length, in hexadecimal: every
// step is a bijection, so a change of any one byte changes it, and it reads a record's series
// at memory speed rather than a byte a cycle.
std::string recordChecksum(std::string_view text)
{
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t hash = 14695981039346656037ull;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0; // little-endian whatever the machine, so the files are the same
        // Going from the eighth byte down to the first leaves text[at] in the lowest eight bits.
        for (int b = 7; b >= 0; --b)
            word = (word << 8) | static_cast<unsigned char>(text[at + static_cast<std::size_t>(b)]);
        hash = (hash ^ word) * kPrime;
    }
    // A text of 20 bytes has gone through the loop above twice, and its last 4 bytes are mixed in
    // here one at a time.
    for (; at < text.size(); ++at)
        hash = (hash ^ static_cast<unsigned char>(text[at])) * kPrime;
    hash = (hash ^ text.size()) * kPrime;
    hash ^= hash >> 29; // the high bits of the last steps reach the low digits too
    // Sixteen digits and the terminating zero. Leading zeros are kept, so a checksum has the same
    // width whatever its value; formatResultRecord relies on that to count the head's bytes before
    // the checksum is known.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// Only lower-case digits pass, as recordChecksum writes them, because checksums are compared as
// text and not as numbers.
bool isChecksum(std::string_view text)
{
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The lines of a part of a record, each taken with its expected key.
class RecordLines {
public:
    explicit RecordLines(std::string_view text) : mText(text) {}

    // The text after `key` and a blank on the next line (empty for the key alone), or nothing when
    // the line has another key.
    std::optional<std::string_view> take(std::string_view key)
    {
        // A line counts only with its newline, so text after the last newline is never taken and
        // atEnd() stays false for it.
        const std::size_t end = mText.find('\n', mAt);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = mText.substr(mAt, end - mAt);
        // The character after the key must be a blank: without that test, "series" would also
        // match a "series-checksum" line. The min calls keep a line shorter than the key from
        // being indexed past its end.
        if (line.substr(0, std::min(line.size(), key.size())) != key || (line.size() > key.size() && line[key.size()] != ' '))
            return std::nullopt;
        // The position moves only on a match; after a refusal the same line is still the next one.
        mAt = end + 1;
        return line.substr(std::min(line.size(), key.size() + 1)); // a list of no numbers has no blank
    }
    std::size_t at() const { return mAt; }
    bool atEnd() const { return mAt == mText.size(); }

private:
    std::string_view mText;
    std::size_t mAt = 0;
};

const std::string kDamaged = "it is damaged (not a record as ostrel-ensemble writes them)";

} // namespace

std::string formatResultRecord(std::size_t member, std::string_view fingerprint, std::span<const double> values,
                               const MemberResult& result)
{
    // The series part is built first because the head holds its checksum and the frame line its
    // length.
    std::string series;
    appendNumbers(series, "times", result.times);
    for (const auto& values : result.series)
        appendNumbers(series, "series", values);

    std::string head = "member " + std::to_string(member) + "\n";
    head.append("ensemble ").append(fingerprint).append("\n");
    appendNumbers(head, "values", values);
    head += result.ok ? "status ok\n" : "status failed\n";
    head += "stop " + shortestText(result.stopTime) + "\n";
    // take() ends a value at the first newline, so the message has to be a single line for the
    // lines after it to be found.
    head += "message " + result.message + "\n";
    appendNumbers(head, "measures", result.measures);
    head += "series-checksum " + recordChecksum(series) + "\n";
    // Stands in for the real checksum line, which has the same 26 bytes. The frame line must give
    // the full length of the head, yet it is itself covered by the checksum, so the length has to
    // be known first.
    const std::string checksumLine = "checksum 0000000000000000\n";
    const std::string frame = std::string(kFrameKey) + std::to_string(head.size() + checksumLine.size()) + " "
                              + std::to_string(series.size()) + "\n";
    // The checksum covers the frame line and every head line before this one; readRecordHead
    // recomputes it over the same range.
    head += "checksum " + recordChecksum(frame + head) + "\n";
    return frame + head + series;
}

FrameReading readRecordFrame(std::string_view bytes, RecordFrame& frame)
{
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
        // A frame line being written is a prefix of one: digits and a blank after the key.
        const std::string_view start = bytes.substr(0, std::min(bytes.size(), kFrameKey.size()));
        // For "rec" the three characters match the start of the key and nothing follows, so more
        // bytes may complete it. Empty input is incomplete too, while "rex" or "record 12x" can no
        // longer become a frame line.
        const bool prefix = bytes.size() < kMaxFrameBytes && kFrameKey.substr(0, start.size()) == start
                            && bytes.find_first_not_of("0123456789 ", start.size()) == std::string_view::npos;
        return prefix ? FrameReading::Incomplete : FrameReading::Damaged;
    }
    const std::string_view line = bytes.substr(0, end);
    // A line shorter than the key compares unequal here, so the substr that follows starts within
    // the line.
    if (line.size() > kMaxFrameBytes || line.substr(0, std::min(line.size(), kFrameKey.size())) != kFrameKey)
        return FrameReading::Damaged;
    const std::string_view counts = line.substr(kFrameKey.size());
    const std::size_t blank = counts.find(' ');
    // The second count runs to the end of the line, so a third number makes it fail. An empty head
    // is refused, and readRecordHead can then count on at least one byte after the frame line. The
    // counts in `frame` may have been overwritten even when Damaged is returned.
    if (blank == std::string_view::npos || !parseCount(counts.substr(0, blank), frame.headBytes)
        || !parseCount(counts.substr(blank + 1), frame.seriesBytes) || frame.headBytes > kMaxHeadBytes
        || frame.seriesBytes > kMaxSeriesBytes || frame.headBytes == 0)
        return FrameReading::Damaged;
    frame.frameBytes = end + 1;
    return FrameReading::Read;
}

std::optional<std::string> readRecordHead(std::string_view frameAndHead, const RecordFrame& frame,
                                          const RecordIdentity& identity, RecordHead& head)
{
    // Clears what an earlier record left, so that a refusal before the member's number is read is
    // not put down to that record's member.
    head = RecordHead{};
    if (frameAndHead.size() != frame.frameBytes + frame.headBytes)
        return kDamaged;
    RecordLines lines(frameAndHead.substr(frame.frameBytes));
    const std::optional<std::string_view> member = lines.take("member");
    if (!member || !parseCount(*member, head.member))
        return kDamaged;

    // The checksum first: what follows is read only from a record that is as it was written.
    const std::string_view text = frameAndHead.substr(0, frameAndHead.size() - 1);
    // With the final newline left off, the last newline found is the one before the checksum line;
    // everything up to and including it is what the checksum covers.
    const std::size_t last = text.rfind('\n');
    const std::string_view checksumLine = last == std::string_view::npos ? text : text.substr(last + 1);
    if (checksumLine.substr(0, std::min<std::size_t>(checksumLine.size(), 9)) != "checksum "
        || frameAndHead.back() != '\n' || checksumLine.substr(9) != recordChecksum(frameAndHead.substr(0, last + 1)))
        return "its checksum does not match its content (the record was damaged or edited)";
    head.checksumMatches = true;

    // This test has to come before the values are compared, since the member's number selects the
    // row of identity.values.
    if (head.member < 1 || head.member > identity.members)
        return "member " + std::to_string(head.member) + " is not in the ensemble (members 1 to "
               + std::to_string(identity.members) + ")";
    const std::optional<std::string_view> ensemble = lines.take("ensemble");
    if (!ensemble)
        return kDamaged;
    if (*ensemble != identity.fingerprint)
        return "it is a result of another ensemble (fingerprint " + std::string(ensemble->substr(0, 16))
               + ", this ensemble's " + identity.fingerprint + ")";
    std::vector<double> values;
    const std::optional<std::string_view> valuesText = lines.take("values");
    if (!valuesText || !parseNumbers(*valuesText, values))
        return kDamaged;
    // Rows count from 0 and members from 1: with 4 columns, member 3 owns the values from index 8
    // to 11.
    const std::span<const double> own = identity.values.subspan((head.member - 1) * identity.columns, identity.columns);
    // Compared bit by bit, so 0 and -0 differ and no tolerance applies. The sizes are compared
    // first to keep memcmp within both arrays.
    if (values.size() != own.size() || std::memcmp(values.data(), own.data(), own.size() * sizeof(double)) != 0)
        return "its parameter values are not those of member " + std::to_string(head.member) + " in design.txt";

    const std::optional<std::string_view> status = lines.take("status");
    if (!status || (*status != "ok" && *status != "failed"))
        return kDamaged;
    head.head.ok = *status == "ok";
    std::vector<double> stop;
    const std::optional<std::string_view> stopText = lines.take("stop");
    // Only a member that ran to its end needs a finite stop time; a failed one may carry "nan" or
    // "inf".
    if (!stopText || !parseNumbers(*stopText, stop) || stop.size() != 1 || (head.head.ok && !std::isfinite(stop[0])))
        return kDamaged;
    head.head.stopTime = stop[0];
    const std::optional<std::string_view> message = lines.take("message");
    if (!message)
        return kDamaged;
    head.head.message = std::string(*message);
    const std::optional<std::string_view> measures = lines.take("measures");
    if (!measures || !parseNumbers(*measures, head.head.measures))
        return kDamaged;
    if (head.head.measures.size() != identity.measures)
        return "it holds " + std::to_string(head.head.measures.size()) + " measures where the set-up has "
               + std::to_string(identity.measures);
    if (head.head.ok)
        for (double value : head.head.measures)
            if (!std::isfinite(value))
                return "a measure of a member that ran to its end is not a finite number";
    const std::optional<std::string_view> seriesChecksum = lines.take("series-checksum");
    // The checksum line is taken here just to step past it, as its value was compared above.
    // atEnd() then refuses a head with further lines.
    if (!seriesChecksum || !isChecksum(*seriesChecksum) || !lines.take("checksum") || !lines.atEnd())
        return kDamaged;
    head.seriesChecksum = std::string(*seriesChecksum);
    return std::nullopt;
}

std::optional<std::string> checkRecordSeries(std::string_view series, const RecordHead& head,
                                             const RecordIdentity& identity)
{
    if (recordChecksum(series) != head.seriesChecksum)
        return "its series do not match their checksum (the record was damaged or edited)";
    // The writer puts one blank before each number: counting blanks counts numbers.
    const auto wordCount = [](std::string_view text) {
        return text.empty() ? std::size_t(0) : static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ')) + 1;
    };
    RecordLines lines(series);
    const std::optional<std::string_view> times = lines.take("times");
    if (!times)
        return kDamaged;
    const std::size_t count = wordCount(*times);
    // Exactly identity.series lines must follow the times: a missing one ends the loop with a
    // refusal, a surplus one fails the atEnd() test after it.
    for (std::size_t s = 0; s < identity.series; ++s) {
        const std::optional<std::string_view> line = lines.take("series");
        if (!line)
            return kDamaged;
        if (const std::size_t values = wordCount(*line); values != count)
            return "a series holds " + std::to_string(values) + " values for " + std::to_string(count) + " output lines";
    }
    if (!lines.atEnd())
        return kDamaged;
    return std::nullopt;
}

std::optional<std::string> readRecordSeries(std::string_view series, const RecordHead& head,
                                            const RecordIdentity& identity, MemberResult& result)
{
    // A refusal here leaves `result` untouched. Once the check has passed, every "series" line is
    // known to be there, which is why take() is dereferenced below without a test.
    if (std::optional<std::string> refusal = checkRecordSeries(series, head, identity))
        return refusal;
    result = MemberResult{};
    result.ok = head.head.ok;
    result.message = head.head.message;
    result.stopTime = head.head.stopTime;
    result.measures = head.head.measures;
    RecordLines lines(series);
    const std::optional<std::string_view> times = lines.take("times");
    if (!times || !parseNumbers(*times, result.times))
        return kDamaged;
    // The times must be finite, but the series' values are not tested, so a series may hold "nan"
    // or "inf".
    for (double time : result.times)
        if (!std::isfinite(time))
            return kDamaged;
    result.series.resize(identity.series);
    for (std::vector<double>& values : result.series)
        if (!parseNumbers(*lines.take("series"), values))
            return kDamaged;
    return std::nullopt;
}

std::optional<MemberSeries> seriesOfRecord(std::string_view series, std::size_t index, bool withTimes)
{
    MemberSeries result;
    RecordLines lines(series);
    const std::optional<std::string_view> times = lines.take("times");
    if (!times || (withTimes && !parseNumbers(*times, result.times)))
        return std::nullopt;
    for (double time : result.times)
        if (!std::isfinite(time))
            return std::nullopt;
    for (std::size_t s = 0; s <= index; ++s) {
        const std::optional<std::string_view> line = lines.take("series");
        // An index past the last series is no error: the result comes back with empty values.
        if (!line)
            break;
        // Earlier series are stepped over line by line without parsing their numbers.
        if (s == index && !parseNumbers(*line, result.values))
            return std::nullopt;
    }
    return result;
}

} // namespace kestrin
