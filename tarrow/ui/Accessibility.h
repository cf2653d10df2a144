#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
/** The shared accessibility handler of the framework's controls: a role, a press action and a
    state provider.

    Thread safety: message thread only.
*/
class PressHandler : public juce::AccessibilityHandler
{
public:
    PressHandler (juce::Component& target, juce::AccessibilityRole accessibleRole, std::function<void()> press, std::function<juce::AccessibleState()> state = {}, std::unique_ptr<juce::AccessibilityValueInterface> value = nullptr);

    juce::AccessibleState getCurrentState() const override;

private:
    std::function<juce::AccessibleState()> stateProvider;
};

/** A read-only text value taken from a function. */
class TextValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit TextValue (std::function<juce::String()> textProvider) : text (std::move (textProvider)) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return text ? text() : juce::String(); }
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> text;
};
} // namespace tarrow
