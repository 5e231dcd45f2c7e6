#pragma once

#include <cmath>

// The till's amount rounding as its number helpers define it: a positive excess beyond the n-th
// decimal raises it only when it is more than 4 * 10^(1-2n); negative values are cut toward zero.
// Stands in for the till's RoundToDigits until both live in one tree.
inline long double TillRoundStandIn(int n, long double x)
{
    long double whole = 0;
    const long double f = std::modf(x, &whole);
    if (f == 0)
        return x;
    const long double scale = std::pow(10.0L, n);
    long double e = 0;
    const long double sFraction = std::modf(f * scale, &e);
    if (sFraction * std::pow(10.0L, n - 1) > 4)
        e += 1;
    if (e == scale)
        return whole + 1;
    return whole + e / scale;
}
