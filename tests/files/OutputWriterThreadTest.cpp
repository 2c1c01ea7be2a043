// SPDX-License-Identifier: GPL-3.0-or-later
// The writer thread's queue: every line arrives once and in order however the two threads
// race, and a failed line stops the writing and reaches the run once.
#include "files/OutputWriterThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kestrin {
namespace {

// Queues `lines` lines of `number, number + 1, ...` with one value more each line, up to four.
void queueLines(OutputWriterThread& writer, int lines)
{
    for (int number = 0; number < lines; ++number) {
        const std::span<double> values = writer.nextLine();
        const std::size_t count = 1 + static_cast<std::size_t>(number) % 4;
        for (std::size_t i = 0; i < count; ++i)
            values[i] = number + static_cast<double>(i);
        writer.queueLine(count);
    }
}

TEST(OutputWriterThread, EveryLineArrivesOnceAndInOrder)
{
    struct Case {
        const char* what;
        int lines;
        std::chrono::microseconds writerPause;
    };
    const Case cases[] = {
        {"fewer lines than wake the writer", 5, {}},
        {"a quick writer", 5000, {}},
        {"a writer slower than the run, so the queue fills", 1500, std::chrono::microseconds(50)},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<double>> written;
        OutputWriterThread writer(4, [&](std::span<const double> values) {
            std::this_thread::sleep_for(c.writerPause);
            written.emplace_back(values.begin(), values.end());
        });
        queueLines(writer, c.lines);
        writer.finish();
        ASSERT_EQ(written.size(), static_cast<std::size_t>(c.lines)) << c.what;
        for (int number = 0; number < c.lines; ++number) {
            const std::vector<double>& line = written[static_cast<std::size_t>(number)];
            ASSERT_EQ(line.size(), 1 + static_cast<std::size_t>(number) % 4) << c.what;
            EXPECT_EQ(line.front(), number) << c.what;
            EXPECT_EQ(line.back(), number + static_cast<double>(line.size() - 1)) << c.what;
        }
    }
}

TEST(OutputWriterThread, AFailedLineStopsTheWritingAndIsThrownOnce)
{
    int linesWritten = 0;
    OutputWriterThread writer(1, [&](std::span<const double> values) {
        if (values[0] == 20)
            throw std::runtime_error("disk full");
        ++linesWritten;
    });
    int queued = 0;
    try {
        for (; queued < 100000; ++queued) {
            writer.nextLine()[0] = queued;
            writer.queueLine(1);
        }
        ADD_FAILURE() << "the failure never reached the run";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "disk full");
    }
    EXPECT_LT(queued, 100000);
    EXPECT_NO_THROW(writer.finish());
    EXPECT_EQ(linesWritten, 20);

    // Nothing is written after the failure; finish() reports a failure nobody has seen yet.
    OutputWriterThread quiet(1, [](std::span<const double>) { throw std::runtime_error("cannot write"); });
    quiet.nextLine();
    quiet.queueLine(1);
    EXPECT_THROW(quiet.finish(), std::runtime_error);
    EXPECT_NO_THROW(quiet.finish());
}

} // namespace
} // namespace kestrin
