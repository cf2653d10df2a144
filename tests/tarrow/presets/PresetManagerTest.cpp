/*
 * Runs the preset manager of a ViseProcessor against a throw-away home folder and checks three
 * views of the result: parameter values, the entry list, and the files on disk, often byte for
 * byte. A test usually puts files in the presets or product folder, builds the processor, which
 * reads them as it starts, and then drives the manager. Files added behind a running manager are
 * seen after refresh(). Entries are addressed by their position in the list, and saving, renaming
 * or deleting can move them, so user presets are looked up again by name. The closing tests call
 * the storage functions directly and load presets while an audio thread runs.
 */
#include "tarrow/presets/PresetManager.h"
#include "support/AudioThread.h"
#include "support/ParameterAccess.h"
#include "tarrow/presets/OddFiles.h"
#include "tarrow/presets/PresetStorage.h"
#include "tarrow/presets/SmallFileReader.h"
#include "tarrow/presets/TempHome.h"
#include "vise/ViseProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <thread>

namespace
{
using tarrow::PresetEntry;
using namespace testing_presets;
using testing_support::param;
using testing_support::real;
using testing_support::setReal;

// Factory entries fill positions 0 to 16, so the first user preset sits at 17. The list and
// stepping tests count from this number.
constexpr int numFactory = 17;
// These are positions in the entry list, not ids: inserting or reordering a factory preset shifts
// them, and they must be changed along with it.
constexpr int mixBusGlue = 1, masterTouch = 2, drumBusSmash = 3, kickPunch = 4, bassEven = 13, peakCatcher = 16;

// Compares normalised values (0 to 1), so one tolerance suits parameters of very different ranges
// and no mapping to real units adds rounding.
bool atDefault (vise::ViseProcessor& p, const char* id)
{
    auto& r = param (p, id);
    return std::abs (r.getValue() - r.getDefaultValue()) < 1.0e-6f;
}

// The attributes are pasted straight after plugin="Vise", so a non-empty string must begin with a
// space. Neither argument is escaped. The root carries no formatVersion or savedBy, so tests that
// load these files also show that presets without them are accepted.
void writePreset (const juce::File& file, const juce::String& body, const juce::String& attributes = {})
{
    // The manager creates no folders at start-up, so a test that writes before the first save has
    // to make the folder itself.
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SNAPSHOT plugin=\"Vise\"" + attributes + ">" + body + "</SNAPSHOT>");
}

// Keeps the list's own order, factory and user entries together, so a position in the result is
// also an entry index.
juce::StringArray names (const tarrow::PresetManager& m)
{
    juce::StringArray result;
    for (const auto& e : m.getEntries())
        result.add (e.name);
    return result;
}

// The factory flag is needed because a user preset may carry a factory name, and a search by name
// alone would stop at the factory entry. Returns -1 when nothing matches. The result goes stale
// once the list changes, so callers ask again after a save, rename, delete or refresh.
int indexOf (const tarrow::PresetManager& m, const juce::String& name, bool factory)
{
    const auto& entries = m.getEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name && entries[i].isFactory == factory)
            return static_cast<int> (i);
    return -1;
}

// The pointer leads into the manager's own list, so use it at once and don't keep it across a
// refresh. It is null for an unknown name, and callers that dereference it directly first check
// that the name is listed.
const PresetEntry* userEntry (const tarrow::PresetManager& m, const juce::String& name)
{
    const auto index = indexOf (m, name, false);
    return index >= 0 ? &m.getEntries()[static_cast<size_t> (index)] : nullptr;
}

//==============================================================================
TEST (PresetManager, ProductFolderIsUnderTheDocumentsFolder)
{
    // The temporary home has to exist before the processor, because the processor looks for its
    // preset files while it is being built.
    TempHome home;
    vise::ViseProcessor p;
    EXPECT_EQ (p.presetManager.getProductFolder(), home.productFolder());
    EXPECT_EQ (p.presetManager.getPresetsFolder(), home.presetsFolder());
    EXPECT_FALSE (home.folder.getChildFile ("Documents").exists()); // nothing is created at start-up
}

TEST (PresetManager, ListsFactoryPresetsThenUserFilesByNameIgnoringCase)
{
    TempHome home;
    writePreset (home.presetsFolder().getChildFile ("b.tarrowpreset"), {}, " description=\"lower b\"");
    writePreset (home.presetsFolder().getChildFile ("A.tarrowpreset"), {});
    // The text holds something that looks like a description, but it is not XML. The empty
    // description expected below shows that it isn't picked out by a plain text search.
    home.presetsFolder().getChildFile ("Broken.tarrowpreset").replaceWithText ("not xml <<< description=\"x\"");
    home.presetsFolder().getChildFile ("notes.txt").replaceWithText ("not a preset");
    // A preset in a subfolder is not listed, nor is the text file above, which leaves three user
    // entries: A, b and Broken.
    writePreset (home.presetsFolder().getChildFile ("Sub/Deep.tarrowpreset"), {});

    vise::ViseProcessor p;
    auto& m = p.presetManager;
    const auto list = names (m);

    ASSERT_EQ (list.size(), numFactory + 3);
    EXPECT_EQ (list[0], "Gentle Leveler");
    EXPECT_EQ (list[numFactory - 1], "Peak Catcher");
    // An order that minded case would give A, Broken, b, since capitals sort before small letters.
    // Ignoring case, "b" comes before "Broken" because it is the shorter prefix.
    EXPECT_EQ (list[numFactory], "A");
    EXPECT_EQ (list[numFactory + 1], "b");
    EXPECT_EQ (list[numFactory + 2], "Broken");

    const auto& b = m.getEntries()[numFactory + 1];
    EXPECT_EQ (b.category, "User");
    EXPECT_EQ (b.description, "lower b");
    // User entries have no place among the factory presets, which -1 marks.
    EXPECT_EQ (b.factoryIndex, -1);
    EXPECT_TRUE (m.getEntries()[numFactory + 2].description.isEmpty());
    EXPECT_EQ (m.getEntries()[peakCatcher].category, "Mastering");
    EXPECT_TRUE (m.getEntries()[peakCatcher].description.contains ("Summit"));

    // A fresh instance reads "Default" and is on no entry.
    EXPECT_EQ (m.getCurrentPresetName(), "Default");
    // An index of -1 means that no list entry is current, even though a name is shown.
    EXPECT_EQ (m.getCurrentIndex(), -1);
    EXPECT_FALSE (m.isEdited());
}

TEST (PresetManager, FactoryLoadsStartFromDefaults)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& m = p.presetManager;

    // Kick Punch expects all of these at their defaults. Moving them first shows that a load
    // resets what the preset leaves alone; applying just its own values would leave them at 0.77
    // of their range.
    for (auto* id : { "knee", "makeup", "mix", "lookahead", "color", "range", "link" })
        setReal (p, id, param (p, id).convertFrom0to1 (0.77f));
    setReal (p, "autoMakeup", 0.0f);
    // Bypass is switched on so that the check after the load can tell "left alone" from "reset to
    // off".
    setReal (p, "bypass", 1.0f);

    m.loadPreset (kickPunch);

    EXPECT_EQ (m.getCurrentPresetName(), "Kick Punch");
    EXPECT_EQ (m.getCurrentIndex(), kickPunch);
    EXPECT_FLOAT_EQ (real (p, "threshold"), -18.0f);
    EXPECT_NEAR (real (p, "release"), 60.0f, 1.0e-3f); // through the logarithmic mapping
    EXPECT_NEAR (real (p, "attack"), 15.0f, 1.0e-3f);
    EXPECT_EQ (static_cast<int> (real (p, "style")), 1);

    for (auto* id : { "knee", "makeup", "mix", "lookahead", "color", "range", "link", "autoMakeup", "scHighPass", "externalSc" })
        EXPECT_TRUE (atDefault (p, id)) << id;

    EXPECT_TRUE (p.bypassParam->get()); // never part of a preset
    EXPECT_FALSE (m.isEdited());

    // Moving one parameter away from the loaded value is enough to read as edited; reverting loads
    // Kick Punch again and brings the knee back from 2 to 6.
    setReal (p, "knee", 2.0f);
    EXPECT_TRUE (m.isEdited());
    m.revert();
    EXPECT_FALSE (m.isEdited());
    EXPECT_FLOAT_EQ (real (p, "knee"), 6.0f);
}

// With auto release on, the release time is held at 5, its lowest value, whatever a preset stores.
// If the stored time were applied or compared instead, these presets could read as edited straight
// after loading.
TEST (PresetManager, AutoReleasePresetsSitAtTheBottomAndReadAsUnedited)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& m = p.presetManager;

    for (auto index : { mixBusGlue, masterTouch, bassEven })
    {
        // Starts far from the bottom, so the 5 expected next must come from the load.
        setReal (p, "release", 800.0f);
        m.loadPreset (index);
        EXPECT_FLOAT_EQ (real (p, "release"), 5.0f) << index;
        EXPECT_GE (param (p, "autoRelease").getValue(), 0.5f) << index;
        EXPECT_FALSE (m.isEdited()) << index;

        // Moving the release time alone, from 5 to 300, must count as an edit.
        setReal (p, "release", 300.0f);
        EXPECT_TRUE (m.isEdited()) << index;
        m.revert();
        EXPECT_FALSE (m.isEdited()) << index;
    }

    // A user file that says auto release but stores a release time loads at the bottom too.
    writePreset (home.presetsFolder().getChildFile ("Auto.tarrowpreset"),
                 "<PARAM id=\"release\" value=\"400\"/><PARAM id=\"autoRelease\" value=\"1\"/>");
    // The file was written after the processor had built its list, so it can't be found until the
    // folder is read again. Its stored 400 must give way to 5 because the same file turns auto
    // release on.
    m.refresh();
    m.loadPreset (indexOf (m, "Auto", false));
    EXPECT_FLOAT_EQ (real (p, "release"), 5.0f);
    EXPECT_FALSE (m.isEdited());
}

TEST (PresetManager, SavedFileHasTheExactFormat)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& m = p.presetManager;
    setReal (p, "threshold", -24.0f);
    // A release of 5, the bottom of the range, is saved as auto release: the expected text below
    // has autoRelease at 1.0 whatever that parameter itself reads.
    setReal (p, "release", 5.0f);
    setReal (p, "bypass", 1.0f);

    ASSERT_TRUE (m.saveUserPreset ("Mine", "Line & \"quotes\""));
    const auto file = home.presetsFolder().getChildFile ("Mine.tarrowpreset");
    ASSERT_TRUE (file.existsAsFile());

    // JUCE's default text format wraps attributes after 60 columns, aligned under the first one.
    juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                            "<SNAPSHOT plugin=\"Vise\" formatVersion=\"1\" description=\"Line &amp; &quot;quotes&quot;\"\r\n"
                            "          savedBy=\"1.0.12\">\r\n";

    // The PARAM lines follow the processor's own parameter order, so reordering parameters changes
    // the saved file but not this test. Bypass is left out, as it is not part of a preset.
    for (auto* prm : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (prm);
        if (ranged->paramID == "bypass")
            continue;
        const auto value = ranged->paramID == "autoRelease" ? 1.0 : static_cast<double> (ranged->convertFrom0to1 (ranged->getValue()));
        // Going through juce::var writes a whole number with one decimal, so -24 becomes "-24.0",
        // as the check on the threshold line confirms.
        expected << "  <PARAM id=\"" << ranged->paramID << "\" value=\"" << juce::var (value).toString() << "\"/>\r\n";
    }

    expected << "</SNAPSHOT>\r\n";
    // This compares the whole file, including CRLF line ends, attribute order and wrapping, so a
    // change to how presets are written shows up here.
    EXPECT_EQ (bytesOf (file), expected);
    EXPECT_TRUE (bytesOf (file).contains ("<PARAM id=\"threshold\" value=\"-24.0\"/>"));

    // No description: the attribute is left out.
    ASSERT_TRUE (m.saveUserPreset ("Plain", {}));
    // Without the description the root tag is short enough to stay on one line, so savedBy is not
    // wrapped as it is above.
    EXPECT_TRUE (bytesOf (home.presetsFolder().getChildFile ("Plain.tarrowpreset"))
                     .contains ("<SNAPSHOT plugin=\"Vise\" formatVersion=\"1\" savedBy=\"1.0.12\">\r\n"));

    // Nothing but the two presets is left in the folder (no temporary files).
    EXPECT_EQ (home.presetsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 2);
    // The count before this one skips hidden files and this one includes them, so a leftover dot
    // file would make this check alone fail.
    EXPECT_EQ (home.presetsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST (PresetManager, SavingLoadingAndOverwritingUserPresets)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& m = p.presetManager;

    setReal (p, "color", 35.0f);
    // The outer blanks are trimmed and "/" and ":" are dropped, which turns "  My/Preset: 1  "
    // into "MyPreset 1". That cleaned name is used for the file, the list entry and the current
    // name alike.
    ASSERT_TRUE (m.saveUserPreset ("  My/Preset: 1  ", {}));
    EXPECT_TRUE (home.presetsFolder().getChildFile ("MyPreset 1.tarrowpreset").existsAsFile());
    EXPECT_EQ (m.getCurrentPresetName(), "MyPreset 1");
    EXPECT_EQ (m.getCurrentIndex(), indexOf (m, "MyPreset 1", false));
    EXPECT_FALSE (m.isEdited());

    // Replacing (the editor asks first) keeps the old version in the trash.
    setReal (p, "color", 70.0f);
    EXPECT_TRUE (m.isEdited());
    // The existence check cleans the typed name as saving does: " MyPreset: 1" also becomes
    // "MyPreset 1". If the two differed, the editor could replace a file without asking.
    EXPECT_TRUE (m.userPresetExists (" MyPreset: 1"));
    EXPECT_FALSE (m.userPresetExists ("Kick Punch")); // a factory name: nothing to replace
    ASSERT_TRUE (m.saveUserPreset ("MyPreset 1", {}));
    EXPECT_FALSE (m.isEdited());
    const auto old = home.folder.getChildFile (".local/share/Trash/files/MyPreset 1.tarrowpreset");
    // The first save had the color at 35 and the second at 70, so finding 35 here shows that the
    // trash holds the replaced version and not the new one.
    EXPECT_TRUE (bytesOf (old).contains ("id=\"color\" value=\"35.0\"")) << bytesOf (old);
    EXPECT_EQ (home.presetsFolder().getNumberOfChildFiles (juce::File::findFiles), 1);

    // Going to Init sets the color to 0 first, so the 70 that follows can only have come from the
    // saved file.
    m.loadInit();
    EXPECT_FLOAT_EQ (real (p, "color"), 0.0f);
    m.loadPreset (indexOf (m, "MyPreset 1", false));
    EXPECT_FLOAT_EQ (real (p, "color"), 70.0f);

    // A broken file still lists, loads nothing, becomes current and reads unedited.
    home.presetsFolder().getChildFile ("Bad.tarrowpreset").replaceWithText ("<<<");
    m.refresh();
    m.loadPreset (indexOf (m, "Bad", false));
    EXPECT_EQ (m.getCurrentPresetName(), "Bad");
    EXPECT_FLOAT_EQ (real (p, "color"), 70.0f);
    EXPECT_FALSE (m.isEdited());
}

// Each typed name goes through both rename and save, which must agree on whether it is accepted
// and on the file name it becomes.
TEST (PresetManager, TypedNamesNeverLeaveThePresetsFolder)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& m = p.presetManager;

    struct Case
    {
        juce::String typed;
        juce::String fileName; // empty: refused
    };

    // Separators and forbidden characters are dropped while dots stay, so "../x" becomes "..x"; a
    // name with nothing left but dots and blanks is refused. Length is limited twice: to 128
    // characters, and by bytes. 80 characters of 3 bytes make 240, plus 13 for ".tarrowpreset"
    // gives 253; one more would give 256, past the 255 bytes that common file systems allow.
    const Case cases[] = {
        { "../x", "..x" },
        { "/etc/x", "etcx" },
        { "..\\..\\y", "....y" },
        { juce::String::repeatedString ("n", 300), juce::String::repeatedString ("n", 128) },
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe6\x97\xa5"), 300), // 3 bytes each: 80 fit
          juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe6\x97\xa5"), 80) },
        { "..", {} },
        { " . . ", {} },
        { "", {} },
        { "   ", {} },
        { "<>:|?*", {} },
        { "a~b", "a~b" },
        { "~Pad", "~Pad" }, // a leading "~" is a character, not the home folder
        { " ~ soft", "~ soft" },
        { "~", "~" },
    };

    // Checks the entry's real file and its parent folder, not just its name, so a file that landed
    // one level up or down would fail.
    const auto listedInFolder = [&] (const juce::String& name)
    {
        const auto index = indexOf (m, name, false);
        return index >= 0 && m.getEntries()[static_cast<size_t> (index)].file.existsAsFile()
               && m.getEntries()[static_cast<size_t> (index)].file.getParentDirectory() == home.presetsFolder();
    };

    for (const auto& c : cases)
    {
        // Saved anew in each round because an accepted rename uses it up. After a refused one it
        // is still there and is simply replaced.
        ASSERT_TRUE (m.saveUserPreset ("Source", {}));
        const auto renamed = m.renamePreset (indexOf (m, "Source", false), c.typed);
        EXPECT_EQ (renamed, c.fileName.isNotEmpty()) << c.typed;

        if (renamed)
        {
            EXPECT_TRUE (listedInFolder (c.fileName)) << c.typed;
            EXPECT_FALSE (listedInFolder ("Source")) << c.typed;
        }

        // When the rename was accepted, a preset of this name already exists, so this save also
        // takes the replacing path and sends the earlier file to the trash.
        const auto saved = m.saveUserPreset (c.typed, {});
        EXPECT_EQ (saved, c.fileName.isNotEmpty()) << c.typed;

        if (saved)
        {
            EXPECT_TRUE (listedInFolder (c.fileName)) << c.typed;
            EXPECT_EQ (m.getCurrentPresetName(), c.fileName);
        }
    }

    // Everything written is directly inside the presets folder; replaced files went to the trash.
    const auto trash = home.folder.getChildFile (".local/share/Trash");

    // The search covers the whole temporary home. A file passes if it lies directly in the presets
    // folder or one level below the trash, that is in its "files" or "info" folder.
    for (const auto& f : home.folder.findChildFiles (juce::File::findFiles, true, "*"))
        EXPECT_TRUE (f.getParentDirectory() == home.presetsFolder() || f.getParentDirectory().getParentDirectory() == trash)
            << f.getFullPathName();
}

TEST (PresetManager, RenameKeepsFavouritesAndRefusesExistingTargets)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& m = p.presetManager;
    ASSERT_TRUE (m.saveUserPreset ("Old", {}));
    ASSERT_TRUE (m.saveUserPreset ("Other", {}));
    m.loadPreset (indexOf (m, "Old", false));
    m.setFavourite (indexOf (m, "Old", false), true);
    m.setFavourite (kickPunch, true);

    // The refusals in turn: its own name, a name already taken, a name with nothing left after
    // cleaning, a factory entry, and an index outside the list.
    EXPECT_FALSE (m.renamePreset (indexOf (m, "Old", false), "Old"));
    EXPECT_FALSE (m.renamePreset (indexOf (m, "Old", false), "Other"));
    EXPECT_FALSE (m.renamePreset (indexOf (m, "Old", false), "::"));
    EXPECT_FALSE (m.renamePreset (kickPunch, "Mine"));
    EXPECT_FALSE (m.renamePreset (999, "Mine"));
    EXPECT_TRUE (home.presetsFolder().getChildFile ("Old.tarrowpreset").existsAsFile());

    ASSERT_TRUE (m.renamePreset (indexOf (m, "Old", false), "New"));
    EXPECT_FALSE (home.presetsFolder().getChildFile ("Old.tarrowpreset").exists());
    EXPECT_EQ (m.getCurrentPresetName(), "New");
    EXPECT_EQ (m.getCurrentIndex(), indexOf (m, "New", false));
    // User stars are stored with "U:" and factory stars with "F:". The rename changes the entry in
    // place, so "U:New" keeps the first position that "U:Old" had.
    EXPECT_EQ (m.getFavourites(), (juce::StringArray { "U:New", "F:Kick Punch" }));
    EXPECT_EQ (bytesOf (home.productFolder().getChildFile ("Favourites.txt")), "U:New\r\nF:Kick Punch\r\n");
}

TEST (PresetManager, DeleteMovesToARestorableTrash)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& m = p.presetManager;
    ASSERT_TRUE (m.saveUserPreset ("Gone", {}));
    m.setFavourite (indexOf (m, "Gone", false), true);
    // Moves the color off its default so that the revert near the end has something visible to
    // undo.
    setReal (p, "color", 50.0f);

    EXPECT_FALSE (m.deletePreset (kickPunch));
    ASSERT_TRUE (m.deletePreset (indexOf (m, "Gone", false)));

    const auto trash = home.folder.getChildFile (".local/share/Trash");
    EXPECT_TRUE (trash.getChildFile ("files/Gone.tarrowpreset").existsAsFile());
    const auto info = trash.getChildFile ("info/Gone.tarrowpreset.trashinfo").loadFileAsString();
    const auto original = home.presetsFolder().getChildFile ("Gone.tarrowpreset").getFullPathName();
    // The info file stores the path percent-encoded. The expected text encodes just blanks, so the
    // temporary folder's path must not contain other characters that need it.
    EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath=" + original.replace (" ", "%20") + "\n")) << info;
    EXPECT_TRUE (info.contains ("\nDeletionDate="));

    // Deleting the current preset keeps its name and the sound as they are; the index alone drops
    // to -1. Its star is removed with the file.
    EXPECT_EQ (m.getCurrentPresetName(), "Gone");
    EXPECT_EQ (m.getCurrentIndex(), -1);
    EXPECT_TRUE (m.getFavourites().isEmpty());
    EXPECT_EQ (indexOf (m, "Gone", false), -1);

    // A second file of the same name gets its own trash name.
    ASSERT_TRUE (m.saveUserPreset ("Gone", {}));
    ASSERT_TRUE (m.deletePreset (indexOf (m, "Gone", false)));
    // The file and its info record must take the same new name, "Gone 2", because the trash pairs
    // them by name when restoring.
    EXPECT_TRUE (trash.getChildFile ("files/Gone 2.tarrowpreset").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/Gone 2.tarrowpreset.trashinfo").existsAsFile());

    m.revert(); // no entry of that name: the Default preset, which is Init here
    EXPECT_EQ (m.getCurrentPresetName(), "Default");
    EXPECT_FLOAT_EQ (real (p, "color"), 0.0f);

    // A leading "~" stays a character on the way into the trash.
    ASSERT_TRUE (m.saveUserPreset ("~Gone", {}));
    ASSERT_TRUE (m.deletePreset (indexOf (m, "~Gone", false)));
    // The path is joined as plain text, so getChildFile's own handling of "~" plays no part in the
    // check.
    EXPECT_TRUE (juce::File (trash.getFullPathName() + "/files/~Gone.tarrowpreset").existsAsFile());
    EXPECT_TRUE (juce::File (trash.getFullPathName() + "/info/~Gone.tarrowpreset.trashinfo").existsAsFile());
}

// The trash cannot take files (its folder cannot be created): deleting, replacing and resetting
// the Default move files into "Deleted" in the product folder, and the menu says so.
TEST (PresetManager, WithoutATrashFilesGoToTheDeletedFolder)
{
    TempHome home;
    const auto blocker = home.folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where the trash's parent should be"));
    // XDG_DATA_HOME decides where the trash lives. Here it points below a plain file, where no
    // folder can be made. It is set before the processor exists, so the manager never sees a
    // usable trash.
    setenv ("XDG_DATA_HOME", blocker.getChildFile ("data").getFullPathName().toRawUTF8(), 1);

    vise::ViseProcessor p;
    auto& m = p.presetManager;
    const auto deleted = home.productFolder().getChildFile ("Deleted");
    EXPECT_FALSE (m.deletesToTrash());
    EXPECT_EQ (m.getDeletedFolder(), deleted);

    ASSERT_TRUE (m.saveUserPreset ("Gone", {}));
    ASSERT_TRUE (m.deletePreset (indexOf (m, "Gone", false)));
    ASSERT_TRUE (m.saveUserPreset ("Gone", {}));
    ASSERT_TRUE (m.saveUserPreset ("Gone", {})); // replaced
    ASSERT_TRUE (m.deletePreset (indexOf (m, "Gone", false)));
    ASSERT_TRUE (m.saveDefault());
    ASSERT_TRUE (m.resetDefaultToInit());

    // Four files arrive in turn: the first delete gives "Gone", the replaced version "Gone 2", the
    // second delete "Gone 3", and the reset "Default". Numbering keeps earlier ones from being
    // overwritten.
    EXPECT_EQ (deleted.getNumberOfChildFiles (juce::File::findFiles), 4);
    for (auto* name : { "Gone", "Gone 2", "Gone 3", "Default" })
        EXPECT_TRUE (deleted.getChildFile (juce::String (name) + ".tarrowpreset").existsAsFile()) << name;
    EXPECT_EQ (home.presetsFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
    EXPECT_FALSE (m.hasDefault());
}

// A preset or favourites list linked in from elsewhere stays linked; the file it names is written.
TEST (PresetManager, LinkedFilesAreWrittenThroughTheirLinks)
{
    TempHome home;
    const auto elsewhere = home.folder.getChildFile ("Shared");
    writePreset (elsewhere.getChildFile ("Linked.tarrowpreset"), "<PARAM id=\"threshold\" value=\"-40\"/>");
    ASSERT_TRUE (elsewhere.getChildFile ("Favourites.txt").replaceWithText ("F:Peak Catcher\r\n"));
    makeLink (home.presetsFolder().getChildFile ("Linked.tarrowpreset"), elsewhere.getChildFile ("Linked.tarrowpreset").getFullPathName());
    // A relative link is resolved from the folder that holds it, here the product folder three
    // levels below the home, and not from the working directory of the process.
    makeLink (home.productFolder().getChildFile ("Favourites.txt"), "../../../Shared/Favourites.txt"); // relative

    vise::ViseProcessor p;
    auto& m = p.presetManager;
    EXPECT_TRUE (m.isFavourite (peakCatcher));
    // The linked file holds -40, so finding -12 in it later shows that the save reached the
    // target.
    setReal (p, "threshold", -12.0f);
    ASSERT_TRUE (m.userPresetExists ("Linked"));
    ASSERT_TRUE (m.saveUserPreset ("Linked", {}));
    ASSERT_TRUE (m.setFavourite (kickPunch, true));

    // Replacing a file by moving a new one over its path would turn the link into a regular file;
    // the fingerprint shows that it is still a link.
    EXPECT_TRUE (fingerprint (home.presetsFolder().getChildFile ("Linked.tarrowpreset")).startsWith ("link to "));
    EXPECT_TRUE (fingerprint (home.productFolder().getChildFile ("Favourites.txt")).startsWith ("link to "));
    EXPECT_TRUE (bytesOf (elsewhere.getChildFile ("Linked.tarrowpreset")).contains ("id=\"threshold\" value=\"-12.0\""));
    EXPECT_EQ (bytesOf (elsewhere.getChildFile ("Favourites.txt")), "F:Peak Catcher\r\nF:Kick Punch\r\n");
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary file left behind";
}

TEST (PresetManager, SteppingWrapsAroundBothEnds)
{
    TempHome home;
    writePreset (home.presetsFolder().getChildFile ("Zed.tarrowpreset"), "<PARAM id=\"mix\" value=\"10\"/>");
    vise::ViseProcessor p;
    auto& m = p.presetManager;
    // The one user file follows the 17 factory presets at 0 to 16, so the last index equals
    // numFactory.
    const auto last = numFactory;

    m.stepPreset (-1); // nothing current: the last entry
    EXPECT_EQ (m.getCurrentIndex(), last);
    EXPECT_FLOAT_EQ (real (p, "mix"), 10.0f);
    m.stepPreset (1);
    EXPECT_EQ (m.getCurrentIndex(), 0);
    m.stepPreset (-1);
    EXPECT_EQ (m.getCurrentIndex(), last);

    // Stepping from a preset picked by index continues in list order, from 2 to 3.
    m.loadPreset (masterTouch);
    m.stepPreset (1);
    EXPECT_EQ (m.getCurrentPresetName(), "Drum Bus Smash");
    EXPECT_EQ (m.getCurrentIndex(), drumBusSmash);

    // With no current entry, stepping forward starts at the first entry, just as stepping back
    // started at the last.
    m.loadInit();
    m.stepPreset (1);
    EXPECT_EQ (m.getCurrentIndex(), 0);

    // An index below or above the list is ignored: the current entry stays at 0.
    m.loadPreset (-1);
    m.loadPreset (last + 1);
    EXPECT_EQ (m.getCurrentIndex(), 0);

    // A restored project names another preset: stepping goes on from that one.
    p.apvts.state.setProperty ("presetName", "Kick Punch", nullptr);
    // The entry loaded last was 0, which would lead to 1. Landing on Room Crush, the one after
    // Kick Punch, shows that the name in the state takes precedence over the remembered entry.
    m.stepPreset (1);
    EXPECT_EQ (m.getCurrentPresetName(), "Room Crush");
}

TEST (PresetManager, RepeatedNamesResolveToTheLoadedEntry)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& m = p.presetManager;

    // A user preset under a factory name: different values from the factory one.
    m.loadPreset (kickPunch);
    // The user copy gets a mix of 40 where the factory preset has 100, so the value alone tells
    // which of the two was loaded.
    setReal (p, "mix", 40.0f);
    ASSERT_TRUE (m.saveUserPreset ("Kick Punch", {}));
    const auto user = indexOf (m, "Kick Punch", false);
    EXPECT_EQ (m.getCurrentIndex(), user);
    EXPECT_FALSE (m.isEdited());

    setReal (p, "mix", 90.0f);
    m.revert();
    EXPECT_FLOAT_EQ (real (p, "mix"), 40.0f);

    m.loadPreset (kickPunch);
    EXPECT_FLOAT_EQ (real (p, "mix"), 100.0f);
    EXPECT_FALSE (m.isEdited());
    // Reading the list again must keep the factory entry current, although the user preset of the
    // same name is still there. Finding the entry again by name alone could not tell them apart.
    m.refresh();
    EXPECT_EQ (m.getCurrentIndex(), kickPunch);

    // A user preset named "Default" is a plain preset once loaded from the list; the Default
    // itself is still what "Default" means while no entry is current.
    setReal (p, "knee", 12.0f);
    ASSERT_TRUE (m.saveUserPreset ("Default", {}));
    m.loadInit();
    m.loadPreset (indexOf (m, "Default", false));
    EXPECT_FLOAT_EQ (real (p, "knee"), 12.0f);
    EXPECT_FALSE (m.isEdited());

    m.loadDefault();
    // No Default has been saved here, so it means Init with a knee of 6. A value of 12 would mean
    // that the user preset named "Default" had been taken instead.
    EXPECT_FLOAT_EQ (real (p, "knee"), 6.0f);
    EXPECT_EQ (m.getCurrentIndex(), -1);
    m.refresh();
    // The re-read must not tie the name "Default" to the user preset that is now in the list.
    EXPECT_EQ (m.getCurrentIndex(), -1);
    EXPECT_FALSE (m.isEdited());
}

//==============================================================================
TEST (PresetManager, FavouritesFileBytes)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& m = p.presetManager;
    const auto file = home.productFolder().getChildFile ("Favourites.txt");

    ASSERT_TRUE (m.saveUserPreset ("Kick Punch", {}));
    const auto user = indexOf (m, "Kick Punch", false);

    // Stars are written in the order they were added. The prefixes keep the two presets named Kick
    // Punch apart, so each can be starred alone.
    EXPECT_TRUE (m.setFavourite (kickPunch, true));
    EXPECT_TRUE (m.setFavourite (user, true));
    EXPECT_TRUE (m.setFavourite (user, true)); // already on: nothing
    EXPECT_TRUE (m.isFavourite (kickPunch));
    EXPECT_FALSE (m.isFavourite (999));
    EXPECT_FALSE (m.setFavourite (999, true));
    EXPECT_EQ (bytesOf (file), "F:Kick Punch\r\nU:Kick Punch\r\n");

    EXPECT_TRUE (m.setFavourite (kickPunch, false));
    EXPECT_TRUE (m.setFavourite (user, false));
    // An empty list is written as a single line end, not as a file of no bytes.
    EXPECT_EQ (bytesOf (file), "\r\n");

    // Duplicates in the file all go on unstar; blank lines are dropped on reading, others kept as they are.
    file.replaceWithText ("F:Kick Punch\n\n   \nU:A \r\nF:Peak Catcher\rF:Kick Punch\n");
    // A new processor is needed because it reads the favourites while starting; the first one
    // still holds its own list. The text mixes LF, CRLF and CR line ends, and all three must
    // separate entries.
    vise::ViseProcessor second;
    auto& m2 = second.presetManager;
    EXPECT_EQ (m2.getFavourites(), (juce::StringArray { "F:Kick Punch", "U:A ", "F:Peak Catcher", "F:Kick Punch" }));
    m2.setFavourite (kickPunch, false);
    // Both Kick Punch lines are gone after one unstar, the trailing blank in "U:A " survives, and
    // the mixed line ends have become CRLF.
    EXPECT_EQ (bytesOf (file), "U:A \r\nF:Peak Catcher\r\n");
}

// Two instances on one folder: each change applies to the file as it is, so no star is lost, and
// each instance takes the file's list when its list is re-read (as when its browser opens).
TEST (PresetManager, FavouritesOfTwoInstancesAreAllKept)
{
    TempHome home;
    vise::ViseProcessor first, second;
    auto &a = first.presetManager, &b = second.presetManager;
    const auto file = home.productFolder().getChildFile ("Favourites.txt");

    ASSERT_TRUE (a.saveUserPreset ("Mine", {}));
    // The second instance must learn of "Mine" before it can look up its index.
    b.refresh();
    EXPECT_TRUE (a.setFavourite (kickPunch, true));
    // This instance has not seen the star just set by the other. If it wrote out its own list
    // instead of changing the file's, "F:Kick Punch" would be lost.
    EXPECT_TRUE (b.setFavourite (peakCatcher, true));
    EXPECT_TRUE (a.setFavourite (indexOf (a, "Mine", false), true));
    EXPECT_EQ (bytesOf (file), "F:Kick Punch\r\nF:Peak Catcher\r\nU:Mine\r\n");

    EXPECT_FALSE (b.isFavourite (indexOf (b, "Mine", false))) << "not re-read yet";
    b.refresh();
    EXPECT_TRUE (b.isFavourite (kickPunch));
    EXPECT_TRUE (b.isFavourite (indexOf (b, "Mine", false)));

    // Renaming and deleting in one instance keep the other's stars.
    EXPECT_TRUE (b.setFavourite (drumBusSmash, true));
    ASSERT_TRUE (a.renamePreset (indexOf (a, "Mine", false), "Ours"));
    // The renaming instance had not re-read the Drum Bus Smash star, yet it stays, and "U:Ours"
    // takes the exact place of "U:Mine".
    EXPECT_EQ (bytesOf (file), "F:Kick Punch\r\nF:Peak Catcher\r\nU:Ours\r\nF:Drum Bus Smash\r\n");
    EXPECT_TRUE (b.setFavourite (kickPunch, false));
    // Until this re-read the second instance still lists the preset as "Mine", so looking up
    // "Ours" would give -1.
    b.refresh();
    ASSERT_TRUE (b.deletePreset (indexOf (b, "Ours", false)));
    EXPECT_EQ (bytesOf (file), "F:Peak Catcher\r\nF:Drum Bus Smash\r\n");
    a.refresh();
    EXPECT_EQ (a.getFavourites(), (juce::StringArray { "F:Peak Catcher", "F:Drum Bus Smash" }));
}

TEST (PresetManager, DefaultPresetStartsNewInstancesWithNothingToUndo)
{
    TempHome home;

    {
        // The inner scope ends this processor before the next one is built, so the file is all
        // that carries the threshold of -42 over.
        vise::ViseProcessor p;
        auto& m = p.presetManager;
        EXPECT_FALSE (m.hasDefault());
        setReal (p, "threshold", -42.0f);
        setReal (p, "bypass", 1.0f);
        ASSERT_TRUE (m.saveDefault());
        m.loadDefault();
        EXPECT_EQ (m.getCurrentPresetName(), "Default");
        EXPECT_FALSE (m.isEdited());
        EXPECT_TRUE (m.hasDefault());
    }

    const auto defaultFile = home.productFolder().getChildFile ("Default.tarrowpreset");
    EXPECT_TRUE (bytesOf (defaultFile).contains ("<SNAPSHOT plugin=\"Vise\" formatVersion=\"1\" savedBy=\"1.0.12\">"));
    EXPECT_FALSE (bytesOf (defaultFile).contains ("bypass"));

    vise::ViseProcessor p;
    auto& m = p.presetManager;
    EXPECT_FLOAT_EQ (real (p, "threshold"), -42.0f);
    EXPECT_FALSE (p.bypassParam->get());
    p.apvts.copyState(); // what the tree's timed synchronisation does
    // If the Default had been applied at start-up as ordinary parameter changes, the flush above
    // would have turned them into an undo step, and undo would take a new instance away from its
    // starting sound.
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_EQ (m.getCurrentPresetName(), "Default");
    // The name "Default" is reported without being stored in the state.
    EXPECT_FALSE (p.apvts.state.hasProperty ("presetName"));
    EXPECT_FALSE (m.isEdited());

    // Reset to Init: the file goes to the trash, "Default" now means Init and reads edited.
    ASSERT_TRUE (m.resetDefaultToInit());
    EXPECT_FALSE (m.hasDefault());
    EXPECT_TRUE (home.folder.getChildFile (".local/share/Trash/files/Default.tarrowpreset").existsAsFile());
    // The reset leaves the parameters alone: the threshold is still at -42 while Default now
    // stands for Init at -18, hence edited.
    EXPECT_TRUE (m.isEdited());
    m.loadDefault();
    EXPECT_FLOAT_EQ (real (p, "threshold"), -18.0f);
    EXPECT_EQ (m.getCurrentPresetName(), "Default");
    EXPECT_FALSE (m.isEdited());
    // There is no Default file left to remove, so a second reset reports failure.
    EXPECT_FALSE (m.resetDefaultToInit());

    setReal (p, "threshold", -10.0f);
    m.loadInit();
    EXPECT_EQ (m.getCurrentPresetName(), "Init");
    EXPECT_FLOAT_EQ (real (p, "threshold"), -18.0f);
    setReal (p, "threshold", -10.0f);
    EXPECT_TRUE (m.isEdited());
    // Reverting goes back to Init, which stays a name of its own and does not turn into "Default".
    m.revert();
    EXPECT_EQ (m.getCurrentPresetName(), "Init");
    EXPECT_FALSE (m.isEdited());
}

TEST (PresetManager, OddPresetFilesAreListedButNeverRead)
{
    TempHome home;
    // Opening a pipe with no writer blocks and /dev/zero never ends, so a manager that tried to
    // read either would hang; the time limit turns that into a failure.
    Watchdog watchdog (watchdogSeconds);
    const auto folder = home.presetsFolder();
    const auto limit = static_cast<int> (tarrow::maxSmallFileBytes);

    makePipe (folder.getChildFile ("Pipe.tarrowpreset"));
    makeLink (folder.getChildFile ("Zero.tarrowpreset"), "/dev/zero");
    // This file and the next mark the boundary: exactly the limit is still read, one byte more is
    // not.
    writePaddedPreset (folder.getChildFile ("Limit.tarrowpreset"), limit, "at the limit");
    writePaddedPreset (folder.getChildFile ("Over.tarrowpreset"), limit + 1, "one byte over");

    // An external entity naming an endless device is never fetched.
    makeLink (folder.getChildFile ("zero.dtd"), "/dev/zero");
    folder.getChildFile ("Entity.tarrowpreset").replaceWithText ("<?xml version=\"1.0\"?><!DOCTYPE SNAPSHOT SYSTEM \"zero.dtd\">"
                                                                 "<SNAPSHOT description=\"&e;\"><PARAM id=\"threshold\" value=\"-40\"/></SNAPSHOT>");

    // The list shows the root's description even when the body is broken.
    folder.getChildFile ("RootOnly.tarrowpreset").replaceWithText ("<SNAPSHOT plugin=\"Vise\" description=\"from the root\"><PARAM id=\"threshold\" value=\"-40\"/><<<");

    vise::ViseProcessor p;
    auto& m = p.presetManager;
    // Cutting everything up to the last factory name leaves the user entries alone, in order. The
    // zero.dtd link is not among them because its extension is different.
    EXPECT_EQ (names (m).joinIntoString (",").fromFirstOccurrenceOf ("Peak Catcher,", false, false), "Entity,Limit,Over,Pipe,RootOnly,Zero");
    EXPECT_EQ (userEntry (m, "Limit")->description, "at the limit");
    EXPECT_EQ (userEntry (m, "RootOnly")->description, "from the root");

    for (auto* name : { "Pipe", "Zero", "Over" })
        EXPECT_TRUE (userEntry (m, name)->description.isEmpty()) << name;

    m.loadPreset (indexOf (m, "Limit", false));
    EXPECT_FLOAT_EQ (real (p, "threshold"), -40.0f);
    // No value is checked after this load; what matters is that the call returns instead of
    // following the entity.
    m.loadPreset (indexOf (m, "Entity", false));

    for (auto* name : { "Pipe", "Zero", "Over", "RootOnly" })
    {
        // The threshold moves to -10 before each load because a partly applied file would set -40,
        // which the check after it would catch.
        setReal (p, "threshold", -10.0f);
        m.loadPreset (indexOf (m, name, false));
        EXPECT_EQ (m.getCurrentPresetName(), name);
        EXPECT_FLOAT_EQ (real (p, "threshold"), -10.0f) << name; // nothing applied
        EXPECT_FALSE (m.isEdited()) << name;
        m.refresh();
    }
}

TEST (PresetManager, DefaultThatCannotBeReadStartsOnInit)
{
    // The outer home serves the list of odd files, while each round gets a fresh inner home so
    // that one case leaves nothing behind for the next.
    TempHome outer;

    for (const auto& odd : oddFiles (outer))
    {
        TempHome home;
        Watchdog watchdog (watchdogSeconds);
        // The odd file has to be in place before the processor is built, since start-up is the
        // first moment at which the Default is read.
        odd.make (home.productFolder().getChildFile ("Default.tarrowpreset"));

        vise::ViseProcessor p;
        auto& m = p.presetManager;
        EXPECT_TRUE (atDefault (p, "threshold")) << odd.what;
        // Moves the threshold away so that loading an unreadable Default must actively go back to
        // Init, not just leave things as they are.
        setReal (p, "threshold", -10.0f);
        m.loadDefault();
        EXPECT_TRUE (atDefault (p, "threshold")) << odd.what;
        EXPECT_FALSE (m.isEdited()) << odd.what;
    }
}

TEST (PresetManager, FavouritesThatCannotBeReadAreNeverOverwritten)
{
    TempHome outer;

    for (const auto& odd : oddFiles (outer))
    {
        TempHome home;
        Watchdog watchdog (watchdogSeconds);
        const auto file = home.productFolder().getChildFile ("Favourites.txt");
        odd.make (file);
        // Taken before the manager starts, so the final comparison covers the start-up as well as
        // the changes below.
        const auto before = fingerprint (file);

        vise::ViseProcessor p;
        auto& m = p.presetManager;
        ASSERT_TRUE (m.saveUserPreset ("Mine", {}));
        const auto mine = indexOf (m, "Mine", false);

        EXPECT_TRUE (m.getFavourites().isEmpty()) << odd.what;
        // The result says whether the star reached the file. It is false here, although the star
        // is on for this instance, as the next check shows.
        EXPECT_FALSE (m.setFavourite (kickPunch, true)) << odd.what;
        EXPECT_TRUE (m.isFavourite (kickPunch)) << odd.what; // kept for this session only
        EXPECT_FALSE (m.setFavourite (mine, true)) << odd.what;
        // Renaming and deleting also touch the favourites, but failing to write those must not
        // make the preset operation itself fail.
        EXPECT_TRUE (m.renamePreset (mine, "Renamed")) << odd.what;
        EXPECT_TRUE (m.deletePreset (indexOf (m, "Renamed", false))) << odd.what;
        EXPECT_FALSE (m.setFavourite (kickPunch, false)) << odd.what;
        EXPECT_FALSE (m.setFavourite (999, true)) << odd.what;
        EXPECT_EQ (fingerprint (file), before) << odd.what;
    }
}

// Even rounds damage raw bytes, so mostly the XML itself suffers; odd rounds swap parameter values
// in otherwise intact text, which lets bad numbers get past the parser. After each load all
// parameters must still be finite and in range.
TEST (PresetManager, SurvivesThousandsOfMutatedPresetFiles)
{
    TempHome home;
    vise::ViseProcessor p;
    auto& m = p.presetManager;
    setReal (p, "release", 5.0f);
    setReal (p, "threshold", -31.0f);
    ASSERT_TRUE (m.saveUserPreset ("Seed", "seed"));
    const auto seed = bytesOf (home.presetsFolder().getChildFile ("Seed.tarrowpreset"));
    const auto target = home.presetsFolder().getChildFile ("Fuzz.tarrowpreset");
    const char* tokens[] = { "nan", "inf", "-inf", "1e309", "1e9999999999", "abc", "", "-1e-320", "1e38", "\"", ">" };
    // The fixed seed makes every run produce the same files, so the mutation number in a failure
    // message is enough to reproduce it.
    juce::Random random (4242);

    for (int i = 0; i < 2000; ++i)
    {
        juce::MemoryBlock bytes (seed.toRawUTF8(), seed.getNumBytesAsUTF8());

        if (i % 2 == 0)
        {
            // Makes 1 to 6 changes: e starts at 1 plus 0 to 5 and is counted down before each
            // pass.
            for (int e = 1 + random.nextInt (6); --e >= 0;)
            {
                // The size is read again each time because an earlier change may have cut the data
                // short. It can reach 0, so jmax keeps the random bound positive, and the check on
                // size keeps the byte write inside the block.
                const auto size = static_cast<int> (bytes.getSize());
                const auto pos = static_cast<size_t> (random.nextInt (juce::jmax (1, size)));
                if (size > 0 && random.nextBool())
                    bytes[pos] = static_cast<char> (random.nextInt (256));
                else
                    bytes.setSize (pos, false);
            }
        }
        else
        {
            auto text = seed;
            for (int e = 1 + random.nextInt (5); --e >= 0;)
            {
                // The search starts at a random position, so any value can be hit; if none follows
                // that position, this change is skipped.
                const auto at = text.indexOf (random.nextInt (text.length()), "value=\"");
                // 7 is the length of value=" with its quote. The text is kept up to the opening
                // quote, the token goes in, and the rest resumes at the old closing quote. A quote
                // or ">" as token therefore breaks the markup itself.
                if (at >= 0)
                    text = text.substring (0, at + 7) + tokens[random.nextInt (static_cast<int> (std::size (tokens)))]
                           + text.substring (text.indexOf (at + 7, "\""));
            }
            bytes = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }

        ASSERT_TRUE (target.replaceWithData (bytes.getData(), bytes.getSize()));
        // The re-read runs the description reader over the damaged file too, before the load
        // parses it in full.
        m.refresh();
        m.loadPreset (indexOf (m, "Fuzz", false));
        // The answer doesn't matter here; the comparison just has to cope with whatever the
        // damaged file left behind.
        m.isEdited();

        for (auto* prm : p.getParameters())
            ASSERT_TRUE (std::isfinite (prm->getValue()) && prm->getValue() >= 0.0f && prm->getValue() <= 1.0f)
                << "mutation " << i << ": " << prm->getName (64);
    }
}

TEST (PresetStorage, AFailedWriteLeavesTheOldFileWhole)
{
    TempHome home;
    const auto target = home.folder.getChildFile ("Keep.tarrowpreset");
    // The line feed is stored as CRLF, which is why the bytes read back differ from the text
    // passed in.
    ASSERT_TRUE (tarrow::presetStorage::writeTextSafely (target, "good\n"));
    EXPECT_EQ (bytesOf (target), "good\r\n");

    // The writer puts out part of its data and then reports failure. The old content must survive,
    // and the single file counted below shows that the partial copy was cleaned up.
    EXPECT_FALSE (tarrow::presetStorage::replaceFileSafely (target, [] (juce::OutputStream& out)
                                                            {
                                                                out << "half";
                                                                return false; }));
    EXPECT_EQ (bytesOf (target), "good\r\n");
    EXPECT_EQ (home.folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // A folder standing where the file should go cannot be replaced.
    const auto blocked = home.folder.getChildFile ("Blocked.tarrowpreset");
    // Creating the inner file also creates the folder around it, so the target path is now a
    // folder that is not empty.
    blocked.getChildFile ("inside").create();
    EXPECT_FALSE (tarrow::presetStorage::writeTextSafely (blocked, "x"));
    EXPECT_TRUE (blocked.isDirectory());
}

// Loads on the message thread change every parameter while the audio thread reads them.
TEST (PresetManagerThreads, LoadingPresetsWhileAudioRuns)
{
    TempHome home;
    vise::ViseProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    // The processor has to be prepared before the audio thread starts asking it for blocks.
    p.prepareToPlay (48000.0, 256);
    testing_support::AudioThread audio (p, 256);
    auto& presets = p.presetManager;
    ASSERT_TRUE (presets.saveUserPreset ("Mine", {}));

    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < static_cast<int> (presets.getEntries().size()); ++i)
        {
            presets.loadPreset (i);
            // Waiting for a block after each load makes sure that audio has run with the new
            // values before the next load replaces them.
            audio.waitForBlocks (1);
        }

        presets.loadInit();
        audio.waitForBlocks (1);
        // Init leaves no entry current, so stepping back lands on the last one. That is "Mine",
        // the sole user preset, and so the name expected at the end.
        presets.stepPreset (-1);
        audio.waitForBlocks (1);
    }

    EXPECT_TRUE (audio.stop());
    EXPECT_EQ (presets.getCurrentPresetName(), "Mine");
}
} // namespace
