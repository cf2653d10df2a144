/*
 * Shows the scrolling level and gain reduction history and lets the user move the threshold on it.
 * Meter records go from the processor's feed into the history, which advanceFrame() moves on and
 * redraws; wakeCheck() takes in records without running a full frame. Repaints are cut down to
 * what changed and is not covered by a plate. Threshold edits by drag, wheel or double-click go
 * out through the parameter attachment and come back through thresholdChanged(), which sets the
 * value that is drawn.
 */
#include "vise/ui/ViseScreen.h"

#include "tarrow/ui/Help.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/Wheel.h"
#include "vise/ParameterIds.h"
#include "vise/StateProperties.h"
#include "vise/ViseProcessor.h"
#include "vise/ui/ScreenDrawing.h"
#include "vise/ui/ScreenText.h"

#include <algorithm>
#include <limits>

namespace vise
{
namespace
{
    constexpr float thresholdLabelSize = 13.0f;
    constexpr int thresholdLabelWeight = 3;
    const juce::Identifier grRangeProperty { properties::grRange };

    constexpr double readoutInterval = 0.25; // s between readout refreshes
    constexpr int readoutSpan = 180; // records behind the playhead (1.5 s)
    constexpr int hoverHalfSpan = 60; // records either side (about a second in all)
    constexpr float fineDrag = 0.15f;
    constexpr float wheelStepDb = 1.0f;

    juce::Rectangle<float> readoutArea (const ScreenGeometry& geo) { return { geo.w - 180.0f, 132.0f, 132.0f, 46.0f }; }
    const juce::Rectangle<int> hoverTextArea { 52, 114, 380, 16 };

    // Guards both the stored state and setGrRange() against other ranges. Exact comparison is fine
    // because these whole numbers are the same in float and double.
    bool isRangeChoice (double v) { return v == 6.0 || v == 12.0 || v == 24.0 || v == 48.0; }

    juce::RangedAudioParameter& findThreshold (ViseProcessor& p)
    {
        auto* param = p.apvts.getParameter (ids::threshold);
        jassert (param != nullptr);
        return *param;
    }
} // namespace

const juce::String ViseScreen::historyHelp =
    "History: input grey, output pearl, gain reduction from the top. Hover to read it. Drag the dashed threshold line";
const juce::String ViseScreen::thresholdHelp =
    "Threshold: drag the line or its bead, wheel anywhere on the screen = 1 dB, Shift = fine, double-click = default";

ViseScreen::ViseScreen (ViseProcessor& p)
    : processor (p),
      thresholdParam (findThreshold (p)),
      thresholdAttachment (
          thresholdParam,
          [this] (float v)
          { thresholdChanged (v); },
          nullptr),
      frameClock (
          *this,
          [this] (float dt)
          { return advanceFrame (dt); },
          [this]
          { return wakeCheck(); })
{
    // Tells JUCE that paint() covers the whole area, so nothing behind the screen is drawn first.
    setOpaque (true);

    // A missing property gives the default range, and a stored value that is not one of the
    // choices leaves the member as it was initialised.
    if (const auto stored = (double) processor.apvts.state.getProperty (grRangeProperty, defaultRangeDb); isRangeChoice (stored))
        grRangeDb = (float) stored;

    rangeSwitch.getter = [this]
    { return grRangeDb; };
    rangeSwitch.setter = [this] (float rangeDb)
    { setGrRange (rangeDb); };
    addAndMakeVisible (rangeSwitch);
    // What the audio left while no screen was open is the past: shown, it would scroll by before
    // the present and hold the readout for a while.
    processor.getMeterFeed().read ([] (const MeterRecord&) {});

    frameClock.setMinimumInterval (tarrow::FrameClock::meterFrameInterval);
    frameClock.start();
    // Fetches the current threshold through thresholdChanged(); without it the line would stay at
    // its initial value until the parameter next changed.
    thresholdAttachment.sendInitialUpdate();
    updateHelp();
}

ViseScreen::~ViseScreen()
{
    // If the editor closes in the middle of a drag, no mouseUp arrives, and the host would be left
    // with an open gesture.
    if (dragging)
        thresholdAttachment.endGesture();
}

ScreenGeometry ViseScreen::geometry() const noexcept
{
    // Built afresh on each call, so the size and the reduction range are current and there is no
    // cache to invalidate.
    return { (float) getWidth(), (float) getHeight(), grRangeDb };
}

//==============================================================================
bool ViseScreen::advanceFrame (double dt)
{
    // New records go in before the history advances, so this frame can already move over them.
    const auto arrived = drainFeed();
    const auto moved = history.advance (dt);
    unreadRecords = unreadRecords || arrived > 0 || moved; // the readout follows the playhead

    grClock += dt;
    // The clock restarts at zero instead of keeping the remainder, so a long pause leads to one
    // refresh and not to several in a row.
    if (grClock >= readoutInterval)
    {
        grClock = 0.0;
        refreshGrText();
    }

    // A negative hoverX means that the pointer is not reading the history.
    if (hoverX >= 0.0f)
    {
        hoverClock += dt;
        if (hoverClock >= readoutInterval)
        {
            hoverClock = 0.0;
            refreshHoverText();
        }
    }

    // A history that looks the same everywhere scrolls without changing a pixel.
    const auto steady = history.isSteady();
    // The first frame after the history turns steady is still drawn, because shownSteady is false
    // until then. Later steady frames are skipped until something different arrives.
    const auto scrolled = (arrived > 0 || moved) && ! (steady && shownSteady);
    if (scrolled)
    {
        shownSteady = steady;
        // The traces are drawn here rather than in paint, so that only what they changed is
        // repainted, at the scale the last paint drew them.
        frame.historyMoved();
        for (const auto& r : frame.update (history, geometry(), 0.0f, getLocalBounds()))
            repaintUncovered (r);
    }

    // The line, its bead and its label move during a drag, so the whole uncovered area is
    // repainted.
    if (dragging)
        repaintUncovered (getLocalBounds());

    // True while there is something left to show. unreadRecords is cleared only by
    // refreshGrText(), so frames go on after the last record until the readout has included it.
    return scrolled || dragging || unreadRecords || hoverX >= 0.0f;
}

int ViseScreen::drainFeed()
{
    return processor.getMeterFeed().read ([this] (const MeterRecord& r)
                                          { history.append (r); });
}

bool ViseScreen::wakeCheck()
{
    if (processor.getMeterFeed().getNumReady() == 0)
        return false;

    // Takes the records in even if no redraw is needed, then catches the history up with them. A
    // steady history whose steady picture is already on the screen gives false.
    drainFeed();
    history.catchUp();
    unreadRecords = true;
    return ! (history.isSteady() && shownSteady);
}

void ViseScreen::refreshGrText()
{
    // The test for empty text lets the first refresh through even when no records have come in.
    if (! unreadRecords && grText.isNotEmpty())
        return;

    unreadRecords = false;
    const auto text = screentext::decibels (history.deepestReduction (readoutSpan));
    if (text == grText)
        return;

    grText = text;
    repaintUncovered (readoutArea (geometry()).getSmallestIntegerContainer().expanded (1));
}

void ViseScreen::refreshHoverText()
{
    const auto geo = geometry();
    // Counts history points back from the right edge of the plot: at a spacing of 2 px, a pointer
    // 30 px left of the edge gives 15. The history's lag is then added, since the drawn edge may
    // trail the newest record, and the text covers 60 records either side of the result.
    const auto b = juce::jlimit (0.0f, (float) ScreenHistory::historyPoints, (geo.plotRight() - hoverX) / geo.spacing());
    const auto centre = (int) std::round (history.lag() + b);
    setHoverText (screentext::hover (history.spanExtremes (centre, hoverHalfSpan)));
}

void ViseScreen::setHoverText (const juce::String& text)
{
    if (text == hoverText)
        return;

    hoverText = text;
    // The text area has a fixed size and can reach past a narrow screen, hence the intersection.
    repaintUncovered (hoverTextArea.getIntersection (getLocalBounds()));
}

void ViseScreen::repaintUncovered (juce::Rectangle<int> r)
{
    // Invalidating an area under a plate would make JUCE paint the plate again as well, on every
    // frame of a moving trace.
    for (const auto& piece : uncoveredPieces (r, plateAreas))
        invalidate (piece);
}

void ViseScreen::thresholdChanged (float db)
{
    thresholdDb = db;
    repaintUncovered (getLocalBounds());
}

void ViseScreen::setGrRange (float rangeDb)
{
    // Other values are dropped before they reach the member or the stored state.
    if (! isRangeChoice (rangeDb))
        return;

    grRangeDb = rangeDb;
    processor.apvts.state.setProperty (grRangeProperty, rangeDb, nullptr);
    rangeSwitch.repaint();
    // A new range changes the scale of the picture, so everything is repainted. The state is
    // written without an undo manager, so this is not an undo step.
    repaint();
}

void ViseScreen::updateHelp()
{
    // A drag counts as well, so the threshold help stays when the pointer leaves the line while
    // the button is down.
    const auto& text = hoverOnThreshold || dragging ? thresholdHelp : historyHelp;
    tarrow::setHelp (*this, text);
    setDescription (text);
}

//==============================================================================
void ViseScreen::resized()
{
    rangeSwitch.setBounds (3, 40, 38, 22);

    // Levels whose trace lies at the bottom edge or below all look alike.
    const auto geo = geometry();
    // Solves for the level whose y equals the screen height. If 0 dB lay at 50 px, the height were
    // 450 and the scale 5 px per dB, the floor would be (50 - 450) / 5 = -80 dB. Without a
    // positive scale there is nothing to divide by, and the lowest float means no floor.
    history.setLevelFloor (geo.pixelsPerDb() > 0.0f ? (ScreenGeometry::zeroDbY - geo.h) / geo.pixelsPerDb() : std::numeric_limits<float>::lowest());
}

void ViseScreen::mouseMove (const juce::MouseEvent& e)
{
    const auto geo = geometry();
    const auto p = e.position;

    if (const auto on = geo.hitsThreshold (p, thresholdDb); on != hoverOnThreshold)
    {
        hoverOnThreshold = on;
        setMouseCursor (on ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
        updateHelp();
        repaintUncovered (getLocalBounds());
    }

    // The threshold line takes precedence: on it the pointer offers a drag, not a reading.
    const auto inPlot = ! hoverOnThreshold && p.x >= ScreenGeometry::plotLeft && p.x <= geo.plotRight() && p.y > ScreenGeometry::laneTop;
    const auto x = inPlot ? p.x : -1.0f;

    // Reacts on entering or leaving the plot, or once the pointer is at least 1 px from the last
    // accepted position, so slow moves still add up.
    if ((x < 0.0f) != (hoverX < 0.0f) || std::abs (x - hoverX) >= 1.0f)
    {
        hoverX = x;
        // A full clock makes the next frame refresh the text at once instead of after a quarter of
        // a second. The frame clock may be idle, so it is started too.
        hoverClock = readoutInterval;
        frameClock.start();

        if (hoverX < 0.0f)
            setHoverText ({});
    }
}

void ViseScreen::mouseExit (const juce::MouseEvent&)
{
    hoverOnThreshold = false;
    hoverX = -1.0f;
    hoverText.clear();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    updateHelp();
    repaintUncovered (getLocalBounds());
}

void ViseScreen::mouseDown (const juce::MouseEvent& e)
{
    // A press away from the line leaves dragging false, and mouseDrag() and mouseUp() then do
    // nothing.
    if (! geometry().hitsThreshold (e.position, thresholdDb))
        return;

    dragging = true;
    hoverX = -1.0f;
    hoverText.clear();
    dragLastY = e.position.y;
    dragValue = thresholdDb;
    thresholdAttachment.beginGesture();
    frameClock.start();
    updateHelp();
}

void ViseScreen::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto factor = e.mods.isShiftDown() ? fineDrag : 1.0f;
    const auto range = thresholdParam.getNormalisableRange();
    // Works from the last position, not from the start, so pressing Shift mid-drag changes the
    // speed without a jump. At 5 px per dB, 10 px upwards adds 2 dB, or 0.3 dB with Shift.
    // Clipping the running value means that turning back after overshooting a limit takes effect
    // at once.
    dragValue = range.getRange().clipValue (dragValue - (e.position.y - dragLastY) / geometry().pixelsPerDb() * factor);
    dragLastY = e.position.y;
    thresholdAttachment.setValueAsPartOfGesture (dragValue);
}

void ViseScreen::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    thresholdAttachment.endGesture();
    dragging = false;
    updateHelp();
}

void ViseScreen::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The default is stored as 0 to 1, while the attachment expects the value in dB.
    if (geometry().hitsThreshold (e.position, thresholdDb))
        thresholdAttachment.setValueAsCompleteGesture (thresholdParam.convertFrom0to1 (thresholdParam.getDefaultValue()));
}

void ViseScreen::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    const auto step = tarrow::wheel::linear (wheelStepDb);
    const auto limits = thresholdParam.getNormalisableRange().getRange();
    const auto fine = e.mods.isShiftDown();
    const auto value = wheelNotches.turn (details, thresholdDb, [&] (float v, int direction)
                                          { return limits.clipValue (step (v, direction, fine)); });

    // At either limit the clipped value equals the current one, and no empty gesture is sent to
    // the host.
    if (value != thresholdDb)
        thresholdAttachment.setValueAsCompleteGesture (value);
}

//==============================================================================
void ViseScreen::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    // The traces are brought up to date at the real pixel scale before they are drawn; threshold,
    // readout and hover text then go on top in that order.
    frame.update (history, geo, g.getInternalContext().getPhysicalPixelScaleFactor(), g.getClipBounds());
    frame.draw (g, geo);

    paintThreshold (g, geo);

    paintReadout (g, geo);

    if (hoverText.isNotEmpty())
        screendraw::drawScreenText (g, hoverText, hoverTextArea.toFloat(), 0.7f, 12.0f, 2);
}

void ViseScreen::paintThreshold (juce::Graphics& g, const ScreenGeometry& geo)
{
    const auto lit = hoverOnThreshold || dragging;
    const auto y = geo.thresholdY (thresholdDb);
    // Lists what the three drawings depend on: value, highlight, screen size and skin. Anything
    // new that alters their look has to be added here.
    const auto key = juce::String (thresholdDb, 6) + (lit ? " lit " : " ") + juce::String (geo.w) + "x" + juce::String (geo.h) + " skin " + juce::String ((int) tarrow::currentPalette().skin);

    // Three small drawings rather than one across the screen: less to copy each frame.
    const auto bead = geo.beadCentre (thresholdDb);
    // The area is 2 px larger than the line at each end, so the dashes are not cut off.
    thresholdLine.draw (g, this, { 38.0f, y - 2.0f, geo.w - 60.0f, 4.0f }, key, [&] (juce::Graphics& ig)
                        { screendraw::drawDashedLine (ig, { 40.0f, y, geo.w - 24.0f, y }, lit ? 0.9f : 0.65f); });
    thresholdBead.draw (g, this, juce::Rectangle<float> (24.0f, 24.0f).withCentre (bead), key, [&] (juce::Graphics& ig)
                        { screendraw::drawBead (ig, bead, 7.0f, lit); });
    const auto label = thresholdLabel();
    // The label can move when the plates change while the threshold stays the same, so its box is
    // part of the key as well.
    thresholdLabelDrawing.draw (g, this, label.box.expanded (2.0f), key + " at " + label.box.toString(), [&] (juce::Graphics& ig)
                                { screendraw::drawScreenText (ig, label.text, label.box, lit ? 0.95f : 0.75f, thresholdLabelSize, thresholdLabelWeight); });
}

ViseScreen::ThresholdLabel ViseScreen::thresholdLabel() const
{
    const auto geo = geometry();
    const auto y = geo.thresholdY (thresholdDb);
    const auto font = screendraw::screenFont (thresholdLabelSize, thresholdLabelWeight);
    const ThresholdLabel usual { { 54.0f, y - 24.0f, 240.0f, 18.0f }, screentext::threshold (thresholdDb) };
    const auto clear = [this] (juce::Rectangle<float> r)
    {
        return std::none_of (plateAreas.begin(), plateAreas.end(), [r] (const juce::Rectangle<int>& plate)
                             { return plate.toFloat().intersects (r); });
    };

    // Candidate left edges: the usual one first, then 8 px to the right of each plate.
    std::vector<float> starts { usual.box.getX() };

    for (const auto& plate : plateAreas)
        starts.push_back ((float) plate.getRight() + 8.0f);

    constexpr float textRoom = 8.0f, gapBelow = 6.0f;
    const auto lineEnd = geo.w - 24.0f;

    // The loop order is the order of preference: full text before the short one, then the usual x
    // before those beside plates, then above the line before below it. With the line at y 200, the
    // tops tried are 176 and 206. A box must end before the line does, stay within the screen's
    // height and touch no plate.
    for (const auto& text : { usual.text, screentext::decibels (thresholdDb) + " dB" })
        for (const auto x : starts)
            for (const auto top : { usual.box.getY(), y + gapBelow })
                if (const juce::Rectangle<float> box (x, top, font.getStringWidthFloat (text) + textRoom, usual.box.getHeight());
                    box.getRight() <= lineEnd && box.getY() >= 0.0f && box.getBottom() <= geo.h && clear (box))
                    return { text == usual.text && x == usual.box.getX() && top == usual.box.getY() ? usual.box : box, text };

    // Nothing fits: the label goes to its usual place even if a plate covers it.
    return usual;
}

void ViseScreen::paintReadout (juce::Graphics& g, const ScreenGeometry& geo)
{
    // Before the first refresh there is no text yet, and the box shows 0.0 instead of staying
    // blank.
    const auto value = grText.isEmpty() ? juce::String ("0.0") : grText;
    const auto box = readoutArea (geo);
    const auto key = value + " skin " + juce::String ((int) tarrow::currentPalette().skin);

    readoutDrawing.draw (g, this, box, key, [&] (juce::Graphics& ig)
                         { screendraw::drawReadoutBox (ig, box, "GR", value, "dB"); });
}
} // namespace vise
