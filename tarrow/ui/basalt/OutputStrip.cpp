/*
 * Draws a two-channel peak meter with readout and clip lamps above a column of knobs. Peaks taken
 * from the source pass through pending into advanceFrame(), which updates bars, holds, clip flags
 * and the highest peak, and asks for a repaint of the meter area when something visible has
 * changed. resized() sets the geometry that the painting and the repaint area share. Painting puts
 * the unchanging parts in a keyed layer and draws readout, lit lamps and bars over it.
 */
#include "tarrow/ui/basalt/OutputStrip.h"

#include "tarrow/ui/Help.h"
#include "tarrow/ui/Knob.h"
#include "tarrow/ui/TextPrimitives.h"
#include "tarrow/ui/basalt/Finishes.h"

#include <algorithm>
#include <utility>

namespace tarrow::basalt
{
namespace
{
    constexpr float silentDb = -120.0f;
    constexpr float floorDb = -60.0f; // nothing at or below this is drawn
    // Slightly below 0 dB, so a peak of 0.9999, about -0.0009 dB, already counts as a clip.
    constexpr float clipDb = -0.001f;
    constexpr float fallDbPerSecond = 15.0f;
    constexpr double holdSeconds = 1.5;
    // The top 24 dB take 62 % of the scale and the next 36 dB the rest. Together they span 60 dB,
    // which has to match floorDb.
    constexpr float upperShare = 0.62f, upperSpanDb = 24.0f, lowerSpanDb = 36.0f;
    constexpr float wellInset = 4.8f;
    constexpr float barWidth = 14.4f, lampRadius = 2.6f;
    constexpr float knobPitch = 101.6f, accessoryRoom = 40.0f;
    constexpr int plateSeed = 37;
    constexpr float scaleTextAlpha = 0.62f, scaleShadowAlpha = 0.35f, engravedShadowOffset = 0.8f;

    const juce::Colour clipRed { 255, 59, 48 };
    const juce::Colour readoutPearl { 244, 244, 247 };

    // Zero has no logarithm, so it maps to silentDb, as does anything quieter. A peak of 1 gives 0
    // dB and 0.5 about -6.
    float toDb (float peak) { return peak > 0.0f ? juce::jmax (silentDb, 20.0f * std::log10 (peak)) : silentDb; }

    /** What a channel shows: levels at or below the floor all look alike. */
    bool looksDifferent (const OutputStrip::Channel& a, const OutputStrip::Channel& b)
    {
        return juce::jmax (a.barDb, floorDb) != juce::jmax (b.barDb, floorDb)
               || juce::jmax (a.holdDb, floorDb) != juce::jmax (b.holdDb, floorDb) || a.clip != b.clip;
    }

    void drawLamp (juce::Graphics& g, juce::Point<float> c, bool lit)
    {
        const auto r = lampRadius;
        const auto disc = [c] (float diameter)
        { return juce::Rectangle<float> (diameter, diameter).withCentre (c); };

        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillEllipse (disc (2.8f * r).translated (0.0f, 1.0f));
        g.setColour (juce::Colour (0xFFB9B9BE));
        g.fillEllipse (disc (2.6f * r));

        juce::ColourGradient face;

        if (lit)
        {
            // The glow reaches 3.5 lamp radii from the centre; resized() uses the same factor to
            // keep it inside the repaint area.
            g.setGradientFill ({ clipRed.withAlpha (0.5f), c, clipRed.withAlpha (0.0f), c.translated (3.5f * r, 0.0f), true });
            g.fillEllipse (disc (7.0f * r));
            face = { clipRed.brighter (0.6f), c.translated (-1.0f, -1.0f), clipRed.darker (0.4f), c.translated (r, r), true };
            face.addColour (0.4, clipRed);
        }
        else
        {
            face = { juce::Colour (0xFF58585E), c.translated (-1.0f, -1.0f), juce::Colour (0xFF141416), c.translated (r, r), true };
            face.addColour (0.4, juce::Colour (0xFF2C2C30));
        }

        g.setGradientFill (face);
        g.fillEllipse (disc (2.0f * r));
    }

    /** The scale's marks for the well's unscaled height: denser as it grows. */
    std::vector<int> scaleMarks (float unscaledHeight)
    {
        // The limits are exclusive: a 240 px well has an unscaled height of 300 and so gets the
        // second set, not the first.
        if (unscaledHeight > 300.0f)
            return { 0, 3, 6, 9, 12, 18, 24, 36, 48, 60 };
        if (unscaledHeight > 260.0f)
            return { 0, 3, 6, 12, 18, 24, 36, 60 };
        return { 0, 6, 12, 24, 60 };
    }
} // namespace

// The strip shows the knobs but does not own them. No entry may be null, because resized()
// dereferences each pointer.
OutputStrip::OutputStrip (LevelMeterSource& meterSource, std::vector<Knob*> stripKnobs, const juce::String& labelText)
    : source (meterSource),
      knobs (std::move (stripKnobs)),
      label (labelText),
      frames (
          *this,
          [this] (float dt)
          { return advanceFrame (dt); },
          [this]
          { return wakeCheck(); })
{
    setHelp (*this, "Output: peak meter. Click it to reset the peak and the clip lamps");

    for (auto* knob : knobs)
        addAndMakeVisible (knob);

    source.take(); // peaks from while no strip was open are not the present's

    frames.setMinimumInterval (FrameClock::meterFrameInterval);
    frames.start();
}

OutputStrip::~OutputStrip() = default;

// The old accessory leaves the strip before the new one enters, and null simply removes it. The
// layout runs again at once because an accessory takes room from the well and shifts the knobs
// from its own upwards.
void OutputStrip::setAccessory (juce::Component* newAccessory, int knobIndex)
{
    if (accessory != nullptr)
        removeChildComponent (accessory);

    accessory = newAccessory;
    accessoryIndex = newAccessory != nullptr ? knobIndex : -1;

    if (accessory != nullptr)
        addAndMakeVisible (accessory);

    resized();
}

//==============================================================================
float OutputStrip::positionOf (float db) const noexcept
{
    // The two slopes meet at -24 dB: 0 gives 0, -12 gives 0.31, -24 gives 0.62, -42 gives 0.81 and
    // -60 gives 1. Levels above 0 or below -60 are held at the ends of the scale.
    const auto n = db > -upperSpanDb ? -db / upperSpanDb * upperShare
                                     : upperShare + (-db - upperSpanDb) / lowerSpanDb * (1.0f - upperShare);
    return well.getY() + wellInset + (well.getHeight() - 2.0f * wellInset) * juce::jlimit (0.0f, 1.0f, n);
}

juce::String OutputStrip::readoutText() const
{
    // Covers the reset value of -120, so a cleared meter shows a dash instead of a number.
    if (maxPeakDb <= -100.0f)
        return "-";

    // Values that would round to zero get no sign, so -0.04 doesn't read as a negative zero.
    if (std::abs (maxPeakDb) < 0.05f)
        return "0.0";

    // The number is formatted without its sign and the minus is put in front: -3.46 reads as 3.5
    // with a minus. Positive peaks get no plus.
    const auto magnitude = juce::String (std::abs (maxPeakDb), 1);
    return maxPeakDb < 0.0f ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + magnitude : magnitude;
}

juce::String OutputStrip::sizeKey() const { return juce::String (getWidth()) + "x" + juce::String (getHeight()); }

// The second test matters below the floor: a first peak of -80 dB moves no bar, yet it beats the
// -120 of a cleared readout and changes its text.
bool OutputStrip::showsNews (const LevelMeterSource::Reading& reading) const
{
    for (size_t ch = 0; ch < reading.peak.size(); ++ch)
        if (reading.count[ch] > 0 && (toDb (reading.peak[ch]) > floorDb || toDb (reading.peak[ch]) > maxPeakDb))
            return true;
    return false;
}

bool OutputStrip::wakeCheck()
{
    // What is taken here is kept in pending, so the next advanceFrame() still sees the peak that
    // caused the wake-up.
    pending = pending.followedBy (source.take());
    return showsNews (pending);
}

bool OutputStrip::advanceFrame (float dt)
{
    clock += dt;
    // Empties pending while reading it, so no peak is used in two frames, then adds what has
    // arrived since.
    const auto reading = std::exchange (pending, {}).followedBy (source.take());
    const auto before = channels;
    const auto peakBefore = maxPeakDb;

    for (size_t ch = 0; ch < channels.size(); ++ch)
    {
        // A mono source drives both bars.
        const auto from = reading.channels < 2 ? (size_t) 0 : ch;
        const bool fresh = reading.count[from] > 0;
        const auto d = toDb (reading.peak[from]);
        auto& c = channels[ch];

        // The bar jumps up to a fresh peak at once but falls at 15 dB per second: over a frame of
        // 0.04 s, -10 dB sinks to -10.6 unless a louder peak arrives.
        c.barDb = juce::jmax (silentDb, juce::jmax (c.barDb - fallDbPerSecond * dt, fresh ? d : silentDb));
        const auto candidate = fresh && d > c.barDb ? d : c.barDb;

        // A peak as loud as the hold renews it; otherwise it stands for 1.5 s and then drops to
        // the bar. After a lone peak of -6 dB the bar has fallen 22.5 dB by then, so the hold
        // moves to about -28.5 and waits again.
        if (d >= c.holdDb || clock - c.holdTime > holdSeconds)
        {
            c.holdDb = candidate;
            c.holdTime = clock;
        }

        // The flag latches: later quiet frames leave it set, and mouseDown() clears it.
        if (fresh && d >= clipDb)
            c.clip = true;

        if (fresh)
            maxPeakDb = juce::jmax (maxPeakDb, d);
    }

    // Compares what would be drawn, not the raw levels, so changes beneath the floor cause no
    // repaint.
    if (maxPeakDb != peakBefore || looksDifferent (before[0], channels[0]) || looksDifferent (before[1], channels[1]))
    {
        repaint (meterArea);
        return true;
    }

    // A standing hold changes nothing on screen, but its time must still run out. Frames therefore
    // count as active while a bar or hold is above the floor.
    return std::any_of (channels.begin(), channels.end(), [] (const Channel& c)
                        { return c.barDb > floorDb || c.holdDb > floorDb; });
}

// The hold drops to the bar's present level rather than to silence, so the bar keeps falling
// smoothly from where it is.
void OutputStrip::mouseDown (const juce::MouseEvent&)
{
    for (auto& c : channels)
    {
        c.holdDb = c.barDb;
        c.clip = false;
        c.holdTime = clock;
    }

    maxPeakDb = silentDb;
    pending = {}; // what came before the click is cleared with the rest
    repaint (meterArea);
}

//==============================================================================
void OutputStrip::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto count = (int) knobs.size();
    const auto a = accessory != nullptr && accessoryIndex >= 0 ? accessoryRoom : 0.0f;
    // Room for the knobs in unscaled units, multiplied by 0.8 below. Two knobs need 127 + 171 =
    // 298, or 238.4 px; an accessory adds 32 px. The step of 127 times 0.8 is knobPitch, so the
    // two must change together.
    const auto d = count > 0 ? (float) (count - 1) * 127.0f + 171.0f + a : 40.0f;

    readoutBox = { w / 2.0f - 26.4f, 32.8f, 52.8f, 20.8f };
    lamps = { juce::Point<float> { 37.6f, 68.8f }, juce::Point<float> { 57.6f, 68.8f } };
    // A strip too short for its knobs gets a well of height zero, not a negative one.
    well = { 25.6f, 83.2f, 44.0f, juce::jmax (0.0f, h - 83.2f - 0.8f * d) };
    barX = { 30.4f, 50.4f };

    const auto glow = 3.5f * lampRadius;
    // Has to enclose all that changes with the level, as the meter repaints just this area:
    // readout, well and lamps with their glow. The rounding goes outwards to whole pixels.
    auto area = readoutBox.getUnion (well.expanded (1.0f));
    for (auto c : lamps)
        area = area.getUnion (juce::Rectangle<float> (2.0f * glow, 2.0f * glow).withCentre (c));
    meterArea = area.getSmallestIntegerContainer();

    auto y = h - 14.4f;

    // Works upwards from the bottom, with y as the lower edge of the current knob. An accessory
    // first lifts that edge by 32 px and then sits 9.6 px below it, where its 22 px fit the gap.
    for (int i = count - 1; i >= 0; --i)
    {
        const bool withAccessory = i == accessoryIndex && accessory != nullptr;

        if (withAccessory)
            y -= 0.8f * a;

        knobs[(size_t) i]->setBounds (juce::roundToInt (w / 2.0f - 30.0f), juce::roundToInt (y - 85.6f), 60, 86);

        if (withAccessory)
            accessory->setBounds (juce::roundToInt (w / 2.0f - 25.6f), juce::roundToInt (y - 85.6f + 95.2f), 51, 22);

        y -= knobPitch;
    }
}

void OutputStrip::paint (juce::Graphics& g)
{
    const auto finishIndex = (int) finishOf (finish);
    const auto& material = materialFor (finishOf (finish));
    // The key names what the static picture depends on: size, finish and label. Anything new that
    // paintStatic() reads has to join it, or a stale picture could remain.
    staticLayer.draw (g, this, getLocalBounds().toFloat(), sizeKey() + " finish " + juce::String (finishIndex) + " " + label, [&] (juce::Graphics& sg)
                      { paintStatic (sg, material); });

    const bool red = maxPeakDb >= clipDb;
    const auto text = readoutText();
    // The colour belongs in the key because the same text can come in both: -0.0005 and -0.04 dB
    // both read 0.0, but just the first is red.
    readout.draw (g, this, readoutBox.expanded (2.0f), text + (red ? " red" : ""), [&] (juce::Graphics& rg)
                  { drawValueText (rg, readoutBox, text, 13.5f, {}, red ? clipRed : readoutPearl, 0, 1.0f); });

    for (size_t ch = 0; ch < channels.size(); ++ch)
        if (channels[ch].clip)
            litLamps[ch].draw (g, this, juce::Rectangle<float> (8.0f * lampRadius, 8.0f * lampRadius).withCentre (lamps[ch]), "lit", [&] (juce::Graphics& lg)
                               { drawLamp (lg, lamps[ch], true); });

    paintBars (g);
}

void OutputStrip::paintStatic (juce::Graphics& g, const Material& material)
{
    const auto w = (float) getWidth();
    drawPlate (g, this, getLocalBounds().toFloat(), plateSeed, (int) finishOf (finish));

    const juce::Rectangle<float> shadow (w / 2.0f - 32.0f, 14.4f, 64.0f, 17.6f);
    g.setGradientFill ({ juce::Colours::black.withAlpha (0.45f), w / 2.0f, 24.0f, juce::Colours::black.withAlpha (0.0f), w / 2.0f + 32.0f, 24.0f, true });
    g.fillRect (shadow);
    drawEngravedLabel (g, label, w / 2.0f, 27.2f, 11.5f, 0.92f, 65.6f);

    drawGlassBox (g, readoutBox, material);

    for (auto c : lamps)
        drawLamp (g, c, false);

    drawGlassBox (g, well, material);

    const auto labelBaseline = well.getBottom() + 14.4f;
    drawEngravedLabel (g, "L", lamps[0].x, labelBaseline, 9.0f, 0.7f, 20.0f);
    drawEngravedLabel (g, "R", lamps[1].x, labelBaseline, 9.0f, 0.7f, 20.0f);

    // Engraved like the plate's other labels: black alone vanished into the dark plates.
    g.setFont (valueFont (9.0f, 2));

    // Dividing by 0.8 undoes the layout's scale, as scaleMarks() expects the unscaled height.
    for (auto mark : scaleMarks (well.getHeight() / 0.8f))
    {
        const auto y = positionOf ((float) -mark);
        const juce::Rectangle<float> box (0.0f, y - 5.4f, 20.6f, 11.0f), tick (well.getX() - 3.5f, y - 0.5f, 2.5f, 1.0f);

        // The dark copy goes first, 0.8 px lower, so the pale mark on top looks cut into the
        // plate.
        g.setColour (juce::Colours::black.withAlpha (scaleShadowAlpha));
        g.fillRect (tick.translated (0.0f, engravedShadowOffset));
        drawTextShrunk (g, juce::String (mark), box.translated (0.0f, engravedShadowOffset), juce::Justification::centredRight, false);
        g.setColour (colours::engraving.withAlpha (scaleTextAlpha));
        g.fillRect (tick);
        drawTextShrunk (g, juce::String (mark), box, juce::Justification::centredRight, false);
    }
}

void OutputStrip::paintBarFace (juce::Graphics& g, float x) const
{
    const auto y60 = positionOf (floorDb), y0 = positionOf (0.0f);
    const juce::Rectangle<float> bar (x, y0, barWidth, well.getBottom() - y0);

    juce::ColourGradient level ({ 110, 106, 128 }, x, y60, { 246, 244, 250 }, x, y0, false);
    // Stops run from 0 at -60 dB to 1 at 0 dB, measured along the bent scale: -24 dB falls at 0.38
    // and -9 dB at about 0.77. Each colour therefore stays at its level whatever the well's
    // height.
    level.addColour ((y60 - positionOf (-24.0f)) / (y60 - y0), { 166, 162, 182 });
    level.addColour ((y60 - positionOf (-9.0f)) / (y60 - y0), { 214, 211, 224 });
    g.setGradientFill (level);
    g.fillRect (bar);

    const juce::Colour shade (16, 14, 24);
    // A second fill from left to right, dark at the sides and lighter inside, makes the flat bar
    // look round.
    juce::ColourGradient cylinder (shade.withAlpha (0.34f), x, 0.0f, shade.withAlpha (0.42f), x + barWidth, 0.0f, false);
    cylinder.addColour (0.16, shade.withAlpha (0.08f));
    cylinder.addColour (0.36, juce::Colours::white.withAlpha (0.16f));
    cylinder.addColour (0.58, juce::Colours::white.withAlpha (0.0f));
    cylinder.addColour (0.84, shade.withAlpha (0.18f));
    g.setGradientFill (cylinder);
    g.fillRect (bar);
}

void OutputStrip::paintBars (juce::Graphics& g)
{
    const auto device = tarrow::DevicePixels::of (g, this);
    const auto bottom = well.getBottom();

    for (size_t ch = 0; ch < channels.size(); ++ch)
    {
        const auto& c = channels[ch];
        const auto x = barX[ch];

        if (c.barDb > floorDb)
        {
            // Snapping the top to a device pixel keeps the edge sharp as the level moves.
            const auto top = device.snap ({ x, positionOf (c.barDb) }).y;
            const juce::Rectangle<float> bar (x, top, barWidth, bottom - top);

            // The face at full height, cut down to the level.
            g.saveState();
            juce::Path cut;
            cut.addRectangle (bar);
            // The level acts through this clip alone. The face's key can then be the size, and a
            // moving bar needs no new face.
            g.reduceClipRegion (cut);
            barFaces[ch].draw (g, this, { x, positionOf (0.0f), barWidth, bottom - positionOf (0.0f) }, sizeKey(), [&] (juce::Graphics& bg)
                               { paintBarFace (bg, x); });
            g.restoreState();

            g.setColour (juce::Colours::white.withAlpha (0.55f));
            // One device pixel high: 0.5 units at scale 2.
            g.fillRect (juce::Rectangle<float> (x, top, barWidth, 1.0f / device.scale));
        }

        if (c.holdDb > floorDb)
        {
            g.setColour (c.holdDb >= clipDb ? clipRed : juce::Colours::white.withAlpha (0.95f));
            // Centred on its level, 0.75 px to each side; it stays visible by itself after the bar
            // has sunk below the floor.
            g.fillRect (juce::Rectangle<float> (x, positionOf (c.holdDb) - 0.75f, barWidth, 1.5f));
        }
    }
}
} // namespace tarrow::basalt
