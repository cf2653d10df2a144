/*
 * Sweeps the fast exp, gain and dB conversions and tanh against the double-precision standard
 * library, keeping the worst absolute error of each. The bounds are checked once after the sweep,
 * then a few fixed points outside the swept ranges.
 */
#include "vise/dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
// Absolute error below 1e-5 over the ranges the engine uses.
TEST (FastMath, StaysWithinTheErrorBound)
{
    namespace fm = vise::fastmath;
    double worstExp = 0.0, worstLog = 0.0, worstGain = 0.0, worstTanh = 0.0;

    for (int i = 0; i <= 200000; ++i)
    {
        const auto t = (double) i / 200000.0;

        const auto e = -30.0 * t; // coefficient exponents
        worstExp = std::max (worstExp, std::abs ((double) fm::exp ((float) e) - std::exp (e)));

        const auto x = std::pow (10.0, -6.0 + 7.0 * t); // -120 dB .. +20 dB
        // Dividing by 20 puts the error in log10 units, so the 1e-5 bound allows 2e-4 dB. The
        // reference takes x already rounded to float, which keeps that rounding out of the error.
        worstLog = std::max (worstLog, std::abs ((double) fm::gainToDb ((float) x) / 20.0 - std::log10 ((double) (float) x)));

        const auto db = -120.0 + 120.0 * t;
        worstGain = std::max (worstGain, std::abs ((double) fm::dbToGain ((float) db) - std::pow (10.0, db / 20.0)));

        const auto y = -20.0 + 40.0 * t;
        worstTanh = std::max (worstTanh, std::abs ((double) fm::tanh ((float) y) - std::tanh (y)));
    }

    EXPECT_LT (worstExp, 1e-5);
    EXPECT_LT (worstLog, 1e-5);
    EXPECT_LT (worstGain, 1e-5);
    EXPECT_LT (worstTanh, 1e-6);
    char worst[32];
    std::snprintf (worst, sizeof (worst), "%.3g", worstTanh);
    RecordProperty ("worstTanh", worst);
    EXPECT_EQ (fm::gainToDb (0.0f), -120.0f);
    // 1e-7 is -140 dB, so it lands on the floor.
    EXPECT_EQ (fm::gainToDb (1e-7f), -120.0f);
    EXPECT_EQ (fm::gainToDb (std::numeric_limits<float>::quiet_NaN()), -120.0f);
    EXPECT_NEAR (fm::tanh (1e6f), 1.0f, 1e-6f);
    EXPECT_NEAR (fm::tanh (-1e6f), -1.0f, 1e-6f);
}
} // namespace
