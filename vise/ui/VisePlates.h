#pragma once

#include "tarrow/ui/AutoReleaseLink.h"
#include "tarrow/ui/CachedDrawing.h"
#include "tarrow/ui/Knob.h"
#include "tarrow/ui/basalt/ChoiceAttachment.h"
#include "tarrow/ui/basalt/GlassDropdown.h"
#include "tarrow/ui/basalt/PearlKey.h"
#include "tarrow/ui/basalt/Plate.h"
#include "tarrow/ui/basalt/SegmentSwitch.h"
#include "tarrow/ui/basalt/SwitchAttachment.h"

#include <array>
#include <vector>

namespace vise
{
class ViseProcessor;

/** The two engraved control plates in front of the history screen: the main plate (style,
    threshold, ratio, knee, attack, release, external sidechain, lookahead, the advanced key) and,
    when opened, the advanced plate above it (sidechain low cut, link, range, colour).

    Clicks outside the plates fall through to the screen behind. Thread safety: message thread only.
*/
class VisePlates : public juce::Component
{
public:
    explicit VisePlates (ViseProcessor& processor);
    ~VisePlates() override;

    tarrow::basalt::FinishProvider finish;
    /** Called after every layout; `plateRects` then holds the plates (index 0 = main plate). */
    std::function<void()> onLayout;
    std::vector<juce::Rectangle<int>> plateRects;

    void setAdvancedOpen (bool open);
    bool isAdvancedOpen() const noexcept { return advancedOpen; }
    /** Lookahead's enablement and the Ratio, Lookahead and Style help follow style, Ext SC and ratio. */
    void updateDependentTexts();

    /** The ratio detents; a typed, reset or dragged ratio lands on the nearest one. */
    static const std::vector<float>& ratioDetents();

    tarrow::Knob& getKnob (const juce::String& label);
    tarrow::basalt::GlassDropdown& getStyleBox() noexcept { return styleBox; }
    tarrow::basalt::SegmentSwitch& getExtScSwitch() noexcept { return extScSwitch; }
    tarrow::basalt::PearlKey& getAdvancedKey() noexcept { return advancedKey; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool hitTest (int x, int y) override;

private:
    static constexpr int mainKnobCount = 5, advancedKnobCount = 4;

    tarrow::basalt::Finish currentFinish() const { return tarrow::basalt::finishOf (finish); }
    void setUpKnobs();
    void setHelpTexts();
    void layoutMainPlate (juce::Point<int> corner);
    void layoutAdvancedPlate (juce::Point<int> corner);
    void paintMainPlateEngraving (juce::Graphics&, juce::Point<float> corner) const;

    ViseProcessor& processor;
    bool advancedOpen = false;

    tarrow::basalt::GlassDropdown styleBox;
    tarrow::basalt::SegmentSwitch extScSwitch;
    tarrow::basalt::PearlKey advancedKey;
    tarrow::Knob thresholdKnob, ratioKnob, kneeKnob, attackKnob, releaseKnob;
    tarrow::Knob scLowCutKnob, linkKnob, rangeKnob, colorKnob;
    tarrow::Knob lookaheadKnob;
    tarrow::AutoReleaseLink releaseLink;
    tarrow::basalt::ChoiceAttachment styleAttachment;
    tarrow::basalt::SwitchAttachment extScAttachment;
    juce::ParameterAttachment styleWatch, extScWatch, ratioWatch;
    std::array<tarrow::CachedDrawing, 2> plateDrawings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisePlates)
};
} // namespace vise
