// Tolerance tests on extended-precision points, decided in double precision first and exactly
// only where that cannot decide.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace division {

// A coordinate up to 2^30 moves by at most 2^-24 when rounded to double, a difference of two by
// 2^-23, and that difference's own rounding adds at most 2^-22; an extended-precision difference
// errs far less and cannot cross a tolerance it represents exactly. So, for a tolerance up to 1,
// a double-precision difference below the tolerance less kFilterMargin passes the exact test,
// and one from the tolerance and kFilterMargin on fails it.
inline constexpr long double kFilterLimit = 0x1p30L;
inline constexpr double kFilterMargin = 2.0e-6;

// A coordinate in double precision for these tests; NaN, which decides nothing, for a larger or
// non-finite one.
inline double Filtered(long double coordinate) {
    return std::fabs(coordinate) <= kFilterLimit ? static_cast<double>(coordinate)
                                                 : std::numeric_limits<double>::quiet_NaN();
}

enum class Verdict : std::uint8_t { kNo, kYes, kExact };

// Whether x and y each differ by less than the tolerance, given `sure`, the tolerance less the
// margin, and `apart`, the tolerance and the margin.
inline Verdict AxesVerdict(double ax, double ay, double bx, double by, double sure, double apart) {
    const double dx = std::fabs(ax - bx);
    const double dy = std::fabs(ay - by);
    if (dx < sure && dy < sure) {
        return Verdict::kYes;
    }
    if (dx >= apart || dy >= apart) {
        return Verdict::kNo;
    }
    return Verdict::kExact;
}

// Whether two tests pass, by their verdicts, or by `exact` where one of them needs it.
template <class Exact>
bool Both(Verdict first, Verdict second, Exact exact) {
    if (first == Verdict::kNo || second == Verdict::kNo) {
        return false;
    }
    return (first == Verdict::kYes && second == Verdict::kYes) || exact();
}

}  // namespace division
