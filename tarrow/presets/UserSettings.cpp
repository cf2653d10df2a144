#include "tarrow/presets/UserSettings.h"

namespace tarrow
{
juce::PropertiesFile::Options userSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "settings";
    options.filenameSuffix = ".xml";
    options.folderName = "Halvane Engineering";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File userSettingsFile()
{
    // Named explicitly: on Linux JUCE's default would be a visible folder in the home folder
    // rather than the application-data folder.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Halvane Engineering")
        .getChildFile ("settings.xml");
}

juce::PropertiesFile& getUserSettings()
{
    static juce::PropertiesFile settings (userSettingsFile(), userSettingsOptions());
    return settings;
}
} // namespace tarrow
