// SPDX-License-Identifier: GPL-3.0-or-later
// The ensemble run's progress window.
#include "ui/ensemble/TFmEnsembleRun.h"

#include "ensemble/EnsembleAnalysis.h"
#include "ui/ensemble/EnsembleRunner.h"
#include "ui/shared/OpenerCentring.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {

// At most this many grouped messages are listed; the others are summed up in one line. With 5
// groups, three are written out, then "and 2 other messages".
constexpr std::size_t kFailuresShown = 3;

} // namespace

// The window keeps no figures of its own: progressed leads to showProgress, which reads the
// runner's count afresh, and finished leads to showEnd.
TFmEnsembleRun::TFmEnsembleRun(EnsembleRunner& runner, QWidget* parent)
    : RunProgressDialog("Stopping after the members in progress...", parent), mRunner(runner),
      mLblDone(new QLabel(this)), mLblFailed(new QLabel(this)), mLblMissing(new QLabel(this)),
      mLblFailures(new QLabel(this)), mLblRate(new QLabel(this)), mLblLeft(new QLabel(this)),
      mPbMembers(new QProgressBar(this))
{
    setObjectName("FmEnsembleRun");
    setWindowTitle("Running the Ensemble");
    new OpenerCentring(*this);
    mLblDone->setObjectName("LblDone");
    mLblFailed->setObjectName("LblFailed");
    mLblMissing->setObjectName("LblMissing");
    mLblFailures->setObjectName("LblFailures");
    mLblFailures->setWordWrap(true);
    mLblRate->setObjectName("LblRate");
    mLblLeft->setObjectName("LblLeft");
    cancelButton().setToolTip("Stop after the members in progress; every finished member is kept");

    auto* figures = new QFormLayout;
    figures->addRow("Members done:", mLblDone);
    figures->addRow("Failed:", mLblFailed);
    figures->addRow("Missing:", mLblMissing);
    figures->addRow("Members a second:", mLblRate);
    figures->addRow("Time left:", mLblLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(&cancelButton());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(mRunner.folder(), this));
    layout->addWidget(mPbMembers);
    layout->addLayout(figures);
    layout->addWidget(mLblFailures);
    layout->addWidget(&statusLabel());
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(&mRunner, &EnsembleRunner::progressed, this, &TFmEnsembleRun::showProgress);
    connect(&mRunner, &EnsembleRunner::finished, this, &TFmEnsembleRun::showEnd);
    statusLabel().setText("Running on the machine's cores...");
    // Fills the labels at once, so they are not blank until the first signal.
    showProgress();
}

QString TFmEnsembleRun::durationText(double seconds)
{
    // Rounded before the unit is chosen, so 59.6 becomes 60 and reads "1 min 0 s" rather than "60
    // s".
    const long whole = std::lround(seconds);
    if (whole < 60)
        return QString("%1 s").arg(whole);
    if (whole < 3600)
        return QString("%1 min %2 s").arg(whole / 60).arg(whole % 60);
    // Seconds over the last minute are dropped, not rounded: 12059 gives 12059 / 3600 = 3 and 200
    // % 60 = 20, so "3 h 20 min".
    return QString("%1 h %2 min").arg(whole / 3600).arg(whole / 60 % 60);
}

void TFmEnsembleRun::showProgress()
{
    const EnsembleRunCount& count = mRunner.count();
    const double seconds = mRunner.elapsedSeconds();
    // The upper end is at least 1 because QProgressBar takes a range of 0 to 0 as a busy indicator
    // without a value.
    mPbMembers->setRange(0, static_cast<int>(std::max<std::size_t>(count.total(), 1)));
    mPbMembers->setValue(static_cast<int>(count.finished()));
    mPbMembers->setFormat(QString("%1 of %2 members").arg(count.finished()).arg(count.total()));
    mLblDone->setText(QString::number(count.done()));
    mLblFailed->setText(QString::number(count.failed()));
    mLblMissing->setText(QString::number(count.pending()));
    // The messages tell which range is too wide: the process that failed is named in them.
    QString failures;
    const std::vector<std::string> grouped = groupedFailures(count.failures());
    for (std::size_t i = 0; i < std::min<std::size_t>(grouped.size(), kFailuresShown); ++i)
        failures += (i == 0 ? "" : "\n") + QString::fromStdString(grouped[i]);
    // Counts groups of messages, not failed members; the failed members are counted in mLblFailed.
    if (grouped.size() > kFailuresShown)
        failures += QString("\nand %1 other messages").arg(grouped.size() - kFailuresShown);
    mLblFailures->setText(failures);
    // Hidden while empty, so that the layout keeps no room for it.
    mLblFailures->setVisible(!failures.isEmpty());
    const std::optional<double> rate = count.rate(seconds);
    mLblRate->setText(rate ? QString::number(*rate, 'f', 1) : QString("-"));
    const std::optional<double> left = count.secondsLeft(seconds);
    // An ended run shows "-" whatever the estimate says; a run without an estimate yet shows the
    // same.
    mLblLeft->setText(ended() ? QString("-") : left ? durationText(*left) : QString("-"));
}

void TFmEnsembleRun::showEnd(bool, const QString& message)
{
    // Comes before showProgress, which asks ended() when it writes the time left.
    showEnded(message);
    showProgress();
}

void TFmEnsembleRun::cancelRun()
{
    // Passes the request on and leaves the window as it is; the final figures are written when the
    // runner's finished signal reaches showEnd.
    mRunner.cancel();
}

} // namespace kestrin
