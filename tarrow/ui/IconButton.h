#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
/** A square button showing a 24 x 24 line icon; inactive buttons ignore clicks and Return.

    Thread safety: message thread only.
*/
class IconButton : public juce::Component
{
public:
    IconButton (juce::Path icon, const juce::String& help);

    std::function<void()> onClick;

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    void setPrimary (bool isPrimary)
    {
        primary = isPrimary;
        repaint();
    }
    /** The raised key look in the instrument skin. */
    void setKeyStyle (bool useKey)
    {
        keyStyle = useKey;
        repaint();
    }
    void setIcon (juce::Path path)
    {
        icon = std::move (path);
        repaint();
    }
    bool isHovered() const noexcept { return hover; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void click();

    juce::Path icon;
    bool hover = false, down = false, primary = false, active = true, keyStyle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace tarrow
