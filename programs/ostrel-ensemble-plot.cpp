// ostrel-ensemble-plot: the ensemble window's charts drawn into files, without a display. It is a
// program of its own, which `ostrel-ensemble plot` hands over to, so that ostrel-ensemble itself
// needs no Qt on the nodes of a cluster.
#include "programs/EnsemblePlotCommand.h"
#include "programs/UsageError.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    try {
        return kestrin::plotEnsembleCommand(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const kestrin::UsageError& error) {
        std::cerr << error.what() << "\nTry ostrel-ensemble --help.\n";
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
    }
    return 2;
}
