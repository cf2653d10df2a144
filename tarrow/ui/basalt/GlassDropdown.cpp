/*
 * Draws a dropdown on the glass box and turns clicks and keys into calls on the owner's callbacks.
 * It keeps no item list and no selection: text, index and count are asked for when needed, so the
 * owner's state is the one source. A click or Return opens the owner's menu, while the arrow keys
 * go through step() and set an index directly.
 */
#include "tarrow/ui/basalt/GlassDropdown.h"

#include "tarrow/ui/Accessibility.h"
#include "tarrow/ui/Fonts.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/Shapes.h"
#include "tarrow/ui/TextPrimitives.h"
#include "tarrow/ui/basalt/Finishes.h"

namespace tarrow::basalt
{
namespace
{
    constexpr float textInset = 6.0f, chevronInset = 5.0f, chevronWidth = 9.0f, chevronGap = 2.0f;
} // namespace

GlassDropdown::GlassDropdown()
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

GlassDropdown::~GlassDropdown() = default;

void GlassDropdown::showMenu()
{
    if (! buildMenu || ! isEnabled())
        return;

    juce::PopupMenu menu;
    buildMenu (menu);
    // Returns before anything is chosen. No result callback is passed, so the items that buildMenu
    // adds must carry their own actions.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()));
}

// Stops at the ends instead of wrapping: with 4 items and index 3, a step of 1 is limited to 3 and
// setIndex is not called. An index of -1 moves to 0 in either direction.
void GlassDropdown::step (int delta)
{
    if (! getIndex || ! getCount || ! setIndex)
        return;

    const auto count = getCount();

    if (count <= 0)
        return;

    const auto current = getIndex();
    const auto next = juce::jlimit (0, count - 1, current + delta);

    if (next != current)
    {
        setIndex (next);
        repaint();
    }
}

void GlassDropdown::mouseDown (const juce::MouseEvent&)
{
    showMenu();
}

void GlassDropdown::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void GlassDropdown::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

bool GlassDropdown::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    if (key == juce::KeyPress::returnKey)
    {
        showMenu();
        return true;
    }

    if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
    {
        step (-1);
        // The key counts as handled even when step() had nowhere to go, so it is not passed on at
        // the ends of the list.
        return true;
    }

    if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
    {
        step (1);
        return true;
    }

    return false;
}

void GlassDropdown::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    const auto& m = materialFor (finishOf (finish));

    // Fades the finished drawing as one layer, so overlapping parts don't show through each other.
    // It needs the matching end call below, under the same condition.
    if (! isEnabled())
        g.beginTransparencyLayer (0.4f);

    drawGlassBox (g, r, m);

    if (hover)
    {
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        g.fillRoundedRectangle (r, 2.5f);
    }

    // Narrow margins: the style box of 64 px holds "Vintage" whole (squeezed to 90 %).
    auto area = r.withTrimmedLeft (textInset).withTrimmedRight (chevronInset);
    // Takes the chevron's strip off the area, and the text gets the rest. At a width of 64, the
    // box is 62; the insets leave 51, the chevron 42 and the gap 40.
    const auto chevronArea = area.removeFromRight (chevronWidth);
    juce::Path chevron;
    const auto cx = chevronArea.getCentreX(), cy = chevronArea.getCentreY();
    chevron.startNewSubPath (cx - 3.5f, cy - 1.8f);
    chevron.lineTo (cx, cy + 1.8f);
    chevron.lineTo (cx + 3.5f, cy - 1.8f);
    g.setColour (m[4].withAlpha (hover ? 0.95f : 0.7f));
    g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (textColour ? textColour() : colours::pearlText);
    g.setFont (condensedFont (12.0f, 3));
    drawTextShrunk (g, getText ? getText() : juce::String(), area.withTrimmedRight (chevronGap), juce::Justification::centredLeft);

    drawFocusOutline (g, *this, 3.5f);

    if (! isEnabled())
        g.endTransparencyLayer();
}

std::unique_ptr<juce::AccessibilityHandler> GlassDropdown::createAccessibilityHandler()
{
    return std::make_unique<PressHandler> (
        *this, juce::AccessibilityRole::comboBox, [this]
        { showMenu(); },
        std::function<juce::AccessibleState()> {},
        std::make_unique<TextValue> ([this]
                                     { return getText ? getText() : juce::String(); }));
}
} // namespace tarrow::basalt
