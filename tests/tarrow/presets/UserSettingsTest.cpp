#include "tarrow/presets/UserSettings.h"
#include "tarrow/presets/TempHome.h"

#include <gtest/gtest.h>

namespace
{
using testing_presets::TempHome;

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
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.processLock, nullptr);
}

TEST (UserSettings, SkinIsWrittenAsXmlAndReadCaseSensitively)
{
    TempHome home;

    {
        juce::PropertiesFile settings (tarrow::userSettingsFile(), tarrow::userSettingsOptions());
        EXPECT_EQ (settings.getValue ("skin", "instrument"), "instrument"); // no file yet
        EXPECT_FALSE (tarrow::userSettingsFile().exists());
        settings.setValue ("skin", "dark");
        EXPECT_TRUE (settings.saveIfNeeded());
    }

    auto xml = juce::parseXML (tarrow::userSettingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    ASSERT_NE (xml->getChildByName ("VALUE"), nullptr);
    EXPECT_EQ (xml->getChildByName ("VALUE")->getStringAttribute ("name"), "skin");
    EXPECT_EQ (xml->getChildByName ("VALUE")->getStringAttribute ("val"), "dark");

    tarrow::userSettingsFile().replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"skin\" val=\"Dark\"/></PROPERTIES>");
    juce::PropertiesFile reread (tarrow::userSettingsFile(), tarrow::userSettingsOptions());
    EXPECT_NE (reread.getValue ("skin", "instrument"), "dark");
}
} // namespace
