#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarrow
{
/** The strip along the bottom of the editor: the help line of whatever is under the mouse (or a
    standing hint) on the left, a right-aligned row of fixed-width items on the right.

    Thread safety: message thread only.
*/
class FooterBar : public juce::Component
{
public:
    static constexpr const char* standingHint = "Knobs: drag, Shift = fine, double-click = type value, Ctrl-click = reset";
    static constexpr const char* shortHint = "Shift = fine, double-click = type, Ctrl-click = reset";

    /** The editor registers the footer as a mouse listener of the content (all nested children). */
    explicit FooterBar (juce::Component& content);
    ~FooterBar() override;

    /** Appends an item (not owned); the first item sits rightmost. */
    void addItem (juce::Component* item, int width);

    const juce::String& getHelpText() const noexcept { return helpText; }
    /** The help area, and the text and font the footer shows there; empty text when it is too narrow. */
    juce::Rectangle<int> getHelpArea() const;
    juce::String getDisplayedText() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void updateHelp (const juce::MouseEvent&);
    juce::Font textFont (float size) const;

    juce::Component& content;
    std::vector<std::pair<juce::Component*, int>> items;
    juce::String helpText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};
} // namespace tarrow
