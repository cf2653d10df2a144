#pragma once

#include "tarrow/ui/Knob.h"
#include "tarrow/ui/TarrowEditor.h"
#include "tarrow/ui/basalt/OutputStrip.h"
#include "tarrow/ui/basalt/SegmentSwitch.h"
#include "tarrow/ui/basalt/SwitchAttachment.h"
#include "vise/ui/VisePlates.h"
#include "vise/ui/ViseScreen.h"

namespace vise
{
class ViseProcessor;

/** The compressor's editor: the framework frame in the basalt skin; in its content the history
    screen, the control plates in front of it and the output strip at the right edge. */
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
    VisePlates& getPlates() noexcept { return plates; }
    tarrow::basalt::OutputStrip& getStrip() noexcept { return strip; }
    tarrow::Knob& getMakeupKnob() noexcept { return makeupKnob; }
    tarrow::Knob& getMixKnob() noexcept { return mixKnob; }
    tarrow::basalt::SegmentSwitch& getAutoMakeupChip() noexcept { return autoMakeupChip; }

private:
    tarrow::basalt::Finish currentFinish() const;
    void switchAutoMakeupOff();

    ViseProcessor& viseProcessor;
    ViseScreen screen;
    VisePlates plates;
    tarrow::Knob makeupKnob, mixKnob;
    tarrow::basalt::SegmentSwitch autoMakeupChip;
    tarrow::basalt::SwitchAttachment autoMakeupAttachment;
    tarrow::basalt::OutputStrip strip;
};
} // namespace vise
