#include "tarrow/ui/HeaderBar.h"

#include "support/EditorHarness.h"
#include "support/ParameterAccess.h"
#include "support/UiTestHelpers.h"
#include "tarrow/ui/Help.h"

#include <gtest/gtest.h>

using namespace tarrow;
using testing_support::drainMessages;
using testing_support::param;
using testing_support::real;
using testing_support::setReal;

namespace
{
struct Header : testing_support::EditorHarness
{
    juce::StringArray menuTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().text);
        return texts;
    }

    const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == name)
                return it.getItem().subMenu.get();
        return nullptr;
    }

    juce::String tickedIn (const juce::PopupMenu& menu)
    {
        juce::StringArray ticked;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                ticked.add (it.getItem().text);
        return ticked.joinIntoString ("|");
    }

    void run (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                return it.getItem().action();
        ADD_FAILURE() << "no item " << text;
    }

    /** Types into the open prompt and presses its button (1) or Cancel (0). */
    void answerPrompt (const juce::String& text, int result = 1)
    {
        auto* window = header().getPromptWindow();
        ASSERT_NE (window, nullptr);
        window->getTextEditor ("text")->setText (text);
        window->exitModalState (result);
        drainMessages();
    }

    juce::String promptMessage()
    {
        return header().getPromptWindow() != nullptr ? header().getPromptMessage() : juce::String ("(no prompt)");
    }
};
} // namespace

TEST_F (Header, LaysOutTheControlsAtTheStandardSize)
{
    auto& h = header();
    EXPECT_EQ (h.getBounds(), juce::Rectangle<int> (0, 0, 820, 52));
    EXPECT_EQ (h.getBrandBounds(), juce::Rectangle<int> (12, 8, 300, 34));

    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        { &h.getSettingsButton(), { 778, 8, 30, 34 } },
        { &h.getCopyButton(), { 738, 8, 28, 34 } },
        { &h.getChipB(), { 704, 11, 30, 28 } },
        { &h.getChipA(), { 670, 11, 30, 28 } },
        { &h.getRedoButton(), { 626, 8, 28, 34 } },
        { &h.getUndoButton(), { 596, 8, 28, 34 } },
        { &h.getPreviousButton(), { 245, 8, 28, 34 } },
        { &h.getPresetField(), { 277, 8, 238, 34 } },
        { &h.getNextButton(), { 519, 8, 28, 34 } },
        { &h.getSaveButton(), { 547, 8, 28, 34 } },
    };

    for (const auto& [c, bounds] : expected)
        EXPECT_EQ (c->getBounds(), bounds) << c->getName();

    // Narrower than the preset group: still centred, right group squeezed to nothing.
    h.setSize (300, 52);
    EXPECT_EQ (h.getPreviousButton().getX(), -15);
    EXPECT_EQ (h.getSaveButton().getRight(), 315);
    EXPECT_EQ (h.getSettingsButton().getWidth(), 0);
}

TEST_F (Header, ControlsCarryTheirHelpTexts)
{
    auto& h = header();
    EXPECT_EQ (findHelp (&h.getPresetField()), "Presets: click to browse and search; * = edited (Revert in the panel)");
    EXPECT_EQ (findHelp (&h.getChipB()), "A/B: switch between two settings to compare them");
    EXPECT_EQ (h.getSettingsButton().getName(), "Settings");
    EXPECT_EQ (h.getRedoButton().getName(), "Redo");
    EXPECT_EQ (h.getChipA().getText(), "A");
}

TEST_F (Header, FollowsThePresetTheEditedStateUndoAndTheSlot)
{
    auto& h = header();
    EXPECT_EQ (h.getPresetField().getPresetName(), "Default");
    EXPECT_FALSE (h.getUndoButton().isActive());
    EXPECT_FALSE (h.getRedoButton().isActive());
    EXPECT_TRUE (h.getChipA().isOn());

    h.getNextButton().onClick(); // from Default: the first entry
    drainMessages();
    EXPECT_EQ (h.getPresetField().getPresetName(), "Gentle Leveler");
    EXPECT_FALSE (h.getPresetField().isDirty());
    EXPECT_TRUE (h.getUndoButton().isActive());

    // An edit shows as "*" within the 4 Hz check, with no change message needed.
    setReal (processor, "threshold", -33.0f);
    ASSERT_GE (testing_support::pumpMessagesUntil ([&]
                                                   { return h.getPresetField().isDirty(); },
                                                   2000),
               0.0);

    h.getUndoButton().onClick();
    drainMessages();
    EXPECT_TRUE (h.getRedoButton().isActive());
    h.getPreviousButton().onClick();
    drainMessages();
    EXPECT_EQ (h.getPresetField().getPresetName(), "Peak Catcher"); // wraps around
    EXPECT_FALSE (h.getRedoButton().isActive()); // a new step drops the redo history

    h.getChipB().toggle();
    EXPECT_TRUE (h.getChipB().isOn());
    EXPECT_FALSE (h.getChipA().isOn());
    EXPECT_EQ (processor.abCompare.getActiveSlot(), 1);
    EXPECT_EQ (h.getChipB().getStateTarget(), 1.0f);

    // Clicking the active chip leaves it on.
    h.getChipB().toggle();
    EXPECT_TRUE (h.getChipB().isOn());
    EXPECT_EQ (processor.abCompare.getActiveSlot(), 1);

    // A slot change from elsewhere (a host state restore) lights the chips too.
    processor.abCompare.readState (juce::ValueTree ("AB_COMPARE"));
    drainMessages();
    EXPECT_TRUE (h.getChipA().isOn());
}

TEST_F (Header, SettingsMenuSizesSkinsAndDefault)
{
    auto& h = header();
    float chosen = 0.0f;
    h.onInterfaceSize = [&] (float f)
    { chosen = f; };

    processor.setUiScale (1.26f);
    auto menu = h.buildSettingsMenu();
    EXPECT_EQ (menuTexts (menu).joinIntoString ("|"), "Compressor  v1.0.12|Interface size|Colour|Load Default preset");
    ASSERT_NE (subMenu (menu, "Interface size"), nullptr);
    EXPECT_EQ (menuTexts (*subMenu (menu, "Interface size")).joinIntoString ("|"), "75%|100%|125%|150%|175%|200%");
    EXPECT_EQ (tickedIn (*subMenu (menu, "Interface size")), "125%");
    run (*subMenu (menu, "Interface size"), "150%");
    EXPECT_FLOAT_EQ (chosen, 1.5f);

    processor.setUiScale (1.3f);
    EXPECT_EQ (tickedIn (*subMenu (h.buildSettingsMenu(), "Interface size")), "");

    // The editor frame's wiring resizes the window.
    editor->getHeader().onInterfaceSize = nullptr;
    auto fresh = std::unique_ptr<vise::ViseEditor> (dynamic_cast<vise::ViseEditor*> (processor.createEditor()));
    run (*subMenu (fresh->getHeader().buildSettingsMenu(), "Interface size"), "75%");
    EXPECT_EQ (fresh->getWidth(), 615);
    fresh.reset();

    // Without a forced skin the Skin submenu appears and reaches the frame.
    const auto forced = TarrowEditor::forcedSkin();
    TarrowEditor::forcedSkin().reset();
    Skin picked = Skin::basalt;
    h.onSkinChosen = [&] (Skin s)
    { picked = s; };
    h.extendSettingsMenu = [] (juce::PopupMenu& m)
    { m.addItem ("Extra", [] {}); };
    menu = h.buildSettingsMenu();
    TarrowEditor::forcedSkin() = forced;
    EXPECT_EQ (menuTexts (menu).joinIntoString ("|"), "Compressor  v1.0.12|Interface size|Skin|Extra|Load Default preset");
    EXPECT_EQ (tickedIn (*subMenu (menu, "Skin")), "Studio (dark)"); // basalt is not light
    run (*subMenu (menu, "Skin"), "Instrument (light)");
    EXPECT_EQ (picked, Skin::instrument);

    setReal (processor, "ratio", 8.0f);
    run (menu, "Load Default preset");
    EXPECT_FLOAT_EQ (real (processor, "ratio"), param (processor, "ratio").convertFrom0to1 (param (processor, "ratio").getDefaultValue()));
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Default");
}

// The preset field opens the browser (and with it Revert) without a mouse: by Return or Space
// while it has the keyboard, and by a screen reader's press. A click does not take the keyboard.
TEST_F (Header, PresetFieldOpensTheBrowserByKeyAndScreenReader)
{
    auto& field = header().getPresetField();
    EXPECT_TRUE (field.getWantsKeyboardFocus());
    EXPECT_FALSE (field.getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (field.keyPressed (juce::KeyPress ('a'))) << "other keys go on to the host";

    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
    {
        EXPECT_TRUE (field.keyPressed (juce::KeyPress (key)));
        drainMessages();
        ASSERT_NE (header().getBrowser(), nullptr) << key;
        header().showPresetBrowser ({}); // closes it
        drainMessages();
        EXPECT_EQ (header().getBrowser(), nullptr);
    }

    const auto handler = field.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (field.getTitle(), "Preset");
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "Default");
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    drainMessages();
    EXPECT_NE (header().getBrowser(), nullptr);
}

// Every header control tells a screen reader what it is and can be pressed by one (the icon
// buttons and the A/B chips had only a component name).
TEST_F (Header, EveryControlHasATitleARoleAndAPress)
{
    auto& h = header();

    const auto check = [] (auto& c)
    {
        EXPECT_TRUE (c.getTitle().isNotEmpty()) << c.getName();
        const auto handler = c.createAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << c.getName();
        const auto role = handler->getRole();
        EXPECT_TRUE (role == juce::AccessibilityRole::button || role == juce::AccessibilityRole::toggleButton) << c.getTitle();
        EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press)) << c.getTitle();
        // A button with nothing to do (undo with no history) is out of the Tab order.
        const auto* button = dynamic_cast<const tarrow::IconButton*> (&c);
        EXPECT_EQ (c.getWantsKeyboardFocus(), button == nullptr || button->isActive()) << c.getTitle();
    };

    for (auto* button : { &h.getPreviousButton(), &h.getNextButton(), &h.getSaveButton(), &h.getUndoButton(), &h.getRedoButton(), &h.getCopyButton(), &h.getSettingsButton() })
        check (*button);

    check (h.getPresetField());
    check (h.getChipA());
    check (h.getChipB());

    EXPECT_EQ (h.getChipA().getTitle(), "Settings A");
    EXPECT_EQ (h.getSaveButton().getTitle(), "Save");
}

TEST_F (Header, SavePromptRefusesUnusableNamesWithAReason)
{
    auto& h = header();
    h.showSaveDialog();
    ASSERT_NE (h.getPromptWindow(), nullptr);
    EXPECT_EQ (h.getPromptWindow()->getName(), "Save preset");
    EXPECT_EQ (h.getPromptWindow()->getTextEditorContents ("text"), "Default");

    for (auto* bad : { "   ", "...", "//" })
    {
        answerPrompt (bad);
        EXPECT_TRUE (promptMessage().isNotEmpty()) << bad; // still open, saying why
        EXPECT_EQ (h.getPromptWindow()->getTextEditorContents ("text"), bad);
    }

    EXPECT_FALSE (home.presetsFolder().exists());

    answerPrompt ("Mine");
    EXPECT_EQ (h.getPromptWindow(), nullptr);
    EXPECT_TRUE (home.presetsFolder().getChildFile ("Mine.tarrowpreset").existsAsFile());
    EXPECT_EQ (h.getPresetField().getPresetName(), "Mine");

    // Cancel saves nothing.
    h.showSaveDialog();
    answerPrompt ("Other", 0);
    EXPECT_EQ (h.getPromptWindow(), nullptr);
    EXPECT_FALSE (home.presetsFolder().getChildFile ("Other.tarrowpreset").exists());
}

// Saving under a user preset's name asks first; Cancel goes back to naming, Replace keeps the old
// file in the trash.
TEST_F (Header, SavingOverAUserPresetAsksBeforeReplacingIt)
{
    auto& h = header();
    const auto file = home.presetsFolder().getChildFile ("Mine.tarrowpreset");
    setReal (processor, "threshold", -20.0f);
    h.showSaveDialog();
    answerPrompt ("Mine");
    const auto first = file.loadFileAsString();

    setReal (processor, "threshold", -30.0f);
    h.showSaveDialog();
    answerPrompt (" Mine ");
    auto* ask = h.getPromptWindow();
    ASSERT_NE (ask, nullptr);
    EXPECT_EQ (ask->getName(), "Replace preset");
    EXPECT_EQ (ask->getTextEditor ("text"), nullptr);
    EXPECT_EQ (h.getPromptMessage(), "A preset named \"Mine\" already exists. Replace it? The old one goes to the Recycle Bin.");
    EXPECT_EQ (file.loadFileAsString(), first) << "nothing written while asking";

    ask->exitModalState (0); // Cancel: back to the name, as typed
    drainMessages();
    ASSERT_NE (h.getPromptWindow(), nullptr);
    EXPECT_EQ (h.getPromptWindow()->getName(), "Save preset");
    EXPECT_EQ (h.getPromptWindow()->getTextEditorContents ("text"), " Mine ");
    EXPECT_EQ (file.loadFileAsString(), first);

    answerPrompt ("Mine");
    ASSERT_NE (h.getPromptWindow(), nullptr);
    h.getPromptWindow()->exitModalState (1); // Replace
    drainMessages();
    EXPECT_EQ (h.getPromptWindow(), nullptr);
    EXPECT_TRUE (file.loadFileAsString().contains ("value=\"-30"));
    EXPECT_EQ (home.folder.getChildFile (".local/share/Trash/files/Mine.tarrowpreset").loadFileAsString(), first);

    // A factory preset's name is no user file: saved without asking, listed beside the factory one.
    h.showSaveDialog();
    answerPrompt ("Kick Punch");
    EXPECT_EQ (h.getPromptWindow(), nullptr);
    EXPECT_TRUE (home.presetsFolder().getChildFile ("Kick Punch.tarrowpreset").existsAsFile());
}

TEST_F (Header, AFolderThatCannotBeWrittenIsReportedNotSaved)
{
    // A file where the presets folder should be: nothing can be written there, even as root.
    home.productFolder().createDirectory();
    ASSERT_TRUE (home.presetsFolder().replaceWithText ("in the way"));

    header().showSaveDialog();
    answerPrompt ("Mine");
    EXPECT_TRUE (promptMessage().contains ("Could not save")) << promptMessage();
    EXPECT_EQ (header().getPresetField().getPresetName(), "Default");
}

// Windows keeps device names (with any extension, in any case) and drops trailing dots and blanks:
// the prompts refuse such names by name on every system, and never take a device or a folder in
// the way for a preset that "already exists".
TEST_F (Header, PromptsRefuseNamesWindowsCannotStoreAndSayWhy)
{
    auto& h = header();
    const std::pair<const char*, const char*> cases[] = {
        { "NUL", "\"NUL\" is the name of a device on Windows and cannot name a preset. Choose another name." },
        { " aux ", "\"aux\" is the name of a device on Windows and cannot name a preset. Choose another name." },
        { "Com1.mix", "\"Com1.mix\" is the name of a device on Windows and cannot name a preset. Choose another name." },
        { "Mix.", "\"Mix.\" ends in a dot or a space, which Windows drops from file names. Choose another name." },
        { "Mix :", "\"Mix \" ends in a dot or a space, which Windows drops from file names. Choose another name." },
    };

    h.showSaveDialog();
    for (const auto& [typed, message] : cases)
    {
        answerPrompt (typed);
        ASSERT_NE (h.getPromptWindow(), nullptr) << typed;
        EXPECT_EQ (h.getPromptWindow()->getName(), "Save preset") << typed;
        EXPECT_EQ (promptMessage(), message) << typed;
    }
    answerPrompt ("Mine");
    ASSERT_EQ (h.getPromptWindow(), nullptr);

    const auto mine = [&]
    {
        const auto& entries = processor.presetManager.getEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == "Mine" && ! entries[i].isFactory)
                return (int) i;
        return -1;
    };
    h.showRenameDialog (mine());
    for (const auto& [typed, message] : cases)
    {
        answerPrompt (typed);
        ASSERT_NE (h.getPromptWindow(), nullptr) << typed;
        EXPECT_EQ (h.getPromptWindow()->getName(), "Rename preset") << typed;
        EXPECT_EQ (promptMessage(), message) << typed;
    }
    h.getPromptWindow()->exitModalState (0);
    drainMessages();
    EXPECT_EQ (home.presetsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A folder where the file would go is no preset to replace.
    ASSERT_TRUE (home.presetsFolder().getChildFile ("Held.tarrowpreset").createDirectory());
    h.showSaveDialog();
    answerPrompt ("Held");
    ASSERT_NE (h.getPromptWindow(), nullptr);
    EXPECT_EQ (h.getPromptWindow()->getName(), "Save preset");
    EXPECT_EQ (promptMessage(), "Could not save the preset: " + home.presetsFolder().getFullPathName() + " holds a folder named \"Held.tarrowpreset\".");
    h.getPromptWindow()->exitModalState (0);
    drainMessages();

    h.showRenameDialog (mine());
    answerPrompt ("Held");
    EXPECT_EQ (promptMessage(), "Could not rename the preset file in " + home.presetsFolder().getFullPathName() + ".");
}

// The prompts take the Interface size, as the rest of the editor does (they stayed at 100 %).
TEST_F (Header, PromptsFollowTheInterfaceSize)
{
    for (const auto size : { 0.75f, 1.5f, 2.0f })
    {
        editor->setInterfaceSize (size);
        header().showSaveDialog();
        auto* prompt = header().getPromptWindow();
        ASSERT_NE (prompt, nullptr);
        const auto onScreen = editor->getLocalArea (prompt, prompt->getLocalBounds());
        EXPECT_NEAR ((float) onScreen.getWidth(), (float) prompt->getWidth() * size, 2.0f) << size;
        EXPECT_TRUE (editor->getLocalBounds().contains (onScreen)) << size;
        EXPECT_NEAR ((float) onScreen.getCentreX(), (float) editor->getWidth() * 0.5f, 2.0f) << size;
        prompt->exitModalState (0);
        drainMessages();
    }
}

TEST_F (Header, PromptsNeedAParentAndDieWithTheEditor)
{
    // A header on its own has nowhere to show a prompt.
    HeaderBar loose (processor, "Vise");
    loose.showSaveDialog();
    EXPECT_EQ (loose.getPromptWindow(), nullptr);

    // A second prompt replaces the first; closing the editor under an open prompt and an open
    // menu is safe, and their late callbacks find nothing.
    header().showSaveDialog();
    header().showSaveDialog();
    int prompts = 0;
    for (auto* child : editor->getContent().getChildren())
        prompts += dynamic_cast<juce::AlertWindow*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (prompts, 1);
    header().showSettingsMenu();
    editor.reset();
    drainMessages();
    juce::PopupMenu::dismissAllActiveMenus();
    drainMessages();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
