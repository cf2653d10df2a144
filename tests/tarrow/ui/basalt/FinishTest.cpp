#include "tarrow/ui/basalt/Finish.h"

#include <gtest/gtest.h>

using namespace tarrow::basalt;

TEST (Finish, MenuTicksTheStoredFinishAndStoresTheChoice)
{
    juce::ValueTree state ("TARROW_STATE");
    int changes = 0;

    juce::PopupMenu menu;
    addFinishMenu (menu, state, [&]
                   { ++changes; });
    ASSERT_EQ (menu.getNumItems(), 1);

    juce::PopupMenu::MenuItemIterator top (menu);
    ASSERT_TRUE (top.next());
    EXPECT_EQ (top.getItem().text, "Colour");
    auto* sub = top.getItem().subMenu.get();
    ASSERT_NE (sub, nullptr);

    juce::PopupMenu::MenuItemIterator it (*sub);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Purple");
    EXPECT_FALSE (it.getItem().isTicked);
    auto purple = it.getItem().action;
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Black");
    EXPECT_TRUE (it.getItem().isTicked);

    purple();
    EXPECT_TRUE ((bool) state.getProperty ("basaltFinish"));
    EXPECT_EQ (changes, 1);
}

TEST (Finish, MaterialsAndProviders)
{
    EXPECT_EQ (plateMaterial (0)[0], juce::Colour (24, 24, 27));
    EXPECT_EQ (plateMaterial (1)[13].getARGB(), 0xFF141127u);
    EXPECT_EQ (&materialFor (Finish::black), &plateMaterial (0));
    EXPECT_EQ (finishOf ({}), Finish::purple);
    EXPECT_EQ (finishOf ([]
                         { return Finish::black; }),
               Finish::black);
}
