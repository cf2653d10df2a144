#pragma once

#include "vise/ui/TraceCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vise
{
/** The history screen's drawing vocabulary: panel, grid, traces, threshold bead and readout.

    Thread safety: message thread only (fonts and palette).
*/
namespace screendraw
{
    const juce::Colour pearl { 238, 238, 241 };
    const juce::Colour ink { 0xFF050506 };
    const juce::Colour edgeColour { 237, 237, 241 };
    const juce::Colour traceColour { 244, 244, 247 };

    /** Condensed in the basalt skin, Geist at 1.12 times the size in the others. */
    juce::Font screenFont (float size, int weight);

    /** A text in pearl at the alpha, shrunk to fit its box. */
    void drawScreenText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, float alpha, float size, int weight, juce::Justification justification = juce::Justification::centredLeft);

    /** The ink panel with its faint contour rings and the darkened top-left corner. */
    void drawScreenPanel (juce::Graphics& g, float w, float h);

    /** A dotted pearl grid line (dash 1, gap 5). */
    void drawDottedLine (juce::Graphics& g, juce::Line<float> line, float alpha);

    /** The gain-reduction trace's brush: two soft halos under a bright core; the thickness in
        screen units, pixel the frame pixels per unit. */
    TraceCanvas::Brush glowingLine (float thickness, float pixel);

    /** The threshold line: pearl, dash 6, gap 4, 1.2 wide. */
    void drawDashedLine (juce::Graphics& g, juce::Line<float> line, float alpha);

    /** The round silver bead; highlighted beads are 20 % larger. */
    void drawBead (juce::Graphics& g, juce::Point<float> centre, float size, bool highlighted);

    /** A dark rounded box with a small title on the left and a large value (and unit) on the right. */
    void drawReadoutBox (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& title, const juce::String& value, const juce::String& unit);

    /** The faint 1-pixel line at the screen's right edge. */
    void drawEdgeLine (juce::Graphics& g, float w, float h);
} // namespace screendraw
} // namespace vise
