// SPDX-License-Identifier: GPL-3.0-or-later
// Running an ensemble's members through ostrel-ensemble.
#include "ui/ensemble/EnsembleRunner.h"

#include "ensemble/MembersToRun.h"

namespace kestrin {

EnsembleRunner::EnsembleRunner(QString folder, QString program, int jobs, QObject* parent)
    : QObject(parent), mFolder(std::move(folder)), mJobs(jobs), mProcess(std::move(program))
{
    connect(&mProcess, &EnsembleProcess::polled, this, &EnsembleRunner::poll);
    connect(&mProcess, &EnsembleProcess::ended, this, &EnsembleRunner::ended);
}

EnsembleRunner::~EnsembleRunner() = default;

// The order matters. A folder that cannot be loaded throws before anything has changed, the
// missing members are listed before the program can finish any of them, and mCount exists before
// the process starts, because poll() and ended() dereference it.
void EnsembleRunner::start()
{
    const EnsembleFolder folder = loadEnsembleFolder(mFolder.toStdString());
    mCount = std::make_unique<EnsembleRunCount>(folder, missingMembers(folder));
    mClock.start();
    mProcess.start({"run", mFolder, "--jobs", QString::number(mJobs), "--quiet"});
}

double EnsembleRunner::elapsedSeconds() const
{
    // The clock is invalid until start() has been called, so the time is 0 before that. elapsed()
    // is in milliseconds: 1500 gives 1.5.
    return mClock.isValid() ? static_cast<double>(mClock.elapsed()) / 1000 : 0.0;
}

void EnsembleRunner::poll()
{
    mCount->poll();
    emit progressed();
}

void EnsembleRunner::ended(EnsembleProcess::Ending ending, const QString& said)
{
    // Nothing ran, so there is nothing to count; `said` holds the reason for the failed start.
    if (ending == EnsembleProcess::Ending::NotStarted) {
        emit finished(false, said);
        return;
    }
    // Results may have been written since the last timer tick, so they are counted once more
    // before the message is put together.
    mCount->poll();
    emit progressed();
    const QString counted = QString("%1 of %2 members finished, %3 failed.")
                                .arg(mCount->finished())
                                .arg(mCount->total())
                                .arg(mCount->failed());
    // Exit status 0 alone is not enough: with members still pending the run falls through to
    // "ended early". Failed members count as finished, so a run can complete with some of them.
    if (ending == EnsembleProcess::Ending::Completed && mCount->pending() == 0) {
        emit finished(true, "Finished: " + counted);
        return;
    }
    if (ending == EnsembleProcess::Ending::Stopped) {
        emit finished(false, "Stopped after the members in progress: " + counted
                                 + " Run again to go on with the missing ones.");
        return;
    }
    emit finished(false, "The run ended early: " + counted + (said.isEmpty() ? QString() : "\n" + said));
}

} // namespace kestrin
