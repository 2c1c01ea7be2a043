// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter editor: one page per process with parameters, coloured by the process's
// category, where the user edits the values in ParamArray and can recompute the processes.
#pragma once

#include "files/ParamFile.h"

#include <QDialog>

#include <optional>
#include <vector>

class QPushButton;

namespace kestrin {

class ParameterTableModel;
class TDataForm;
class TqorPageControl;
class TqorTabSheet;

class TFmParameter final : public QDialog {
    Q_OBJECT
public:
    // Builds the pages from the catalogue, so DefineModel must have run.
    explicit TFmParameter(QWidget* parent = nullptr);

    // The state and process window, created after this one, which shows every process.
    void attachStateGrid(TDataForm* stateGrid) { mStateGrid = stateGrid; }

    // Opens the editor modally; Accepted when "&OK" stored the values.
    int showEditor();

    // Shows the file name, computes the processes at CalcTime when the files allow it and
    // shows the stored values. An ordinary opening also forgets the warning given before.
    void FormShow(bool fromUpdate = false);
    // Stores the values and recomputes the processes, after warning once per opening; false
    // when the user declined or a value is not a number.
    bool UpdateProcesses();
    void BtnUpdateProcClick();
    void BtnShowAllProcessClick();
    void BtnOKClick();

    // Selects the value of the next parameter whose symbol or name is or holds `text` (a
    // symbol or name that is the text comes first); false when none does.
    bool findParameter(const QString& text);

    TqorPageControl& pageControl() { return *mPageControl; }
    ParameterTableModel& pageModel(int pageIndex) { return *mPages.at(static_cast<std::size_t>(pageIndex)).model; }
    bool warned() const { return mWarnedFlag; }

    // "&Cancel", Escape and the title bar: values typed since the last store are dropped.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Page {
        int process;
        TqorTabSheet* sheet;
        ParameterTableModel* model;
    };
    struct Found {
        int page;
        int row;
        bool operator==(const Found&) const = default;
    };

    void buildPages();
    bool updateparams();
    void readParameterFile();
    void hideStateGrid();
    void selectValue(const Found& cell, bool focusGrid);

    std::vector<Page> mPages;
    TqorPageControl* mPageControl;
    QPushButton* mBtnClose = nullptr;
    TDataForm* mStateGrid = nullptr;
    bool mWarnedFlag = false;
    std::optional<ParamFileValues> mFileValues; // the parameter file on disk, for the bold values
    std::optional<Found> mLastFound;
};

} // namespace kestrin
