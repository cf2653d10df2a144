#include "vise/ui/ScreenFrame.h"

#include <gtest/gtest.h>

using vise::ScreenFrame;
using vise::ScreenGeometry;

namespace
{
juce::Rectangle<int> boundsOf (const juce::RectangleList<int>& list) { return list.getBounds(); }
} // namespace

// What an update reports decides what the window gets: an area left out would leave an old
// picture on screen, the whole screen for a change of a few rows costs the paint path.
TEST (ScreenFrame, ReportsTheWholeScreenOnlyWhenThePictureIsMadeAnew)
{
    ScreenFrame frame;
    vise::ScreenHistory history;
    const ScreenGeometry geo { 640.0f, 462.0f, 12.0f };
    const juce::Rectangle<int> whole (640, 462);
    const auto update = [&] (const ScreenGeometry& g, float scale)
    { return boundsOf (frame.update (history, g, scale, g.w == geo.w ? whole : juce::Rectangle<int> ((int) g.w, (int) g.h))); };

    EXPECT_EQ (update (geo, 0.0f), whole) << "no scale yet: the next paint draws everything";
    EXPECT_EQ (frame.getBackgroundRenders(), 0);
    EXPECT_EQ (update (geo, 1.0f), whole) << "a first background";
    EXPECT_TRUE (update (geo, 0.0f).isEmpty()) << "nothing moved";

    for (int i = 0; i < 30; ++i)
        history.append ({ -6.0f, -9.0f, -3.0f });
    history.advance (0.25);
    frame.historyMoved();
    const auto changed = update (geo, 0.0f);
    EXPECT_FALSE (changed.isEmpty());
    EXPECT_NE (changed, whole) << "only the traces' rows and columns";
    EXPECT_TRUE (whole.contains (changed));

    EXPECT_EQ (update (geo, 2.0f), whole) << "a new device scale";
    EXPECT_EQ (update ({ 640.0f, 462.0f, 24.0f }, 0.0f), whole) << "a new range, at the scale last drawn";
    EXPECT_EQ (frame.getBackgroundRenders(), 3);
}
