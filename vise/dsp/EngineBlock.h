#pragma once

namespace vise
{
/** The engine's stages work over spans of at most this many samples, so their scratch arrays
    live on the stack. */
inline constexpr int engineChunk = 64;

/** Where one block's audio and sidechain are (two entries even for mono: the second repeats the
    first). */
struct BlockBuffers
{
    float* io[2] {};
    const float* sc[2] {};
    int scSamples = 0;
    int numSamples = 0;
};
} // namespace vise

// The per-sample stages are used on more than one path; inlined, they share registers with the loop.
#if defined(__clang__)
// Clang takes no attribute at that place in a lambda; it inlines such small lambdas anyway.
#define VISE_INLINE_LAMBDA
#define VISE_FORCE_INLINE __attribute__ ((always_inline)) inline
#elif defined(__GNUC__)
#define VISE_INLINE_LAMBDA __attribute__ ((always_inline))
#define VISE_FORCE_INLINE __attribute__ ((always_inline)) inline
#elif defined(_MSC_VER)
#define VISE_INLINE_LAMBDA
#define VISE_FORCE_INLINE __forceinline
#else
#define VISE_INLINE_LAMBDA
#define VISE_FORCE_INLINE inline
#endif
