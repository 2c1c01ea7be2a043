// A stand-in for the output display until its chart and table exist: it keeps the display's
// settings and, when shown, tells how many records the output file holds.
#pragma once

#include "ui/OutputDisplay.h"

#include <QDialog>

class QLabel;

namespace kestrin {

class PendingOutputDisplay final : public QDialog, public OutputDisplay {
    Q_OBJECT
public:
    explicit PendingOutputDisplay(QWidget* parent = nullptr);

    void setDisplayFileName(const std::string& fileName) override { mDisplayFileName = fileName; }
    void setReloadOnShow(bool reload) override { mReloadOnShow = reload; }
    void setAutoChart(bool autoChart) override { mAutoChart = autoChart; }
    bool autoChart() const override { return mAutoChart; }
    void setRunInProgress(bool running) override { setEnabled(!running); }
    bool isShowing() const override { return isVisible(); }
    void showOutput(bool tableMode) override;

    const std::string& displayFileName() const { return mDisplayFileName; }
    bool reloadOnShow() const { return mReloadOnShow; }
    bool tableMode() const { return mTableMode; }

private:
    void loadOutputFile();

    QLabel* mSummary;
    std::string mDisplayFileName;
    bool mReloadOnShow = true;
    bool mAutoChart = false;
    bool mTableMode = false;
};

} // namespace kestrin
