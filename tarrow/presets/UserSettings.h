#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarrow
{
/** The per-user settings file, "settings.xml" in the application-data folder under
    "Halvane Engineering", shared by every plug-in instance in the process. Created on first use;
    a missing or unreadable file reads as empty. Key "skin": "instrument" (default) or "dark".

    Thread safety: first use from any thread is safe (function-local static); use it from the
    message thread. JUCE's PropertiesFile guards its values with its own lock.
*/
juce::PropertiesFile& getUserSettings();

/** Where the settings file lives: application data / "Halvane Engineering" / "settings.xml". */
juce::File userSettingsFile();

/** The options the settings file is opened with. */
juce::PropertiesFile::Options userSettingsOptions();
} // namespace tarrow
