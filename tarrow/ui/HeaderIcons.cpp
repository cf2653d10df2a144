/*
 * Builds the header's icons as paths in fixed grid coordinates, with no colour or line thickness,
 * which are left to the drawing code. Each call returns a new path, so a caller may transform its
 * copy freely.
 */
#include "tarrow/ui/HeaderIcons.h"

namespace tarrow
{
namespace
{
    // The tip is at x1 and the open ends are at x0, so the order of the arguments sets the
    // direction: x1 below x0 points left. The previous and next values mirror each other about x =
    // 12.
    juce::Path chevron (float x0, float x1)
    {
        juce::Path p;
        p.startNewSubPath (x0, 6.0f);
        p.lineTo (x1, 12.0f);
        p.lineTo (x0, 18.0f);
        return p;
    }
} // namespace

juce::Path previousIcon() { return chevron (14.5f, 8.5f); }

juce::Path nextIcon() { return chevron (9.5f, 15.5f); }

juce::Path saveIcon()
{
    juce::Path p;
    p.startNewSubPath (12.0f, 4.5f);
    p.lineTo (12.0f, 14.5f);
    p.startNewSubPath (8.0f, 10.5f);
    p.lineTo (12.0f, 14.5f);
    p.lineTo (16.0f, 10.5f);
    p.startNewSubPath (5.0f, 15.0f);
    p.lineTo (5.0f, 19.0f);
    p.lineTo (19.0f, 19.0f);
    p.lineTo (19.0f, 15.0f);
    return p;
}

juce::Path undoIcon()
{
    juce::Path p;
    p.startNewSubPath (9.0f, 6.0f);
    p.lineTo (5.0f, 10.0f);
    p.lineTo (9.0f, 14.0f);
    // The shaft starts again at the arrow's tip, as a separate subpath.
    p.startNewSubPath (5.0f, 10.0f);
    p.lineTo (14.0f, 10.0f);
    p.quadraticTo (19.0f, 10.0f, 19.0f, 14.5f);
    p.quadraticTo (19.0f, 19.0f, 14.0f, 19.0f);
    p.lineTo (10.0f, 19.0f);
    return p;
}

juce::Path redoIcon()
{
    auto p = undoIcon();
    // Flipping about x = 0 and then moving right by 24 maps x to 24 - x, so the tip at 5 lands on
    // 19.
    p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (24.0f, 0.0f));
    return p;
}

juce::Path copyIcon()
{
    juce::Path p;
    p.addRoundedRectangle (9.0f, 9.0f, 10.0f, 10.0f, 2.0f);
    // The back sheet is left open and ends 2.5 units short of the front sheet's edges at 9, so the
    // two outlines do not cross.
    p.startNewSubPath (15.0f, 6.5f);
    p.lineTo (15.0f, 6.0f);
    p.quadraticTo (15.0f, 5.0f, 14.0f, 5.0f);
    p.lineTo (6.0f, 5.0f);
    p.quadraticTo (5.0f, 5.0f, 5.0f, 6.0f);
    p.lineTo (5.0f, 14.0f);
    p.quadraticTo (5.0f, 15.0f, 6.0f, 15.0f);
    p.lineTo (6.5f, 15.0f);
    return p;
}

juce::Path settingsIcon()
{
    // Three sliders: a line each with a knob at a different place.
    juce::Path p;
    const float ys[] = { 7.0f, 12.0f, 17.0f };
    const float knobs[] = { 9.0f, 15.0f, 11.0f };

    for (int i = 0; i < 3; ++i)
    {
        p.startNewSubPath (5.0f, ys[i]);
        // The line breaks at the knob's edge, 2 units either side of its centre, leaving the ring
        // empty. The first slider runs from 5 to 7, has its knob from 7 to 11, and goes on from 11
        // to 19.
        p.lineTo (knobs[i] - 2.0f, ys[i]);
        p.addEllipse (knobs[i] - 2.0f, ys[i] - 2.0f, 4.0f, 4.0f);
        p.startNewSubPath (knobs[i] + 2.0f, ys[i]);
        p.lineTo (19.0f, ys[i]);
    }

    return p;
}

juce::Path chevronDownIcon()
{
    juce::Path p;
    p.startNewSubPath (7.0f, 10.0f);
    p.lineTo (12.0f, 15.0f);
    p.lineTo (17.0f, 10.0f);
    return p;
}
} // namespace tarrow
