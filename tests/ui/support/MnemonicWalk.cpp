// SPDX-License-Identifier: GPL-3.0-or-later
// Walking a window's mnemonics.
#include "tests/ui/support/MnemonicWalk.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <map>

namespace kestrin::testing {

namespace {

// The letter after a single "&", lower case; none for a text without one.
QChar mnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// Adds a mnemonic to those seen, saying which two texts share one.
void note(std::map<QChar, QString>& seen, const QString& text, QStringList& clashes)
{
    const QChar letter = mnemonicOf(text);
    if (letter.isNull())
        return;
    const auto [at, added] = seen.emplace(letter, text);
    if (!added)
        clashes << QString("'%1': \"%2\" and \"%3\"").arg(letter).arg(at->second, text);
}

// The clashes among the controls `window` shows now and its menu bar's menus.
QStringList clashesShown(QWidget& window)
{
    std::map<QChar, QString> seen;
    QStringList clashes;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->window() != &window)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            note(seen, button->text(), clashes);
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            note(seen, label->text(), clashes);
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            note(seen, group->title(), clashes);
        else if (auto* tabs = qobject_cast<QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                note(seen, tabs->tabText(i), clashes);
        else if (auto* bar = qobject_cast<QMenuBar*>(widget))
            for (QAction* menu : bar->actions())
                note(seen, menu->text(), clashes);
    }
    return clashes;
}

// The clashes inside each menu of the window, one menu at a time.
QStringList clashesInMenus(QWidget& window)
{
    QStringList clashes;
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        std::map<QChar, QString> seen;
        for (QAction* item : menu->actions())
            note(seen, item->text(), clashes);
    }
    return clashes;
}

} // namespace

QStringList mnemonicClashes(QWidget& window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {"the window did not show"};
    QStringList clashes = clashesShown(window) + clashesInMenus(window);
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            clashes += clashesShown(window);
        }
    }
    window.hide();
    clashes.removeDuplicates();
    return clashes;
}

} // namespace kestrin::testing
