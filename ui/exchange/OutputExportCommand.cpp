// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting the output file in force from the main window.
#include "ui/exchange/OutputExportCommand.h"

#include "exchange/OutputExport.h"
#include "model/ProgramSettings.h"
#include "ui/shared/DialogService.h"

#include <filesystem>

namespace kestrin {

namespace {

const FileDialogSetup kExportOutput{FileDialogSetup::Mode::Save, "Export Output", "csv",
                                    {"CSV Files (*.csv)", "NetCDF Files (*.nc)"}};

// The NetCDF file's time counts from the first day of year 1, as ostrel-data export does
// without --start-date.
constexpr CivilDate kExportStart{1, 1, 1};

} // namespace

bool exportOutputFile(DialogService& dialogs)
{
    std::error_code error;
    if (OutputFileName.empty() || !std::filesystem::exists(OutputFileName, error)) {
        dialogs.showMessage(MessageKind::Error, "There is no output file to export: run the model first.",
                            MessageButtons::Ok);
        return false;
    }
    const auto target = dialogs.chooseFile(kExportOutput, {});
    if (!target)
        return false;
    try {
        if (target->endsWith(".nc"))
            exportOutputNetcdf(OutputFileName, target->toStdString(), kExportStart);
        else
            exportOutputCsv(OutputFileName, target->toStdString());
    } catch (const std::exception& failure) {
        dialogs.showMessage(MessageKind::Error, failure.what(), MessageButtons::Ok);
        return false;
    }
    return true;
}

} // namespace kestrin
