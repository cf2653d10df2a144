#pragma once

#include "tarrow/ui/FrameClock.h"
#include "tarrow/ui/SmoothedUiValue.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarrow
{
/** A pill-shaped on/off chip with text and an optional icon, optionally attached to a parameter.
    A parameter change (automation, undo) shows at once; a click animates the state.

    Thread safety: message thread only.
*/
class ToggleChip : public juce::Component
{
public:
    ToggleChip (const juce::String& text, juce::RangedAudioParameter* parameter = nullptr, juce::UndoManager* undoManager = nullptr);
    ~ToggleChip() override;

    std::function<void (bool)> onToggle;
    std::function<void()> onAltClick;

    /** Flips the state (through the parameter when attached) and calls onToggle. */
    void toggle();

    bool isOn() const noexcept { return on; }
    /** Sets the state without calling onToggle; the drawn state glides there. */
    void setOn (bool shouldBeOn);
    float getStateTarget() const noexcept { return state.target; }
    float getStateValue() const noexcept { return state.value; }
    float getHoverValue() const noexcept { return hover.value; }

    const juce::String& getText() const noexcept { return text; }
    void setText (const juce::String& newText);

    void setIcon (juce::Path path)
    {
        icon = std::move (path);
        repaint();
    }
    void setShowIcon (bool shouldShow)
    {
        showIcon = shouldShow;
        repaint();
    }
    void setWarning (bool isWarning)
    {
        warning = isWarning;
        repaint();
    }
    bool isWarning() const noexcept { return warning; }

    /** Advances the animations by dt seconds (the display link does this while animating). */
    void advanceFrame (float dtSeconds) { clock.tick (dtSeconds); }
    bool isAnimating() const noexcept { return ! hover.isSettled() || ! state.isSettled(); }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void parameterChanged (float value);
    void animate();
    bool frame (float dt);

    juce::String text;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool on = false, warning = false, showIcon = false, userToggling = false;
    juce::Path icon;
    SmoothedUiValue hover { 80.0f }, state { 70.0f };
    FrameClock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleChip)
};
} // namespace tarrow
