#include "tarrow/presets/TempHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Nothing under test reads or writes the real user's folders (presets, settings, trash);
    // programs the tests start inherit this too.
    testing_presets::TempHome home;

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
