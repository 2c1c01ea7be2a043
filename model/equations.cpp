#include "model/equations.h"
namespace kestrin {
void ProcessEquations(const drivearray&, const paramarray&, statearray&, double, double, processarray&, bool) {}
void Derivs(const drivearray&, const paramarray&, const StateVector&, double, double, StateVector&) {}
}
