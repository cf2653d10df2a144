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

    /** The filter's step on values of type V (one channel, or channels side by side in lanes),
        with its coefficients in V. */
    template <typename V>
    struct Step
    {
        V a1, a2, a3, m0, m1, m2, two;

        /** The high-passed x; ic1 and ic2 are the running state. */
        V operator() (V x, V& ic1, V& ic2) const noexcept
        {
            const auto d = x - ic2;
            const auto band = a1 * ic1 + a2 * d;
            const auto low = ic2 + a2 * ic1 + a3 * d;
            ic1 = two * band - ic1;
            ic2 = two * low - ic2;
            return m0 * x + m1 * band + m2 * low;
        }
    };

    /** The step with these coefficients, each made a V by fill. */
    template <typename V, typename Fill>
    Step<V> step (Fill&& fill) const noexcept
    {
        return { fill (a1), fill (a2), fill (a3), fill (m0), fill (m1), fill (m2), fill (2.0f) };
    }
};
} // namespace vise
