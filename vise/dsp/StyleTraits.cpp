#include "vise/dsp/StyleTraits.h"

namespace vise
{
StyleTraits styleTraits (int style) noexcept
{
    //               fb     rms    prog  knee   grit   atk   rel   base  hold   punch  opto
    switch (style)
    {
        case clean:   return { false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, true, false, false };
        case punch:   return { false, 0.0f, 0.2f, 0.0f, 0.0f, 1.0f, 0.6f, 0.0f, true, true, false };
        case glue:    return { false, 20.0f, 0.9f, 6.0f, 0.0f, 1.3f, 1.4f, 0.0f, false, false, false };
        case opto:    return { true, 0.0f, 1.0f, 12.0f, 0.0f, 2.0f, 1.0f, 0.3f, false, false, true };
        case vintage: return { true, 0.0f, 0.4f, 0.0f, 0.35f, 0.3f, 0.8f, 0.0f, false, false, false };
        default:      return { false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, false, false, false };
    }
}
} // namespace vise
