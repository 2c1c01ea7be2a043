// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window and the run need of the window that shows an output file, so that
// they do not depend on how it draws its chart and table.
#pragma once

#include <string>

namespace kestrin {

class OutputDisplay {
public:
    virtual ~OutputDisplay() = default;

    // The output file the window shows.
    virtual void setDisplayFileName(const std::string& fileName) = 0;
    // When set, showing the window reads its file again.
    virtual void setReloadOnShow(bool reload) = 0;
    // When set, an interactive run opens the window in chart view as it ends.
    virtual void setAutoChart(bool autoChart) = 0;
    virtual bool autoChart() const = 0;
    // A run in progress disables the window, so that it cannot start another.
    virtual void setRunInProgress(bool running) = 0;
    virtual bool isShowing() const = 0;
    // Shows the output modally, as a table or as a chart.
    virtual void showOutput(bool tableMode) = 0;
};

} // namespace kestrin
