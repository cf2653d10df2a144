/*
 * Gives filter code one four-lane float type with two interchangeable builds: an SSE register
 * where the macros below find SSE2, a plain array elsewhere. Values are loaded from memory or
 * scalars, pass through arithmetic and lane moves, and are stored back, with no state kept between
 * calls. Decisions are made without branches: comparisons yield lane masks, operator| joins them
 * and select picks lanes by them. Both builds must give the same lanes for the same call, so a
 * change to one needs its twin in the other.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
// Other targets leave this undefined, and #if then reads it as 0 and takes the array build.
#define VISE_QUAD_SSE 1
#endif

namespace vise
{
/** Four floats in one vector register: the two channels of a sample in the low half, a second
    pair (another branch of a filter) in the high half, or the low half alone for a per-sample
    recursion over both channels. Plain value type; other targets than SSE get the same
    operations on an array. */
struct alignas (16) Quad
{
#if VISE_QUAD_SSE
    __m128 v;

    static Quad fill (float x) noexcept { return { _mm_set1_ps (x) }; }
    /** {a, b, 0, 0} */
    static Quad of (float a, float b) noexcept { return { _mm_setr_ps (a, b, 0.0f, 0.0f) }; }
    /** Four floats from 16-byte aligned memory, and back. */
    static Quad load (const float* four) noexcept { return { _mm_load_ps (four) }; }
    void store (float* four) const noexcept { _mm_store_ps (four, v); }
    /** Lanes 0 and 1 to two floats. */
    void storeLow (float* two) const noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (two), v); }
    float lane (int i) const noexcept
    {
        // The register is spilled to aligned memory because SSE2 has no lane extract with a
        // runtime index. The & 3 wraps the index, so lane (5) reads lane 1 rather than past the
        // array.
        alignas (16) float f[4];
        _mm_store_ps (f, v);
        return f[i & 3];
    }

    friend Quad operator+ (Quad a, Quad b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Quad operator- (Quad a, Quad b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Quad operator* (Quad a, Quad b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }

    /** {x0, x1, x0, x1} */
    static Quad twice (Quad x) noexcept { return { _mm_movelh_ps (x.v, x.v) }; }
    /** {a0, a1, b0, b1} */
    static Quad pairOf (Quad a, Quad b) noexcept { return { _mm_movelh_ps (a.v, b.v) }; }
    /** {x0, x1, 0, 0} */
    static Quad lowHalf (Quad x) noexcept { return { _mm_movelh_ps (x.v, _mm_setzero_ps()) }; }
    /** {x2, x3, 0, 0} */
    static Quad highHalf (Quad x) noexcept { return { _mm_movehl_ps (_mm_setzero_ps(), x.v) }; }
    /** {a0, a1, b2, b3} */
    static Quad withHighHalfOf (Quad a, Quad b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 2, 1, 0)) }; }

    /** Lanes within `limit` of zero (and NaN) become zero. */
    static Quad snapToZero (Quad x, float limit) noexcept
    {
        // Both comparisons are strict and false for NaN, so a lane equal to limit is cleared as
        // well. With limit 0.001, -0.002 passes the first test and keeps its bits, while 0.001
        // passes neither and becomes 0.
        const auto keep = _mm_or_ps (_mm_cmplt_ps (x.v, _mm_set1_ps (-limit)), _mm_cmpgt_ps (x.v, _mm_set1_ps (limit)));
        return { _mm_and_ps (x.v, keep) };
    }

    /** {*a, *b, 0, 0}, and lanes 0 and 1 back to two places. */
    static Quad load (const float* a, const float* b) noexcept { return { _mm_unpacklo_ps (_mm_load_ss (a), _mm_load_ss (b)) }; }
    void store (float* a, float* b) const noexcept
    {
        _mm_store_ss (a, v);
        // _mm_store_ss writes lane 0 alone, so lane 1 is first copied down to it.
        _mm_store_ss (b, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    // -0.0f has just the sign bit set, and andnot clears that bit in each lane: -3 becomes 3.
    friend Quad abs (Quad a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
    // Comparisons give masks (all bits set in a true lane) for select.
    friend Quad greaterEqual (Quad a, Quad b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }
    friend Quad less (Quad a, Quad b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
    friend Quad operator| (Quad a, Quad b) noexcept { return { _mm_or_ps (a.v, b.v) }; }
    // Works bit by bit, so each mask lane must be all ones or all zeros; a partly set lane would
    // blend the bits of a and b into an unrelated number.
    friend Quad select (Quad mask, Quad a, Quad b) noexcept { return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) }; }
#else
    float v[4];

    static Quad fill (float x) noexcept { return { { x, x, x, x } }; }
    static Quad of (float a, float b) noexcept { return { { a, b, 0.0f, 0.0f } }; }
    // Plain reads work at any float alignment, but the SSE build needs 16 bytes, so callers must
    // keep to that on both.
    static Quad load (const float* four) noexcept { return { { four[0], four[1], four[2], four[3] } }; }
    void store (float* four) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            four[i] = v[i];
    }
    void storeLow (float* two) const noexcept
    {
        two[0] = v[0];
        two[1] = v[1];
    }
    float lane (int i) const noexcept { return v[i & 3]; }

    // Applies op to matching lanes, a's value first, which matters for subtraction and the
    // comparisons. It exists in this build alone, so code outside the struct can't rely on it.
    template <typename Op>
    static Quad each (Quad a, Quad b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
    }
    friend Quad operator+ (Quad a, Quad b) noexcept
    {
        return each (a, b, [] (float x, float y)
                     { return x + y; });
    }
    friend Quad operator- (Quad a, Quad b) noexcept
    {
        return each (a, b, [] (float x, float y)
                     { return x - y; });
    }
    friend Quad operator* (Quad a, Quad b) noexcept
    {
        return each (a, b, [] (float x, float y)
                     { return x * y; });
    }

    static Quad twice (Quad x) noexcept { return { { x.v[0], x.v[1], x.v[0], x.v[1] } }; }
    static Quad pairOf (Quad a, Quad b) noexcept { return { { a.v[0], a.v[1], b.v[0], b.v[1] } }; }
    static Quad lowHalf (Quad x) noexcept { return { { x.v[0], x.v[1], 0.0f, 0.0f } }; }
    static Quad highHalf (Quad x) noexcept { return { { x.v[2], x.v[3], 0.0f, 0.0f } }; }
    static Quad withHighHalfOf (Quad a, Quad b) noexcept { return { { a.v[0], a.v[1], b.v[2], b.v[3] } }; }

    static Quad snapToZero (Quad x, float limit) noexcept
    {
        Quad r {};
        // The same strict tests as the SSE build: NaN fails both and becomes 0.
        for (int i = 0; i < 4; ++i)
            r.v[i] = (x.v[i] < -limit || x.v[i] > limit) ? x.v[i] : 0.0f;
        return r;
    }

    static Quad load (const float* a, const float* b) noexcept { return { { *a, *b, 0.0f, 0.0f } }; }
    void store (float* a, float* b) const noexcept
    {
        *a = v[0];
        *b = v[1];
    }

    friend Quad abs (Quad a) noexcept { return { { std::abs (a.v[0]), std::abs (a.v[1]), std::abs (a.v[2]), std::abs (a.v[3]) } }; }
    friend Quad greaterEqual (Quad a, Quad b) noexcept
    {
        return each (a, b, [] (float x, float y)
                     { return mask (x >= y); });
    }
    friend Quad less (Quad a, Quad b) noexcept
    {
        return each (a, b, [] (float x, float y)
                     { return mask (x < y); });
    }
    friend Quad operator| (Quad a, Quad b) noexcept
    {
        // Tests the bits instead of adding or comparing floats, since a true lane is a NaN
        // pattern. For whole-lane masks this equals the bitwise OR.
        return each (a, b, [] (float x, float y)
                     { return mask (isSet (x) || isSet (y)); });
    }
    friend Quad select (Quad m, Quad a, Quad b) noexcept
    {
        Quad r {};
        // Picks whole lanes: one set bit is enough for a, where the SSE build would mix the two.
        for (int i = 0; i < 4; ++i)
            r.v[i] = isSet (m.v[i]) ? a.v[i] : b.v[i];
        return r;
    }

private:
    // A true lane is 0xffffffff, as the SSE comparisons give. memcpy moves the bits into a float
    // without breaking the aliasing rules.
    static float mask (bool set) noexcept
    {
        const std::uint32_t bits = set ? 0xffffffffu : 0u;
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }
    // Looks at the bits, not the value, so even -0.0f counts as set.
    static bool isSet (float f) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &f, sizeof (bits));
        return bits != 0;
    }

public:
#endif
};
} // namespace vise
