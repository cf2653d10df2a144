#include "tarrow/presets/PortableName.h"

namespace tarrow::portableName
{
namespace
{
    bool isDeviceName (const juce::String& stem)
    {
        // The part before the first dot counts, without the blanks that end it.
        const auto base = stem.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

        for (auto* device : { "CON", "PRN", "AUX", "NUL" })
            if (base == device)
                return true;

        if (base.length() != 4 || ! (base.startsWith ("COM") || base.startsWith ("LPT")))
            return false;

        // Windows counts the superscript digits one to three as port numbers too.
        const auto digit = base[3];
        return (digit >= '1' && digit <= '9') || digit == 0xb9 || digit == 0xb2 || digit == 0xb3;
    }
} // namespace

Problem check (const juce::String& stem)
{
    if (isDeviceName (stem))
        return Problem::deviceName;

    if (stem.endsWithChar ('.') || stem.endsWithChar (' '))
        return Problem::endsInDotOrSpace;

    return Problem::none;
}
} // namespace tarrow::portableName
