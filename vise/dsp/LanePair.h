/*
 * Gives per-sample code one small arithmetic type over two floats, with an SSE2, a NEON and a
 * plain C++ implementation chosen at compile time. Values enter through load, fill or of, pass
 * through the operators, and leave through store. Branches become data: greaterEqual and less make
 * a mask per lane, | joins masks, and select picks one of two values in each lane. The three
 * versions have to give the same meaning to masks, or callers would behave differently from one
 * platform to another.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
// An undefined macro reads as 0 in #if, so with neither this nor the NEON macro defined the struct
// falls through to the plain float pair.
#define VISE_LANES_SSE 1
#elif defined(__ARM_NEON) || defined(_M_ARM64)
#include <arm_neon.h>
#define VISE_LANES_NEON 1
#endif

namespace vise
{
/** Two channels of one sample side by side in a vector register, so a per-sample recursion runs
    both channels with one instruction per step. Comparisons return masks (all bits set in a true
    lane) for `select`. Plain value type; no state. */
struct LanePair
{
#if VISE_LANES_SSE
    // Only the low two of the four lanes carry channels. The upper two hold whatever the
    // operations leave there (load zeroes them, fill sets them to x), and store does not write
    // them.
    __m128 v;

    static LanePair load (const float* a, const float* b) noexcept { return { _mm_unpacklo_ps (_mm_load_ss (a), _mm_load_ss (b)) }; }
    static LanePair fill (float x) noexcept { return { _mm_set1_ps (x) }; }
    static LanePair of (float a, float b) noexcept { return { _mm_setr_ps (a, b, 0.0f, 0.0f) }; }
    void store (float* a, float* b) const noexcept
    {
        _mm_store_ss (a, v);
        // _mm_store_ss writes the lowest lane, so lane 1 is first copied there.
        _mm_store_ss (b, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    friend LanePair operator+ (LanePair a, LanePair b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend LanePair operator- (LanePair a, LanePair b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend LanePair operator* (LanePair a, LanePair b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    // -0.0f has only its sign bit set, and clearing that bit leaves the magnitude.
    friend LanePair abs (LanePair a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }

    // A comparison with a NaN is false, so that lane's mask is zero and select takes b.
    friend LanePair greaterEqual (LanePair a, LanePair b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }
    friend LanePair less (LanePair a, LanePair b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
    friend LanePair operator| (LanePair a, LanePair b) noexcept { return { _mm_or_ps (a.v, b.v) }; }
    // Blends bit by bit, so the mask must be all ones or all zeros in a lane. For x = (3, -2),
    // select (less (x, fill (0)), fill (0), x) has the mask (clear, set) and gives (3, 0).
    friend LanePair select (LanePair mask, LanePair a, LanePair b) noexcept
    {
        return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) };
    }
#elif VISE_LANES_NEON
    float32x2_t v;

    // The inner load puts a in both lanes, then the outer one replaces lane 1 with b.
    static LanePair load (const float* a, const float* b) noexcept { return { vld1_lane_f32 (b, vld1_dup_f32 (a), 1) }; }
    static LanePair fill (float x) noexcept { return { vdup_n_f32 (x) }; }
    static LanePair of (float a, float b) noexcept { return { vset_lane_f32 (b, vdup_n_f32 (a), 1) }; }
    void store (float* a, float* b) const noexcept
    {
        vst1_lane_f32 (a, v, 0);
        vst1_lane_f32 (b, v, 1);
    }

    friend LanePair operator+ (LanePair a, LanePair b) noexcept { return { vadd_f32 (a.v, b.v) }; }
    friend LanePair operator- (LanePair a, LanePair b) noexcept { return { vsub_f32 (a.v, b.v) }; }
    friend LanePair operator* (LanePair a, LanePair b) noexcept { return { vmul_f32 (a.v, b.v) }; }
    friend LanePair abs (LanePair a) noexcept { return { vabs_f32 (a.v) }; }

    friend LanePair greaterEqual (LanePair a, LanePair b) noexcept { return fromMask (vcge_f32 (a.v, b.v)); }
    friend LanePair less (LanePair a, LanePair b) noexcept { return fromMask (vclt_f32 (a.v, b.v)); }
    friend LanePair operator| (LanePair a, LanePair b) noexcept { return fromMask (vorr_u32 (bits (a), bits (b))); }
    friend LanePair select (LanePair mask, LanePair a, LanePair b) noexcept { return { vbsl_f32 (bits (mask), a.v, b.v) }; }

private:
    // NEON compares into integer vectors. These two casts change the type and not the bits, so a
    // mask can travel as a LanePair.
    static uint32x2_t bits (LanePair a) noexcept { return vreinterpret_u32_f32 (a.v); }
    static LanePair fromMask (uint32x2_t m) noexcept { return { vreinterpret_f32_u32 (m) }; }

public:
#else
    float v[2];

    // The outer braces fill the struct and the inner ones its array, which relies on v staying
    // public and on there being no constructor.
    static LanePair load (const float* a, const float* b) noexcept { return { { *a, *b } }; }
    static LanePair fill (float x) noexcept { return { { x, x } }; }
    static LanePair of (float a, float b) noexcept { return { { a, b } }; }
    void store (float* a, float* b) const noexcept
    {
        *a = v[0];
        *b = v[1];
    }

    template <typename Op>
    static LanePair each (LanePair a, LanePair b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]) } };
    }

    friend LanePair operator+ (LanePair a, LanePair b) noexcept
    {
        return each (a, b, [] (float x, float y)
                     { return x + y; });
    }
    friend LanePair operator- (LanePair a, LanePair b) noexcept
    {
        return each (a, b, [] (float x, float y)
                     { return x - y; });
    }
    friend LanePair operator* (LanePair a, LanePair b) noexcept
    {
        return each (a, b, [] (float x, float y)
                     { return x * y; });
    }
    friend LanePair abs (LanePair a) noexcept { return { { std::abs (a.v[0]), std::abs (a.v[1]) } }; }

    friend LanePair greaterEqual (LanePair a, LanePair b) noexcept
    {
        return each (a, b, [] (float x, float y)
                     { return mask (x >= y); });
    }
    friend LanePair less (LanePair a, LanePair b) noexcept
    {
        return each (a, b, [] (float x, float y)
                     { return mask (x < y); });
    }
    friend LanePair operator| (LanePair a, LanePair b) noexcept
    {
        // Any set bit counts as true and the result is a full mask again, which matches the vector
        // versions as long as both operands are masks.
        return each (a, b, [] (float x, float y)
                     { return mask (isSet (x) || isSet (y)); });
    }
    friend LanePair select (LanePair m, LanePair a, LanePair b) noexcept
    {
        return { { isSet (m.v[0]) ? a.v[0] : b.v[0], isSet (m.v[1]) ? a.v[1] : b.v[1] } };
    }

private:
    static float mask (bool set) noexcept
    {
        // All bits set reads as a NaN, so a mask belongs in | or select and not in arithmetic.
        // memcpy moves the bits without breaking the aliasing rules.
        const std::uint32_t bits = set ? 0xffffffffu : 0u;
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }
    static bool isSet (float f) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &f, sizeof (bits));
        // Tests the bits, since the float value of a mask means nothing.
        return bits != 0;
    }

public:
#endif
};
} // namespace vise
