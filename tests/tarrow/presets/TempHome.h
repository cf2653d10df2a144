/*
 * Gives a test its own home folder by changing the environment of the whole process, and puts the
 * old values back at the end. Instances may nest if the inner one is destroyed first, since each
 * restores what it found.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace testing_presets
{
/** Points HOME at a fresh temporary folder (and clears XDG_DATA_HOME) while it lives, so the
    documents, settings and trash folders all land there. */
class TempHome
{
public:
    TempHome()
        : folder (juce::File::createTempFile ("corvel-home"))
    {
        // createTempFile only picks an unused name, so the folder must be made here.
        folder.createDirectory();
        remember ("HOME", oldHome, hadHome);
        remember ("XDG_DATA_HOME", oldDataHome, hadDataHome);
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_DATA_HOME");
    }

    ~TempHome()
    {
        restore ("HOME", oldHome, hadHome);
        restore ("XDG_DATA_HOME", oldDataHome, hadDataHome);
        folder.deleteRecursively();
    }

    juce::File productFolder() const { return folder.getChildFile ("Documents/Halvane Engineering/Vise"); }
    juce::File presetsFolder() const { return productFolder().getChildFile ("Presets"); }

    juce::File folder;

private:
    // Copies the value, because a later setenv may invalidate getenv's pointer. The flag keeps an
    // unset variable apart from an empty one, so restore() can unset it again.
    static void remember (const char* name, juce::String& value, bool& had)
    {
        const auto* v = std::getenv (name);
        had = v != nullptr;
        value = had ? juce::String (juce::CharPointer_UTF8 (v)) : juce::String();
    }

    static void restore (const char* name, const juce::String& value, bool had)
    {
        if (had)
            setenv (name, value.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    juce::String oldHome, oldDataHome;
    bool hadHome = false, hadDataHome = false;

    JUCE_DECLARE_NON_COPYABLE (TempHome)
};
} // namespace testing_presets
