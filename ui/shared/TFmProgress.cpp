// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of an interactive run.
#include "ui/shared/TFmProgress.h"

#include "files/MessageService.h"
#include "model/ProgramSettings.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace kestrin {

namespace {

// A century of daily steps takes a few seconds; handing control to the event loop at every
// step would cost more than the run itself, while 40 ms still feels immediate.
constexpr qint64 kEventIntervalMs = 40;

} // namespace

TFmProgress::TFmProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mLblBegin(new QLabel("0", this)),
      mPbRunStatus(new QProgressBar(this)),
      mLblEnd(new QLabel("0", this)),
      mBtnCancel(new QPushButton("&Cancel", this))
{
    setObjectName("TFmProgress");
    mLblBegin->setObjectName("LblBegin");
    mPbRunStatus->setObjectName("PbRunStatus");
    mLblEnd->setObjectName("LblEnd");
    mBtnCancel->setObjectName("BtnCancel");
    mPbRunStatus->setRange(0, 100);
    mPbRunStatus->setTextVisible(false);
    mPbRunStatus->setMinimumWidth(260);
    connect(mBtnCancel, &QPushButton::clicked, this, &TFmProgress::BtnCancelClick);
    // Shown without waiting, yet above every other window: a run started from a modal window
    // (the chart's rerun) must still take the click on Cancel, which that window would block.
    setWindowModality(Qt::ApplicationModal);
    // It needs clicks only. The window system may still hand it the keyboard, even after it hid
    // (a short run ends before that news arrives): it then passes the keyboard back.
    setAttribute(Qt::WA_ShowWithoutActivating);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (focused && focused == windowHandle() && !isVisible())
            giveKeyboardBack();
    });

    auto* layout = new QGridLayout(this);
    layout->addWidget(mLblBegin, 0, 0, Qt::AlignRight);
    layout->addWidget(mPbRunStatus, 0, 1);
    layout->addWidget(mLblEnd, 0, 2, Qt::AlignLeft);
    layout->addWidget(mBtnCancel, 1, 1, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFmProgress::prepare(const QString& caption, const QString& begin, const QString& end)
{
    setWindowTitle(caption);
    mLblBegin->setText(begin);
    mLblEnd->setText(end);
    mPbRunStatus->setValue(0);
}

void TFmProgress::showEvent(QShowEvent* event)
{
    mPbRunStatus->setValue(0);
    mActiveBefore = QApplication::activeWindow();
    if (parentWidget()) {
        adjustSize();
        move(parentWidget()->geometry().center() - rect().center());
    }
    mSinceEvents.invalidate(); // the first step lets the window paint at once
    QDialog::showEvent(event);
}

void TFmProgress::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    giveKeyboardBack();
}

QWidget* TFmProgress::keyboardOwner() const
{
    QWidget* back = mActiveBefore ? mActiveBefore.data() : parentWidget();
    return back && back->isVisible() ? back : nullptr;
}

void TFmProgress::giveKeyboardBack()
{
    // Hidden, it must not keep the keyboard: Return would otherwise still reach its Cancel.
    if (QWidget* back = keyboardOwner()) {
        // Asking the window system is not enough: until it answers, the focus stays with this
        // hidden window and the other window's shortcuts do nothing.
        QApplication::setActiveWindow(back);
        back->activateWindow();
    }
}

bool TFmProgress::event(QEvent* event)
{
    // Keys the window system still sends here after the window hid belong to the window the run
    // came from.
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (key && !isVisible()) {
        if (QWidget* back = keyboardOwner()) {
            QWidget* receiver = back->focusWidget() ? back->focusWidget() : back;
            QCoreApplication::sendEvent(receiver, event);
            return true;
        }
    }
    return QDialog::event(event);
}

void TFmProgress::reject() {}

void TFmProgress::progress(int percent)
{
    if (mPbRunStatus->value() != percent)
        mPbRunStatus->setValue(percent);
}

void TFmProgress::yield()
{
    if (mSinceEvents.isValid() && mSinceEvents.elapsed() < kEventIntervalMs)
        return;
    QApplication::processEvents();
    mSinceEvents.start();
}

bool TFmProgress::cancelRequested()
{
    return CancelRequested;
}

void TFmProgress::BtnCancelClick()
{
    if (!isVisible())
        return;
    if (messageService().showMessage(MessageKind::Confirmation, "Do you want to abort this run?",
                                     MessageButtons::YesNo)
            == MessageAnswer::Yes
        && mCancelHook)
        mCancelHook();
}

} // namespace kestrin
