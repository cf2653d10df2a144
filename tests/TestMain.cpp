#include "tarrow/presets/TempHome.h"
#include "tarrow/presets/UserSettings.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if JUCE_LINUX
#include <dlfcn.h>

namespace
{
// A bare X server (Xvfb, no window manager) lacks atoms that JUCE sets on new windows, and Xlib's
// default handler ends the process on the resulting protocol error. JUCE's own applications ignore
// such errors; a test program is no JUCE application, so it installs the same handler itself.
void ignoreXProtocolErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*)
                 { return 0; });
}
} // namespace
#endif

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Nothing under test reads or writes the real user's folders (presets, settings, trash);
    // programs the tests start inherit this too.
    testing_presets::TempHome home;

#if JUCE_LINUX
    ignoreXProtocolErrors();
#endif
    juce::ScopedJuceInitialiser_GUI juce;
    const auto result = RUN_ALL_TESTS();

    // The shared settings would write what they still hold when the process ends, into the
    // temporary home they were first used in, which is gone by then: writing would recreate it.
    tarrow::getUserSettings().setNeedsToBeSaved (false);

    return result;
}
