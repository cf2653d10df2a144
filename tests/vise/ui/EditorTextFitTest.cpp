// Every text the editor can show must be whole at 75 %, 100 % and 200 % in both finishes: the
// style names in their box, the factory preset names in the header, the help lines in the footer
// and the knobs' values across their ranges. The text primitives report every text a box cut.

#include "support/EditorHarness.h"
#include "support/UiTestHelpers.h"
#include "tarrow/ui/Help.h"
#include "tarrow/ui/TextPrimitives.h"
#include "tarrow/ui/basalt/Finish.h"
#include "vise/ui/ScreenDrawing.h"
#include "vise/ui/ScreenText.h"

#include <map>

namespace
{
using tarrow::basalt::Finish;

constexpr float scales[] = { 0.75f, 1.0f, 2.0f };
// Counted as intervals: a sweep visits 41 positions, both ends included.
constexpr int valueSteps = 40;

// Collects the texts that were cut while a test paints. The observer is called during painting and
// files each text under the current label, so the label has to be set before anything is drawn.
// Each test gets a new fixture and starts with an empty collection.
struct EditorTexts : testing_support::EditorHarness
{
    EditorTexts()
    {
        editor->setSize (820, 600);
        // emplace leaves an existing entry alone, so a text cut at several scales keeps the label
        // of its first sighting.
        tarrow::setCutTextObserver ([this] (const juce::String& text)
                                    { cut.emplace (text, where); });
    }

    // The observer holds a pointer to this fixture and is installed outside it, so it must be
    // cleared before the fixture goes; a later cut text would otherwise write into a dead object.
    ~EditorTexts() override { tarrow::setCutTextObserver ({}); }

    /** Paints each component at every scale in both finishes. */
    void paintEverywhere (std::initializer_list<juce::Component*> components, const juce::String& state)
    {
        for (const auto finish : { Finish::black, Finish::purple })
        {
            processor.apvts.state.setProperty ("basaltFinish", static_cast<int> (finish), nullptr);

            for (const auto scale : scales)
            {
                where = state + ", " + (finish == Finish::black ? "black" : "purple") + " at " + juce::String (juce::roundToInt (scale * 100)) + " %";
                for (auto* c : components)
                    testing_support::paintToImage (*c, scale);
            }
        }
    }

    // Takes the normalised value, 0 to 1, and wraps the change in a gesture as a user's drag
    // would.
    void setNormalised (juce::RangedAudioParameter& p, float v)
    {
        p.beginChangeGesture();
        p.setValueNotifyingHost (v);
        p.endChangeGesture();
    }

    // Walks the component tree and keys each component by its help text. Components without help
    // are passed over but their children are still searched; where two share a text, the first
    // found stands for both.
    static void collectHelp (juce::Component& c, std::map<juce::String, juce::Component*>& found)
    {
        if (const auto text = c.getProperties()[tarrow::helpProperty].toString(); text.isNotEmpty())
            found.emplace (text, &c);
        for (auto* child : c.getChildren())
            collectHelp (*child, found);
    }

    /** Each text cut, with where it was first seen. */
    juce::String cutTexts() const
    {
        juce::StringArray lines;
        for (const auto& [text, first] : cut)
            lines.add ("\"" + text + "\" (" + first + ")");
        return lines.joinIntoString ("\n");
    }

    std::map<juce::String, juce::String> cut;
    juce::String where;
};

TEST_F (EditorTexts, EveryStyleAndPresetNameIsWhole)
{
    auto& style = *processor.apvts.getParameter ("style");
    // The parameter takes normalised values, so each step index is converted before it is set.
    for (int i = 0; i < style.getNumSteps(); ++i)
    {
        setNormalised (style, style.convertTo0to1 (static_cast<float> (i)));
        paintEverywhere ({ &editor->getPlates().getStyleBox() }, "style " + style.getCurrentValueAsText());
    }

    const auto& entries = processor.presetManager.getEntries();
    ASSERT_FALSE (entries.empty());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        processor.presetManager.loadPreset (static_cast<int> (i));
        // Brings the header up to date with the loaded preset before it is painted and labelled
        // with that name.
        header().synchronise();
        paintEverywhere ({ &header() }, "preset " + entries[i].name);
    }

    EXPECT_TRUE (cut.empty()) << cutTexts();
}

TEST_F (EditorTexts, EveryHelpLineIsWholeInTheFooter)
{
    std::map<juce::String, juce::Component*> help;
    auto& style = *processor.apvts.getParameter ("style");
    // The map gathers over all the styles, because a component's help can change with the style; a
    // single pass would find only the current one's texts.
    for (int i = 0; i < style.getNumSteps(); ++i)
    {
        setNormalised (style, style.convertTo0to1 (static_cast<float> (i)));
        collectHelp (*editor, help);
    }
    // Guards against a walk that finds little and lets the test pass without checking much.
    ASSERT_GT (help.size(), 20u);

    auto& footer = editor->getFooter();
    paintEverywhere ({ &footer }, "the standing hint");
    for (const auto& [text, component] : help)
    {
        // The text a style gave its box may have been replaced since: the footer shows it as set.
        component->getProperties().set (tarrow::helpProperty, text);
        // The footer is handed a mouse event that belongs to the component, which makes it show
        // that component's help without a real pointer.
        footer.mouseMove (testing_support::mouseEventFor (*component, {}));
        // Stops here if the footer shows another text, since the painting below would then check
        // the wrong line.
        ASSERT_EQ (footer.getHelpText(), text);
        paintEverywhere ({ &footer }, "help of " + component->getTitle());
    }

    EXPECT_TRUE (cut.empty()) << cutTexts();
}

TEST_F (EditorTexts, EveryKnobsValueIsWholeAcrossItsRange)
{
    // Opened first so that the advanced plate's knobs count as visible in the search below.
    editor->getPlates().setAdvancedOpen (true);
    std::vector<tarrow::Knob*> knobs;
    // A std::function rather than a plain lambda, because the search calls itself by name for the
    // children.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (auto* knob = dynamic_cast<tarrow::Knob*> (&c); knob != nullptr && knob->isVisible())
            knobs.push_back (knob);
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (*editor);
    ASSERT_GE (knobs.size(), 12u);

    for (auto* knob : knobs)
    {
        for (int i = 0; i <= valueSteps; ++i)
        {
            // Dividing as float gives steps of 0.025: i = 10 sets 0.25 and i = 40 sets exactly 1.
            // Each position is painted six times, at three scales in two finishes.
            setNormalised (knob->getParameter(), static_cast<float> (i) / valueSteps);
            knob->getParameter().sendValueChangedMessageToListeners (knob->getParameter().getValue());
            paintEverywhere ({ knob }, knob->getTitle() + " " + knob->getParameter().getCurrentValueAsText());
        }
    }

    EXPECT_TRUE (cut.empty()) << cutTexts();
}
// The history screen's reduction readout at its widest, in the box the screen gives it.
TEST_F (EditorTexts, TheReductionReadoutIsWholeAtItsWidest)
{
    for (const auto scale : scales)
    {
        // The image grows with the scale, 264 by 92 pixels at 200 %, while the transform lets the
        // box keep its 132 by 46 units, so the text is fitted to the same box each time.
        juce::Image image (juce::Image::ARGB, juce::roundToInt (132 * scale), juce::roundToInt (46 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        // The values run from one digit before the point to two. The box is drawn directly,
        // without paintEverywhere, so the label is set by hand.
        for (const auto db : { 0.0f, -9.9f, -24.0f, -40.0f, -60.0f, -99.9f })
        {
            where = "reduction " + juce::String (db) + " at " + juce::String (juce::roundToInt (scale * 100)) + " %";
            vise::screendraw::drawReadoutBox (g, { 0.0f, 0.0f, 132.0f, 46.0f }, "GR", vise::screentext::decibels (db), "dB");
        }
    }

    EXPECT_TRUE (cut.empty()) << cutTexts();
}
} // namespace
