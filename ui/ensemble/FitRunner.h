// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a sampler's fit with ostrel-ensemble in a process of its own, following its generations,
// acceptance rate and largest R-hat through the folder's stored search; once the generations
// end, runs its analysis the same way.
#pragma once

#include "ensemble/FitFolder.h"
#include "ensemble/FitProgress.h"
#include "ui/ensemble/EnsembleProcess.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace kestrin {

class FitRunner final : public QObject {
    Q_OBJECT
public:
    // `program` is ostrel-ensemble's path; `jobs` the worker processes the chains run on, 0 for
    // jobsFor(the folder's chains).
    FitRunner(QString folder, QString program, int jobs, QObject* parent = nullptr);
    ~FitRunner() override;

    // The workers worth starting for `chains`: a generation evaluates one point per chain.
    static int jobsFor(std::size_t chains);

    // Loads the folder (throws EFileError, as ostrel-ensemble would refuse it) and runs the
    // generations that are not done yet. The model must be started.
    void start();
    // Asks the program to stop after the evaluations in progress: the generations told are kept
    // and a later run goes on from there. Nothing is analysed then.
    void cancel();

    bool running() const { return mProcess.running(); }
    bool analysing() const { return mAnalysing; }
    bool cancelled() const { return mProcess.cancelled(); }
    const QString& folder() const { return mFolder; }
    std::size_t generations() const { return mLoaded.setup().generations; }
    // The progress last read; nothing before the first generation was stored.
    const std::optional<FitProgress>& progress() const { return mProgress; }
    // "generation 12 of 2000": how far it has come.
    QString generationText() const;

signals:
    void progressed();
    // The analysis starts, the generations having ended.
    void analysisStarted();
    // It ended: `completed` when the fit ended and its analysis was written; `message` says how,
    // with the program's own words when it refused or failed.
    void finished(bool completed, const QString& message);

private:
    void poll();
    void ended(EnsembleProcess::Ending ending, const QString& said);

    QString mFolder;
    int mJobs;
    EnsembleProcess mProcess;
    FitFolder mLoaded;
    std::optional<FitProgress> mProgress;
    QDateTime mStoredAt; // when search.txt was last seen changed
    bool mAnalysing = false;
};

} // namespace kestrin
