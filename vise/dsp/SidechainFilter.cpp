/*
 * Turns a cutoff in Hz into the coefficients that Step runs with.
 */
#include "vise/dsp/SidechainFilter.h"

#include <algorithm>
#include <cmath>

namespace vise
{
void SidechainFilter::setCutoff (float fc) noexcept
{
    const auto f = static_cast<float> (sampleRate);
    // Staying below half the sample rate keeps tan short of its pole.
    const auto g = std::tan (std::clamp (fc, 1.0f, 0.49f * f) * 3.14159265f / f);
    a1 = 1.0f / (1.0f + g * (g + damping));
    a2 = g * a1;
    a3 = g * a2;
    m0 = 1.0f;
    m1 = -damping;
    m2 = -1.0f;
    cachedCutoff = fc;
}
} // namespace vise
