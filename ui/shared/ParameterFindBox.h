// SPDX-License-Identifier: GPL-3.0-or-later
// The find box over the model's parameters: "Find parameter:" with suggestions of every symbol
// and name, Return finding at once (also while the suggestions show), and its text selected
// when entered so that typing replaces the last search.
#pragma once

#include <QWidget>

#include <functional>

class QAbstractItemView;
class QLineEdit;

namespace kestrin {

class ParameterFindBox final : public QWidget {
    Q_OBJECT
public:
    // `find` looks for the text and says whether it found a parameter; the box beeps when not.
    // The catalogue must be built.
    ParameterFindBox(std::function<bool(const QString&)> find, QWidget* parent);

    QLineEdit& edit() { return *mEdFind; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void findTyped();

    std::function<bool(const QString&)> mFind;
    QLineEdit* mEdFind;
    QAbstractItemView* mFindPopup; // the suggestions
};

} // namespace kestrin
