/*
 * Checks the finish menu and the lookups that turn a finish into plate colours. The menu reads its
 * tick from the state tree and its actions write the choice back there, so the tests rebuild the
 * menu after a choice to see the new tick.
 */
#include "tarrow/ui/basalt/Finish.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarrow::basalt;

// A new instance (no finish stored) shows purple plates, so the menu ticks Purple; a choice is
// stored and ticked the next time.
TEST (Finish, MenuTicksTheStoredFinishAndStoresTheChoice)
{
    juce::ValueTree state ("TARROW_STATE");
    int changes = 0;

    const auto items = [&]
    {
        juce::PopupMenu menu;
        addFinishMenu (menu, state, [&]
                       { ++changes; });
        juce::PopupMenu::MenuItemIterator top (menu);
        EXPECT_TRUE (top.next());
        EXPECT_EQ (top.getItem().text, "Colour");
        // Items are copied out because the menu dies when the lambda returns; their actions are
        // run later from the copies.
        std::vector<juce::PopupMenu::Item> result;
        juce::PopupMenu::MenuItemIterator it (*top.getItem().subMenu);
        while (it.next())
            result.push_back (it.getItem());
        return result;
    };

    auto fresh = items();
    ASSERT_EQ (fresh.size(), 2u);
    EXPECT_EQ (fresh[0].text, "Purple");
    EXPECT_TRUE (fresh[0].isTicked) << "nothing stored reads as purple, as the plates do";
    EXPECT_EQ (fresh[1].text, "Black");
    EXPECT_FALSE (fresh[1].isTicked);

    fresh[1].action();
    // The fallback is true, so reading false proves that Black was really stored.
    EXPECT_FALSE ((bool) state.getProperty ("basaltFinish", true));
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (items()[1].isTicked);

    items()[0].action();
    EXPECT_TRUE ((bool) state.getProperty ("basaltFinish"));
    EXPECT_TRUE (items()[0].isTicked);
}

TEST (Finish, MaterialsAndProviders)
{
    EXPECT_EQ (plateMaterial (0)[0], juce::Colour (24, 24, 27));
    EXPECT_EQ (plateMaterial (1)[13].getARGB(), 0xFF141127u);
    // Comparing addresses shows that the lookup refers to the shared table and makes no copy.
    EXPECT_EQ (&materialFor (Finish::black), &plateMaterial (0));
    // An empty provider counts as purple, matching a state with nothing stored.
    EXPECT_EQ (finishOf ({}), Finish::purple);
    EXPECT_EQ (finishOf ([]
                         { return Finish::black; }),
               Finish::black);
}
