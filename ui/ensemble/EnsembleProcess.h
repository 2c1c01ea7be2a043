// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble run on a folder in a process of its own, polled while it runs. The model
// keeps its state in globals and the members run on forked workers, which a window's process
// must not fork, so a window starts the program as a user would and follows the folder.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace kestrin {

class EnsembleProcess final : public QObject {
    Q_OBJECT
public:
    enum class Ending {
        Completed, // exit status 0
        Stopped,   // stopped after the members in progress, as asked or by a signal
        Failed,    // any other end
        NotStarted,
    };

    // `program` is ostrel-ensemble's path.
    explicit EnsembleProcess(QString program, QObject* parent = nullptr);
    // A process still running is told to stop, and waited for: it keeps what finished.
    ~EnsembleProcess() override;

    // ostrel-ensemble beside the running program.
    static QString programBeside();

    void start(const QStringList& arguments);
    // Asks the program to stop after the members in progress, which it keeps.
    void cancel();

    bool running() const { return mProcess.state() != QProcess::NotRunning; }
    bool cancelled() const { return mCancelled; }
    const QString& program() const { return mProgram; }

signals:
    // A quarter of a second went by while it ran.
    void polled();
    // `said` is what the program wrote to its error stream, trimmed, or why it did not start.
    void ended(EnsembleProcess::Ending ending, const QString& said);

private:
    void finished(int exitCode, QProcess::ExitStatus status);

    QString mProgram;
    QProcess mProcess;
    QTimer mPoll;
    bool mCancelled = false;
};

} // namespace kestrin
