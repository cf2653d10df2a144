#pragma once

#include "tarrow/ui/FrameClock.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/SmoothedUiValue.h"
#include "tarrow/ui/Wheel.h"
#include "tarrow/ui/WheelNotches.h"
#include "tarrow/ui/basalt/Finish.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace tarrow
{
/** The framework's rotary control for one parameter: drag (Shift = fine), wheel, keys, double-click
    text entry, a context menu, reset to default and copy/paste of values, drawn in the current skin.

    Every user edit goes through a parameter attachment, so the host and the undo history see one
    gesture per drag, notch run, key press or typed value.

    Thread safety: message thread only.
*/
class Knob : public juce::Component
{
public:
    enum class Style
    {
        unipolar = 0,
        bipolar = 1
    };

    enum Size
    {
        large = 0,
        medium = 1,
        small = 2
    };

    Knob (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager, const juce::String& label, Style style = Style::unipolar);
    ~Knob() override;

    /** Called after every change the user makes through this knob. */
    std::function<void()> onValueChange;
    /** Optional: replaces the normalised value the user asks for (the result is clamped). */
    std::function<float (float normalised, float value)> snap;
    /** Optional: overrides the shown value text when it returns a non-empty string. */
    std::function<juce::String()> valueText;
    /** Optional: the real value reset goes to instead of the parameter's default. */
    std::function<float()> defaultValue;
    /** basalt only: the material of the value box; purple when unset. */
    basalt::FinishProvider finish;
    /** Real-unit wheel steps; without one a notch moves 0.04 of the range. */
    wheel::StepFunction wheelStep;

    void setKnobSize (Size newSize);
    Size getKnobSize() const noexcept { return size; }
    void setShowValue (bool shouldShow);
    /** basalt only: no dial and no label, the whole knob is a value box. */
    void setValueOnly (bool shouldBeValueOnly);
    bool isValueOnly() const noexcept { return valueOnly; }
    void setOwnAccent (const Accent& accent);
    void clearOwnAccent();

    /** Sets the value (clamped, snapped) inside the running gesture or as a gesture of its own. */
    void setNormalised (float v, bool inGesture);
    /** Moves by delta from the current value, not in a gesture. On a knob whose snap would bring
        a small step back to where it is, it moves on to the next value the snap gives. */
    void stepBy (float delta);
    void resetToDefault();
    /** Typed or pasted text; digit-free text for a float parameter is refused ("inf" passes). */
    void setFromText (const juce::String& text);
    juce::String displayText() const;

    float getCurrent() const noexcept { return current; }
    const juce::String& getLabel() const noexcept { return label; }
    juce::RangedAudioParameter& getParameter() const noexcept { return param; }

    /** The context menu for the given clipboard text (item ids 1 to 4). */
    juce::PopupMenu buildContextMenu (const juce::String& clipboardText) const;
    /** Whether clipboard text may be pasted: trimmed shorter than 24 characters, with a digit. */
    static bool canPaste (const juce::String& clipboardText);
    void showContextMenu();

    void openTextEntry();
    /** Asks for the text entry to close; it closes asynchronously. */
    void closeTextEntry();
    juce::TextEditor* getTextEntry() const noexcept { return editor.get(); }

    bool isArmed() const noexcept { return armed; }
    bool isDragging() const noexcept { return dragging; }
    float getShownValue() const noexcept { return shownValue.value; }
    float getHoverValue() const noexcept { return hover.value; }
    float getDragGlowValue() const noexcept { return dragGlow.value; }
    juce::Rectangle<float> getDialBounds() const noexcept { return dialBounds; }
    juce::Rectangle<int> getLabelBounds() const noexcept { return labelBounds; }
    juce::Rectangle<int> getValueBounds() const noexcept { return valueBounds; }

    /** Advances the animations by dt seconds (the display link does this while animating). */
    void advanceFrame (float dtSeconds) { clock.tick (dtSeconds); }
    bool isAnimating() const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override { resized(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Closes the knob's text entry on any mouse-down outside it, while the entry is open. */
    class OutsideClickWatcher : public juce::MouseListener
    {
    public:
        explicit OutsideClickWatcher (Knob& knob) : owner (knob) {}
        void mouseDown (const juce::MouseEvent&) override;

    private:
        Knob& owner;
    };

private:
    /** v clamped to 0..1 and passed through snap when there is one. */
    float snapped (float v) const;
    void parameterChanged (float realValue);
    void closeTextEntryNow();
    juce::Rectangle<int> textEntryBounds() const;
    void startDrag (const juce::MouseEvent&);
    void endDrag (juce::MouseInputSource source, bool restorePointer);
    float wheelStepFrom (float v, int direction, bool fine) const;
    void animate();
    bool frame (float dt);
    juce::Colour accent (int index) const;

    void paintInstrument (juce::Graphics&);
    void paintStudio (juce::Graphics&);
    void paintBasalt (juce::Graphics&);
    void paintCaptions (juce::Graphics&, float labelSize, float valueSize);

    juce::RangedAudioParameter& param;
    juce::ParameterAttachment attachment;
    juce::String label;
    Style style;
    Accent ownAccent;
    bool useOwnAccent = false, showValue = true, valueOnly = false;
    Size size = medium;
    float current = 0.0f;
    SmoothedUiValue shownValue { 45.0f }, hover { 80.0f }, dragGlow { 60.0f };
    bool armed = false, dragging = false;
    juce::Point<int> dragStart;
    juce::Point<float> pressPoint;
    bool fineAtStart = false;
    float startValue = 0.0f;
    std::optional<juce::MouseInputSource> dragSource;
    juce::Rectangle<float> dialBounds;
    juce::Rectangle<int> labelBounds, valueBounds;
    std::unique_ptr<juce::TextEditor> editor;
    bool closePending = false;
    OutsideClickWatcher watcher { *this };
    WheelNotches wheelNotches;
    FrameClock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace tarrow
