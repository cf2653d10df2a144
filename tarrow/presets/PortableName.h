#pragma once

#include <juce_core/juce_core.h>

namespace tarrow
{
/** Whether a file name's stem can be saved on Windows as well, so that a presets folder copied
    between systems keeps every preset. Windows takes the device names (CON, PRN, AUX, NUL,
    COM1-9, LPT1-9, with any extension, in any case, also with blanks before the extension) for
    the devices, and drops a name's trailing dots and blanks.

    Thread safety: stateless.
*/
namespace portableName
{
    enum class Problem
    {
        none,
        deviceName, // the device, not a file, would be opened
        endsInDotOrSpace // Windows would store another name
    };

    Problem check (const juce::String& stem);
} // namespace portableName
} // namespace tarrow
