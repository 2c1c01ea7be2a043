// SPDX-License-Identifier: GPL-3.0-or-later
// Writing output lines on a thread of their own.
#include "files/OutputWriterThread.h"

#include <algorithm>

namespace kestrin {

// Passes lines from the calling thread to a writer thread through a ring of fixed slots. The
// caller alternates nextLine(), which picks the slot to fill, with queueLine(), which makes it
// visible to the writer; one thread must do both, as the slot is not reserved in between. The
// writer takes batches in order and calls mWriteLine unlocked, and its error is rethrown in the
// caller's thread.
OutputWriterThread::OutputWriterThread(std::size_t valuesPerLine, LineWriter writeLine)
    : mValuesPerLine(valuesPerLine), mWriteLine(std::move(writeLine)), mValues(kQueueLines * valuesPerLine),
      mThread(&OutputWriterThread::writeQueuedLines, this)
{
}

OutputWriterThread::~OutputWriterThread()
{
    try {
        finish();
    } catch (...) {
        // Whoever ends the writer without finish() is already handling an error of its own.
    }
}

std::span<double> OutputWriterThread::nextLine()
{
    std::unique_lock lock(mMutex);
    throwErrorOnce();
    while (mQueued == kQueueLines) {
        mRunWaiting = true;
        mRoomFreed.wait(lock);
        mRunWaiting = false;
    }
    // The ring wraps: with mFirst 1020 and mQueued 10, the slot is 1030 % 1024 = 6.
    const std::size_t line = (mFirst + mQueued) % kQueueLines;
    return {mValues.data() + line * mValuesPerLine, mValuesPerLine};
}

void OutputWriterThread::queueLine(std::size_t count)
{
    const std::lock_guard lock(mMutex);
    // Still the slot nextLine() gave, since a finished batch moves mFirst and mQueued by equal
    // amounts: 0 + 20 becomes 16 + 4.
    mCounts[(mFirst + mQueued) % kQueueLines] = count;
    ++mQueued;
    if (mWriterWaiting && mQueued >= kWakeBatch)
        mLinesQueued.notify_one();
}

void OutputWriterThread::finish()
{
    // False on a second call, so the destructor can follow an explicit finish().
    if (mThread.joinable()) {
        {
            const std::lock_guard lock(mMutex);
            mFinishing = true;
        }
        mLinesQueued.notify_one();
        mThread.join();
    }
    const std::lock_guard lock(mMutex);
    throwErrorOnce();
}

void OutputWriterThread::throwErrorOnce()
{
    if (mError && !mErrorThrown) {
        mErrorThrown = true;
        std::rethrow_exception(mError);
    }
}

void OutputWriterThread::writeQueuedLines()
{
    std::unique_lock lock(mMutex);
    for (;;) {
        while (mQueued < kWakeBatch && !mFinishing) {
            mWriterWaiting = true;
            mLinesQueued.wait(lock);
            mWriterWaiting = false;
        }
        if (mQueued == 0)
            return; // finishing, and everything is written
        // The run fills only lines past the queued ones, so these are read without the lock.
        const std::size_t first = mFirst;
        const std::size_t count = std::min(mQueued, kWakeBatch);
        // After a failure, batches still leave the queue unwritten, so a caller waiting for room
        // is not stuck.
        bool failed = mError != nullptr;
        lock.unlock();
        std::exception_ptr error;
        for (std::size_t i = 0; i < count && !failed; ++i) {
            const std::size_t line = (first + i) % kQueueLines;
            try {
                mWriteLine({mValues.data() + line * mValuesPerLine, mCounts[line]});
            } catch (...) {
                error = std::current_exception();
                failed = true;
            }
        }
        lock.lock();
        if (error)
            mError = error;
        mFirst = (first + count) % kQueueLines;
        mQueued -= count;
        if (mRunWaiting)
            mRoomFreed.notify_one();
    }
}

} // namespace kestrin
