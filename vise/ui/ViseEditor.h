#pragma once

#include "tarrow/ui/TarrowEditor.h"

namespace vise
{
class ViseProcessor;

/** The compressor's editor: the framework frame in the basalt skin. Its content area stays empty
    until the compressor's own controls arrive. */
class ViseEditor : public tarrow::TarrowEditor
{
public:
    static constexpr int baseWidth = 820;
    static constexpr int baseHeight = 600;

    explicit ViseEditor (ViseProcessor& processor);
    ~ViseEditor() override;

    void layoutContent (juce::Rectangle<int> area) override;

    static tarrow::Accent productAccent();
};
} // namespace vise
