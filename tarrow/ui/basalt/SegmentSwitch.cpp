/*
 * Keeps one selected index for a row of labels and turns clicks, keys and accessibility presses
 * into changes of it. User input goes through setIndex, which does nothing while disabled and
 * reports through onChange; setIndexSilently is the way in for outside updates and reports
 * nothing. With a single label the index is 0 for on and -1 for off, otherwise it is a position in
 * the labels.
 */
#include "tarrow/ui/basalt/SegmentSwitch.h"

#include "tarrow/ui/Accessibility.h"
#include "tarrow/ui/Fonts.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/Shapes.h"
#include "tarrow/ui/TextPrimitives.h"
#include "tarrow/ui/basalt/Finishes.h"

namespace tarrow::basalt
{
SegmentSwitch::SegmentSwitch (juce::StringArray segmentLabels, const juce::String& name)
    : labels (std::move (segmentLabels))
{
    setName (name);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);

    // The default index 0 would mean on for a single label.
    if (isSingle())
        index = -1;
}

void SegmentSwitch::setIndex (int a)
{
    if (a == index || ! isEnabled())
        return;

    // A single label accepts -1 and 0, so 5 becomes 0. The inner jmax keeps the range valid for an
    // empty list, where size() - 1 is -1.
    const auto clamped = isSingle() ? juce::jlimit (-1, 0, a) : juce::jlimit (0, juce::jmax (0, labels.size() - 1), a);

    if (clamped != index)
    {
        index = clamped;
        repaint();
    }

    // Called after the index is stored, so a handler that reads getIndex() gets the new value.
    if (onChange)
        onChange (index);
}

// Has no enabled check, unlike setIndex, so a disabled switch still follows its parameter.
void SegmentSwitch::setIndexSilently (int a)
{
    const auto clamped = isSingle() ? juce::jlimit (-1, 0, a) : juce::jlimit (0, juce::jmax (0, labels.size() - 1), a);

    if (clamped != index)
    {
        index = clamped;
        repaint();
    }
}

// Wraps at the end: three segments go 0, 1, 2, 0. It needs no enabled check because setIndex has
// one.
void SegmentSwitch::toggleOrAdvance()
{
    if (isSingle())
        setIndex (index == 0 ? -1 : 0);
    else if (labels.size() > 0)
        setIndex ((index + 1) % labels.size());
}

void SegmentSwitch::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || labels.isEmpty())
        return;

    if (isSingle())
        setIndex (index == 0 ? -1 : 0);
    else if (isOffOn())
        setIndex (index == 1 ? 0 : 1);
    else
        setIndex (juce::jlimit (0, labels.size() - 1, (int) std::floor ((float) e.x / (float) juce::jmax (1, getWidth()) * (float) labels.size())));
}

bool SegmentSwitch::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    if (key == juce::KeyPress::returnKey)
    {
        toggleOrAdvance();
        return true;
    }

    // The arrows stop at the ends, where Return wraps. With a single label they fall through as
    // unhandled, so a parent can use them.
    if (labels.size() >= 2 && key == juce::KeyPress::leftKey)
    {
        setIndex (index - 1);
        return true;
    }

    if (labels.size() >= 2 && key == juce::KeyPress::rightKey)
    {
        setIndex (index + 1);
        return true;
    }

    return false;
}

juce::Rectangle<float> SegmentSwitch::segmentArea (int i) const
{
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    const auto w = r.getWidth() / (float) juce::jmax (1, labels.size());
    // At a width of 122 with three labels each segment is 40 wide, and segment 1 starts at 41.
    return { r.getX() + w * (float) i, r.getY(), w, r.getHeight() };
}

// Inside the lit face, no further: "OFF" fills most of a 43 px two-segment switch.
juce::Rectangle<float> SegmentSwitch::labelArea (int i) const { return segmentArea (i).reduced (2.0f, 0.0f); }

juce::Font SegmentSwitch::labelFont() { return condensedFont (11.0f, 3); }

void SegmentSwitch::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    const auto& m = materialFor (finishOf (finish));
    const auto& p = currentPalette();
    // Without a provider the switch counts as active; inactive only dims the selected segment.
    const bool active = ! isActive || isActive();

    if (! isEnabled())
        g.beginTransparencyLayer (0.4f);

    drawGlassBox (g, r, m);

    g.setFont (labelFont());

    for (int i = 0; i < labels.size(); ++i)
    {
        const auto seg = segmentArea (i);
        // An index of -1 matches no segment, which is how a single label is drawn as off.
        const bool selected = i == index;

        if (i > 0)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (seg.getX() - 0.5f, seg.getY() + 3.0f, 1.0f, seg.getHeight() - 6.0f);
        }

        if (selected)
        {
            const auto lit = seg.reduced (2.0f);
            g.setGradientFill (accentGradient (lit.getTopLeft(), lit.getBottomRight(), active ? 0.34f : 0.14f));
            g.fillRoundedRectangle (lit, 2.0f);
            g.setColour (p.accent.c1.withAlpha (active ? 0.55f : 0.25f));
            g.drawRoundedRectangle (lit.reduced (0.5f), 2.0f, 0.8f);
            g.setColour (active ? colours::pearlText : colours::pearlText.withAlpha (0.6f));
        }
        else
        {
            g.setColour (m[4].withAlpha (0.55f));
        }

        drawTextShrunk (g, labels[i], labelArea (i), juce::Justification::centred);
    }

    drawFocusOutline (g, *this, 3.5f);

    if (! isEnabled())
        g.endTransparencyLayer();
}

std::unique_ptr<juce::AccessibilityHandler> SegmentSwitch::createAccessibilityHandler()
{
    return std::make_unique<PressHandler> (
        *this, juce::AccessibilityRole::comboBox, [this]
        { toggleOrAdvance(); },
        [this]
        {
            auto s = juce::AccessibleState();
            // Only a single label is reported as checkable; longer rows are described by the text
            // value below.
            return isSingle() ? (index == 0 ? s.withCheckable().withChecked() : s.withCheckable()) : s;
        },
        std::make_unique<TextValue> ([this]
                                     { return isSingle() ? (index == 0 ? juce::String ("On") : juce::String ("Off"))
                                                         : labels[index]; }));
}
} // namespace tarrow::basalt
