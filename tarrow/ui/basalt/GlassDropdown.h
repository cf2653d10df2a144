#pragma once

#include "tarrow/ui/basalt/Finish.h"

namespace tarrow::basalt
{
/** A dropdown drawn on the glass finish; its owner (or a ChoiceAttachment) supplies the items.

    Thread safety: message thread only.
*/
class GlassDropdown : public juce::Component
{
public:
    GlassDropdown();
    ~GlassDropdown() override;

    std::function<juce::String()> getText;
    std::function<int()> getIndex;
    std::function<int()> getCount;
    std::function<void (int)> setIndex;
    std::function<void (juce::PopupMenu&)> buildMenu;
    FinishProvider finish;
    /** Optional: the text colour (the painter's hook for product states). */
    std::function<juce::Colour()> textColour;

    /** Opens the menu asynchronously at the dropdown (if a menu builder is set). */
    void showMenu();
    bool isHovered() const noexcept { return hover; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void step (int delta);

    bool hover = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlassDropdown)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassDropdown)
};
} // namespace tarrow::basalt
