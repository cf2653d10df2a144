/*
 * Runs the plugin's header: preset field and step buttons, undo and redo, the A/B slots, the
 * settings menu, and the preset browser and prompts opened from here. Clicks go through the
 * callbacks set in wireActions to the processor's managers, whose change messages come back to
 * synchronise, which copies their state into the controls. A slow timer keeps the edited mark up
 * to date between those messages. Save and rename return their problem as text: an empty string
 * ends the exchange, and anything else reopens the prompt with that text. The browser and the
 * prompt are owned here but shown as children of the header's parent.
 */
#include "tarrow/ui/HeaderBar.h"

#include "tarrow/presets/PortableName.h"
#include "tarrow/presets/PresetStorage.h"
#include "tarrow/ui/Accessibility.h"
#include "tarrow/ui/HeaderIcons.h"
#include "tarrow/ui/Help.h"
#include "tarrow/ui/HostKeyboard.h"
#include "tarrow/ui/LookAndFeel.h"
#include "tarrow/ui/ProductFamily.h"
#include "tarrow/ui/Shapes.h"
#include "tarrow/ui/TarrowEditor.h"
#include "tarrow/ui/TextPrimitives.h"

namespace tarrow
{
namespace
{
    constexpr int margin = 12;
    constexpr int controlTop = 8;
    constexpr int presetGroupWidth = 330;
    // How far the current scale may be from a listed size and still tick it: 1.01 ticks 100%, 1.03
    // does not.
    constexpr float scaleTickTolerance = 0.02f;
    const char* const abHelp = "A/B: switch between two settings to compare them";

    // The width the brand area asks for; resized cuts it down when the header is narrower.
    int brandWidthFor (Skin skin)
    {
        switch (skin)
        {
            case Skin::instrument:
                return 330;
            case Skin::studio:
                return 200;
            case Skin::basalt:
                break;
        }

        return 300;
    }

    /** Why a typed preset name cannot be used, or empty when it can. */
    juce::String nameProblem (const juce::String& typed)
    {
        if (typed.trim().isEmpty())
            return "Type a name for the preset.";

        // The checks below run on the name as the file will carry it, since cleaning up the typed
        // text may leave nothing or produce a reserved name.
        const auto fileName = presetStorage::legalPresetName (typed);

        if (fileName.isEmpty())
            return "\"" + typed.trim() + "\" cannot be used as a file name. Use letters or digits.";

        // Refused on every system, so that a presets folder can move to Windows whole.
        switch (portableName::check (fileName))
        {
            case portableName::Problem::deviceName:
                return "\"" + fileName + "\" is the name of a device on Windows and cannot name a preset. Choose another name.";
            case portableName::Problem::endsInDotOrSpace:
                return "\"" + fileName + "\" ends in a dot or a space, which Windows drops from file names. Choose another name.";
            case portableName::Problem::none:
                break;
        }

        return {};
    }
} // namespace

//==============================================================================
HeaderBar::PresetField::PresetField()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Preset");
    setWantsKeyboardFocus (true);
    // A click opens the browser without moving keyboard focus to the field; it can still be
    // reached from the keyboard, where keyPressed serves it.
    setMouseClickGrabsKeyboardFocus (false);
}

bool HeaderBar::PresetField::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets other keys travel on to the parent components. Return and space count
    // as used even when no onClick is set.
    if (key != juce::KeyPress::returnKey && key != juce::KeyPress::spaceKey)
        return false;

    if (onClick)
        onClick();

    return true;
}

std::unique_ptr<juce::AccessibilityHandler> HeaderBar::PresetField::createAccessibilityHandler()
{
    // The value is built each time it is asked for, so a screen reader gets the present name and
    // edited state, such as "Name (edited)".
    return std::make_unique<PressHandler> (
        *this, juce::AccessibilityRole::button, [this]
        {
            if (onClick)
                onClick(); },
        nullptr,
        std::make_unique<TextValue> ([this]
                                     { return presetName + (dirty ? " (edited)" : ""); }));
}

void HeaderBar::PresetField::setPreset (const juce::String& name, bool isDirty)
{
    // The timer calls this four times a second, so an unchanged state must not cause a repaint.
    if (name == presetName && isDirty == dirty)
        return;

    presetName = name;
    dirty = isDirty;
    repaint();
}

void HeaderBar::PresetField::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void HeaderBar::PresetField::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void HeaderBar::PresetField::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void HeaderBar::PresetField::paint (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const auto r = getLocalBounds().toFloat();

    if (hover)
    {
        g.setColour (p.skin == Skin::instrument ? juce::Colours::black.withAlpha (0.06f) : p.button);
        g.fillRoundedRectangle (r, 5.0f);
    }

    drawIcon (g, chevronDownIcon(), { r.getRight() - 22.0f, r.getCentreY() - 7.0f, 14.0f, 14.0f }, p.textDim, 1.8f);

    if (hasKeyboardFocus (false))
        drawFocusOutline (g, *this, 5.0f);

    // The name is centred between equal side margins, so the chevron never covers it.
    const auto nameFont = LookAndFeel::skinFont (14.0f, 1);
    const auto starFont = LookAndFeel::skinFont (15.0f, 3);
    const auto starWidth = dirty ? starFont.getStringWidthFloat ("*") + 2.0f : 0.0f;
    // The 48 is 24 on each side, just more than the 22 the chevron takes up at the right. A field
    // 238 wide leaves 190 for the name, less the star's width when edited.
    const auto available = juce::jmax (0.0f, r.getWidth() - 48.0f - starWidth);

    if (nameFont.getStringWidthFloat (presetName) > available)
        reportCutText (presetName);

    // The name is first laid out at the origin, shortened with an ellipsis if need be, because its
    // real width must be known before it can be centred. An empty name has no glyphs and counts as
    // zero wide.
    juce::GlyphArrangement name;
    name.addCurtailedLineOfText (nameFont, presetName, 0.0f, 0.0f, available, true);
    const auto nameWidth = name.getNumGlyphs() > 0 ? name.getBoundingBox (0, -1, true).getRight() : 0.0f;
    // Name and star are centred as one: in a field 238 wide, a 100 wide name with starWidth 8
    // starts at 119 - 54 = 65, and the star is drawn at 167.
    const auto left = r.getCentreX() - (nameWidth + starWidth) * 0.5f;
    // Puts the middle of the span from ascent to descent on the field's centre: with an ascent of
    // 11 and a descent of 3 the baseline lies 4 below it.
    const auto baseline = r.getCentreY() + (nameFont.getAscent() - nameFont.getDescent()) * 0.5f;

    g.setColour (p.text);
    // A count of -1 moves the whole arrangement from the origin to its final place.
    name.moveRangeOfGlyphs (0, -1, left, baseline);
    drawGlyphsSnapped (g, name);

    if (dirty)
    {
        g.setColour (emphasis());
        g.setFont (starFont);
        drawLineSnapped (g, "*", left + nameWidth + 2.0f, baseline, juce::Justification::left);
    }
}

//==============================================================================
HeaderBar::HeaderBar (TarrowProcessor& p, const juce::String& name)
    : processor (p),
      productName (name),
      previousButton (previousIcon(), "Previous preset"),
      nextButton (nextIcon(), "Next preset"),
      saveButton (saveIcon(), "Save: store the current settings as a user preset"),
      undoButton (undoIcon(), "Undo"),
      redoButton (redoIcon(), "Redo"),
      chipA ("A"),
      chipB ("B"),
      copyButton (copyIcon(), "Copy A to B (or B to A)"),
      settingsButton (settingsIcon(), "Settings: interface size, skin and default preset")
{
    setHelp (presetField, "Presets: click to browse and search; * = edited (Revert in the panel)");
    setHelp (chipA, abHelp);
    setHelp (chipB, abHelp);
    chipA.setTitle ("Settings A");
    chipB.setTitle ("Settings B");

    for (auto* c : std::initializer_list<juce::Component*> { &previousButton, &presetField, &nextButton, &saveButton, &undoButton, &redoButton, &chipA, &chipB, &copyButton, &settingsButton })
        addAndMakeVisible (c);

    wireActions();

    // Each listener added here is removed in the destructor. Change messages report later changes
    // only, so synchronise is called once at the end to fill in the starting state.
    processor.presetManager.addChangeListener (this);
    processor.undoManager.addChangeListener (this);
    processor.abCompare.addChangeListener (this);
    startTimerHz (4);
    synchronise();
}

HeaderBar::~HeaderBar()
{
    // The timer and the listeners are stopped first so that no callback reaches a header being
    // taken apart. The browser and prompt go next, while presetField, which the browser was given,
    // still exists.
    stopTimer();
    processor.abCompare.removeChangeListener (this);
    processor.undoManager.removeChangeListener (this);
    processor.presetManager.removeChangeListener (this);
    browser.reset();
    promptWindow.reset();
}

void HeaderBar::wireActions()
{
    auto& presets = processor.presetManager;
    presetField.onClick = [this]
    { showPresetBrowser ({}); };
    // The capture refers to the processor's preset manager itself, not to the local name, so it
    // stays valid after this method returns for as long as the processor lives.
    previousButton.onClick = [&presets]
    { presets.stepPreset (-1); };
    nextButton.onClick = [&presets]
    { presets.stepPreset (1); };
    saveButton.onClick = [this]
    { showSaveDialog(); };
    undoButton.onClick = [this]
    { processor.undoManager.undo(); };
    redoButton.onClick = [this]
    { processor.undoManager.redo(); };
    // The toggle's new state is ignored: either way the click means choosing this slot, and
    // selectSlot then sets both chips.
    chipA.onToggle = [this] (bool)
    { selectSlot (0); };
    chipB.onToggle = [this] (bool)
    { selectSlot (1); };
    copyButton.onClick = [this]
    { processor.abCompare.copyToOther(); };
    settingsButton.onClick = [this]
    { showSettingsMenu(); };
}

void HeaderBar::selectSlot (int slot)
{
    processor.abCompare.switchTo (slot);
    // Done at once instead of waiting for the change message, so the chips match the active slot
    // even if the switch changed nothing.
    synchronise();
}

void HeaderBar::synchronise()
{
    auto& presets = processor.presetManager;
    presetField.setPreset (presets.getCurrentPresetName(), presets.isEdited());

    undoButton.setActive (processor.undoManager.canUndo());
    redoButton.setActive (processor.undoManager.canRedo());

    const auto slot = processor.abCompare.getActiveSlot();
    chipA.setOn (slot == 0);
    chipB.setOn (slot == 1);
    chipA.repaint();
    chipB.repaint();
}

void HeaderBar::changeListenerCallback (juce::ChangeBroadcaster*) { synchronise(); }

void HeaderBar::timerCallback()
{
    // Passes the shown name back unchanged, so that only the edited mark can differ here; a new
    // name comes through synchronise.
    presetField.setPreset (presetField.getPresetName(), processor.presetManager.isEdited());
}

//==============================================================================
void HeaderBar::resized()
{
    const auto b = getLocalBounds();
    const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    // At a height of 60, 44 is available and the controls are 42 high. The jmin keeps the result
    // from going below zero in a very low header.
    const auto available = juce::jmax (0, h - 16);
    const auto controlHeight = available - juce::jmin (available, 2);
    const auto top = y + controlTop;
    const auto skin = currentPalette().skin;

    const auto inner = juce::jmax (0, w - 2 * margin);
    brandBounds = { x + margin, top, juce::jmin (inner, brandWidthFor (skin)), controlHeight };

    // The right-hand group, placed from the right edge leftwards in what the brand leaves.
    auto remaining = inner - brandBounds.getWidth();
    auto right = x + margin + inner;
    // Places one control to the left of the last one. With w = 1000 and a brand 200 wide, right
    // starts at 988 and remaining at 776; the settings button takes 958 to 988, and after a gap of
    // 12 the copy button takes 918 to 946. Gap and width are both cut to what remains, so when
    // room runs out the later controls shrink to nothing instead of running into the brand.
    auto place = [&] (juce::Component& c, int gap, int width, int height)
    {
        const auto g = juce::jmin (gap, remaining);
        right -= g;
        remaining -= g;
        const auto cw = juce::jmin (width, remaining);
        c.setBounds (right - cw, top + (controlHeight - height) / 2, cw, height);
        right -= cw;
        remaining -= cw;
    };

    const auto chipWidth = skin == Skin::instrument ? 40 : 30;
    const auto chipHeight = juce::jmin (controlHeight, 28);
    // The order of calls is the order from the right edge, so on screen the row reads undo, redo,
    // A, B, copy, settings. It also decides who keeps room in a narrow header: undo loses it
    // first.
    place (settingsButton, 0, 30, controlHeight);
    place (copyButton, 12, 28, controlHeight);
    place (chipB, 4, chipWidth, chipHeight);
    place (chipA, 4, chipWidth, chipHeight);
    place (redoButton, 16, 28, controlHeight);
    place (undoButton, 2, 28, controlHeight);

    // The preset group is centred in the whole header, even where that overlaps the brand.
    const auto o = x + (w - presetGroupWidth) / 2;
    // The offsets add up to presetGroupWidth: 28, a gap of 4, 238, a gap of 4, 28, and the save
    // button's 28 directly after, 330 in all. Change them together, or the group is no longer
    // centred. These widths do not shrink with the header.
    previousButton.setBounds (o, top, 28, controlHeight);
    presetField.setBounds (o + 32, top, 238, controlHeight);
    nextButton.setBounds (o + 274, top, 28, controlHeight);
    saveButton.setBounds (o + 302, top, 28, controlHeight);
}

juce::Rectangle<int> HeaderBar::presetGroupBounds() const
{
    return presetField.getBounds().getUnion (previousButton.getBounds()).getUnion (saveButton.getBounds());
}

//==============================================================================
juce::PopupMenu HeaderBar::buildSettingsMenu()
{
    // Menu choices arrive later, when the header may be gone, so the actions check this pointer
    // first.
    juce::Component::SafePointer<HeaderBar> safe (this);
    juce::PopupMenu menu;
    menu.addSectionHeader (productFamily::category (productName) + "  v" + presetStorage::pluginVersion);

    juce::PopupMenu sizes;
    const auto scale = processor.getUiScale();

    for (auto factor : interfaceSizes)
        sizes.addItem (juce::String (juce::roundToInt (factor * 100.0f)) + "%", true, std::abs (scale - factor) <= scaleTickTolerance, [safe, factor]
                       {
                           if (safe != nullptr && safe->onInterfaceSize)
                               safe->onInterfaceSize (factor); });

    menu.addSubMenu ("Interface size", sizes);

    // With a forced skin there is nothing to choose, so the submenu is left out.
    if (! TarrowEditor::forcedSkin().has_value())
    {
        const auto light = currentPalette().skin == Skin::instrument;
        juce::PopupMenu skins;
        auto choose = [safe] (Skin skin)
        {
            if (safe != nullptr && safe->onSkinChosen)
                safe->onSkinChosen (skin);
        };
        skins.addItem ("Instrument (light)", true, light, [choose]
                       { choose (Skin::instrument); });
        // Ticked for any skin but instrument, so basalt shows as dark too.
        skins.addItem ("Studio (dark)", true, ! light, [choose]
                       { choose (Skin::studio); });
        menu.addSubMenu ("Skin", skins);
    }

    // The owner's additions go between the submenus and the Load Default entry.
    if (extendSettingsMenu)
        extendSettingsMenu (menu);

    menu.addItem ("Load Default preset", [safe]
                  {
        if (safe != nullptr)
            safe->processor.presetManager.loadDefault(); });

    return menu;
}

void HeaderBar::showSettingsMenu()
{
    buildSettingsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&settingsButton));
}

//==============================================================================
void HeaderBar::showSaveDialog() { showSavePrompt (processor.presetManager.getCurrentPresetName()); }

void HeaderBar::showSavePrompt (const juce::String& initialText, const juce::String& message)
{
    showTextPrompt (
        "Save preset", initialText, "Save", [this] (const juce::String& text)
        { return savePreset (text); },
        message);
}

// Returns the problem to show in the naming prompt. An empty result means either that the preset
// was written or that the replace prompt has taken over.
juce::String HeaderBar::savePreset (const juce::String& name)
{
    if (auto problem = nameProblem (name); problem.isNotEmpty())
        return problem;

    auto& presets = processor.presetManager;

    if (! presets.userPresetExists (name))
        return writePreset (name);

    const auto where = presets.deletesToTrash() ? "the Recycle Bin" : "the Deleted folder";
    // The naming prompt is already closed when this runs, so the new one can take its place.
    // Without an initial text it has no text box, and the callback leaves its string argument
    // unnamed.
    openPrompt ("Replace preset", "A preset named \"" + presetStorage::legalPresetName (name) + "\" already exists. Replace it? The old one goes to " + where + ".", "Replace", std::nullopt, [this, name] (bool confirmed, const juce::String&)
                {
                    // Cancel goes back to naming, with the name as typed.
                    const auto problem = confirmed ? writePreset (name) : juce::String();

                    if (! confirmed || problem.isNotEmpty())
                        showSavePrompt (name, problem); });
    // The replace prompt is open now; returning a text here would make showTextPrompt put the
    // naming prompt in its place.
    return {};
}

juce::String HeaderBar::writePreset (const juce::String& name)
{
    auto& presets = processor.presetManager;

    if (presets.saveUserPreset (name, {}))
        return {};

    // Says what stood in the way, as far as can be seen: a failure is never reported as a name in use.
    const auto folder = presets.getPresetsFolder();
    const auto fileName = presetStorage::legalPresetName (name) + presetStorage::presetExtension;

    // The checks go from the folder to the file, so the message names the broadest obstacle found;
    // the last one is for when neither applies.
    if (! folder.isDirectory())
        return "Could not save the preset: the presets folder " + folder.getFullPathName() + " could not be made.";

    if (presetStorage::childFile (folder, fileName).isDirectory())
        return "Could not save the preset: " + folder.getFullPathName() + " holds a folder named \"" + fileName + "\".";

    return "Could not save the preset: the file \"" + fileName + "\" could not be written in " + folder.getFullPathName() + ".";
}

void HeaderBar::showRenameDialog (int index)
{
    const auto& entries = processor.presetManager.getEntries();

    // An index outside the list or a factory preset opens no prompt.
    if (index < 0 || index >= (int) entries.size() || entries[(size_t) index].isFactory)
        return;

    // The file identifies the preset: the list may be re-read while the prompt is open.
    const auto file = entries[(size_t) index].file;
    showTextPrompt ("Rename preset", entries[(size_t) index].name, "Rename", [this, file] (const juce::String& text)
                    { return renamePreset (file, text); });
}

juce::String HeaderBar::renamePreset (const juce::File& file, const juce::String& name)
{
    auto& presets = processor.presetManager;
    const auto& entries = presets.getEntries();
    auto index = -1;

    // Finds the preset's present index again from its file, as the one given to showRenameDialog
    // may have shifted. The loop ends at the first match, and -1 means the file is no longer
    // listed.
    for (size_t i = 0; i < entries.size() && index < 0; ++i)
        if (! entries[i].isFactory && entries[i].file == file)
            index = (int) i;

    if (index < 0)
        return "This preset is no longer in the presets folder.";

    if (auto problem = nameProblem (name); problem.isNotEmpty())
        return problem;

    const auto fileName = presetStorage::legalPresetName (name);

    // Compared after cleaning up, so a typed name that comes down to the present one closes the
    // prompt without touching the file.
    if (fileName == entries[(size_t) index].name)
        return {};

    const auto target = presetStorage::childFile (file.getParentDirectory(), fileName + presetStorage::presetExtension);

    // Where names ignore case (Windows), a new case names the same file.
    if (target == file)
        return "\"" + fileName + "\" differs from the preset's name only in case, which this system does not tell apart.";

    // Unlike saving, renaming offers no replacement: the prompt comes back with this message and
    // the typed name.
    if (target.existsAsFile())
        return "A preset named \"" + fileName + "\" already exists.";

    if (! presets.renamePreset (index, name))
        return "Could not rename the preset file in " + file.getParentDirectory().getFullPathName() + ".";

    return {};
}

//==============================================================================
void HeaderBar::showPresetBrowser (const juce::String& initialSearch)
{
    // A second call closes the open browser, so the preset field works as a switch; initialSearch
    // is then ignored.
    if (browser != nullptr)
    {
        browser.reset();
        return;
    }

    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    browser = std::make_unique<PresetBrowser> (processor, presetField);
    juce::Component::SafePointer<HeaderBar> safe (this);
    juce::Component::SafePointer<PresetBrowser> opened (browser.get());

    // Closing waits for the current event to finish: the browser's own handlers ask for it.
    browser->onClose = [safe, opened]
    {
        juce::MessageManager::callAsync ([safe, opened]
                                         {
            // Comparing with the browser that asked keeps a late message from closing another one
            // opened since.
            if (safe != nullptr && opened != nullptr && safe->browser.get() == opened.getComponent())
                safe->browser.reset(); });
    };
    browser->onSave = [safe]
    {
        if (safe != nullptr)
            safe->showSaveDialog();
    };
    browser->onRename = [safe] (int index)
    {
        if (safe != nullptr)
            safe->showRenameDialog (index);
    };

    // For a parent of 1000 by 700 and a header ending at 60, the browser is 400 wide, starts at 56
    // and is 430 high. The minimum height of 220 wins even where the parent is too low for it.
    const auto width = juce::jmin (parent->getWidth() - 16, 400);
    const auto top = getBottom() - 4;
    const auto height = juce::jmax (220, juce::jmin (parent->getHeight() - top - 48, 430));
    const auto centre = getX() + presetGroupBounds().getCentreX();
    // Centred under the preset group but kept 8 from the parent's edges. The inner jmax holds the
    // upper limit at 8 or more, since jlimit needs its lower limit not to exceed the upper.
    const auto x = juce::jlimit (8, juce::jmax (8, parent->getWidth() - width - 8), centre - width / 2);
    browser->setBounds (x, top, width, height);

    parent->addAndMakeVisible (*browser);
    // Raised without taking the focus, which goes to the search box at the end.
    browser->toFront (false);

    if (initialSearch.isNotEmpty())
        browser->getSearchBox().setText (initialSearch);

    HostKeyboard::grabForTyping (browser->getSearchBox());
}

// Shows the header's single prompt and returns at once; the answer comes later through onResult.
// Without a parent no prompt appears and onResult is not called.
void HeaderBar::openPrompt (const juce::String& title, const juce::String& message, const juce::String& buttonText, const std::optional<juce::String>& initialText, PromptResult onResult)
{
    // In the content beside the header, so the prompt takes the Interface size as all else does.
    auto* top = getParentComponent();

    if (top == nullptr)
        return;

    // Assigning deletes a prompt that is still open, and its callback then finds safeWindow null
    // and reports nothing.
    promptWindow = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon);
    promptMessage = message;
    auto& window = *promptWindow;

    // An empty string still gives a text box; only std::nullopt leaves it out.
    if (initialText.has_value())
        window.addTextEditor ("text", *initialText);

    window.addButton (buttonText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    top->addAndMakeVisible (window);
    // Centred after the text box and buttons are in, as they change the window's size.
    window.setCentrePosition (top->getLocalBounds().getCentre());

    juce::Component::SafePointer<HeaderBar> safe (this);
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (&window);

    // The final false keeps JUCE from deleting the window when it is dismissed, because
    // promptWindow owns it.
    window.enterModalState (true, juce::ModalCallbackFunction::create ([=] (int result)
                                                                       {
                                // A prompt replaced or deleted meanwhile reports nothing.
                                if (safe == nullptr || safeWindow == nullptr)
                                    return;

                                // Read before the reset below deletes the window; without a text
                                // box the result is an empty string.
                                const auto typed = safeWindow->getTextEditorContents ("text");
                                // Must come before onResult, which may open the next prompt:
                                // resetting afterwards would delete that new one.
                                safe->promptWindow.reset();
                                onResult (result == 1, typed); }),
                            false);

    if (auto* text = window.getTextEditor ("text"))
    {
        // With the whole text selected, typing replaces the suggested name.
        text->selectAll();
        HostKeyboard::grabForTyping (*text);
    }
}

// Keeps asking until action accepts the text or the user cancels. Each refusal opens a new prompt
// holding the text as typed, with the problem as its message.
void HeaderBar::showTextPrompt (const juce::String& title, const juce::String& initialText, const juce::String& buttonText, PromptAction action, const juce::String& message)
{
    openPrompt (title, message, buttonText, initialText, [this, title, buttonText, action] (bool confirmed, const juce::String& typed)
                {
                    if (! confirmed)
                        return;

                    if (const auto problem = action (typed); problem.isNotEmpty())
                        showTextPrompt (title, typed, buttonText, action, problem); });
}
} // namespace tarrow
