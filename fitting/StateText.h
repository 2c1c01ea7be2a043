// SPDX-License-Identifier: GPL-3.0-or-later
// The text an optimiser or sampler writes its whole state to, and reads it back from, so that a
// run killed between two batches continues exactly where it stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

class StateTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One line per entry: a key, then its values separated by blanks. Doubles are written in the
// shortest form that reads back to the same bits.
class StateWriter {
public:
    void put(std::string_view key, std::string_view word);
    void put(std::string_view key, std::int64_t value);
    void put(std::string_view key, double value);
    void put(std::string_view key, std::span<const double> values);
    void put(std::string_view key, std::span<const std::int64_t> values);
    // The last line, by which a reader knows that the text is whole.
    void finish() { mText += "end\n"; }
    const std::string& text() const { return mText; }

private:
    void key(std::string_view key);
    std::string mText;
};

// Reads the entries back in the order they were written; a key out of place or a value that is
// not a number throws StateTextError naming the line.
class StateReader {
public:
    explicit StateReader(std::string_view text) : mText(text) {}

    std::string word(std::string_view key);
    std::int64_t integer(std::string_view key);
    double number(std::string_view key);
    std::vector<double> numbers(std::string_view key);
    std::vector<std::int64_t> integers(std::string_view key);
    // The rest of the line after the key, as it was written.
    std::string rest(std::string_view key);
    // Whether the next line's key is `key`.
    bool nextIs(std::string_view key) const;
    // Expects the writer's last line and nothing after it.
    void finish();

private:
    std::vector<std::string_view> line(std::string_view key);
    [[noreturn]] void fail(std::string_view what) const;

    std::string_view mText;
    std::size_t mPosition = 0;
    int mLine = 0;
    std::string_view mCurrent;
};

} // namespace kestrin
