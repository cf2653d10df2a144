#pragma once

#include "tarrow/ui/TarrowEditor.h"
#include "vise/ui/ViseScreen.h"

namespace vise
{
class ViseProcessor;

/** The compressor's editor: the framework frame in the basalt skin, its content area filled by
    the history screen until the compressor's own controls arrive. */
class ViseEditor : public tarrow::TarrowEditor
{
public:
    static constexpr int baseWidth = 820;
    static constexpr int baseHeight = 600;

    explicit ViseEditor (ViseProcessor& processor);
    ~ViseEditor() override;

    void layoutContent (juce::Rectangle<int> area) override;

    static tarrow::Accent productAccent();

    ViseScreen& getScreen() noexcept { return screen; }

private:
    ViseScreen screen;
};
} // namespace vise
