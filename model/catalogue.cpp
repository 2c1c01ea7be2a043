// SPDX-License-Identifier: GPL-3.0-or-later
// Entering the compiled-in model's catalogue into the global arrays.
#include "model/catalogue.h"

#include "model/stypes.h"

namespace kestrin {

// Loads the tables in dependency order: the state count fixes where process slots begin, state
// names feed the derivative names, and the parameter total is summed last from filled process
// records. A second call rewrites the same entries.
void DefineModel()
{
    ModelDef.modelname = "Kestrin Tovara";
    ModelDef.versionnumber = "6.4.4.3";
    ModelDef.contactperson = "Ostrel model support";
    ModelDef.contactaddress1 = "Ecosystem Modelling Group";
    ModelDef.contactaddress2 = "Department of Ecology";
    ModelDef.contactaddress3 = "";
    ModelDef.timeunit = "days";

    ModelDef.numstate = static_cast<std::int32_t>(kStateCatalogue.size());
    // The global arrays are used from index 1 while the catalogues start at 0, hence the i - 1.
    for (int i = 1; i <= ModelDef.numstate; ++i) {
        const CatalogueEntry& entry = kStateCatalogue[static_cast<std::size_t>(i - 1)];
        StateArray[i].name = entry.name;
        StateArray[i].units = entry.units;
        StateArray[i].symbol = entry.symbol;
    }

    // Each process is followed at once by the parameters of its block.
    ModelDef.numprocess = ModelDef.numstate + static_cast<std::int32_t>(kProcessCatalogue.size());
    // Runs on across processes and is never reset, so kParameterCatalogue must list its blocks in
    // process order. If the first two processes had 2 and 3 parameters, they would take slots 1-2
    // and 3-5.
    int paramIndex = 0;
    for (int k = 1; k <= static_cast<int>(kProcessCatalogue.size()); ++k) {
        const ProcessCatalogueEntry& entry = kProcessCatalogue[static_cast<std::size_t>(k - 1)];
        // Slots 1 to numstate belong to the derivatives; with 61 states the first catalogue
        // process lands in slot 62 and the last of 147 in slot 208.
        Tprocessvariable& process = ProcessArray[ModelDef.numstate + k];
        process.name = entry.name;
        process.units = entry.units;
        process.symbol = entry.symbol;
        process.parameters = entry.parameters;
        process.proctype = entry.proctype;
        for (int j = 0; j < entry.parameters; ++j) {
            ++paramIndex;
            const CatalogueEntry& param = kParameterCatalogue[static_cast<std::size_t>(paramIndex - 1)];
            ParamArray[paramIndex].name = param.name;
            ParamArray[paramIndex].units = param.units;
            ParamArray[paramIndex].symbol = param.symbol;
        }
    }

    ModelDef.numdrive = static_cast<std::int32_t>(kDriverCatalogue.size());
    for (int i = 1; i <= ModelDef.numdrive; ++i) {
        const CatalogueEntry& entry = kDriverCatalogue[static_cast<std::size_t>(i - 1)];
        DriverArray[i].name = entry.name;
        DriverArray[i].units = entry.units;
        DriverArray[i].symbol = entry.symbol;
    }

    // Process i is the derivative of state i, an alignment the derivative routine relies on when
    // it writes its results.
    for (int i = 1; i <= ModelDef.numstate; ++i) {
        Tprocessvariable& derivative = ProcessArray[i];
        derivative.name = "d" + StateArray[i].name + "dt";
        derivative.units = StateArray[i].units + "t-1";
        derivative.symbol = "d" + StateArray[i].symbol + "dt";
        // Zero keeps derivatives from adding to the parameter total below.
        derivative.parameters = 0;
        derivative.proctype = 0;
    }

    ModelDef.numparam = 0;
    for (int i = 1; i <= ModelDef.numprocess; ++i)
        ModelDef.numparam += ProcessArray[i].parameters;
}

int ParamBase(int p)
{
    int base = 0;
    // Starts past the derivatives, which own no parameters. The first process gets 0, so its
    // parameters begin at ParamArray[1]. Needs DefineModel to have run.
    for (int i = ModelDef.numstate + 1; i < p; ++i)
        base += ProcessArray[i].parameters;
    return base;
}

} // namespace kestrin
