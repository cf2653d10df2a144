#pragma once

namespace vise
{
/** The detector's two-pole high-pass: a trapezoidal state-variable filter. */
struct SidechainFilter
{
    static constexpr float damping = 1.4142271f; // 1 / 0.7071

    double sampleRate = 44100.0;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, m0 = 1.0f, m1 = -damping, m2 = -1.0f;
    float ic1eq[2] {}, ic2eq[2] {};
    float cachedCutoff = -1.0f;

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        resetFilter();
        cachedCutoff = -1.0f;
    }

    /** New coefficients; the state is kept. */
    void setCutoff (float fc) noexcept;

    void resetFilter() noexcept
    {
        ic1eq[0] = ic1eq[1] = ic2eq[0] = ic2eq[1] = 0.0f;
    }
};
} // namespace vise
