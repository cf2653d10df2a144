#pragma once

#include "vise/dsp/Quad.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vise
{
/** Flush-to-zero and denormals-are-zero while it lives, as juce::ScopedNoDenormals, but on SSE
    the control register is written only where they are not on already: inside the processor's
    frame they are, and each write of the register costs as much as a few samples of a short
    block. */
class DenormalGuard
{
public:
#if VISE_QUAD_SSE
    DenormalGuard() noexcept : previous (_mm_getcsr())
    {
        if ((previous & flushBits) != flushBits)
            _mm_setcsr (previous | flushBits);
    }

    ~DenormalGuard()
    {
        if ((previous & flushBits) != flushBits)
            _mm_setcsr (previous);
    }

private:
    // Flush to zero (bit 15) and denormals are zero (bit 6).
    static constexpr unsigned flushBits = 0x8040u;
    unsigned previous;
#else
private:
    juce::ScopedNoDenormals guard;
#endif

    JUCE_DECLARE_NON_COPYABLE (DenormalGuard)
};
} // namespace vise
