// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the ensemble's progress line.
#include "programs/EnsembleProgressBar.h"

#include <cstdio>

namespace kestrin {

// Draws a run's members done and failed as a bar that each finished member redraws in place, until
// the destructor ends the line. With show false the counts still go on, but nothing is written.
EnsembleProgressBar::EnsembleProgressBar(std::size_t total, bool show) : mTotal(total), mShow(show)
{
    draw();
}

EnsembleProgressBar::~EnsembleProgressBar()
{
    if (mShow)
        std::fputs("\n", stderr);
}

void EnsembleProgressBar::memberFinished(bool ok)
{
    ++mDone;
    mFailed += ok ? 0 : 1;
    draw();
}

void EnsembleProgressBar::draw()
{
    if (!mShow)
        return;
    constexpr int kWidth = 30;
    // Multiplying before dividing keeps the fraction: 25 of 100 gives 30 * 25 / 100 = 7 marks. A
    // total of 0 counts as full, which also avoids a division by zero.
    const int filled = mTotal == 0 ? kWidth : static_cast<int>(kWidth * mDone / mTotal);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
    const double rate = seconds > 0 ? static_cast<double>(mDone) / seconds : 0.0;
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    // Until a member is done the rate is 0, and no time left can be worked out.
    if (rate > 0)
        std::fprintf(stderr, "\r[%s] %zu/%zu done, %zu failed, %.1f members/s, %.0f s left   ", bar, mDone, mTotal,
                     mFailed, rate, static_cast<double>(mTotal - mDone) / rate);
    else
        std::fprintf(stderr, "\r[%s] %zu/%zu done, %zu failed   ", bar, mDone, mTotal, mFailed);
    std::fflush(stderr);
}

} // namespace kestrin
