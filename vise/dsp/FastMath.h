#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vise::fastmath
{
// Per-sample replacements for exp, log10, pow10 and tanh. Their absolute error stays below 1e-5
// over the ranges the engine uses them in (levels down to -120 dB, gains down to -60 dB,
// coefficients in 0..1, waveshaper arguments of any size).

/** 2^x for x in [-126, 126], not clamped (vectorises). */
inline float exp2InRange (float x) noexcept
{
    // Round to nearest through truncation of a positive number.
    const auto fi = static_cast<std::int32_t> (x + 128.5f) - 128;
    const auto f = x - static_cast<float> (fi);
    // Taylor polynomial for 2^f on [-0.5, 0.5]: truncation error below 2e-7. Evaluated in pairs
    // (Estrin) rather than nested: this sits in the feedback loops, where its depth is the cost.
    const auto f2 = f * f;
    const auto f4 = f2 * f2;
    const auto p01 = 1.0f + 0.693147182f * f;
    const auto p23 = 0.240226507f + 0.0555041087f * f;
    const auto p45 = 0.00961812911f + 0.00133335581f * f;
    const auto p = (p01 + p23 * f2) + (p45 + 0.000154034654f * f2) * f4;
    const auto bits = static_cast<std::int32_t> (static_cast<std::uint32_t> (fi + 127) << 23);
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return p * scale;
}

/** 2^x, clamped to [-126, 126]; relative error below 3e-7. */
inline float exp2 (float x) noexcept
{
    return exp2InRange (std::min (126.0f, std::max (-126.0f, x)));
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
    const auto e = (bits - 0x3f3504f3) >> 23;
    bits -= e * (1 << 23);
    float m;
    std::memcpy (&m, &bits, sizeof (m));
    // ln m = 2 atanh (s), s = (m - 1) / (m + 1), |s| < 0.172.
    const auto s = (m - 1.0f) / (m + 1.0f);
    const auto s2 = s * s;
    const auto s4 = s2 * s2;
    const auto series = (1.0f + 0.333333333f * s2) + ((0.2f + 0.142857143f * s2) + 0.111111111f * s4) * s4;
    const auto lnm = 2.0f * s * series;
    return static_cast<float> (e) + lnm * 1.44269504f;
}

namespace detail
{
    // scale * log2 (x) for x above `floorBits` (as float bits), else -120. Integer compares only,
    // so loops over it vectorise; negative and NaN inputs give -120.
    inline float scaledLog2Above (float x, std::int32_t floorBits, float scale) noexcept
    {
        std::int32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        const auto ok = -static_cast<std::int32_t> ((bits > floorBits) & (bits < 0x7f800000));
        const auto safeBits = (bits & ok) | (0x3f800000 & ~ok);
        float safe;
        std::memcpy (&safe, &safeBits, sizeof (safe));
        const auto db = scale * log2 (safe);
        std::int32_t dbBits;
        std::memcpy (&dbBits, &db, sizeof (dbBits));
        const auto resultBits = (dbBits & ok) | (static_cast<std::int32_t> (0xc2f00000u) /* -120 */ & ~ok);
        float result;
        std::memcpy (&result, &resultBits, sizeof (result));
        return result;
    }
} // namespace detail

/** 20 log10 (x), floored at -120 dB (x <= 1e-6, negative or NaN gives -120). */
inline float gainToDb (float x) noexcept
{
    return detail::scaledLog2Above (x, 0x358637bd /* 1e-6f */, 6.02059991f);
}

/** 10 log10 (x) for a power, floored at -120 dB (x <= 1e-12). */
inline float powerToDb (float x) noexcept
{
    return detail::scaledLog2Above (x, 0x2b8cbccc /* 1e-12f */, 3.01029996f);
}

/** 10^(-gr / 20) for a gain reduction gr >= 0 in dB (limited to 700 dB); exactly 1 at 0. */
inline float attenuation (float gr) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &gr, sizeof (bits));
    bits = bits < 0x442f0000 ? bits : 0x442f0000; // 700 dB
    float limited;
    std::memcpy (&limited, &bits, sizeof (limited));
    return exp2InRange (-limited * 0.166096404f);
}

/** tanh as an odd polynomial of degree 13 over an even one of degree 6 (the minimax fit that
    Eigen also uses) on [-7.9, 7.9], beyond which tanh is 1 in float; absolute error below 1e-6.
    No exponential and one division, and branch-free, so loops over it vectorise. */
inline float tanh (float x) noexcept
{
    constexpr float limit = 7.90531110763549805f;
    const auto c = std::min (limit, std::max (-limit, x));
    const auto c2 = c * c;
    auto p = -2.76076847742355e-16f;
    p = p * c2 + 2.00018790482477e-13f;
    p = p * c2 + -8.60467152213735e-11f;
    p = p * c2 + 5.12229709037114e-08f;
    p = p * c2 + 1.48572235717979e-05f;
    p = p * c2 + 6.37261928875436e-04f;
    p = p * c2 + 4.89352455891786e-03f;
    auto q = 1.19825839466702e-06f;
    q = q * c2 + 1.18534705686654e-04f;
    q = q * c2 + 2.26843463243900e-03f;
    q = q * c2 + 4.89352518554385e-03f;
    return c * p / q;
}
} // namespace vise::fastmath
