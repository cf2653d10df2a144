#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vise::fastmath
{
// Per-sample replacements for exp, log10, pow10 and tanh. Their absolute error stays below 1e-5
// over the ranges the engine uses them in (levels down to -120 dB, gains down to -60 dB,
// coefficients in 0..1, waveshaper arguments of any size).

/** 2^x for x in [-126, 126]; relative error below 3e-7. */
inline float exp2 (float x) noexcept
{
    x = x < -126.0f ? -126.0f : (x > 126.0f ? 126.0f : x);
    const auto fi = std::floor (x + 0.5f);
    const auto f = x - fi;
    // Taylor polynomial for 2^f on [-0.5, 0.5]: truncation error below 2e-7.
    const auto p = 1.0f
                   + f * (0.693147182f
                          + f * (0.240226507f
                                 + f * (0.0555041087f
                                        + f * (0.00961812911f + f * (0.00133335581f + f * 0.000154034654f)))));
    const auto bits = static_cast<std::int32_t> (static_cast<std::int32_t> (fi) + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return p * scale;
}

inline float exp (float x) noexcept { return exp2 (x * 1.44269504f); }

/** 10^(x / 20). */
inline float dbToGain (float db) noexcept { return exp2 (db * 0.166096404f); }

/** log2 of a positive, normal x. */
inline float log2 (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    // Split x = m * 2^e with m in [sqrt(1/2), sqrt(2)).
    const auto offset = bits - 0x3f3504f3;
    const auto e = offset >> 23;
    bits -= e * (1 << 23);
    float m;
    std::memcpy (&m, &bits, sizeof (m));
    // ln m = 2 atanh (s), s = (m - 1) / (m + 1), |s| < 0.172.
    const auto s = (m - 1.0f) / (m + 1.0f);
    const auto s2 = s * s;
    const auto lnm = 2.0f * s * (1.0f + s2 * (0.333333333f + s2 * (0.2f + s2 * (0.142857143f + s2 * 0.111111111f))));
    return static_cast<float> (e) + lnm * 1.44269504f;
}

/** 20 log10 (x), floored at -120 dB (x <= 1e-6 or not finite-positive gives -120). */
inline float gainToDb (float x) noexcept
{
    if (! (x > 1.0e-6f))
        return -120.0f;
    return 6.02059991f * log2 (x);
}

/** tanh through exp; absolute error about 1e-7. */
inline float tanh (float x) noexcept
{
    const auto a = std::abs (x);
    if (a > 9.0f)
        return x < 0.0f ? -1.0f : 1.0f;
    const auto e = exp2 (a * 2.88539008f);
    const auto t = 1.0f - 2.0f / (e + 1.0f);
    return x < 0.0f ? -t : t;
}
} // namespace vise::fastmath
