#pragma once

#include "tarrow/processor/LevelMeterSource.h"
#include "tarrow/ui/CachedDrawing.h"
#include "tarrow/ui/FrameClock.h"
#include "tarrow/ui/basalt/Finish.h"
#include "tarrow/ui/basalt/Finishes.h"
#include "tarrow/ui/basalt/Plate.h"

#include <array>
#include <vector>

namespace tarrow
{
class Knob;
}

namespace tarrow::basalt
{
/** The editor's right-hand column: the output peak meter with its readout and clip lamps, and the
    knobs placed under it. Bars jump up and fall 15 dB/s; hold marks stay 1.5 s; a click resets the
    readout, the lamps and the marks. Each display frame repaints only the meter region, and only
    when something it shows changed.

    Thread safety: message thread only; the meter source is shared with the audio thread.
*/
class OutputStrip : public juce::Component
{
public:
    struct Channel
    {
        float barDb = -120.0f, holdDb = -120.0f;
        double holdTime = 0.0;
        bool clip = false;
    };

    OutputStrip (LevelMeterSource& source, std::vector<Knob*> knobs, const juce::String& label);
    ~OutputStrip() override;

    FinishProvider finish;

    /** A component laid out with knob `knobIndex` (-1 = none), e.g. a switch under it. */
    void setAccessory (juce::Component* accessory, int knobIndex);

    /** One display frame dt seconds after the last: reads the source and moves the meter; false
        once nothing is left to show, so the display link can rest. */
    bool advanceFrame (float dtSeconds);

    /** While the display link rests: reads the source and keeps what it would show; true when
        there is something. */
    bool wakeCheck();
    bool isAnimating() const noexcept { return frames.isRunning(); }

    const Channel& getChannel (int index) const noexcept { return channels[(size_t) index]; }
    float getMaxPeakDb() const noexcept { return maxPeakDb; }
    /** The peak readout: one decimal with a minus sign, or "-" when nothing was measured. */
    juce::String readoutText() const;

    /** The vertical position of a level in the meter well. */
    float positionOf (float db) const noexcept;
    juce::Rectangle<float> getWell() const noexcept { return well; }
    /** What a frame repaints: the readout, the lamps and the well. */
    juce::Rectangle<int> getMeterArea() const noexcept { return meterArea; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void paintStatic (juce::Graphics&, const Material&);
    void paintBars (juce::Graphics&);
    void paintBarFace (juce::Graphics&, float x) const;
    bool showsNews (const LevelMeterSource::Reading&) const;
    juce::String sizeKey() const;

    LevelMeterSource& source;
    std::vector<Knob*> knobs;
    juce::String label;
    juce::Component* accessory = nullptr;
    int accessoryIndex = -1;

    std::array<Channel, 2> channels;
    float maxPeakDb = -120.0f;
    double clock = 0.0;
    LevelMeterSource::Reading pending; // taken by the wake check, shown by the next frame

    juce::Rectangle<float> readoutBox, well;
    std::array<juce::Point<float>, 2> lamps;
    std::array<float, 2> barX {};
    juce::Rectangle<int> meterArea;
    // What a frame shows is copied from these: the plate and everything fixed on it, the readout,
    // the lit lamps and each bar at full height.
    CachedDrawing staticLayer, readout;
    std::array<CachedDrawing, 2> litLamps, barFaces;
    FrameClock frames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputStrip)
};
} // namespace tarrow::basalt
