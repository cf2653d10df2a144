#include "vise/ui/ViseEditor.h"

#include "vise/ViseProcessor.h"

namespace vise
{
tarrow::Accent ViseEditor::productAccent()
{
    return { juce::Colour (0xFFFFC23D), juce::Colour (0xFFFF7A1A), juce::Colour (0xFFFF6B1A), juce::Colour (0xFFE6CD96) };
}

ViseEditor::ViseEditor (ViseProcessor& p) : tarrow::TarrowEditor (p, "Vise", productAccent(), baseWidth, baseHeight),
                                            screen (p)
{
    getContent().addAndMakeVisible (screen);
    finishSetup();
}

ViseEditor::~ViseEditor() = default;

void ViseEditor::layoutContent (juce::Rectangle<int> area) { screen.setBounds (area); }
} // namespace vise
