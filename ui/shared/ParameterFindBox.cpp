// SPDX-License-Identifier: GPL-3.0-or-later
// The parameters' find box.
#include "ui/shared/ParameterFindBox.h"

#include "model/stypes.h"
#include "ui/shared/NumberText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace kestrin {

ParameterFindBox::ParameterFindBox(std::function<bool(const QString&)> find, QWidget* parent)
    : QWidget(parent), mFind(std::move(find)), mEdFind(new QLineEdit(this))
{
    mEdFind->setObjectName("EdFind");
    mEdFind->setPlaceholderText("Symbol or name");
    mEdFind->setClearButtonEnabled(true);
    mEdFind->setMaximumWidth(260);
    mEdFind->installEventFilter(this);
    QStringList words;
    for (int i = 1; i <= ModelDef.numparam; ++i)
        words << QString::fromStdString(ParamArray[i].symbol) << QString::fromStdString(ParamArray[i].name);
    words.removeDuplicates();
    auto* completer = new QCompleter(words, mEdFind);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    mEdFind->setCompleter(completer);
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& text) { mFind(text); });
    // Return while the suggestions show and none is chosen finds what is typed at once,
    // instead of only closing the suggestions.
    completer->popup()->installEventFilter(this);
    mFindPopup = completer->popup();
    auto* label = new QLabel("&Find parameter:", this);
    label->setBuddy(mEdFind);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(mEdFind);
    layout->addStretch(1);
}

void ParameterFindBox::findTyped()
{
    if (!mFind(mEdFind->text()))
        QApplication::beep();
}

bool ParameterFindBox::eventFilter(QObject* watched, QEvent* event)
{
    const bool enter = event->type() == QEvent::KeyPress
                       && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return
                           || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    if (watched == mFindPopup && enter && !mFindPopup->currentIndex().isValid()) {
        mFindPopup->hide();
        findTyped();
        return true;
    }
    // Coming into the find box selects its text, so typing replaces the last search.
    if (watched == mEdFind && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, mEdFind, [this] { mEdFind->selectAll(); });
    // Enter in the find box finds the next parameter; it must not press the default button.
    if (watched == mEdFind && enter) {
        findTyped();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kestrin
