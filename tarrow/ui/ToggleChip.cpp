/*
 * Runs an on/off chip from one flag and two gliding values, one for hover and one for the state.
 * Clicks, the Return key and accessibility presses all go through toggle(). With a parameter
 * attached, toggle() writes the parameter and the flag follows in parameterChanged; without one it
 * flips the flag itself. Each change sets a target first and then calls animate(), which starts
 * the clock if a value has not settled. paint() draws from the gliding values, not from the flag.
 */
#include "tarrow/ui/ToggleChip.h"

#include "tarrow/ui/Accessibility.h"
#include "tarrow/ui/Fonts.h"
#include "tarrow/ui/LookAndFeel.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/Shapes.h"
#include "tarrow/ui/TextPrimitives.h"

namespace tarrow
{
ToggleChip::ToggleChip (const juce::String& chipText, juce::RangedAudioParameter* parameter, juce::UndoManager* undoManager)
    : text (chipText), clock (*this, [this] (float dt)
                              { return frame (dt); })
{
    setName (chipText);
    setTitle (chipText);
    setWantsKeyboardFocus (true);
    // The chip can be reached by keyboard, but a click leaves the focus where it was.
    setMouseClickGrabsKeyboardFocus (false);

    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter, [this] (float v)
            { parameterChanged (v); },
            undoManager);
        // Runs parameterChanged with userToggling false, so the chip starts in the parameter's
        // state without a glide.
        attachment->sendInitialUpdate();
    }
}

ToggleChip::~ToggleChip() = default;

void ToggleChip::parameterChanged (float value)
{
    on = value >= 0.5f;
    state.target = on ? 1.0f : 0.0f;

    // A change that does not come from toggle() jumps straight to its end state; a user's toggle
    // leaves the value behind so that it glides.
    if (! userToggling)
        state.value = state.target;

    animate();
    repaint();
}

void ToggleChip::toggle()
{
    if (attachment != nullptr)
    {
        // The attachment calls parameterChanged synchronously on the message thread, so the flag
        // is still set when that runs.
        const juce::ScopedValueSetter<bool> user (userToggling, true);
        attachment->setValueAsCompleteGesture (on ? 0.0f : 1.0f);
    }
    else
    {
        on = ! on;
        state.target = on ? 1.0f : 0.0f;
        animate();
        repaint();
    }

    // Has to come last: by now on holds the new state on both paths.
    if (onToggle)
        onToggle (on);
}

// Changes only the chip; an attached parameter is not written.
void ToggleChip::setOn (bool shouldBeOn)
{
    if (on == shouldBeOn && state.target == (on ? 1.0f : 0.0f))
        return;

    on = shouldBeOn;
    state.target = on ? 1.0f : 0.0f;
    animate();
    repaint();
}

void ToggleChip::setText (const juce::String& newText)
{
    if (text == newText)
        return;

    text = newText;
    repaint();
}

void ToggleChip::animate()
{
    if (isAnimating())
        clock.start();
}

// Repainting depends on movement and the result on whether either value is unsettled, so a last
// step that moves and settles is still drawn.
bool ToggleChip::frame (float dt)
{
    // Both animations advance, whichever of them moved.
    bool moved = hover.advance (dt);
    moved |= state.advance (dt);

    if (moved)
        repaint();

    return isAnimating();
}

void ToggleChip::mouseEnter (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    hover.target = 1.0f;
    animate();
}

// Not tied to the enabled state, so the highlight can always fade out.
void ToggleChip::mouseExit (const juce::MouseEvent&)
{
    hover.target = 0.0f;
    animate();
}

void ToggleChip::mouseUp (const juce::MouseEvent& e)
{
    // Releasing outside the chip cancels the click.
    if (! isEnabled() || ! getLocalBounds().contains (e.getPosition()))
        return;

    // An alt-click without a handler toggles like a plain click.
    if (e.mods.isAltDown() && onAltClick)
        onAltClick();
    else
        toggle();
}

bool ToggleChip::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey && isEnabled())
    {
        toggle();
        return true;
    }

    return false;
}

void ToggleChip::enablementChanged()
{
    // A chip disabled under the mouse would otherwise keep its highlight until the mouse left.
    if (! isEnabled())
    {
        hover.target = 0.0f;
        animate();
    }

    repaint();
}

void ToggleChip::paint (juce::Graphics& g)
{
    const auto& p = currentPalette();
    // Half a pixel in on each side keeps the one-pixel outline inside the bounds.
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    const auto radius = r.getHeight() * 0.5f;
    const auto onColour = warning ? p.warning : emphasis();
    const auto s = state.value, h = hover.value;
    const bool instrument = p.skin == Skin::instrument;

    // Dims everything drawn until the matching end call at the bottom, so paint must not return in
    // between.
    if (! isEnabled())
        g.beginTransparencyLayer (0.4f);

    float inset = 10.0f;

    if (! instrument)
    {
        g.setColour (p.button.interpolatedWith (p.buttonHover, h));
        g.fillRoundedRectangle (r, radius);

        if (s > 0.001f)
        {
            g.setColour (onColour.withAlpha (s * 0.16f));
            g.fillRoundedRectangle (r, radius);
            g.setColour (onColour.withAlpha (s * 0.55f));
        }
        else
        {
            g.setColour (p.hairline);
        }

        g.drawRoundedRectangle (r, radius, 1.0f);
    }
    else
    {
        inset = 11.0f;
        const auto key = r.withTrimmedBottom (3.0f);
        drawKeyFace (g, key, juce::jmin (radius, 6.0f), p.button.interpolatedWith (p.buttonHover, h), 0.7f * s);
        // The lamp and the text further down both move by 2.1 * s, so they travel together within
        // the 3 pixels left free below the key.
        const auto lamp = juce::Rectangle<float> (4.0f, 4.0f).withCentre ({ key.getRight() - 7.0f, key.getY() + 6.0f + 2.1f * s });
        g.setColour (p.textOff.interpolatedWith (onColour, s));
        g.fillEllipse (lamp);
    }

    drawFocusOutline (g, *this, radius + 0.5f);

    // A very narrow chip gets a width of zero, not a negative one: 20 pixels leave 19 - 20 = -1,
    // and drawTextShrunk skips the empty box.
    auto content = juce::Rectangle<float> (r.getX() + inset, r.getY(), juce::jmax (0.0f, r.getWidth() - 2.0f * inset), r.getHeight());

    if (instrument)
        content = content.withTrimmedBottom (3.0f).translated (0.0f, 2.1f * s);

    // Hover goes halfway to the full text colour and the state blend comes after it, so hover no
    // longer shows in the text once s reaches 1.
    const auto textColour = p.textDim.interpolatedWith (p.text, h * 0.5f).interpolatedWith (onColour.brighter (0.2f), s);

    if (showIcon && ! icon.isEmpty())
    {
        // The icon and its gap are cut off the left of content, and the text gets what remains.
        const auto iconSize = juce::jmin (content.getWidth(), 0.62f * r.getHeight());
        drawIcon (g, icon, content.removeFromLeft (iconSize), textColour, 1.8f);
        content.removeFromLeft (juce::jmin (4.0f, content.getWidth()));
    }

    g.setColour (textColour);
    // The font switches at the middle of the glide. It must be set before drawTextShrunk, which
    // starts from the current font.
    g.setFont (LookAndFeel::skinFont (12.0f, s > 0.5f ? 2 : 1));
    drawTextShrunk (g, labelCase (text), content, showIcon && ! icon.isEmpty() ? juce::Justification::centredLeft : juce::Justification::centred);

    if (! isEnabled())
        g.endTransparencyLayer();
}

std::unique_ptr<juce::AccessibilityHandler> ToggleChip::createAccessibilityHandler()
{
    return std::make_unique<PressHandler> (
        *this, juce::AccessibilityRole::toggleButton, [this]
        { toggle(); },
        [this]
        {
            // Reads the flag whenever the state is asked for, so it needs no update when the chip
            // changes.
            auto s = juce::AccessibleState().withCheckable();
            return on ? s.withChecked() : s;
        });
}
} // namespace tarrow
