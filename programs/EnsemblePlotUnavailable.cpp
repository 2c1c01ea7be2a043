// ostrel-ensemble plot in a build without the windows, whose charts it would draw with.
#include "programs/EnsemblePlotCommand.h"

#include <iostream>

namespace kestrin {

int plotEnsembleCommand(const std::vector<std::string>&)
{
    std::cerr << "plot: this ostrel-ensemble was built without the windows (OSTREL_BUILD_GUI=OFF), whose charts "
                 "it draws with; build it with them to plot.\n";
    return 2;
}

} // namespace kestrin
