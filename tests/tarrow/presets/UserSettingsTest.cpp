/*
 * Checks where the shared settings are stored, in which format, and what happens when the file at
 * that path is not a usable settings file. The first tests pin the path and options and use them
 * with JUCE's own PropertiesFile; the later ones use UserSettingsFile, which reports through
 * wasReadable() whether it accepted the file and through writeToDisk() whether it saved. Each test
 * works inside a TempHome, so that object must exist before the path is asked for.
 */
#include "tarrow/presets/UserSettings.h"
#include "tarrow/presets/OddFiles.h"
#include "tarrow/presets/TempHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace testing_presets;

TEST (UserSettings, FileLivesInTheApplicationDataFolderUnderTheCompany)
{
    TempHome home;
    EXPECT_EQ (tarrow::userSettingsFile(), home.folder.getChildFile (".config/Halvane Engineering/settings.xml"));

    const auto options = tarrow::userSettingsOptions();
    EXPECT_EQ (options.applicationName, "settings");
    EXPECT_EQ (options.filenameSuffix, ".xml");
    EXPECT_EQ (options.folderName, "Halvane Engineering");
    EXPECT_EQ (options.osxLibrarySubFolder, "Application Support");
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    // PropertiesFile saves this long after a change, or when destroyed. The tests do not wait for
    // it: they save explicitly or let the object go out of scope.
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.processLock, nullptr);
}

TEST (UserSettings, SkinIsWrittenAsXmlAndReadCaseSensitively)
{
    TempHome home;

    {
        juce::PropertiesFile settings (tarrow::userSettingsFile(), tarrow::userSettingsOptions());
        // Neither opening nor reading creates the file; the fallback comes back and the disk stays
        // untouched until a value is set and saved.
        EXPECT_EQ (settings.getValue ("skin", "instrument"), "instrument"); // no file yet
        EXPECT_FALSE (tarrow::userSettingsFile().exists());
        settings.setValue ("skin", "dark");
        EXPECT_TRUE (settings.saveIfNeeded());
    }

    // Parsed without PropertiesFile, so that the stored tag and attribute names are pinned and not
    // just a round trip.
    auto xml = juce::parseXML (tarrow::userSettingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    ASSERT_NE (xml->getChildByName ("VALUE"), nullptr);
    EXPECT_EQ (xml->getChildByName ("VALUE")->getStringAttribute ("name"), "skin");
    EXPECT_EQ (xml->getChildByName ("VALUE")->getStringAttribute ("val"), "dark");

    tarrow::userSettingsFile().replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"skin\" val=\"Dark\"/></PROPERTIES>");
    // A new object is needed to see the replaced file, as values are loaded on construction.
    // "Dark" must not be folded to "dark".
    juce::PropertiesFile reread (tarrow::userSettingsFile(), tarrow::userSettingsOptions());
    EXPECT_NE (reread.getValue ("skin", "instrument"), "dark");
}

// The shared settings object reads as preset files are read: only a small regular file, parsed
// from memory. Something else at the path is never read (no hang) and never replaced.
TEST (UserSettings, OddFilesAreNeitherReadNorReplaced)
{
    // Stays alive across the loop while each round puts its own home on top; at the end of a round
    // HOME points back at this one.
    TempHome outer;

    for (const auto& odd : oddFiles (outer))
    {
        TempHome home;
        Watchdog watchdog (watchdogSeconds);
        odd.make (tarrow::userSettingsFile());
        // Taken once the odd file is in place and compared after the inner scope has closed, so a
        // save attempted by the destructor would show up too.
        const auto before = fingerprint (tarrow::userSettingsFile());

        {
            tarrow::UserSettingsFile settings (tarrow::userSettingsFile(), tarrow::userSettingsOptions());
            EXPECT_FALSE (settings.wasReadable()) << odd.what;
            EXPECT_EQ (settings.getValue ("skin", "instrument"), "instrument") << odd.what;
            settings.setValue ("skin", "dark");
            // Saving is refused, yet the new value still reads back from memory.
            EXPECT_FALSE (settings.writeToDisk()) << odd.what;
            EXPECT_EQ (settings.getValue ("skin"), "dark") << odd.what; // for this session
        }

        EXPECT_EQ (fingerprint (tarrow::userSettingsFile()), before) << odd.what;
    }
}

TEST (UserSettings, LinksStayLinksAndForeignFilesAreKept)
{
    TempHome home;
    const auto shared = home.folder.getChildFile ("shared-settings.xml");
    ASSERT_TRUE (shared.replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"skin\" val=\"dark\"/></PROPERTIES>"));
    // The settings path becomes a link to shared, so the rest of the test can change what is read
    // by rewriting shared.
    makeLink (tarrow::userSettingsFile(), shared.getFullPathName());

    {
        tarrow::UserSettingsFile settings (tarrow::userSettingsFile(), tarrow::userSettingsOptions());
        EXPECT_TRUE (settings.wasReadable());
        EXPECT_EQ (settings.getValue ("skin"), "dark");
        settings.setValue ("skin", "instrument");
    } // written when destroyed

    // The save went through the link: the path is still a link, and the new value is in the file
    // it points to.
    EXPECT_TRUE (fingerprint (tarrow::userSettingsFile()).startsWith ("link to "));
    EXPECT_TRUE (bytesOf (shared).contains ("val=\"instrument\""));

    // Not a settings file of ours (here with entities JUCE's parser would expand): not read, kept.
    Watchdog watchdog (watchdogSeconds);
    const juce::String foreign = "<?xml version=\"1.0\"?>\n<!DOCTYPE PROPERTIES [<!ENTITY e SYSTEM \"/dev/zero\">]>\n"
                                 "<PROPERTIES><VALUE name=\"skin\" val=\"dark&e;\"/></PROPERTIES>";

    // Three kinds of refusal: a document type before an otherwise right root, well-formed XML with
    // another root tag, and text that is not XML.
    for (const auto& text : { foreign, juce::String ("<NOTES>mine</NOTES>"), juce::String ("plain words") })
    {
        ASSERT_TRUE (shared.replaceWithText (text));
        const auto before = bytesOf (shared);
        tarrow::UserSettingsFile settings (tarrow::userSettingsFile(), tarrow::userSettingsOptions());
        EXPECT_FALSE (settings.wasReadable()) << text;
        EXPECT_EQ (settings.getValue ("skin", "instrument"), "instrument") << text;
        settings.setValue ("skin", "dark");
        EXPECT_FALSE (settings.writeToDisk()) << text;
        EXPECT_EQ (bytesOf (shared), before);
    }

    // An empty file is one to fill.
    ASSERT_TRUE (shared.replaceWithText (""));
    // Unlike the three texts above, zero bytes hold nothing worth keeping, so writing is allowed.
    tarrow::UserSettingsFile settings (tarrow::userSettingsFile(), tarrow::userSettingsOptions());
    settings.setValue ("skin", "dark");
    EXPECT_TRUE (settings.writeToDisk());
}
} // namespace
