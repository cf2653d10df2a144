/*
 * Fills the preset folders of a temporary home with files that are dangerous to read, then runs
 * the host on them and times it. Small helpers create the pipes, links and oversized preset. Both
 * the loading of the bundle and the listing of presets must finish quickly, and the listing must
 * still name the odd files.
 */
#include "integration/HostRunner.h"
#include "tarrow/presets/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace testing_host;

namespace
{
// Far above promptSeconds, so a run that is merely slow fails on its time and a hung one is
// reported as timed out.
constexpr int killAfterMs = 15000;
constexpr double promptSeconds = 1.0;
constexpr juce::int64 hugePresetBytes = 200 * 1024 * 1024;

// Opening a pipe for reading normally blocks until someone opens it for writing, which nobody does
// here. The helpers return void because the ASSERT macros need it.
void makePipe (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << file.getFullPathName();
}

void makeLink (const juce::File& link, const char* target)
{
    link.getParentDirectory().createDirectory();
    ASSERT_EQ (symlink (target, link.getFullPathName().toRawUTF8()), 0) << link.getFullPathName();
}

// A valid preset head followed by a long sparse tail: big on paper, free on disk.
void makeHugePreset (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("<SNAPSHOT plugin=\"Vise\" description=\"huge\"><PARAM id=\"threshold\" value=\"-40\"/>"));
    // Growing a file with truncate fills the new part with zero bytes, so a reader meets 200 MiB
    // of them after the valid head.
    ASSERT_EQ (truncate (file.getFullPathName().toRawUTF8(), hugePresetBytes), 0);
}
} // namespace

// Pipes, endless devices and huge files where the plug-in looks for its presets, Default and
// favourites: loading the bundle and listing presets still come back at once.
TEST (HostPresetFiles, OddFilesInThePresetFoldersNeitherHangNorStall)
{
    testing_presets::TempHome home;
    makePipe (home.presetsFolder().getChildFile ("Pipe.tarrowpreset"));
    makeLink (home.presetsFolder().getChildFile ("Zero.tarrowpreset"), "/dev/zero");
    makeHugePreset (home.presetsFolder().getChildFile ("Huge.tarrowpreset"));
    makePipe (home.productFolder().getChildFile ("Default.tarrowpreset"));
    makeLink (home.productFolder().getChildFile ("Favourites.txt"), "/dev/zero");

    const auto info = runHost ({ "info", bundlePath().getFullPathName() }, killAfterMs);
    ASSERT_FALSE (info.timedOut) << info.output;
    EXPECT_EQ (info.exitCode, 0) << info.output;
    EXPECT_LT (info.seconds, promptSeconds);

    const auto presets = runHost ({ "presets" }, killAfterMs);
    ASSERT_FALSE (presets.timedOut) << presets.output;
    EXPECT_EQ (presets.exitCode, 0) << presets.output;
    EXPECT_LT (presets.seconds, promptSeconds);

    // The list is in name order, not in the order of creation, and counts three: the Default file
    // lies in the product folder, outside the presets folder.
    for (const auto* line : { "user presets: 3 in ", "user 1: Huge\n", "user 2: Pipe\n", "user 3: Zero\n" })
        EXPECT_TRUE (presets.output.contains (line)) << line << "\n"
                                                     << presets.output;
}
