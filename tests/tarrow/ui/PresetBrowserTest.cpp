#include "tarrow/ui/PresetBrowser.h"

#include "support/EditorHarness.h"
#include "support/ParameterAccess.h"
#include "support/UiTestHelpers.h"
#include "tarrow/presets/PresetStorage.h"

#include <gtest/gtest.h>

using namespace tarrow;
using testing_support::drainMessages;
using testing_support::mouseEventFor;
using testing_support::real;
using testing_support::setReal;

namespace
{
struct Browser : testing_support::EditorHarness
{
    PresetBrowser& open (const juce::String& search = {})
    {
        header().showPresetBrowser (search);
        drainMessages();
        auto* b = header().getBrowser();
        if (b == nullptr)
            throw std::runtime_error ("no browser");
        return *b;
    }

    static void press (PresetBrowser& b, int keyCode) { b.getSearchBox().keyPressed (juce::KeyPress (keyCode)); }

    static juce::String highlightedName (PresetBrowser& b, tarrow::PresetManager& m)
    {
        const auto i = b.getHighlighted();
        return i < 0 ? juce::String ("-") : m.getEntries()[(size_t) i].name;
    }

    static int rowOf (PresetBrowser& b, const juce::String& name, int occurrence = 0)
    {
        const auto& rows = b.getRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (! rows[i].isHeader && rows[i].text == name && occurrence-- == 0)
                return (int) i;
        return -1;
    }

    /** A click in a row at x (from the row's left edge), as the list's row component reports it. */
    static void clickRow (PresetBrowser& b, int row, int x)
    {
        b.getList().scrollToEnsureRowIsOnscreen (row);
        juce::Component rowComponent;
        rowComponent.setSize (b.getList().getVisibleRowWidth(), PresetBrowser::rowHeight);
        b.listBoxItemClicked (row, mouseEventFor (rowComponent, { (float) x, 14.0f }));
    }

    static juce::StringArray menuTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                texts.add (it.getItem().text);
        return texts;
    }

    tarrow::PresetManager& presets = processor.presetManager;
};
} // namespace

TEST_F (Browser, OpensUnderThePresetFieldWithItsKeys)
{
    auto& b = open();
    EXPECT_EQ (b.getParentComponent(), &editor->getContent());
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (210, 48, 400, 430));
    EXPECT_EQ (b.getSearchBox().getBounds(), juce::Rectangle<int> (10, 10, 380, 32));
    EXPECT_EQ (b.getKey (PresetBrowser::moreKey).getBounds(), juce::Rectangle<int> (318, 392, 71, 28));
    EXPECT_EQ (b.getSearchBox().getTextToShowWhenEmpty(), "Search presets...");
    EXPECT_EQ (b.getKey (PresetBrowser::saveKey).getLabel(), "Save...");
    EXPECT_FALSE (b.getKey (PresetBrowser::revertKey).isActive());

    // "Default" is current and listed nowhere: the first preset is the keyboard target.
    EXPECT_EQ (highlightedName (b, presets), "Gentle Leveler");

    // Nothing in the list can take the keyboard from the search box.
    std::function<void (juce::Component&)> check = [&] (juce::Component& c)
    {
        EXPECT_FALSE (c.getWantsKeyboardFocus()) << c.getName();
        for (auto* child : c.getChildren())
            check (*child);
    };
    check (b.getList());

    // The preset field toggles it closed.
    header().getPresetField().onClick();
    EXPECT_EQ (header().getBrowser(), nullptr);
}

TEST_F (Browser, KeyboardMovesOverPresetRowsAndClamps)
{
    auto& b = open();
    press (b, juce::KeyPress::upKey);
    EXPECT_EQ (highlightedName (b, presets), "Gentle Leveler"); // the first row stays

    for (auto [key, expected] : std::initializer_list<std::pair<int, const char*>> {
             { juce::KeyPress::downKey, "Mix Bus Glue" },
             { juce::KeyPress::downKey, "Master Touch" }, // past the "Mastering" header
             { juce::KeyPress::pageDownKey, "Acoustic Guitar Even" },
             { juce::KeyPress::pageDownKey, "Sidechain Pump" }, // clamped at the last row
             { juce::KeyPress::downKey, "Sidechain Pump" },
             { juce::KeyPress::pageUpKey, "Vocal Upfront" } })
    {
        press (b, key);
        EXPECT_EQ (highlightedName (b, presets), expected);
    }

    // Typing filters and re-picks the highlight; Return loads it and closes.
    b.getSearchBox().setText ("punch");
    drainMessages();
    EXPECT_EQ (b.getRows()[0].text, "1 preset");
    EXPECT_EQ (highlightedName (b, presets), "Kick Punch");
    press (b, juce::KeyPress::returnKey);
    EXPECT_EQ (presets.getCurrentPresetName(), "Kick Punch");
    drainMessages();
    EXPECT_EQ (header().getBrowser(), nullptr);

    // Escape closes without loading; a search with no match has nothing to load.
    auto& again = open ("xyz");
    EXPECT_EQ (again.getRows().size(), 1u);
    press (again, juce::KeyPress::downKey);
    EXPECT_EQ (again.getHighlighted(), -1);
    press (again, juce::KeyPress::escapeKey);
    drainMessages();
    EXPECT_EQ (header().getBrowser(), nullptr);
    EXPECT_EQ (presets.getCurrentPresetName(), "Kick Punch");
}

TEST_F (Browser, RowClicksLoadAndStarsToggleWithoutMovingTheList)
{
    auto& b = open();
    const auto row = rowOf (b, "Bass Grit");
    clickRow (b, row, 40);
    EXPECT_EQ (presets.getCurrentPresetName(), "Bass Grit");
    EXPECT_NE (header().getBrowser(), nullptr); // a click keeps it open

    // The star zone toggles the favourite, loads nothing, and the row stays where it was.
    const auto width = b.getList().getVisibleRowWidth();
    const auto row2 = rowOf (b, "Slap Control");
    b.getList().scrollToEnsureRowIsOnscreen (row2);
    const auto yBefore = row2 * PresetBrowser::rowHeight - b.getList().getViewport()->getViewPositionY();
    clickRow (b, row2, width - 10);
    EXPECT_TRUE (presets.isFavourite (indexOf ("Slap Control")));
    EXPECT_EQ (presets.getCurrentPresetName(), "Bass Grit");
    drainMessages(); // the manager's own change message rebuilds once more

    const auto moved = rowOf (b, "Slap Control", 1); // its section row, after the favourite
    ASSERT_EQ (moved, row2 + 2);
    EXPECT_EQ (moved * PresetBrowser::rowHeight - b.getList().getViewport()->getViewPositionY(), yBefore);

    clickRow (b, moved, width - 29);
    EXPECT_FALSE (presets.isFavourite (indexOf ("Slap Control")));
    clickRow (b, 0, 40); // a header ignores clicks
    EXPECT_EQ (presets.getCurrentPresetName(), "Bass Grit");
}

TEST_F (Browser, RevertIsActiveOnlyWhileEdited)
{
    auto& b = open();
    clickRow (b, rowOf (b, "Kick Punch"), 40);
    drainMessages();
    EXPECT_FALSE (b.getKey (PresetBrowser::revertKey).isActive());

    setReal (processor, "ratio", 9.0f);
    ASSERT_GE (testing_support::pumpMessagesUntil ([&]
                                                   { return b.getKey (PresetBrowser::revertKey).isActive(); },
                                                   2000),
               0.0);

    b.getKey (PresetBrowser::revertKey).onClick();
    drainMessages();
    EXPECT_FALSE (b.getKey (PresetBrowser::revertKey).isActive());
    EXPECT_FALSE (presets.isEdited());
}

TEST_F (Browser, OutsideClicksCloseButNotWhileTheMenuIsOpen)
{
    auto& b = open();
    auto click = [&] (juce::Component& c)
    {
        b.mouseDown (mouseEventFor (c, { 1.0f, 1.0f }));
        drainMessages();
    };

    click (b.getKey (PresetBrowser::initKey)); // inside
    click (header().getPresetField()); // the anchor toggles it itself
    ASSERT_NE (header().getBrowser(), nullptr);

    juce::Component elsewhere; // another window
    click (elsewhere);
    ASSERT_NE (header().getBrowser(), nullptr);

    b.showActionsMenu();
    EXPECT_TRUE (b.isMenuOpen());
    click (editor->getFooter()); // dismisses the menu, not the browser
    ASSERT_NE (header().getBrowser(), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_GE (testing_support::pumpMessagesUntil ([&]
                                                   { return ! b.isMenuOpen(); },
                                                   2000),
               0.0);

    click (editor->getFooter());
    EXPECT_EQ (header().getBrowser(), nullptr);
}

TEST_F (Browser, ActionsMenuFollowsTheCurrentPreset)
{
    auto& b = open();
    presets.loadInit();
    EXPECT_EQ (menuTexts (b.buildActionsMenu()).joinIntoString ("|"), "Use current settings as Default|Show presets folder");

    b.runAction (PresetBrowser::useAsDefault, std::nullopt);
    EXPECT_TRUE (presets.hasDefault());
    EXPECT_EQ (presets.getCurrentPresetName(), "Default");
    EXPECT_EQ (menuTexts (b.buildActionsMenu()).joinIntoString ("|"),
               "Use current settings as Default|Reset Default to Init|Show presets folder");
    b.runAction (PresetBrowser::resetDefault, std::nullopt);
    EXPECT_FALSE (presets.hasDefault());

    presets.loadPreset (indexOf ("Kick Punch"));
    EXPECT_EQ (menuTexts (b.buildActionsMenu())[0], "Add \"Kick Punch\" to favourites");
    EXPECT_EQ (menuTexts (b.buildActionsMenu()).size(), 3);

    ASSERT_TRUE (presets.saveUserPreset ("Mine", {}));
    b.runAction (PresetBrowser::toggleFavourite, b.menuTarget());
    EXPECT_EQ (menuTexts (b.buildActionsMenu()).joinIntoString ("|"),
               "Remove \"Mine\" from favourites|Rename \"Mine\"...|Delete \"Mine\" (to Recycle Bin)|"
               "Use current settings as Default|Show presets folder");

    // Where the trash cannot take files, the item says where they go instead.
    const auto blocker = home.folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));
    setenv ("XDG_DATA_HOME", blocker.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (menuTexts (b.buildActionsMenu())[2], "Delete \"Mine\" (to Deleted folder)");
}

// The host restores another preset, or the list is re-read, while the browser is open: the menu
// names the preset the state names and acts on that preset's file, or on nothing once it is gone.
TEST_F (Browser, ActionsFollowThePresetNotAStaleIndex)
{
    ASSERT_TRUE (presets.saveUserPreset ("Apple", {}));
    ASSERT_TRUE (presets.saveUserPreset ("Cherry", {}));
    auto& b = open();
    presets.loadPreset (indexOf ("Apple"));

    // A restored state names Cherry; the cached index still points at Apple.
    juce::MemoryBlock state;
    presets.loadPreset (indexOf ("Cherry"));
    processor.getStateInformation (state);
    presets.loadPreset (indexOf ("Apple"));
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (menuTexts (b.buildActionsMenu())[2], "Delete \"Cherry\" (to Recycle Bin)");
    const auto cherry = b.menuTarget();

    // Another instance adds a preset that sorts first: every user index moves by one.
    home.presetsFolder().getChildFile ("Aardvark.tarrowpreset").replaceWithText (home.presetsFolder().getChildFile ("Apple.tarrowpreset").loadFileAsString());
    presets.refresh();
    b.runAction (PresetBrowser::deleteCurrent, cherry);
    EXPECT_TRUE (home.presetsFolder().getChildFile ("Apple.tarrowpreset").existsAsFile());
    EXPECT_TRUE (home.presetsFolder().getChildFile ("Aardvark.tarrowpreset").existsAsFile());
    EXPECT_FALSE (home.presetsFolder().getChildFile ("Cherry.tarrowpreset").exists());
    EXPECT_EQ (rowOf (b, "Cherry"), -1) << "the rows are re-read at once";

    // Its file gone, the preset's actions do nothing.
    b.runAction (PresetBrowser::toggleFavourite, cherry);
    EXPECT_TRUE (presets.getFavourites().isEmpty());
}

// Rows built from an older list are neither painted nor clicked: they name other presets now.
TEST_F (Browser, RowsOfAReReadListAreNeverUsed)
{
    for (auto* name : { "Bravo", "Charlie", "Delta" })
        ASSERT_TRUE (presets.saveUserPreset (name, {}));

    presets.loadInit();
    auto& b = open ("a");
    const auto deltaRow = rowOf (b, "Delta");
    ASSERT_GE (deltaRow, 0);

    // Files removed behind the browser's back, then the list re-read (its message not yet delivered).
    home.presetsFolder().getChildFile ("Bravo.tarrowpreset").deleteFile();
    home.presetsFolder().getChildFile ("Charlie.tarrowpreset").deleteFile();
    presets.refresh();
    juce::Image image (juce::Image::ARGB, 400, 28, true);
    juce::Graphics g (image);

    for (int row = 0; row < (int) b.getRows().size(); ++row)
        b.paintListBoxItem (row, g, 400, 28, false); // would read past the shorter list

    const auto before = real (processor, "threshold");
    clickRow (b, deltaRow, 40); // the stale row's index names another preset now
    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
    EXPECT_EQ (real (processor, "threshold"), before);

    ASSERT_GE (rowOf (b, "Delta"), 0);
    clickRow (b, rowOf (b, "Delta"), 40);
    EXPECT_EQ (presets.getCurrentPresetName(), "Delta");
}

// A screen reader reaches every key (title, press, focus) and reads each row as its preset (the rows
// read "Row 1", "Row 2"); Return or Space on a focused key presses it.
TEST_F (Browser, KeysAndRowsSpeakToScreenReaders)
{
    ASSERT_TRUE (presets.saveUserPreset ("Mine", {}));
    presets.setFavourite (indexOf ("Kick Punch"), true);
    auto& b = open();

    for (int k = 0; k < PresetBrowser::numKeys; ++k)
    {
        auto& key = b.getKey ((PresetBrowser::KeyIndex) k);
        EXPECT_TRUE (key.getTitle().isNotEmpty());
        EXPECT_TRUE (key.getWantsKeyboardFocus()) << key.getTitle();
        EXPECT_FALSE (key.getMouseClickGrabsKeyboardFocus()) << key.getTitle();
        const auto handler = key.createAccessibilityHandler();
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button) << key.getTitle();
        EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press)) << key.getTitle();
    }

    setReal (processor, "threshold", -33.0f);
    b.getKey (PresetBrowser::initKey).createAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
    setReal (processor, "threshold", -33.0f);
    EXPECT_TRUE (b.getKey (PresetBrowser::defaultKey).keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (presets.getCurrentPresetName(), "Default");
    EXPECT_FALSE (b.getKey (PresetBrowser::defaultKey).keyPressed (juce::KeyPress ('x')));

    EXPECT_EQ (b.getNameForRow (0), "Favourites");
    EXPECT_EQ (b.getNameForRow (1), "Kick Punch, Drums, favourite");
    EXPECT_EQ (b.getNameForRow (rowOf (b, "Mine")), "Mine, User");
}

// The whole path a user takes, each step checked on the parameters and the files.
TEST_F (Browser, UserWalk)
{
    const auto presetFile = [&] (const char* name)
    { return home.presetsFolder().getChildFile (juce::String (name) + ".tarrowpreset"); };

    // Search, star, load.
    auto& b = open ("bass");
    ASSERT_EQ (b.getRows()[0].text, "5 presets");
    clickRow (b, rowOf (b, "Bass Grit"), b.getList().getVisibleRowWidth() - 10);
    EXPECT_EQ (b.getRows()[1].text, "Bass Grit"); // favourites first
    EXPECT_TRUE (home.productFolder().getChildFile ("Favourites.txt").loadFileAsString().contains ("F:Bass Grit"));
    clickRow (b, 1, 40);
    const auto gritRatio = real (processor, "ratio");
    EXPECT_EQ (presets.getCurrentPresetName(), "Bass Grit");

    // Save a variation through the browser's key and the prompt.
    setReal (processor, "threshold", -31.0f);
    b.getKey (PresetBrowser::saveKey).onClick();
    drainMessages();
    EXPECT_EQ (header().getBrowser(), nullptr);
    auto* prompt = header().getPromptWindow();
    ASSERT_NE (prompt, nullptr);
    prompt->getTextEditor ("text")->setText ("Grit Low");
    prompt->exitModalState (1);
    drainMessages();
    ASSERT_TRUE (presetFile ("Grit Low").existsAsFile());
    EXPECT_TRUE (presetFile ("Grit Low").loadFileAsString().contains ("value=\"-31"));
    EXPECT_EQ (header().getPresetField().getPresetName(), "Grit Low");
    EXPECT_FALSE (header().getPresetField().isDirty());

    // Rename it through the actions menu's item.
    auto& b2 = open();
    b2.runAction (PresetBrowser::renameCurrent, b2.menuTarget());
    drainMessages();
    EXPECT_EQ (header().getBrowser(), nullptr);
    prompt = header().getPromptWindow();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "Rename preset");
    EXPECT_EQ (prompt->getTextEditorContents ("text"), "Grit Low");
    prompt->getTextEditor ("text")->setText ("Bass Grit"); // only a factory preset has that name: allowed
    prompt->getTextEditor ("text")->setText ("..");
    prompt->exitModalState (1);
    drainMessages();
    EXPECT_TRUE (header().getPromptMessage().isNotEmpty());
    header().getPromptWindow()->getTextEditor ("text")->setText ("Grit Deep");
    header().getPromptWindow()->exitModalState (1);
    drainMessages();
    EXPECT_FALSE (presetFile ("Grit Low").exists());
    ASSERT_TRUE (presetFile ("Grit Deep").existsAsFile());
    EXPECT_EQ (presets.getCurrentPresetName(), "Grit Deep");

    // Delete it: into the trash, out of the list.
    auto& b3 = open();
    b3.runAction (PresetBrowser::deleteCurrent, b3.menuTarget());
    drainMessages();
    EXPECT_FALSE (presetFile ("Grit Deep").exists());
    EXPECT_TRUE (home.folder.getChildFile (".local/share/Trash/files/Grit Deep.tarrowpreset").existsAsFile());
    EXPECT_EQ (rowOf (b3, "Grit Deep"), -1);
    header().showPresetBrowser ({});

    // A/B: B starts as a copy; edits on B stay on B; copy puts B into A.
    header().getChipB().toggle();
    EXPECT_FLOAT_EQ (real (processor, "threshold"), -31.0f);
    setReal (processor, "threshold", -12.0f);
    header().getChipA().toggle();
    EXPECT_FLOAT_EQ (real (processor, "threshold"), -31.0f);
    EXPECT_FLOAT_EQ (real (processor, "ratio"), gritRatio);
    header().getChipB().toggle();
    EXPECT_FLOAT_EQ (real (processor, "threshold"), -12.0f);
    header().getCopyButton().onClick();
    header().getChipA().toggle();
    EXPECT_FLOAT_EQ (real (processor, "threshold"), -12.0f);

    // Undo and redo: an edit is one step, and so is a whole preset load from the browser.
    setReal (processor, "threshold", -20.0f);
    drainMessages();
    ASSERT_TRUE (header().getUndoButton().isActive());
    header().getUndoButton().onClick();
    EXPECT_FLOAT_EQ (real (processor, "threshold"), -12.0f);
    header().getRedoButton().onClick();
    EXPECT_FLOAT_EQ (real (processor, "threshold"), -20.0f);

    auto& b4 = open();
    clickRow (b4, rowOf (b4, "Kick Punch"), 40);
    const auto kickThreshold = real (processor, "threshold"), kickRatio = real (processor, "ratio");
    ASSERT_NE (kickThreshold, -20.0f);
    header().getUndoButton().onClick();
    EXPECT_FLOAT_EQ (real (processor, "threshold"), -20.0f);
    EXPECT_FLOAT_EQ (real (processor, "ratio"), gritRatio);
    header().getRedoButton().onClick();
    EXPECT_FLOAT_EQ (real (processor, "threshold"), kickThreshold);
    EXPECT_FLOAT_EQ (real (processor, "ratio"), kickRatio);
}

TEST_F (Browser, ClosingTheEditorUnderAnOpenBrowserAndMenuIsSafe)
{
    auto& b = open ("glue");
    b.showActionsMenu();
    header().showSaveDialog();
    editor.reset();
    drainMessages();
    juce::PopupMenu::dismissAllActiveMenus();
    drainMessages();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

// The hint shows while the box is empty even though the open browser keeps the keyboard in it
// (JUCE alone draws it only without the keyboard); typing hides it.
TEST_F (Browser, SearchHintShowsWhileEmptyWithTheKeyboard)
{
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& box = open().getSearchBox();
    box.grabKeyboardFocus();
    drainMessages();
    ASSERT_TRUE (box.hasKeyboardFocus (false)) << "the box needs the keyboard for this test";

    const auto hinted = testing_support::paintToImage (box);
    const auto faint = currentPalette().textFaint;
    box.setHint ({}, faint);
    const auto bare = testing_support::paintToImage (box);
    EXPECT_GT (testing_support::differingPixels (hinted, bare), 100) << "the hint is drawn";

    box.setHint ("Search presets...", faint);
    box.setText ("pu");
    const auto typed = testing_support::paintToImage (box);
    box.setText ({});
    EXPECT_EQ (testing_support::differingPixels (hinted, testing_support::paintToImage (box)), 0);
    EXPECT_GT (testing_support::differingPixels (hinted, typed), 0);

    editor->removeFromDesktop();
}
