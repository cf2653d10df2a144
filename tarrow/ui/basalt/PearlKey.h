#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow::basalt
{
/** A square pearl key with an icon; pressed in while its lit provider says so.

    Thread safety: message thread only.
*/
class PearlKey : public juce::Component
{
public:
    PearlKey (juce::Path icon, const juce::String& name);

    /** Called with the mouse event, or null for Return and accessibility presses. */
    std::function<void (const juce::MouseEvent*)> onClick;
    std::function<bool()> isLit;

    bool isPushed() const noexcept { return pushed; }
    void setIcon (juce::Path newIcon);
    const juce::Path& getIcon() const noexcept { return icon; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::Path icon;
    bool pushed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PearlKey)
};
} // namespace tarrow::basalt
