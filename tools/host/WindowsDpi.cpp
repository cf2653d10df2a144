#include "WindowsDpi.h"

#include <juce_events/juce_events.h>

namespace host
{
bool makeProcessDpiAware()
{
#if JUCE_WINDOWS
    // JUCE makes a process per-monitor DPI-aware, and scales its windows and a hosted view by the
    // display, only for an application of its own: the host tool says it is one. The factory is
    // never called (the tool has its own main).
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return nullptr; };
    return true;
#else
    return false;
#endif
}
} // namespace host
