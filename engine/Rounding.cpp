// Rounding to the nearest whole number, halves to even.
#include "engine/Rounding.h"

#include <cmath>

namespace kestrin {

double nint(double x)
{
    // std::round takes halves away from zero; a tie goes to the even neighbour instead.
    if (std::fabs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return std::round(x);
}

} // namespace kestrin
