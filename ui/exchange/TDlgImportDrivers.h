// SPDX-License-Identifier: GPL-3.0-or-later
// File > Import Drivers...: a climate source turned into a driver file as ostrel-data drivers
// does it. The user picks the source, sees the format found and the columns mapped to drivers
// with their units (editable), chooses the leap policy, the longest gap to fill and what the
// source lacks, checks the result and saves it; the main window then names the file.
#pragma once

#include "exchange/DriverImport.h"

#include <QDialog>

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace kestrin {

class DialogService;
class DriverColumnModel;

class TDlgImportDrivers final : public QDialog {
    Q_OBJECT
public:
    explicit TDlgImportDrivers(DialogService& dialogs, QWidget* parent = nullptr);

    // Takes `fileName` as the source: finds its format and its columns.
    void setSource(const QString& fileName);
    // The request the dialog's fields make; throws std::runtime_error for a field that is no
    // date, number or file.
    DriverImportRequest request() const;

    // Converts and shows what was done and the check; false, with the reason shown, when the
    // conversion is refused.
    bool BtnCheckClick();
    // Converts, asks where to save and writes the driver file; false when refused or cancelled.
    bool BtnSaveClick();
    void BtnBrowseClick();

    DriverColumnModel& columnModel() { return *mColumns; }
    QLineEdit& co2Box() { return *mCo2; }
    QLineEdit& ndepBox() { return *mNdep; }
    QLineEdit& fromBox() { return *mFrom; }
    QComboBox& leapBox() { return *mLeap; }
    QComboBox& formatBox() { return *mFormat; }
    QString summaryText() const;

signals:
    // A driver file was written; the main window names it.
    void driverFileSaved(const QString& fileName);

private:
    void buildControls();
    // Reads a source of a known format to show what it takes for each driver.
    void showReaderColumns(const QString& fileName, SourceFormat format);
    std::optional<DriverImport> convert();

    DialogService& mDialogs;
    DriverColumnModel* mColumns = nullptr;
    QLineEdit* mSource = nullptr;
    QLabel* mDetected = nullptr;
    QComboBox* mFormat = nullptr;
    QTableView* mColumnTable = nullptr;
    QComboBox* mLeap = nullptr;
    QSpinBox* mFill = nullptr;
    QLineEdit* mCo2 = nullptr;
    QLineEdit* mNdep = nullptr;
    QLineEdit* mFrom = nullptr;
    QLineEdit* mTo = nullptr;
    QPlainTextEdit* mSummary = nullptr;
};

} // namespace kestrin
