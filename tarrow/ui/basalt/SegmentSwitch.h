#pragma once

#include "tarrow/ui/basalt/Finish.h"

namespace tarrow::basalt
{
/** A row of labelled segments, one selected. A single label is an on (0) / off (-1) switch.

    Thread safety: message thread only.
*/
class SegmentSwitch : public juce::Component
{
public:
    SegmentSwitch (juce::StringArray labels, const juce::String& name);

    std::function<void (int)> onChange;
    std::function<bool()> isActive;
    FinishProvider finish;

    /** Selects a (clamped) and reports it through onChange, unless a is current or disabled. */
    void setIndex (int a);
    /** Sets the index without calling onChange (parameter updates). */
    void setIndexSilently (int a);
    int getIndex() const noexcept { return index; }
    const juce::StringArray& getLabels() const noexcept { return labels; }

    /** Where segment i's label is drawn, and its font: the text fits or is squeezed into it. */
    juce::Rectangle<float> labelArea (int i) const;
    static juce::Font labelFont();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::Rectangle<float> segmentArea (int i) const;
    bool isSingle() const noexcept { return labels.size() == 1; }
    bool isOffOn() const noexcept { return labels.size() == 2 && labels[0] == "OFF" && labels[1] == "ON"; }
    void toggleOrAdvance();

    juce::StringArray labels;
    int index = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentSwitch)
};
} // namespace tarrow::basalt
