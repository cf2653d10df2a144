/*
 * Maps a style to its constants: the switch overwrites fields of a default StyleTraits, and the
 * index overload checks its range before handing over to it.
 */
#include "vise/dsp/StyleTraits.h"

namespace vise
{
StyleTraits styleTraits (Style style) noexcept
{
    // Each row sets what differs from the plain feed-forward peak compressor.
    StyleTraits t;
    // Without a default case, a value outside the enumerators returns the defaults unchanged.
    switch (style)
    {
        case Style::clean:
            t.peakHold = true;
            break;
        case Style::punch:
            t.programDependence = 0.2f;
            t.releaseScale = 0.6f;
            t.peakHold = true;
            t.punch = true;
            break;
        case Style::glue:
            t.rmsWindowMs = 20.0f;
            t.programDependence = 0.9f;
            t.minKnee = 6.0f;
            t.attackScale = 1.3f;
            t.releaseScale = 1.4f;
            break;
        case Style::opto:
            t.feedback = true;
            t.programDependence = 1.0f;
            t.minKnee = 12.0f;
            t.attackScale = 2.0f;
            t.baseColour = 0.3f;
            t.optoRelease = true;
            break;
        case Style::vintage:
            t.feedback = true;
            t.programDependence = 0.4f;
            t.grit = 0.35f;
            t.attackScale = 0.3f;
            t.releaseScale = 0.8f;
            break;
    }
    return t;
}

StyleTraits styleTraits (int style) noexcept
{
    // With numStyles at 5, indexes 0 to 4 reach the switch, while -1 and 5 stop here. A new style
    // needs numStyles raised too.
    if (style < 0 || style >= numStyles)
        return {};
    return styleTraits (static_cast<Style> (style));
}
} // namespace vise
