// The knob's three looks: the instrument's raised cap, the studio's arc dial and the basalt
// ceramic dial with its glass value box.

#include "tarrow/ui/Knob.h"

#include "tarrow/ui/LookAndFeel.h"
#include "tarrow/ui/Shapes.h"
#include "tarrow/ui/TextPrimitives.h"
#include "tarrow/ui/basalt/Finishes.h"

namespace tarrow
{
namespace
{
    // Angles run clockwise from straight up, so value 0 points to -135 degrees, 0.5 straight up
    // and 1 to +135, which leaves a 90-degree gap at the bottom.
    constexpr float sweepDegrees = 270.0f, startDegrees = -135.0f;
    const juce::Colour basaltFocus { 0xFFEEEEF1 };

    // Clamps before mapping, so a value outside 0..1 cannot turn the pointer into the gap. 0.25
    // gives 0.25 * 270 - 135 = -67.5 degrees, returned in radians.
    float angleFor (float value) { return juce::degreesToRadians (juce::jlimit (0.0f, 1.0f, value) * sweepDegrees + startDegrees); }

    /** A point at a radius along an angle measured clockwise from straight up. */
    juce::Point<float> along (juce::Point<float> centre, float radius, float angle)
    {
        // Screen y grows downwards, hence the minus on the cosine: angle 0 lands directly above
        // the centre.
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    // from and to are radii, not points, and the rounded ends reach half the thickness beyond
    // both.
    void strokeRadial (juce::Graphics& g, juce::Point<float> centre, float from, float to, float angle, float thickness)
    {
        juce::Path line;
        line.startNewSubPath (along (centre, from, angle));
        line.lineTo (along (centre, to, angle));
        g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
    {
        juce::Path p;
        // The angles follow the same convention as angleFor, so its results go in unchanged. The
        // last argument starts a new sub-path; without it a line would join the arc to the path's
        // current point.
        p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        return p;
    }

    /** The value text split into number and unit: the part after the last space is the unit when
        it holds no digit ("-12.0 dB", but not "4 : 1"). */
    std::pair<juce::String, juce::String> splitUnit (const juce::String& text)
    {
        const auto space = text.lastIndexOfChar (' ');

        // Rules out a missing space (-1) as well as a leading one. The caller trims the text
        // first, so the number part cannot come out empty.
        if (space > 0)
            if (const auto unit = text.substring (space + 1); ! unit.containsAnyOf ("0123456789"))
                return { text.substring (0, space).trimEnd(), unit };

        return { text, {} };
    }
} // namespace

// Index 1 gives the first accent colour, any other index the second. The knob's own accent takes
// precedence over the palette's.
juce::Colour Knob::accent (int index) const
{
    const auto& a = useOwnAccent ? ownAccent : currentPalette().accent;
    return index == 1 ? a.c1 : a.c2;
}

void Knob::paint (juce::Graphics& g)
{
    // The layer fades the finished picture as a whole, so overlapping shapes do not show through
    // each other. This test and the one at the end must agree, or the layer would be left open.
    if (! isEnabled())
        g.beginTransparencyLayer (0.4f);

    switch (currentPalette().skin)
    {
        case Skin::instrument:
            paintInstrument (g);
            break;
        case Skin::studio:
            paintStudio (g);
            break;
        case Skin::basalt:
            paintBasalt (g);
            break;
    }

    if (! isEnabled())
        g.endTransparencyLayer();
}

void Knob::paintInstrument (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const auto c = dialBounds.getCentre();
    const auto r = dialBounds.getWidth() * 0.5f;
    // The larger of the two rather than their sum, so hovering during a drag does not light the
    // scale twice over.
    const auto lit = juce::jmax (hover.value, dragGlow.value);

    if (r > 0.0f)
    {
        g.setColour (p.textOff.interpolatedWith (p.textDim, 0.18f + 0.22f * lit));

        // Eleven ticks 27 degrees apart fill the sweep: 10 * 27 - 135 = 135. Ticks 0, 5 and 10 are
        // the major ones, at minimum, middle and maximum.
        for (int i = 0; i < 11; ++i)
        {
            const bool major = i % 5 == 0;
            // The fixed minimum keeps ticks readable on small dials: it takes over below a radius
            // of 50 for major ticks (0.068 * 50 = 3.4) and below 52 for minor ones.
            const auto length = major ? juce::jmax (0.068f * r, 3.4f) : juce::jmax (0.05f * r, 2.6f);
            strokeRadial (g, c, r - length, r, juce::degreesToRadians (startDegrees + 27.0f * (float) i), major ? 1.6f : 1.1f);
        }

        const auto rc = 0.74f * r;
        const auto cap = juce::Rectangle<float> (2.0f * rc, 2.0f * rc).withCentre (c);
        // Both shadows are shifted down and must be drawn before the cap, which covers all but
        // their rims. A drag deepens the tighter one.
        g.setColour (juce::Colours::black.withAlpha (0.07f));
        g.fillEllipse (cap.expanded (0.12f * rc).translated (0.0f, 0.1f * rc));
        g.setColour (juce::Colours::black.withAlpha (dragging ? 0.24f : 0.17f));
        g.fillEllipse (cap.expanded (0.03f * rc).translated (0.0f, 0.05f * rc));

        auto face = p.button;
        // The darker face is all that marks a bipolar knob in this look, as it has no value arc
        // that could start from the middle.
        if (style == Style::bipolar)
            face = face.darker (0.2f);

        // Three fills build the cap in order: a vertical body gradient, a radial highlight up and
        // to the left that fades out 0.9 rc away, and a shade over the lower half.
        g.setGradientFill ({ face.brighter (0.06f), c.x, cap.getY(), face.darker (0.08f), c.x, cap.getBottom(), false });
        g.fillEllipse (cap);
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.55f), c.x - 0.3f * rc, c.y - 0.45f * rc, juce::Colours::white.withAlpha (0.0f), c.x - 0.3f * rc + 0.9f * rc, c.y - 0.45f * rc, true });
        g.fillEllipse (cap);
        g.setGradientFill ({ juce::Colours::black.withAlpha (0.0f), c.x, c.y, juce::Colours::black.withAlpha (0.12f), c.x, cap.getBottom(), false });
        g.fillEllipse (cap);
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.drawEllipse (cap.reduced (0.5f), 1.0f);

        g.setColour (p.text);
        // Runs from 0.3 r to 0.62 r, inside the cap's edge at 0.74 r. It follows the smoothed
        // shownValue, not current, so it glides to a new value.
        strokeRadial (g, c, 0.3f * r, rc - 0.12f * r, angleFor (shownValue.value), juce::jmax (0.095f * r, 2.5f));

        if (hasKeyboardFocus (false))
        {
            g.setColour (p.text);
            // The ring's outer edge lies 5.5 px outside the dial (4.5 plus half the stroke), so
            // the layout needs that margin or the component's clipping cuts the ring.
            g.drawEllipse (dialBounds.expanded (4.5f), 2.0f);
        }
    }

    // Indexed by Size, so the entries must stay in the order large, medium, small.
    static constexpr float labelSizes[] = { 14.0f, 12.5f, 12.0f }, valueSizes[] = { 15.0f, 13.5f, 12.5f };
    paintCaptions (g, labelSizes[(int) size], valueSizes[(int) size]);
}

void Knob::paintStudio (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const auto c = dialBounds.getCentre();
    const auto r = dialBounds.getWidth() * 0.5f;

    if (r > 0.0f)
    {
        const auto shadowCentre = c.translated (0.0f, 0.12f * r);
        // The gradient turns transparent at 1.1 r, exactly the radius of the ellipse below, so the
        // shadow ends without a visible edge.
        g.setGradientFill ({ juce::Colours::black.withAlpha (0.55f), shadowCentre, juce::Colours::transparentBlack, shadowCentre.translated (1.1f * r, 0.0f), true });
        g.fillEllipse (juce::Rectangle<float> (2.2f * r, 2.2f * r).withCentre (shadowCentre));

        const auto t = juce::jmax (0.095f * r, 2.5f);
        const auto arcRadius = 0.86f * r;
        const auto end = juce::degreesToRadians (-startDegrees);
        const juce::PathStrokeType stroke (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (juce::Colours::white.withAlpha (0.06f + 0.03f * hover.value));
        g.strokePath (arc (c, arcRadius, -end, end), stroke);

        // A bipolar arc grows from the top, a unipolar one from the minimum. Below the middle a
        // bipolar knob has to < from, which is why the ends are sorted before the arc is built.
        const auto from = style == Style::bipolar ? 0.0f : -end;
        const auto to = angleFor (shownValue.value);

        // Leaves the arc out while the value rests at its starting point; 0.001 radians is about
        // 0.02% of the sweep.
        if (std::abs (to - from) > 0.001f)
        {
            const auto valueArc = arc (c, arcRadius, juce::jmin (from, to), juce::jmax (from, to));
            const juce::ColourGradient fill (accent (2), c.x - r, c.y + r, accent (1), c.x + r, c.y - r, false);
            const auto glow = 0.1f + 0.1f * hover.value + 0.15f * dragGlow.value;

            // Goes from wide and faint to narrow and stronger: 3.7 t, 2.8 t and 1.9 t at a third,
            // half and all of the glow. With r = 30, t is 2.85 and the widest stroke reaches about
            // 31 px from the centre, just past the dial.
            for (int n = 3; n >= 1; --n)
            {
                // Opacity belongs to the current fill, so the fill is set anew before each
                // setOpacity, and once more after the loop to draw the arc itself at full
                // strength.
                g.setGradientFill (fill);
                g.setOpacity (glow / (float) n);
                g.strokePath (valueArc, juce::PathStrokeType ((0.9f * (float) n + 1.0f) * t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }

            g.setGradientFill (fill);
            g.strokePath (valueArc, stroke);
        }

        const auto rc = 0.64f * r;
        const auto cap = juce::Rectangle<float> (2.0f * rc, 2.0f * rc).withCentre (c);
        g.setGradientFill ({ p.buttonHover.brighter (0.05f + 0.1f * hover.value), c.x, cap.getY(), p.window, c.x, cap.getBottom(), false });
        g.fillEllipse (cap);
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.16f), c.x, cap.getY(), juce::Colours::white.withAlpha (0.0f), c.x, c.y, false });
        g.fillEllipse (cap);
        g.setColour (p.outline);
        g.drawEllipse (cap.reduced (0.5f), 1.0f);

        g.setColour (p.text);
        strokeRadial (g, c, 0.38f * rc, 0.82f * rc, to, juce::jmax (0.07f * r, 2.0f));

        if (hasKeyboardFocus (false))
        {
            g.setColour (accent (1));
            g.drawEllipse (dialBounds.expanded (3.0f), 2.0f);
        }
    }

    paintCaptions (g, 12.0f, 13.0f);
}

void Knob::paintCaptions (juce::Graphics& g, float labelSize, float valueSize)
{
    const auto& p = currentPalette();
    const auto lit = juce::jmax (hover.value, dragGlow.value);

    g.setColour (isEnabled() ? p.textDim.interpolatedWith (p.text, 0.5f * lit) : p.textFaint);
    g.setFont (LookAndFeel::skinFont (labelSize, 1));
    drawFittedTextSnapped (g, labelCase (label), labelBounds, juce::Justification::centred, 1, 0.75f);

    // While the text entry is open the value is left out, so it does not show behind the editor.
    if (showValue && editor == nullptr)
    {
        g.setColour (isEnabled() ? p.text : p.textFaint);
        g.setFont (valueFont (valueSize, 2));
        drawFittedTextSnapped (g, displayText(), valueBounds, juce::Justification::centred, 1, 0.7f);
    }
}

void Knob::paintBasalt (juce::Graphics& g)
{
    const auto focused = hasKeyboardFocus (false);

    // A value-only knob skips the dial, the dial's focus ring and the label; its focus is shown by
    // the outline drawn last.
    if (! valueOnly)
    {
        const auto centre = dialBounds.getCentre().translated (0.0f, -1.0f);
        // The ceramic body takes only part of the bounds: a half width of 29 gives a radius of 20.
        // The focus ring, 3.5 px further out at 23.5, still fits inside.
        const auto radius = dialBounds.getWidth() * 0.5f / 1.45f;

        if (radius > 0.0f)
            basalt::drawCeramicDial (g, centre, radius, shownValue.value, true, hover.value);

        if (focused)
        {
            g.setColour (basaltFocus.withAlpha (0.7f));
            g.drawEllipse (juce::Rectangle<float> (2.0f * radius + 7.0f, 2.0f * radius + 7.0f).withCentre (centre), 1.2f);
        }

        drawEngravedLabel (g, label, labelBounds.toFloat().getCentreX(), (float) labelBounds.getBottom() - 4.0f, 11.5f, isEnabled() ? 0.92f : 0.5f, (float) getWidth() - 10.0f);
    }

    if (showValue)
    {
        // The box stays while the text entry is open; only the text in it is withheld.
        basalt::drawGlassBox (g, valueBounds.toFloat(), basalt::materialFor (basalt::finishOf (finish)));

        if (editor == nullptr)
        {
            const auto [number, unit] = splitUnit (displayText().trim());
            drawValueText (g, valueBounds.toFloat(), number, 13.0f, unit, basalt::colours::pearlText, 0, isEnabled() ? 1.0f : 0.5f);
        }
    }

    // A value box's ring goes over the box, which fills its bounds.
    if (valueOnly)
        drawFocusOutline (g, *this, 3.5f);
}
} // namespace tarrow
