#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tarrow::basalt
{
/** The history screen's gain-reduction range selector (6, 12, 24 or 48 dB). It holds no value:
    the owner supplies the current range and stores the chosen one.

    Thread safety: message thread only.
*/
class GrRangeSwitch : public juce::Component
{
public:
    static constexpr std::array<float, 4> choices { 6.0f, 12.0f, 24.0f, 48.0f };

    GrRangeSwitch();
    ~GrRangeSwitch() override;

    std::function<float()> getter;
    std::function<void (float)> setter;

    /** The choice nearest to the range, ties going to the smaller one. */
    static int nearestIndex (float rangeDb);
    /** The nearest choice to the getter's range (12 dB without a getter). */
    int currentIndex() const;

    /** The menu: a header and one item per choice (ids 1..4), the current one ticked. */
    juce::PopupMenu buildMenu() const;
    /** Opens the menu asynchronously at the switch. */
    void showMenu();

    bool isHovered() const noexcept { return hovered; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void choose (int index);

    bool hovered = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GrRangeSwitch)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrRangeSwitch)
};
} // namespace tarrow::basalt
