#include "WindowsDpi.h"

#include <juce_core/juce_core.h>

namespace host
{
bool makeProcessDpiAware()
{
#if JUCE_WINDOWS
    // Looked up at run time: the newest call first, then the oldest (system-wide awareness).
    static juce::DynamicLibrary user32;
    if (user32.getNativeHandle() == nullptr && ! user32.open ("user32.dll"))
        return false;

    using SetContext = int (__stdcall*) (void*);
    constexpr auto perMonitorAwareV2 = (juce::pointer_sized_int) -4; // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (auto setContext = (SetContext) user32.getFunction ("SetProcessDpiAwarenessContext"))
        if (setContext ((void*) perMonitorAwareV2) != 0)
            return true;

    using SetAware = int (__stdcall*)();
    if (auto setAware = (SetAware) user32.getFunction ("SetProcessDPIAware"))
        return setAware() != 0;
#endif
    return false;
}
} // namespace host
