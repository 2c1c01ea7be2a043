// Rounding to the nearest whole number the way the run's time arithmetic expects it.
#pragma once

namespace kestrin {

// x rounded to the nearest whole number, halves to the even neighbour, whatever the
// floating-point rounding mode; returned as a double so that no value can overflow an integer.
double nint(double x);

} // namespace kestrin
