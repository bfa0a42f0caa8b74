// Assertions on points and angles, with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "cad/automation.h"

namespace korvo::testing {

// Each coordinate is compared on its own against the same absolute tolerance, so this is a box
// test, not a distance test: (1, 1, 0) against (1 + 0.9e-9, 1 - 0.9e-9, 0) passes, although the
// two points lie about 1.27e-9 apart.
inline ::testing::AssertionResult Near(const cad::Point3& actual, const cad::Point3& expected,
                                       double tolerance = 1e-9) {
    if (std::abs(actual.x - expected.x) <= tolerance &&
        std::abs(actual.y - expected.y) <= tolerance &&
        std::abs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// Angles equal up to whole turns.
inline ::testing::AssertionResult SameAngle(double actual, double expected,
                                            double tolerance = 1e-12) {
    // std::remainder folds the difference into the range from -pi to pi, so a difference near a
    // whole turn becomes small: one full turn plus 1e-13 folds to about 1e-13 and passes, while a
    // difference of pi stays pi and fails.
    if (std::abs(std::remainder(actual - expected, 2 * 3.14159265358979323846)) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not " << expected << " (mod 2 pi)";
}

}  // namespace korvo::testing
