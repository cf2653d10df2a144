#pragma once

namespace host
{
/** Makes the process per-monitor DPI-aware, as a DPI-aware DAW is, so that its windows take the
    display's scale and a hosted editor is told it (the VST3 content scale). JUCE leaves a console
    program unaware, where Windows shows every window at 100 %. Call it before any window exists;
    false where the system offers no way (and on every other platform). */
bool makeProcessDpiAware();
} // namespace host
