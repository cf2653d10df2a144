/*
 * Implements a button that draws an icon and calls `onClick` when pressed. Mouse release, the
 * Return key and the accessibility handler all end in click(), which alone decides whether the
 * press counts. Hover, press and active state are kept as flags that trigger a repaint, and
 * paint() derives the look from them and the current palette.
 */
#include "tarrow/ui/IconButton.h"

#include "tarrow/ui/Accessibility.h"
#include "tarrow/ui/Help.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/Shapes.h"

namespace tarrow
{
IconButton::IconButton (juce::Path iconPath, const juce::String& help) : icon (std::move (iconPath))
{
    // The help text doubles as the name: "Undo: takes back a step" gives "Undo", and text without
    // a colon is used whole.
    setName (help.upToFirstOccurrenceOf (":", false, false));
    setTitle (getName());
    setHelp (*this, help);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void IconButton::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    // An inactive button is out of the Tab order, as a disabled control; the keyboard moves on
    // from one that goes inactive while it has it (the last undo step undone).
    active = shouldBeActive;
    const auto hadFocus = hasKeyboardFocus (false);
    setWantsKeyboardFocus (active);

    if (hadFocus && ! active)
        moveKeyboardFocusToSibling (true);

    repaint();
}

void IconButton::click()
{
    // `onClick` may be unset, and calling an empty std::function would throw.
    if (active && isEnabled() && onClick)
        onClick();
}

void IconButton::mouseEnter (const juce::MouseEvent&)
{
    if (isEnabled())
    {
        hover = true;
        repaint();
    }
}

void IconButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void IconButton::mouseDown (const juce::MouseEvent&)
{
    down = true;
    repaint();
}

void IconButton::mouseUp (const juce::MouseEvent& e)
{
    down = false;
    repaint();

    // Releasing outside the button cancels the press.
    if (getLocalBounds().contains (e.getPosition()))
        click();
}

bool IconButton::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::returnKey)
        return false;

    // Return is consumed even when click() ignores it, so it does not travel on to a parent.
    click();
    return true;
}

void IconButton::paint (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const auto r = getLocalBounds().toFloat().reduced (0.5f);

    // The layer opened here must be closed at the end of paint() under the same condition.
    if (! isEnabled())
        g.beginTransparencyLayer (0.4f);

    if (p.skin == Skin::instrument && keyStyle)
    {
        drawKeyFace (g, r.withTrimmedBottom (3.0f), 4.0f, hover ? p.buttonHover : p.button, down ? 0.7f : 0.0f);
    }
    else if (primary)
    {
        g.setColour (emphasis().withAlpha (down ? 1.0f : 0.7f));
        g.fillRoundedRectangle (r, 5.0f);
    }
    else if (hover && active)
    {
        g.setColour (down ? p.washStrong : p.wash);
        g.fillRoundedRectangle (r, 5.0f);
    }

    drawFocusOutline (g, *this, 5.5f);

    auto colour = hover ? p.text : p.textDim;

    // An inactive icon in a disabled button is dimmed twice, to 0.4 x 0.4 = 0.16 of its alpha.
    if (! active)
        colour = colour.withMultipliedAlpha (0.4f);

    drawIcon (g, icon, r.reduced (r.getWidth() * 0.18f), colour, 1.7f);

    if (! isEnabled())
        g.endTransparencyLayer();
}

std::unique_ptr<juce::AccessibilityHandler> IconButton::createAccessibilityHandler()
{
    return std::make_unique<PressHandler> (*this, juce::AccessibilityRole::button, [this]
                                           { click(); });
}
} // namespace tarrow
