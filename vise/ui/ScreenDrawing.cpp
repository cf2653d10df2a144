/*
 * Draws the history screen's panel, lines, texts, bead and readout box, and makes the brush for
 * its reduction trace. Apart from that brush, the drawing functions paint straight into the
 * caller's context in screen units, and most leave their colour or font set there, so a caller
 * must set its own before drawing on. Font choices ask the current palette on each call, so a
 * change of skin shows at the next drawing.
 */
#include "vise/ui/ScreenDrawing.h"

#include "tarrow/ui/Fonts.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/Shapes.h"
#include "tarrow/ui/TextPrimitives.h"

namespace vise::screendraw
{
namespace
{
    bool isBasalt() { return tarrow::currentPalette().skin == tarrow::Skin::basalt; }

    // Strokes 3:2 ellipses about a point left of and below the panel, so only arcs of them can
    // cross it. Alpha, width and spacing vary by formulas in e rather than by random numbers, so
    // each render gives the same picture.
    void strokeRings (juce::Graphics& g, float w, float h)
    {
        constexpr float firstRadius = 300.0f, lastRadius = 2200.0f;
        const juce::Colour ringColour (0xFFCDCDD4);
        const auto placement = juce::AffineTransform::rotation (-0.12f).translated (-0.25f * w, 1.9f * h);

        auto radius = firstRadius;

        for (int e = 0; radius < lastRadius; ++e)
        {
            juce::Path ring;
            ring.addEllipse (-1.5f * radius, -radius, 3.0f * radius, 2.0f * radius);
            g.setColour (ringColour.withAlpha (std::abs (std::sin (1.7f * (float) e)) * 0.014f + 0.008f));
            g.strokePath (ring, juce::PathStrokeType ((float) ((13 * e) % 7) + 3.0f), placement);
            // The step is 9 to 31, so the loop ends. The first ring has radius 300 and width 3,
            // the second radius 309 and width 9, the third radius 332.
            radius += (float) ((37 * e) % 23) + 9.0f;
        }
    }
} // namespace

juce::Font screenFont (float size, int weight)
{
    return isBasalt() ? tarrow::condensedFont (size, weight) : tarrow::uiFont (size * 1.12f, weight);
}

void drawScreenText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, float alpha, float size, int weight, juce::Justification justification)
{
    g.setFont (screenFont (size, weight));
    g.setColour (pearl.withAlpha (alpha));
    tarrow::drawTextShrunk (g, text, box, justification);
}

void drawScreenPanel (juce::Graphics& g, float w, float h)
{
    // Fills the whole clip region, not just w x h, before the clip is narrowed: the background's
    // image is created uncleared and relies on this opaque fill.
    g.fillAll (ink);

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (juce::Rectangle<float> (w, h).getSmallestIntegerContainer());
    strokeRings (g, w, h);

    // Radial: clear at the centre and 0.7 ink at the distance of the top-left corner. The centre
    // lies above the middle, so the bottom corners are further away and keep the full 0.7.
    g.setGradientFill (juce::ColourGradient (ink.withAlpha (0.0f), 0.5f * w, 0.45f * h, ink.withAlpha (0.7f), 0.0f, 0.0f, true));
    g.fillRect (juce::Rectangle<float> (w, h));
}

void drawDottedLine (juce::Graphics& g, juce::Line<float> line, float alpha)
{
    static constexpr float dots[] { 1.0f, 5.0f };
    g.setColour (pearl.withAlpha (alpha));
    g.drawDashedLine (line, dots, 2, 1.0f);
}

TraceCanvas::Brush glowingLine (float thickness, float pixel)
{
    const juce::Colour halo (226, 228, 236);
    // At thickness 2 and 1.5 pixels per unit the strokes are 6.6, 4.8 and 3 pixels wide.
    return TraceCanvas::Brush ({ { (thickness + 2.4f) * pixel, halo.withAlpha (0.04f) },
                                 { (thickness + 1.2f) * pixel, halo.withAlpha (0.08f) },
                                 { thickness * pixel, traceColour } });
}

void drawDashedLine (juce::Graphics& g, juce::Line<float> line, float alpha)
{
    static constexpr float dashes[] { 6.0f, 4.0f };
    g.setColour (pearl.withAlpha (alpha));
    g.drawDashedLine (line, dashes, 2, 1.2f);
}

void drawBead (juce::Graphics& g, juce::Point<float> centre, float size, bool highlighted)
{
    const auto b = size * (highlighted ? 1.2f : 1.0f);
    const auto disc = [&] (float diameter)
    { return juce::Rectangle<float> (diameter, diameter).withCentre (centre); };

    // The ink disc reaches one unit past the ring's radius and the ring's stroke only 0.75, so a
    // dark rim parts the bead from the line under it. For size 10 the diameters are 22, 20 and
    // 11.6.
    g.setColour (ink);
    g.fillEllipse (disc (2.0f * (b + 1.0f)));
    g.setColour (traceColour);
    g.drawEllipse (disc (2.0f * b), 1.5f);
    const auto core = disc (1.16f * b);
    g.setGradientFill (tarrow::silverGradient (core, 1.0f));
    g.fillEllipse (core);
}

void drawReadoutBox (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& title, const juce::String& value, const juce::String& unit)
{
    constexpr float radius = 6.0f;
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (r, radius);
    g.setColour (pearl.withAlpha (0.16f));
    g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);

    const auto titleFont = isBasalt() ? tarrow::condensedFont (12.5f, 3) : tarrow::uiFont (14.0f, 3);
    const auto titleX = r.getX() + 12.0f;
    g.setFont (titleFont);
    g.setColour (pearl.withAlpha (0.55f));
    tarrow::drawLineSnapped (g, title, titleX, r.getY() + r.getHeight() * 29.0f / 46.0f, juce::Justification::left);

    // The fractions refer to a box 46 high, where the title's baseline is at 29 and the value's at
    // 35.
    const auto baseline = r.getY() + r.getHeight() * 35.0f / 46.0f;
    const auto valueRight = r.getRight() - 10.0f - (unit.isNotEmpty() ? 20.0f : 0.0f);
    auto valueFont = isBasalt() ? tarrow::condensedFont (30.0f, 3, true) : tarrow::uiFont (32.4f, 3, true);
    // What is left between the title, with a gap of 6, and the value's right edge; it can be
    // negative in a narrow box.
    const auto room = valueRight - (titleX + titleFont.getStringWidthFloat (title) + 6.0f);
    const auto width = valueFont.getStringWidthFloat (value);

    // A value 100 wide with room for 80 gets size 30 * 80 / 100 = 24, and no size goes below 18.
    if (room > 0.0f && width > room)
        valueFont = tarrow::valueFont (juce::jmax (30.0f * room / width, 18.0f), 3);

    // Measured again because the lower limit, or having no room at all, can leave the value too
    // wide. It is reported but still drawn, running left towards the title.
    if (valueFont.getStringWidthFloat (value) > room)
        tarrow::reportCutText (value);

    g.setFont (valueFont);
    g.setColour (pearl.withAlpha (0.95f));
    tarrow::drawLineSnapped (g, value, valueRight, baseline, juce::Justification::right);

    if (unit.isNotEmpty())
    {
        g.setFont (isBasalt() ? tarrow::condensedFont (14.0f, 2) : tarrow::uiFont (15.68f, 2));
        g.setColour (pearl.withAlpha (0.6f));
        tarrow::drawLineSnapped (g, unit, r.getRight() - 10.0f, baseline, juce::Justification::right);
    }
}

void drawEdgeLine (juce::Graphics& g, float w, float h)
{
    g.setColour (edgeColour.withAlpha (0.1f));
    g.fillRect (w - 1.0f, 0.0f, 1.0f, h);
}
} // namespace vise::screendraw
