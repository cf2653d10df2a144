/*
 * Turns a mouse press, Return or an accessibility press into one onClick call and draws the key.
 * The action fires on the way down, not on release, so pushed only affects the drawing. The lit
 * state is not stored: isLit is asked at each paint and each accessibility query.
 */
#include "tarrow/ui/basalt/PearlKey.h"

#include "tarrow/ui/Accessibility.h"
#include "tarrow/ui/Shapes.h"
#include "tarrow/ui/basalt/Finishes.h"

namespace tarrow::basalt
{
PearlKey::PearlKey (juce::Path iconPath, const juce::String& name) : icon (std::move (iconPath))
{
    setName (name);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void PearlKey::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    pushed = true;
    repaint();

    if (onClick)
        onClick (&e);
}

void PearlKey::mouseUp (const juce::MouseEvent&)
{
    pushed = false;
    // Not gated by isEnabled(), so a key disabled while held still comes back up.
    repaint();
}

bool PearlKey::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::returnKey || ! isEnabled())
        return false;

    if (onClick)
        onClick (nullptr);

    // pushed is untouched here; the repaint picks up whatever isLit answers after the click.
    repaint();
    return true;
}

void PearlKey::paint (juce::Graphics& g)
{
    if (! isEnabled())
        g.beginTransparencyLayer (0.4f);

    drawPearlKey (g, getLocalBounds().toFloat().reduced (2.5f), icon, isLit && isLit(), pushed ? 1.0f : 0.0f);
    drawFocusOutline (g, *this, 2.0f);

    if (! isEnabled())
        g.endTransparencyLayer();
}

std::unique_ptr<juce::AccessibilityHandler> PearlKey::createAccessibilityHandler()
{
    return std::make_unique<PressHandler> (
        *this, juce::AccessibilityRole::button, [this]
        {
                                               // This press bypasses keyPressed, so it needs its
                                               // own enabled check.
                                               if (onClick && isEnabled())
                                                   onClick (nullptr); },
        [this]
        {
            auto s = juce::AccessibleState().withCheckable();
            return isLit && isLit() ? s.withChecked() : s;
        });
}

void PearlKey::setIcon (juce::Path newIcon)
{
    icon = std::move (newIcon);
    repaint();
}
} // namespace tarrow::basalt
