/*
 * Loads a small XML settings file into a JUCE property set and later writes the whole set back,
 * using the preset code's own reading and writing helpers. The constructor fills the values once,
 * and what it finds at the path decides whether later writes are allowed. Changes then stay in
 * memory until writeToDisk() runs, at the latest from the destructor. One function-local instance
 * serves the whole process.
 */
#include "tarrow/presets/UserSettings.h"

#include "tarrow/presets/PresetStorage.h"
#include "tarrow/presets/SafeText.h"

namespace tarrow
{
namespace
{
    const juce::String fileTag { "PROPERTIES" }, valueTag { "VALUE" }, nameAttribute { "name" }, valueAttribute { "val" };
} // namespace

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

UserSettingsFile::UserSettingsFile (const juce::File& settingsFile, const Options& settingsOptions)
    : juce::PropertiesFile (juce::File(), settingsOptions),
      location (settingsFile),
      mayWrite (! settingsOptions.doNotSave)
{
    juce::String text;
    const auto status = presetStorage::readTextFile (location, text);
    // Anything but a refused file counts as readable, so a missing one can still be created by the
    // first save.
    readable = status != SmallFileStatus::refused;

    if (status != SmallFileStatus::readable)
        return;

    const auto xml = parseUntrustedXml (text);

    // Something that is not a settings file of ours is kept as it is.
    if (xml == nullptr || ! xml->hasTagName (fileTag))
    {
        // Blank text holds nothing to lose and may be overwritten; any other text that fails the
        // check blocks writing.
        readable = text.trim().isEmpty();
        return;
    }

    // Filling the map directly, not through setValue(), leaves the needs-saving flag clear. A
    // nested element becomes one line of XML text, the reverse of what writeToDisk() does.
    for (auto* e : xml->getChildWithTagNameIterator (valueTag))
        if (const auto name = e->getStringAttribute (nameAttribute); name.isNotEmpty())
            getAllProperties().set (name, e->getFirstChildElement() != nullptr ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : e->getStringAttribute (valueAttribute));
}

UserSettingsFile::~UserSettingsFile()
{
    if (needsToBeSaved())
        writeToDisk();
}

bool UserSettingsFile::writeToDisk()
{
    // Held through the write, so a setValue() on another thread cannot change the map while it is
    // walked by index.
    const juce::ScopedLock sl (getLock());

    if (! readable || ! mayWrite || ! location.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement doc (fileTag);
    const auto& values = getAllProperties();

    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = doc.createNewChildElement (valueTag);
        e->setAttribute (nameAttribute, values.getAllKeys()[i]);

        // Text that parses as XML is stored as a child element; plain text such as "dark" goes
        // into the attribute.
        if (auto child = parseUntrustedXml (values.getAllValues()[i]))
            e->addChildElement (child.release());
        else
            e->setAttribute (valueAttribute, values.getAllValues()[i]);
    }

    const auto saved = presetStorage::writeXmlSafely (location, doc);

    // After a failed write the flag stays set, so the destructor tries again.
    if (saved)
        setNeedsToBeSaved (false);

    return saved;
}

UserSettingsFile& getUserSettings()
{
    static UserSettingsFile settings (userSettingsFile(), userSettingsOptions());
    return settings;
}
} // namespace tarrow
