// SPDX-License-Identifier: GPL-3.0-or-later
// Running a fit's folder through ostrel-ensemble.
#include "ui/ensemble/FitRunner.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <exception>

namespace kestrin {

// Takes a fit through two stages in one child process, `run` and then `analyse`, with mAnalysing
// telling which of them has ended. start() loads the folder first, since the default job count and
// the generation total come from it. While the program runs, each polled signal leads to poll(),
// which rereads the stored search if its file time changed. The ended signal leads to ended(),
// which starts the second stage or emits finished().
FitRunner::FitRunner(QString folder, QString program, int jobs, QObject* parent)
    : QObject(parent), mFolder(std::move(folder)), mJobs(jobs), mProcess(std::move(program)),
      mLoaded(mFolder.toStdString())
{
    connect(&mProcess, &EnsembleProcess::polled, this, &FitRunner::poll);
    connect(&mProcess, &EnsembleProcess::ended, this, &FitRunner::ended);
}

FitRunner::~FitRunner() = default;

int FitRunner::jobsFor(std::size_t chains)
{
    // With 8 threads, 3 chains give 3 jobs and 20 give 8; 0 chains still give 1. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp requires.
    return static_cast<int>(std::clamp<std::size_t>(chains, 1, static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()))));
}

void FitRunner::start()
{
    mLoaded.load();
    if (mJobs <= 0)
        mJobs = jobsFor(mLoaded.setup().chains);
    mAnalysing = false;
    mStoredAt = {};
    poll();
    mProcess.start({"run", mFolder, "--jobs", QString::number(mJobs), "--quiet"});
}

void FitRunner::cancel()
{
    mProcess.cancel();
}

QString FitRunner::generationText() const
{
    return QString("generation %1 of %2").arg(mProgress ? mProgress->generation : 0).arg(generations());
}

void FitRunner::poll()
{
    // The state is read again only when the run stored a new one, renamed over the last.
    const QDateTime storedAt = QFileInfo(QString::fromStdString(mLoaded.searchFile())).lastModified();
    if (!storedAt.isValid() || storedAt == mStoredAt)
        return;
    try {
        mProgress = readFitProgress(mLoaded);
        // Kept only after a read that succeeded, so a failed one is tried again at the next poll.
        mStoredAt = storedAt;
    } catch (const std::exception&) {
        return; // the run writes it whole; the next look finds it so
    }
    emit progressed();
}

void FitRunner::ended(EnsembleProcess::Ending ending, const QString& said)
{
    if (ending == EnsembleProcess::Ending::NotStarted) {
        emit finished(false, said);
        return;
    }
    if (mAnalysing) {
        mAnalysing = false;
        if (ending == EnsembleProcess::Ending::Completed)
            emit finished(true, "Finished: " + QString::fromStdString(mProgress ? mProgress->ending : std::string())
                                    + ". The analysis is written to the folder.");
        else
            emit finished(false, "The fit ended but its analysis failed" + (said.isEmpty() ? "." : ":\n" + said));
        return;
    }
    // Forces a last read even if the file time looks unchanged, so the test below sees the final
    // state.
    mStoredAt = {};
    poll();
    if (ending == EnsembleProcess::Ending::Completed && mProgress && mProgress->ended) {
        mAnalysing = true;
        emit analysisStarted();
        mProcess.start({"analyse", mFolder});
        return;
    }
    if (ending == EnsembleProcess::Ending::Stopped) {
        emit finished(false, "Stopped after the evaluations in progress, at " + generationText()
                                 + "; ostrel-ensemble run goes on from there.");
        return;
    }
    emit finished(false, "The run ended early, at " + generationText() + (said.isEmpty() ? "." : ":\n" + said));
}

} // namespace kestrin
