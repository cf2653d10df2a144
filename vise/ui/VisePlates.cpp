/*
 * Builds the compressor's control plates, binds their controls to the processor's parameters and
 * places, paints and hit-tests them. resized() works out plateRects first; the control layout,
 * painting and hit testing all read those rectangles, and onLayout passes them on to the owner.
 * The advancedOpen flag decides whether there are one or two plates and is kept in the plugin
 * state. Changes of style, external sidechain or ratio arrive through parameter watches and lead
 * to updateDependentTexts(), which adjusts the lookahead knob and the help texts.
 */
#include "vise/ui/VisePlates.h"

#include "tarrow/ui/Help.h"
#include "tarrow/ui/TextPrimitives.h"
#include "tarrow/ui/Wheel.h"
#include "vise/ParameterIds.h"
#include "vise/StateProperties.h"
#include "vise/ViseProcessor.h"
#include "vise/ViseRules.h"
#include "vise/dsp/StyleTraits.h"

#include <cmath>

namespace vise
{
namespace
{
    // The plates are designed at 1.25 times the editor's units.
    constexpr float designScale = 0.8f;
    // Scaled by 0.8, a plate is 520 by 132.8 editor units and the gap between two plates is 12.8.
    // The bottom margin below is already in editor units and is not scaled.
    constexpr float plateDesignWidth = 650.0f, plateDesignHeight = 166.0f, plateDesignGap = 16.0f;
    constexpr float plateBottomMargin = 24.0f;
    constexpr int plateSeedBase = 11, plateSeedStep = 12;
    // Feedback styles stop at this ratio: above it they act as 41:1.
    constexpr float feedbackRatioLimit = 40.0f;
    constexpr float kneeWheelStepDb = 2.0f;

    // Indexed by the style setting in updateDependentTexts(), so the order of the entries has to
    // follow the order of the styles.
    const juce::StringArray& styleHelpTexts()
    {
        static const juce::StringArray texts {
            "Style Clean: transparent VCA, peak detector, attack and release as set",
            "Style Punch: lets each hit through for the Attack time, then clamps fast; release x0.6 lets go fast",
            "Style Glue: slow RMS detector, knee at least 6 dB, release x1.4 and slower on long compression (bus glue)",
            "Style Opto: smooth leveling, knee at least 12 dB, release quick after short peaks and slow after long compression, light warmth",
            "Style Vintage: very fast feedback design (attack x0.3, never under 0.1 ms) that adds grit"
        };
        return texts;
    }

    // Looks a parameter up as the exact type an attachment needs. The cast gives null for a wrong
    // type as well as for an unknown id, and the assertion reports both in debug builds.
    template <typename Param>
    Param& parameter (ViseProcessor& processor, const char* id)
    {
        auto* p = dynamic_cast<Param*> (processor.apvts.getParameter (id));
        jassert (p != nullptr);
        return *p;
    }

    // Both states share the horizontal stroke, which alone reads as a minus; the closed state adds
    // a vertical one through the same centre (12, 12) to make a plus.
    juce::Path advancedIcon (bool open)
    {
        juce::Path icon;
        icon.startNewSubPath (5.0f, 12.0f);
        icon.lineTo (19.0f, 12.0f);
        if (! open)
        {
            icon.startNewSubPath (12.0f, 5.0f);
            icon.lineTo (12.0f, 19.0f);
        }
        return icon;
    }

    // Position and size are rounded separately, so a control keeps the same size wherever its
    // plate lands. On a plate at (0, 0), the style box at y 59.2 goes to 59 and stays 64 by 24.
    juce::Rectangle<int> roundedBounds (float x, float y, float w, float h)
    {
        return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h) };
    }
} // namespace

VisePlates::VisePlates (ViseProcessor& p)
    : processor (p),
      extScSwitch ({ "OFF", "ON" }, "External sidechain"),
      advancedKey (advancedIcon (false), "Advanced plate"),
      thresholdKnob (parameter<juce::RangedAudioParameter> (p, ids::threshold), &p.undoManager, "Thresh"),
      ratioKnob (parameter<juce::RangedAudioParameter> (p, ids::ratio), &p.undoManager, "Ratio"),
      kneeKnob (parameter<juce::RangedAudioParameter> (p, ids::knee), &p.undoManager, "Knee"),
      attackKnob (parameter<juce::RangedAudioParameter> (p, ids::attack), &p.undoManager, "Attack"),
      releaseKnob (parameter<juce::RangedAudioParameter> (p, ids::release), &p.undoManager, "Release"),
      scLowCutKnob (parameter<juce::RangedAudioParameter> (p, ids::scHighPass), &p.undoManager, "SC Low Cut"),
      linkKnob (parameter<juce::RangedAudioParameter> (p, ids::link), &p.undoManager, "Link"),
      rangeKnob (parameter<juce::RangedAudioParameter> (p, ids::range), &p.undoManager, "Range"),
      colorKnob (parameter<juce::RangedAudioParameter> (p, ids::color), &p.undoManager, "Color"),
      lookaheadKnob (parameter<juce::RangedAudioParameter> (p, ids::lookahead), &p.undoManager, "Lookahead"),
      releaseLink (releaseKnob, parameter<juce::RangedAudioParameter> (p, ids::release), parameter<juce::AudioParameterBool> (p, ids::autoRelease), ViseRules::isAutoRelease, &p.undoManager),
      // The dropdown shows the style names; the longer texts are its help line.
      styleAttachment (styleBox, parameter<juce::AudioParameterChoice> (p, ids::style), &p.undoManager, parameter<juce::AudioParameterChoice> (p, ids::style).choices),
      extScAttachment (extScSwitch, parameter<juce::RangedAudioParameter> (p, ids::externalSc), &p.undoManager),
      styleWatch (parameter<juce::RangedAudioParameter> (p, ids::style), [this] (float)
                  { updateDependentTexts(); }),
      extScWatch (parameter<juce::RangedAudioParameter> (p, ids::externalSc), [this] (float)
                  { updateDependentTexts(); }),
      ratioWatch (parameter<juce::RangedAudioParameter> (p, ids::ratio), [this] (float)
                  { updateDependentTexts(); })
{
    styleBox.finish = [this]
    { return currentFinish(); };

    for (auto* knob : { &thresholdKnob, &ratioKnob, &kneeKnob, &attackKnob, &releaseKnob, &scLowCutKnob, &linkKnob, &rangeKnob, &colorKnob, &lookaheadKnob })
        knob->finish = [this]
        { return currentFinish(); };
    extScSwitch.finish = [this]
    { return currentFinish(); };
    advancedKey.onClick = [this] (const juce::MouseEvent*)
    { setAdvancedOpen (! advancedOpen); };
    advancedKey.isLit = [this]
    { return advancedOpen; };

    setUpKnobs();
    setHelpTexts();
    styleBox.setTitle ("Style");
    extScSwitch.setTitle ("External sidechain");
    advancedKey.setTitle ("Advanced");

    // These stay visible in both states. The four advanced knobs below are added hidden, and
    // setAdvancedOpen() alone shows or hides them.
    for (juce::Component* c : { (juce::Component*) &styleBox, (juce::Component*) &advancedKey, (juce::Component*) &thresholdKnob, (juce::Component*) &ratioKnob, (juce::Component*) &kneeKnob, (juce::Component*) &attackKnob, (juce::Component*) &releaseKnob, (juce::Component*) &extScSwitch, (juce::Component*) &lookaheadKnob })
        addAndMakeVisible (c);
    for (auto* knob : { &scLowCutKnob, &linkKnob, &rangeKnob, &colorKnob })
        addChildComponent (knob);

    // The keyboard reads the main plate left to right, then the advanced plate.
    int order = 0;
    for (juce::Component* c : { (juce::Component*) &styleBox, (juce::Component*) &thresholdKnob, (juce::Component*) &ratioKnob, (juce::Component*) &kneeKnob, (juce::Component*) &attackKnob, (juce::Component*) &releaseKnob, (juce::Component*) &extScSwitch, (juce::Component*) &lookaheadKnob, (juce::Component*) &advancedKey, (juce::Component*) &scLowCutKnob, (juce::Component*) &linkKnob, (juce::Component*) &rangeKnob, (juce::Component*) &colorKnob })
        c->setExplicitFocusOrder (++order);

    // Comes after the children are added and set up because it lays them out at once. It also
    // writes the restored value back to the state, which changes nothing. The watches have not
    // reported yet, so the dependent texts need one explicit call.
    setAdvancedOpen (processor.apvts.state.getProperty (properties::scPlateOpen, false));
    updateDependentTexts();
}

VisePlates::~VisePlates() = default;

const std::vector<float>& VisePlates::ratioDetents()
{
    // Sorted upwards and shared by the wheel steps and the snap. Nothing lies between 24 and 100,
    // so one wheel step up from 24 is meant to reach 100, and a snapped ratio in that gap goes to
    // one of the two.
    static const std::vector<float> detents { 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f, 22.0f, 24.0f, 100.0f };
    return detents;
}

void VisePlates::setUpKnobs()
{
    lookaheadKnob.setValueOnly (true);
    kneeKnob.wheelStep = tarrow::wheel::linear (kneeWheelStepDb);
    ratioKnob.wheelStep = tarrow::wheel::list (ratioDetents());

    auto& ratio = ratioKnob.getParameter();
    // Distances are measured in the knob's 0 to 1 travel, not in ratio units, so the nearest
    // detent is the one nearest along the knob's range. The strict comparison keeps the lower
    // detent on a tie. The lambda refers to the parameter itself, so converting a detent follows
    // the parameter's own range.
    ratioKnob.snap = [&ratio] (float normalised, float)
    {
        auto best = normalised;
        auto bestDistance = std::numeric_limits<float>::max();
        for (auto detent : ratioDetents())
        {
            const auto position = ratio.convertTo0to1 (detent);
            if (const auto distance = std::abs (position - normalised); distance < bestDistance)
            {
                bestDistance = distance;
                best = position;
            }
        }
        return best;
    };
}

// Sets the texts that stay the same. Ratio, Lookahead and Style are left out because
// updateDependentTexts() rewrites theirs.
void VisePlates::setHelpTexts()
{
    using tarrow::setHelp;
    setHelp (thresholdKnob, "Threshold: compression starts above this level. Drag the dashed line on the screen too");
    setHelp (kneeKnob, "Knee: width of the soft transition around the threshold");
    setHelp (attackKnob, "Attack: how fast compression reacts. Slower lets transients punch through");
    setHelp (releaseKnob, "Release: how fast gain reduction recovers after the signal drops. All the way down = Auto release: about 50 ms after short peaks, up to about 1 s after long compression");
    setHelp (advancedKey, "Advanced: SC low cut, stereo link, range and colour (Ext SC and Lookahead are on the main plate). + opens, - closes");
    setHelp (scLowCutKnob, "SC Low Cut: stops bass from triggering compression (less pumping)");
    setHelp (linkKnob, "Link: 100% = same gain on both channels, 0% = independent");
    setHelp (rangeKnob, "Range: maximum gain reduction");
    setHelp (colorKnob, "Color: 2nd-harmonic warmth and grit after compression, in every style (0 = clean)");
    setHelp (extScSwitch, "Ext SC: the external sidechain drives the compressor (send a track to inputs 3/4)");
}

// The label has to match exactly, including case. An unknown one stops in debug builds and
// otherwise yields the threshold knob, so the returned reference is valid in either case.
tarrow::Knob& VisePlates::getKnob (const juce::String& label)
{
    for (auto* knob : { &thresholdKnob, &ratioKnob, &kneeKnob, &attackKnob, &releaseKnob, &scLowCutKnob, &linkKnob, &rangeKnob, &colorKnob, &lookaheadKnob })
        if (knob->getLabel() == label)
            return *knob;
    jassertfalse;
    return thresholdKnob;
}

void VisePlates::setAdvancedOpen (bool open)
{
    // The flag has to change before resized(), which reads it to decide on one or two plates. The
    // state is written with no undo manager, so opening the plate is not an undo step.
    advancedOpen = open;
    processor.apvts.state.setProperty (properties::scPlateOpen, open, nullptr);
    advancedKey.setIcon (advancedIcon (open));
    for (auto* knob : { &scLowCutKnob, &linkKnob, &rangeKnob, &colorKnob })
        knob->setVisible (open);
    // Called directly because the component's own size has not changed, so JUCE would not call it.
    // This also reaches onLayout, which tells the owner about the added or removed plate.
    resized();
    repaint();
}

void VisePlates::updateDependentTexts()
{
    const auto settings = processor.readSettings();
    const auto traits = styleTraits (settings.style);
    // Lookahead is of no use only when the style is a feedback one and the external sidechain is
    // off. With an external key, a feedback style counts like the others here.
    const auto lookaheadUseful = ! traits.feedback || settings.externalSc;

    lookaheadKnob.setEnabled (lookaheadUseful);
    tarrow::setHelp (lookaheadKnob, lookaheadUseful ? "Lookahead: reacts to peaks before they arrive (adds latency). Drag or double-click to type" : "Lookahead: no effect in Opto and Vintage (their detector listens to the output, so it would only add delay)");

    // Compares the ratio asked for with the one that takes effect. In a feedback style without
    // external sidechain, 100 becomes min(99, 40) + 1 = 41, which is below 99.95, so the help
    // mentions the limit. A ratio of 4 gives min(3, 40) + 1 = 4 and keeps the plain text. The
    // margin of 0.05 stops rounding from triggering the longer text.
    const auto asked = parameter<juce::AudioParameterFloat> (processor, ids::ratio).get();
    const auto effective = lookaheadUseful ? settings.ratio
                                           : juce::jmin (juce::jmax (settings.ratio, 1.0f) - 1.0f, feedbackRatioLimit) + 1.0f;
    tarrow::setHelp (ratioKnob, effective < asked - 0.05f ? "Ratio: how strongly level above the threshold is reduced. Opto and Vintage stop at 41:1 (feedback design): above that it acts as 41:1" : "Ratio: how strongly level above the threshold is reduced");

    const auto& styles = styleHelpTexts();
    // The index is clamped, so a style number outside the list shows the first or last text
    // instead of reading past the array.
    tarrow::setHelp (styleBox, styles[juce::jlimit (0, styles.size() - 1, settings.style)]);
}

void VisePlates::resized()
{
    const auto area = getLocalBounds();
    const auto plateWidth = juce::roundToInt (plateDesignWidth * designScale);
    const auto plateHeight = juce::roundToInt (plateDesignHeight * designScale);
    // Centres the plates and stacks them upwards from the bottom. In an area 732 by 500, left is
    // 366 - 260 = 106 and the main plate's top is 500 - 24 - 132.8 = 343.2, rounded to 343. The
    // advanced plate sits one pitch of 145.6 higher, at 197.6, rounded to 198.
    const auto left = juce::roundToInt ((float) (area.getX() + area.getWidth() / 2) - plateDesignWidth * designScale / 2.0f);
    const auto firstTop = (float) area.getBottom() - plateBottomMargin - plateDesignHeight * designScale;
    const auto pitch = (plateDesignHeight + plateDesignGap) * designScale;

    plateRects.clear();
    // Index 0 has to be the main plate: the layout below, the painting and the owner rely on that
    // order.
    for (int i = 0; i < (advancedOpen ? 2 : 1); ++i)
        plateRects.emplace_back (left, juce::roundToInt (firstTop - pitch * (float) i), plateWidth, plateHeight);

    layoutMainPlate (plateRects[0].getPosition());
    if (advancedOpen)
        layoutAdvancedPlate (plateRects[1].getPosition());

    // Runs last, when plateRects and the control bounds are complete. It is still empty during
    // construction, hence the test.
    if (onLayout)
        onLayout();
}

void VisePlates::layoutMainPlate (juce::Point<int> corner)
{
    // Offsets from the plate's corner are in editor units, already scaled; only the knob columns
    // below are computed in design units.
    const auto px = (float) corner.x, py = (float) corner.y;
    styleBox.setBounds (roundedBounds (px + 8.0f, py + 59.2f, 64.0f, 24.0f));

    const std::array<tarrow::Knob*, mainKnobCount> knobs { &thresholdKnob, &ratioKnob, &kneeKnob, &attackKnob, &releaseKnob };
    // Each column centre is found in design units, scaled, then moved left by half the knob width.
    // The first is (0.5 * 75.2 + 94) * 0.8 = 105.28, so the knob starts 73.28 from the corner; the
    // next ones follow 60.16 apart.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setBounds (roundedBounds ((((float) i + 0.5f) * 75.2f + 94.0f) * designScale + px - 32.0f,
                                            py + 27.2f - 12.0f,
                                            64.0f,
                                            106.0f));

    extScSwitch.setBounds (roundedBounds (px + 394.4f, py + 43.2f, 43.0f, 22.0f));
    lookaheadKnob.setBounds (roundedBounds (px + 390.4f, py + 91.2f, 51.0f, 18.0f));
    advancedKey.setBounds (roundedBounds (px + 473.6f, py + 52.8f, 29.0f, 29.0f));
}

void VisePlates::layoutAdvancedPlate (juce::Point<int> corner)
{
    const auto ax = (float) corner.x, ay = (float) corner.y;
    const std::array<tarrow::Knob*, advancedKnobCount> knobs { &scLowCutKnob, &linkKnob, &rangeKnob, &colorKnob };
    // Same scheme with wider columns: the first centre is (0.5 * 147.5 + 30) * 0.8 = 83, so that
    // knob starts 38 from the corner, and the step is 118. The last one ends at 482, inside the
    // 520 of the plate.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setBounds (roundedBounds ((((float) i + 0.5f) * 147.5f + 30.0f) * designScale + ax - 45.0f,
                                            ay + 27.2f - 12.0f,
                                            90.0f,
                                            106.0f));
}

// JUCE asks this before it looks at the children, so a control placed outside the plates would be
// visible but get no clicks.
bool VisePlates::hitTest (int x, int y)
{
    for (const auto& plate : plateRects)
        if (plate.contains (x, y))
            return true;
    return false;
}

void VisePlates::paint (juce::Graphics& g)
{
    // The finish goes into the drawing as a number and into the key as text, so a new finish gives
    // a new key. The main plate uses seed 11 and the advanced plate 12 + 11 = 23, which keeps the
    // two apart.
    const auto material = (int) currentFinish();
    for (size_t i = 0; i < plateRects.size() && i < plateDrawings.size(); ++i)
    {
        const auto area = plateRects[i].toFloat();
        const auto seed = plateSeedStep * (int) i + plateSeedBase;
        plateDrawings[i].draw (g, this, tarrow::basalt::plateExtent (area), "plate " + juce::String (seed) + " material " + juce::String (material), [&] (juce::Graphics& pg)
                               { tarrow::basalt::drawPlate (pg, this, area, seed, material); });
    }

    // Drawn after the plates so that the lettering lies on top of them. The advanced plate gets no
    // engraving here.
    if (! plateRects.empty())
        paintMainPlateEngraving (g, plateRects[0].getPosition().toFloat());
}

void VisePlates::paintMainPlateEngraving (juce::Graphics& g, juce::Point<float> corner) const
{
    const auto px = corner.x, py = corner.y;
    // The x values are the centres of the controls placed in layoutMainPlate(): the style box
    // starts at 8 and is 64 wide, so its label is at 40. A control moved there needs its label
    // moved here too.
    tarrow::drawEngravedLabel (g, "Style", px + 40.0f, py + 52.8f, 11.5f, 0.92f, 0.0f);
    tarrow::drawEngravedLabel (g, "Ext SC", px + 416.0f, py + 35.2f, 11.5f, 0.92f, 0.0f);
    tarrow::drawEngravedLabel (g, "Lookahead", px + 416.0f, py + 86.4f, 10.5f, 0.55f, 0.0f);
    tarrow::drawEngravedLabel (g, "Advanced", px + 488.0f, py + 41.6f, 10.0f, 0.8f, 52.8f);

    constexpr float dividerTop = 24.0f, dividerHeight = 84.8f;
    // Each divider is a dark line with a faint light one directly to its right, which together
    // read as a groove. They separate the knobs, the sidechain and lookahead column, and the
    // advanced key.
    for (auto x : { px + 377.6f, px + 456.0f })
    {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRect (x, py + dividerTop, 1.0f, dividerHeight);
        g.setColour (juce::Colour (235, 235, 242).withAlpha (0.12f));
        g.fillRect (x + 1.0f, py + dividerTop, 1.0f, dividerHeight);
    }
}
} // namespace vise
