#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarrow
{
/** The per-user settings file, read and written the way preset files are: only a small regular
    file is read (parsed from memory, so it can neither hang the editor nor make the parser open
    another file), and a write goes through a temporary file and a rename, following a link to
    its target. Something that stands at the path but cannot be read, or is not a settings file,
    is never replaced: the values then live in memory only.

    JUCE's own loading and timed saving are bypassed (the base object is given no file); changes
    are written by writeToDisk() and when the object is destroyed.

    Thread safety: as juce::PropertiesFile; use it from the message thread.
*/
class UserSettingsFile : public juce::PropertiesFile
{
public:
    UserSettingsFile (const juce::File& settingsFile, const Options& settingsOptions);
    ~UserSettingsFile() override;

    /** Writes every value now; false when the file could not be written or must not be. */
    bool writeToDisk();

    /** True when the file was missing, empty or read whole as a settings file. */
    bool wasReadable() const noexcept { return readable; }

private:
    const juce::File location;
    const bool mayWrite;
    bool readable = true;
};

/** The settings file shared by every plug-in instance in the process: "settings.xml" in the
    application-data folder under "Halvane Engineering". Created on first use; a missing or
    unreadable file reads as empty. Key "skin": "instrument" (default) or "dark".

    Thread safety: first use from any thread is safe (function-local static); use it from the
    message thread.
*/
UserSettingsFile& getUserSettings();

/** Where the settings file lives: application data / "Halvane Engineering" / "settings.xml". */
juce::File userSettingsFile();

/** The options the settings file is opened with. */
juce::PropertiesFile::Options userSettingsOptions();
} // namespace tarrow
