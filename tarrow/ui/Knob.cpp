/*
 * Implements a rotary control bound to one plug-in parameter, covering its input, value changes,
 * text entry, animation and layout. Drags, wheel, keys, menu, typed text and assistive technology
 * all lead to setNormalised(), which snaps the value and writes it through the attachment. The
 * attachment reports the result to parameterChanged(), which is where `current` is updated and the
 * dial's animation is set going. Values are held as 0..1 and converted to the parameter's real
 * units at the edges. A drag is one open gesture from startDrag() to endDrag(), and other changes
 * make a complete gesture of their own.
 */
#include "tarrow/ui/Knob.h"

#include "tarrow/ui/HostKeyboard.h"
#include "tarrow/ui/TextPrimitives.h"

namespace tarrow
{
namespace
{
    constexpr float dragThresholdPx = 3.0f;
    constexpr float dragRangePx = 220.0f; // moving up this far covers the whole range
    // Sideways movement counts a quarter: 220 pixels to the right move the value by 0.25, where
    // 220 pixels up move it by 1.
    constexpr float horizontalWeight = 0.25f;
    constexpr float fineDragFactor = 0.1f;
    constexpr float stepWithoutWheelFunction = 0.04f;
    constexpr float fineWheelFactor = 0.125f;
    constexpr int maxWheelTries = 64;
    constexpr float keyStep = 0.02f, fineKeyStep = 0.005f, pageStep = 0.1f;
    constexpr int maxTextLength = 32;
    constexpr int entryHeight = 20, entryMaxWidth = 84;

    float clamp01 (float v) { return juce::jlimit (0.0f, 1.0f, v); }

    bool isResetClick (const juce::ModifierKeys& mods) { return mods.isAltDown() || mods.isCtrlDown(); }

    /** The knob's value for assistive technology: 0..1 in steps of 0.01, with the shown text. */
    class KnobValue : public juce::AccessibilityValueInterface
    {
    public:
        explicit KnobValue (Knob& k) : knob (k) {}

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return knob.getCurrent(); }
        juce::String getCurrentValueAsString() const override { return knob.displayText(); }
        // Readers step by the range's interval: as the keys do, that reaches the next detent.
        void setValue (double v) override { knob.stepBy ((float) v - knob.getCurrent()); }
        void setValueAsString (const juce::String& text) override
        {
            knob.setNormalised (knob.getParameter().getValueForText (text), false);
        }
        AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.01 }; }

    private:
        Knob& knob;
    };
} // namespace

Knob::Knob (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager, const juce::String& labelText, Style knobStyle)
    : param (parameter),
      attachment (
          parameter,
          [this] (float v)
          { parameterChanged (v); },
          undoManager),
      label (labelText),
      style (knobStyle),
      clock (*this, [this] (float dt)
             { return frame (dt); })
{
    setTitle (label);
    setName (label);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    wheelStep = wheel::defaultFor (parameter);
    // Brings the parameter's value in through parameterChanged(). The next line then puts the
    // shown value there at once, so a new knob does not sweep up from its starting position.
    attachment.sendInitialUpdate();
    shownValue.setImmediately (current);
}

Knob::~Knob()
{
    // A knob destroyed in mid-drag still has to close its gesture, or the host would be left with
    // one that never ends.
    if (dragging && dragSource.has_value())
        endDrag (*dragSource, false);

    if (editor != nullptr)
        juce::Desktop::getInstance().removeGlobalMouseListener (&watcher);
}

//==============================================================================
void Knob::setKnobSize (Size newSize)
{
    size = newSize;
    resized();
    repaint();
}

void Knob::setShowValue (bool shouldShow)
{
    showValue = shouldShow;
    repaint();
}

void Knob::setValueOnly (bool shouldBeValueOnly)
{
    valueOnly = shouldBeValueOnly;
    // The layout depends on this flag, though resized() consults it only outside the instrument
    // and studio skins.
    resized();
    repaint();
}

void Knob::setOwnAccent (const Accent& newAccent)
{
    ownAccent = newAccent;
    useOwnAccent = true;
    repaint();
}

void Knob::clearOwnAccent()
{
    useOwnAccent = false;
    repaint();
}

//==============================================================================
void Knob::parameterChanged (float realValue)
{
    const auto normalised = param.convertTo0to1 (realValue);

    // Hosts and the attachment also report values that did not change.
    if (normalised == current)
        return;

    current = normalised;
    shownValue.target = current;

    // The hand on the knob expects the dial under it, not an animation behind it.
    if (dragging)
        shownValue.value = current;

    animate();
    repaint();
}

float Knob::snapped (float v) const
{
    v = clamp01 (v);
    // The snap function gets the value both as 0..1 and in real units. Its result is clamped
    // again, so it cannot push the value out of range.
    return snap ? clamp01 (snap (v, param.convertFrom0to1 (v))) : v;
}

// With `inGesture` the caller must already have begun a gesture, as startDrag() does; otherwise
// the write is wrapped in one here. `onValueChange` runs before the gesture ends, and also when
// snapping leaves the value where it was.
void Knob::setNormalised (float v, bool inGesture)
{
    v = snapped (v);
    const auto real = param.convertFrom0to1 (v);

    if (inGesture)
    {
        attachment.setValueAsPartOfGesture (real);

        if (onValueChange)
            onValueChange();

        return;
    }

    attachment.beginGesture();
    attachment.setValueAsPartOfGesture (real);

    if (onValueChange)
        onValueChange();

    attachment.endGesture();
}

void Knob::stepBy (float delta)
{
    constexpr float unchanged = 1.0e-6f;
    auto target = current + delta;

    // A step that snapping would pull straight back is lengthened until it gets away. If values
    // within 0.03 of 0.5 snap to 0.5, a step of 0.02 from there tries 0.52, which snaps back, and
    // then 0.54, which holds. The loop also ends at either end of the range, and a delta near zero
    // skips it because it would never get anywhere.
    if (snap && std::abs (delta) > unchanged)
        while (target > 0.0f && target < 1.0f && std::abs (snapped (target) - current) < unchanged)
            target += delta;

    setNormalised (target, false);
}

void Knob::resetToDefault()
{
    // `defaultValue` answers in real units and needs converting, while the parameter's own default
    // is already 0..1.
    setNormalised (defaultValue ? param.convertTo0to1 (defaultValue()) : param.getDefaultValue(), false);
}

void Knob::setFromText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! isEnabled())
        return;

    const bool numeric = trimmed.containsAnyOf ("0123456789") || trimmed.containsIgnoreCase ("inf")
                         || trimmed.contains (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));

    // A float parameter needs a number, so a plain word is dropped. Other parameters may still be
    // set by a word, such as the name of a choice.
    if (! numeric && dynamic_cast<juce::AudioParameterFloat*> (&param) != nullptr)
        return;

    setNormalised (param.getValueForText (trimmed), false);
}

juce::String Knob::displayText() const
{
    // An empty result from `valueText` falls back to the parameter's own text.
    if (valueText)
        if (auto text = valueText(); text.isNotEmpty())
            return text;

    return param.getText (current, maxTextLength);
}

//==============================================================================
bool Knob::canPaste (const juce::String& clipboardText)
{
    const auto trimmed = clipboardText.trim();
    return trimmed.length() < 24 && trimmed.containsAnyOf ("0123456789");
}

// The item numbers are matched by the switch in showContextMenu() and must change together with
// it.
juce::PopupMenu Knob::buildContextMenu (const juce::String& clipboardText) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (param.getName (64));
    menu.addItem (1, defaultValue ? "Reset" : "Reset to default");
    menu.addItem (2, "Enter value...");
    menu.addSeparator();
    menu.addItem (3, "Copy value");
    menu.addItem (4, "Paste value", canPaste (clipboardText));
    return menu;
}

void Knob::showContextMenu()
{
    // Read once and captured, so the text that decided whether Paste is enabled is also the text
    // that gets pasted.
    const auto clipboard = juce::SystemClipboard::getTextFromClipboard();
    buildContextMenu (clipboard).showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (this),
        [safe = SafePointer<Knob> (this), clipboard] (int result)
        {
            // The menu is asynchronous, and the knob may be gone by the time an item is chosen.
            if (safe == nullptr)
                return;

            switch (result)
            {
                case 1:
                    safe->resetToDefault();
                    break;
                case 2:
                    safe->openTextEntry();
                    break;
                case 3:
                    juce::SystemClipboard::copyTextToClipboard (safe->param.getText (safe->current, maxTextLength));
                    break;
                case 4:
                    safe->setFromText (clipboard);
                    break;
                default:
                    break;
            }
        });
}

//==============================================================================
void Knob::openTextEntry()
{
    // An entry waiting for its deferred deletion also counts as open, so there is at most one.
    if (! isEnabled() || editor != nullptr)
        return;

    editor = std::make_unique<juce::TextEditor>();
    editor->setFont (valueFont (13.0f, 2));
    editor->setJustification (juce::Justification::centred);
    editor->setText (param.getText (current, maxTextLength), false);
    editor->selectAll();
    editor->setBounds (textEntryBounds());
    editor->setTitle (label);

    // Many components do not take keyboard focus on a click, this knob among them, so losing focus
    // is not enough to notice a click elsewhere. The listener is removed in closeTextEntryNow() or
    // in the destructor.
    juce::Desktop::getInstance().addGlobalMouseListener (&watcher);
    // Return is the one way to apply the text; Escape, losing focus and an outside click discard
    // it.
    editor->onReturnKey = [this]
    {
        setFromText (editor->getText());
        closeTextEntry();
    };
    editor->onEscapeKey = [this]
    { closeTextEntry(); };
    editor->onFocusLost = [this]
    { closeTextEntry(); };

    // The entry has to be visible in its parent before it can take the keyboard focus.
    addAndMakeVisible (*editor);
    HostKeyboard::grabForTyping (*editor);
    repaint();
}

void Knob::closeTextEntry()
{
    // One close can be requested several times, for instance by Return and then by the loss of
    // focus; the flag folds these into a single deferred call.
    if (editor == nullptr || closePending)
        return;

    // The request may come from inside the editor's own callbacks, so it is deleted later.
    closePending = true;
    juce::MessageManager::callAsync ([safe = SafePointer<Knob> (this)]
                                     {
        if (safe != nullptr)
            safe->closeTextEntryNow(); });
}

void Knob::closeTextEntryNow()
{
    closePending = false;
    juce::Desktop::getInstance().removeGlobalMouseListener (&watcher);
    // reset() clears the pointer before it deletes, so a focus callback during deletion would find
    // no editor and do nothing.
    editor.reset();
    repaint();
}

void Knob::OutsideClickWatcher::mouseDown (const juce::MouseEvent& e)
{
    auto* entry = owner.getTextEntry();

    // Clicks on the entry's own child components count as inside it.
    if (entry != nullptr && e.eventComponent != entry && ! entry->isParentOf (e.eventComponent))
        owner.closeTextEntry();
}

//==============================================================================
void Knob::mouseDown (const juce::MouseEvent& e)
{
    armed = false;

    if (! isEnabled())
        return;

    if (e.mods.isRightButtonDown())
        showContextMenu();
    else if (isResetClick (e.mods))
        resetToDefault();
    else
        armed = e.getNumberOfClicks() == 1;
}

// Called when the pointer passes the threshold, not on the press, so a plain click opens no
// gesture. `dragStart` is taken here too, which keeps the pixels spent on the threshold from
// making the value jump.
void Knob::startDrag (const juce::MouseEvent& e)
{
    dragging = true;
    dragStart = e.getPosition();
    pressPoint = e.getMouseDownPosition().toFloat();
    startValue = current;
    fineAtStart = e.mods.isShiftDown();
    dragGlow.target = 1.0f;
    animate();
    attachment.beginGesture();
    // Kept so that the destructor and enablementChanged() can end the drag without a mouse event.
    dragSource = e.source;
    e.source.enableUnboundedMouseMovement (true, false);
}

void Knob::endDrag (juce::MouseInputSource source, bool restorePointer)
{
    dragging = false;
    dragSource.reset();
    dragGlow.target = 0.0f;
    animate();
    attachment.endGesture();
    // Leaving unbounded movement can itself move the pointer, so the final position is set after
    // it.
    source.enableUnboundedMouseMovement (false);

    // A value box has no dial: the pointer goes back where the drag began.
    if (restorePointer)
        source.setScreenPosition (localPointToGlobal (dialBounds.isEmpty() ? pressPoint : dialBounds.getCentre()));
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! armed)
        return;

    if (! dragging)
    {
        if (e.position.getDistanceFrom (e.mouseDownPosition) < dragThresholdPx)
            return;

        startDrag (e);
    }

    const bool fine = e.mods.isShiftDown();
    const auto moved = e.getPosition() - dragStart;
    // Screen y grows downwards, hence the minus. Moving 40 pixels right and 100 up gives (10 +
    // 100) / 220 = 0.5, or 0.05 with Shift held.
    const auto delta = ((float) moved.x * horizontalWeight - (float) moved.y) / dragRangePx * (fine ? fineDragFactor : 1.0f);

    // A change of rate re-anchors the drag, so the value carries on from where it is.
    if (fine != fineAtStart)
    {
        // From a start of 0.2, 110 pixels up reach 0.7. Pressing Shift there shrinks the delta
        // from 0.5 to 0.05, so the start becomes 0.65 and the value stays at 0.7.
        startValue = current - delta;
        fineAtStart = fine;
    }

    // The sum is built from the start of the drag, not from the last snapped value, so slow
    // movement can still leave a detent. Overshoot counts as well: a start of 0.9 dragged up 110
    // pixels stands at 1.4, and the pointer must come back 88 pixels before the value leaves 1.
    setNormalised (startValue + delta, true);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    armed = false;

    if (dragging)
        endDrag (e.source, true);
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Presses with a reset modifier are left out because mouseDown() has already handled them.
    if (isEnabled() && ! e.mods.isRightButtonDown() && ! isResetClick (e.mods))
        openTextEntry();
}

float Knob::wheelStepFrom (float v, int direction, bool fine) const
{
    // Without a step function a notch moves 0.04 of the range, or 0.005 with Shift.
    if (! wheelStep)
        return clamp01 (v + (float) direction * stepWithoutWheelFunction * (fine ? fineWheelFactor : 1.0f));

    const auto& range = param.getNormalisableRange();
    auto x = param.convertFrom0to1 (v);

    // Some grids need more than one step to move the stored value (coarse or quantised ranges).
    for (int tries = 0; tries < maxWheelTries; ++tries)
    {
        const auto next = juce::jlimit (range.start, range.end, wheelStep (x, direction, fine));

        // A step that changes nothing, as at the end of the range, would repeat for ever, so the
        // search stops there.
        if (next == x)
            break;

        x = next;

        // Compared with the starting value in 0..1, so small steps add up until they make a real
        // difference.
        if (std::abs (param.convertTo0to1 (x) - v) >= 0.000001f)
            break;
    }

    return clamp01 (param.convertTo0to1 (x));
}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled())
    {
        // A disabled knob hands the wheel on to its parent, so that a surrounding view can still
        // scroll.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    const auto fine = e.mods.isShiftDown();
    const auto v = wheelNotches.turn (wheel, current, [&] (float x, int direction)
                                      { return wheelStepFrom (x, direction, fine); });

    // Skips the write when the wheel has not moved the value, which would otherwise give the host
    // an empty gesture.
    if (v != current)
        setNormalised (v, false);
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    hover.target = 1.0f;
    animate();
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    hover.target = 0.0f;
    animate();
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    const auto step = key.getModifiers().isShiftDown() ? fineKeyStep : keyStep;
    const auto code = key.getKeyCode();

    // Keys not listed here return false and stay available to the parent components.
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
        resetToDefault();
    else if (code == juce::KeyPress::returnKey)
        openTextEntry();
    else if (code == juce::KeyPress::pageUpKey)
        stepBy (pageStep);
    else if (code == juce::KeyPress::pageDownKey)
        stepBy (-pageStep);
    else if (code == juce::KeyPress::endKey)
        setNormalised (1.0f, false);
    else if (code == juce::KeyPress::homeKey)
        setNormalised (0.0f, false);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        stepBy (step);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        stepBy (-step);
    else
        return false;

    return true;
}

void Knob::enablementChanged()
{
    if (! isEnabled())
    {
        // Must run before `dragging` is cleared below, because this is what closes the gesture and
        // frees the pointer.
        if (dragging && dragSource.has_value())
            endDrag (*dragSource, false);

        armed = dragging = false;
        hover.target = 0.0f;
        dragGlow.target = 0.0f;
        closeTextEntry();
        animate();
    }

    repaint();
}

//==============================================================================
bool Knob::isAnimating() const noexcept
{
    return ! shownValue.isSettled() || ! hover.isSettled() || ! dragGlow.isSettled();
}

void Knob::animate()
{
    // The clock is started only while something is unsettled; frame() returns the same test after
    // advancing.
    if (isAnimating())
        clock.start();
}

bool Knob::frame (float dt)
{
    // Every animation advances, whichever of them moved.
    bool moved = shownValue.advance (dt);
    moved |= hover.advance (dt);
    moved |= dragGlow.advance (dt);

    if (moved)
        repaint();

    return isAnimating();
}

//==============================================================================
void Knob::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto skin = currentPalette().skin;

    if (skin == Skin::instrument)
    {
        static constexpr int limits[] = { 100, 70, 52 };
        // The dial is limited by the size setting, the width and the height left after 36 pixels
        // for two lines of text. At 120 x 140 with a limit of 100, it is 100 wide at (10, 0), the
        // label starts at 104 and the value at 121.
        const auto s = juce::jmax (0, juce::jmin (limits[(int) size], juce::jmin (juce::jmax (0, h - 36), w)));
        const auto y = juce::jmax (0, (h - s - 4 - 36) / 2);
        dialBounds = juce::Rectangle<int> (w / 2 - s / 2, y, s, s).toFloat();
        labelBounds = { 0, juce::roundToInt ((float) y + (float) s + 4.0f), w, 17 };
        valueBounds = { 0, labelBounds.getBottom(), w, 17 };
    }
    else if (skin == Skin::studio)
    {
        // The dial is centred in the space above a 36-pixel caption: at 60 x 100 it is 60 wide at
        // (0, 2), with the label at 64 and the value at 81. In less than 36 pixels of height the
        // caption takes everything and the dial shrinks to nothing.
        const auto above = juce::jmax (0, h - 36);
        const auto s = juce::jmin (above, w);
        dialBounds = juce::Rectangle<int> ((w - s) / 2, (above - s) / 2, s, s).toFloat();
        const auto captionHeight = juce::jmin (h, 36);
        labelBounds = { 0, h - captionHeight, w, juce::jmin (captionHeight, 17) };
        valueBounds = { 0, labelBounds.getBottom(), w, 17 };
    }
    else if (valueOnly)
    {
        // endDrag() recognises a value box by the empty dial and returns the pointer to where it
        // was pressed.
        dialBounds = {};
        labelBounds = {};
        valueBounds = getLocalBounds();
    }
    else
    {
        labelBounds = { 0, 0, w, juce::jmin (h, 16) };
        const auto boxWidth = juce::jmin (w - 4, 58);
        valueBounds = { (w - boxWidth) / 2, h - 19, boxWidth, 19 };
        // The dial gets what is left between label and value box, up to 64 pixels. At 80 x 100 the
        // box starts at 81, which leaves 81 - 16 - 4 = 61. A negative remainder becomes 0 below.
        const auto space = juce::Rectangle<int> (0, labelBounds.getBottom(), w, valueBounds.getY() - labelBounds.getBottom() - 4);
        const auto u = (float) juce::jmax (0, juce::jmin (space.getHeight(), w, 64));
        dialBounds = juce::Rectangle<float> (u, u).withCentre (space.toFloat().getCentre());
    }

    // An open entry follows the value box when the layout changes.
    if (editor != nullptr)
        editor->setBounds (textEntryBounds());
}

juce::Rectangle<int> Knob::textEntryBounds() const
{
    const auto w = juce::jmin (getWidth(), entryMaxWidth);
    // Centred on the value box but often wider: over a 58-pixel box at x = 11 in an 80-pixel knob,
    // the entry is 80 wide and starts at 0.
    return { valueBounds.getX() + (valueBounds.getWidth() - w) / 2,
             valueBounds.getY() + (valueBounds.getHeight() - entryHeight) / 2,
             w,
             entryHeight };
}

std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    juce::AccessibilityActions actions;
    // Gives assistive technology a way to the context menu, which otherwise needs a right click.
    actions.addAction (juce::AccessibilityActionType::showMenu, [this]
                       { showContextMenu(); });
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider, std::move (actions), juce::AccessibilityHandler::Interfaces { std::make_unique<KnobValue> (*this) });
}
} // namespace tarrow
