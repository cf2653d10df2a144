#pragma once

#include "tarrow/ui/CachedDrawing.h"
#include "tarrow/ui/FrameClock.h"
#include "tarrow/ui/WheelNotches.h"
#include "tarrow/ui/basalt/GrRangeSwitch.h"
#include "vise/ui/ScreenFrame.h"
#include "vise/ui/ScreenGeometry.h"
#include "vise/ui/ScreenHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace vise
{
class ViseProcessor;

/** The history screen behind the control plates: six seconds of input, output and gain
    reduction scrolling in from the right, a draggable dashed threshold line, the gain-reduction
    readout and a hover readout.

    Thread safety: message thread only; the processor's history FIFO is its only shared data.
*/
class ViseScreen : public juce::Component
{
public:
    static constexpr float defaultRangeDb = 12.0f;

    explicit ViseScreen (ViseProcessor& processor);
    ~ViseScreen() override;

    /** The areas the control plates cover, in this screen's coordinates: its own updates never
        repaint them. */
    void setPlateAreas (std::vector<juce::Rectangle<int>> areas) { plateAreas = std::move (areas); }

    /** One display frame, dt seconds after the previous one (the display link calls it); false
        once nothing moves, so the display link can rest until wakeCheck finds news. */
    bool advanceFrame (double dt);

    /** Takes what the processor's history has sent while the display link rests; true when the
        picture must move again. */
    bool wakeCheck();
    bool isAnimating() const noexcept { return frameClock.isRunning(); }

    /** The gain-reduction lane's range: 6, 12, 24 or 48 dB; stored in the state tree. */
    void setGrRange (float rangeDb);
    float getGrRange() const noexcept { return grRangeDb; }

    float getThresholdDb() const noexcept { return thresholdDb; }
    const juce::String& getGrText() const noexcept { return grText; }
    const juce::String& getHoverText() const noexcept { return hoverText; }
    bool isOverThreshold() const noexcept { return hoverOnThreshold; }
    bool isDragging() const noexcept { return dragging; }
    const ScreenHistory& getHistory() const noexcept { return history; }
    ScreenGeometry geometry() const noexcept;
    int getBackgroundRenders() const noexcept { return frame.getBackgroundRenders(); }
    tarrow::basalt::GrRangeSwitch& getRangeSwitch() noexcept { return rangeSwitch; }

    static const juce::String historyHelp, thresholdHelp;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

protected:
    /** Every repaint the screen asks for itself goes through here, already split around the plates. */
    virtual void invalidate (juce::Rectangle<int> area) { repaint (area); }

private:
    void repaintUncovered (juce::Rectangle<int> area);
    void thresholdChanged (float db);
    void updateHelp();
    void refreshGrText();
    void refreshHoverText();
    void setHoverText (const juce::String& text);
    int drainFeed();
    void paintThreshold (juce::Graphics& g, const ScreenGeometry& geo);

public:
    /** Where the threshold label is drawn, and its text. */
    struct ThresholdLabel
    {
        juce::Rectangle<float> box;
        juce::String text;
    };

    /** Above the line at the left; where a plate lies over that, the first place along the
        line clear of every plate (after a plate, or below the line), in the short form
        ("-40.0 dB") where only that fits. */
    ThresholdLabel thresholdLabel() const;

private:
    void paintReadout (juce::Graphics& g, const ScreenGeometry& geo);

    ViseProcessor& processor;
    juce::RangedAudioParameter& thresholdParam;
    juce::ParameterAttachment thresholdAttachment;
    float thresholdDb = -18.0f;

    ScreenHistory history;
    float grRangeDb = defaultRangeDb;
    tarrow::basalt::GrRangeSwitch rangeSwitch;

    bool hoverOnThreshold = false, dragging = false;
    float dragLastY = 0.0f, dragValue = 0.0f;
    float hoverX = -1.0f;
    juce::String hoverText, grText;
    double hoverClock = 0.0, grClock = 0.0;
    bool unreadRecords = false; // arrived since the readout was last worked out
    bool shownSteady = false; // the last whole repaint showed a steady history
    tarrow::WheelNotches wheelNotches;

    std::vector<juce::Rectangle<int>> plateAreas;
    ScreenFrame frame;
    tarrow::CachedDrawing thresholdLine, thresholdBead, thresholdLabelDrawing, readoutDrawing; // redrawn when the threshold or the reading changes
    tarrow::FrameClock frameClock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViseScreen)
};
} // namespace vise
