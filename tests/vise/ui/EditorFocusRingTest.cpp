// Every control the keyboard reaches shows a focus ring that can be seen at a glance in both
// finishes, and Tab skips controls that cannot act (the header's undo and redo before any edit
// were reached, drawn as four faint corners: the ring lay outside their bounds).

#include "support/EditorHarness.h"
#include "support/UiTestHelpers.h"
#include "tarrow/ui/IconButton.h"
#include "tarrow/ui/basalt/Finish.h"

namespace
{
using tarrow::basalt::Finish;

// A ring pixel changes its brightness by at least this much...
constexpr float strongChange = 0.3f;
// ...along at least half the control's outline, or this many pixels for a knob's round ring.
constexpr int ringPixelsEnough = 100;

struct EditorFocus : testing_support::EditorHarness
{
    EditorFocus()
    {
        editor->setSize (820, 600);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    /** The controls Tab walks, from the first. */
    std::vector<juce::Component*> walk()
    {
        std::vector<juce::Component*> walked;
        auto* peer = editor->getPeer();
        if (peer == nullptr || ! peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey)))
            return walked;

        for (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && walked.size() < 80;)
        {
            walked.push_back (focused);
            focused->moveKeyboardFocusToSibling (true);
            focused = juce::Component::getCurrentlyFocusedComponent();
            if (focused == walked.front())
                break;
        }

        return walked;
    }

    static int strongPixels (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += std::abs (a.getPixelAt (x, y).getPerceivedBrightness() - b.getPixelAt (x, y).getPerceivedBrightness()) >= strongChange ? 1 : 0;
        return count;
    }
};

TEST_F (EditorFocus, EveryFocusedControlShowsAClearRingInBothFinishes)
{
    for (const auto finish : { Finish::black, Finish::purple })
    {
        processor.apvts.state.setProperty ("basaltFinish", static_cast<int> (finish), nullptr);
        const auto controls = walk();
        ASSERT_GT (controls.size(), 20u);

        for (auto* c : controls)
        {
            c->grabKeyboardFocus();
            ASSERT_TRUE (c->hasKeyboardFocus (false)) << c->getTitle().toStdString();
            const auto focused = testing_support::paintToImage (*c);
            c->giveAwayKeyboardFocus();
            const auto unfocused = testing_support::paintToImage (*c);

            const auto outline = c->getWidth() + c->getHeight();
            EXPECT_GE (strongPixels (focused, unfocused), std::min (outline, ringPixelsEnough))
                << c->getTitle() << (finish == Finish::black ? " (black)" : " (purple)");
        }
    }
}

TEST_F (EditorFocus, TabSkipsControlsThatCannotAct)
{
    const auto titles = [&]
    {
        juce::StringArray walked;
        for (auto* c : walk())
        {
            EXPECT_TRUE (c->isEnabled()) << c->getTitle();
            if (auto* button = dynamic_cast<tarrow::IconButton*> (c))
            {
                EXPECT_TRUE (button->isActive()) << c->getTitle();
            }
            walked.add (c->getTitle());
        }
        return walked;
    };

    const auto fresh = titles();
    EXPECT_FALSE (fresh.contains ("Undo")) << fresh.joinIntoString (" | ");
    EXPECT_FALSE (fresh.contains ("Redo")) << fresh.joinIntoString (" | ");

    auto& threshold = *processor.apvts.getParameter ("threshold");
    threshold.beginChangeGesture();
    threshold.setValueNotifyingHost (0.3f);
    threshold.endChangeGesture();
    header().synchronise();
    const auto edited = titles();
    EXPECT_TRUE (edited.contains ("Undo")) << edited.joinIntoString (" | ");
    EXPECT_FALSE (edited.contains ("Redo")) << edited.joinIntoString (" | ");
}
} // namespace
