// SPDX-License-Identifier: GPL-3.0-or-later
// A thread that writes output lines while the run goes on, fed through a bounded queue of the
// lines' raw values.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace kestrin {

class OutputWriterThread {
public:
    // Formats and writes one line from its values; runs on the writer thread.
    using LineWriter = std::function<void(std::span<const double> values)>;

    // Room for lines of up to `valuesPerLine` values. Starts the thread.
    OutputWriterThread(std::size_t valuesPerLine, LineWriter writeLine);
    // Writes what is queued and ends the thread, as finish() does, but drops its error.
    ~OutputWriterThread();

    OutputWriterThread(const OutputWriterThread&) = delete;
    OutputWriterThread& operator=(const OutputWriterThread&) = delete;

    // The place for the next line's values, valid until queueLine(). Waits while the queue is
    // full. Throws the writer's first error, once, if writing has failed.
    std::span<double> nextLine();
    // Hands the first `count` values of the place that nextLine() gave to the writer.
    void queueLine(std::size_t count);

    // Writes every queued line, then ends the thread. Throws the writer's first error unless
    // nextLine() has thrown it already.
    void finish();

private:
    void writeQueuedLines();
    void throwErrorOnce();

    // About a tenth of a second of daily lines, so the run goes on while the writer waits for
    // the disk or for a processor that other programs hold (2.7 MB with room for every column).
    static constexpr std::size_t kQueueLines = 1024;
    // The writer is woken once per batch rather than once per line, since waking a thread costs
    // about as much as formatting a line; it hands the room of each batch back as it goes.
    static constexpr std::size_t kWakeBatch = 16;

    const std::size_t mValuesPerLine;
    const LineWriter mWriteLine;
    std::vector<double> mValues;                  // kQueueLines lines of mValuesPerLine values
    std::array<std::size_t, kQueueLines> mCounts{}; // values used in each line

    std::mutex mMutex; // guards everything below
    std::condition_variable mLinesQueued;
    std::condition_variable mRoomFreed;
    std::size_t mFirst = 0;  // the oldest queued line
    std::size_t mQueued = 0; // lines queued and not yet written
    bool mFinishing = false;
    bool mWriterWaiting = false;
    bool mRunWaiting = false;
    std::exception_ptr mError; // the first write that failed; later lines are dropped
    bool mErrorThrown = false;

    std::thread mThread; // last, so it starts when everything it uses is ready
};

} // namespace kestrin
