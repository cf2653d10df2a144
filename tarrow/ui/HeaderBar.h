#pragma once

#include "tarrow/processor/TarrowProcessor.h"
#include "tarrow/ui/IconButton.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/PresetBrowser.h"
#include "tarrow/ui/ToggleChip.h"

#include <memory>
#include <optional>

namespace tarrow
{
/** The strip along the top of the editor: the brand, the preset controls (previous, name field,
    next, save), undo and redo, the A/B chips with copy, and the settings menu. Every action goes
    through the processor's PresetManager, ABCompare and UndoManager. It shows the save and
    rename prompts; a refused name or a failed write comes back to the prompt with the reason.

    Thread safety: message thread only. Asynchronous callbacks (menus, prompts) hold weak
    references and do nothing once the header has gone.
*/
class HeaderBar : public juce::Component,
                  private juce::ChangeListener,
                  private juce::Timer
{
public:
    /** The preset name with its edited mark; a click opens the browser. */
    class PresetField : public juce::Component
    {
    public:
        PresetField();

        std::function<void()> onClick;

        void setPreset (const juce::String& name, bool isDirty);
        const juce::String& getPresetName() const noexcept { return presetName; }
        bool isDirty() const noexcept { return dirty; }

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        /** Return or Space opens the browser, as a click does; other keys go on to the host. */
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override { repaint(); }
        void focusLost (FocusChangeType) override { repaint(); }
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        juce::String presetName;
        bool dirty = false, hover = false;
    };

    /** What a prompt's confirm action returns: empty when done, else the reason shown in the
        prompt, which stays open. */
    using PromptAction = std::function<juce::String (const juce::String& text)>;

    HeaderBar (TarrowProcessor& processor, const juce::String& productName);
    ~HeaderBar() override;

    std::function<void (float)> onInterfaceSize;
    std::function<void (juce::PopupMenu&)> extendSettingsMenu;
    std::function<void (Skin)> onSkinChosen;

    /** Opens the preset browser under the preset field, or closes it when it is open. */
    void showPresetBrowser (const juce::String& initialSearch);
    PresetBrowser* getBrowser() noexcept { return browser.get(); }

    void showSaveDialog();
    /** The rename prompt for a user preset. */
    void showRenameDialog (int index);
    void showSettingsMenu();
    /** The settings menu's items (what showSettingsMenu shows). */
    juce::PopupMenu buildSettingsMenu();

    /** Re-reads the preset name, edited state, undo/redo states and the active A/B slot. */
    void synchronise();

    /** The interface sizes the settings menu offers. */
    static constexpr float interfaceSizes[] = { 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };

    PresetField& getPresetField() noexcept { return presetField; }
    IconButton& getPreviousButton() noexcept { return previousButton; }
    IconButton& getNextButton() noexcept { return nextButton; }
    IconButton& getSaveButton() noexcept { return saveButton; }
    IconButton& getUndoButton() noexcept { return undoButton; }
    IconButton& getRedoButton() noexcept { return redoButton; }
    ToggleChip& getChipA() noexcept { return chipA; }
    ToggleChip& getChipB() noexcept { return chipB; }
    IconButton& getCopyButton() noexcept { return copyButton; }
    IconButton& getSettingsButton() noexcept { return settingsButton; }
    juce::AlertWindow* getPromptWindow() noexcept { return promptWindow.get(); }
    /** The open prompt's message: empty, or why the last answer was refused. */
    const juce::String& getPromptMessage() const noexcept { return promptMessage; }
    juce::Rectangle<int> getBrandBounds() const noexcept { return brandBounds; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void wireActions();
    void selectSlot (int slot);
    /** Called with whether the prompt was confirmed and the text typed (empty without a box). */
    using PromptResult = std::function<void (bool confirmed, const juce::String& text)>;
    void openPrompt (const juce::String& title, const juce::String& message, const juce::String& buttonText, const std::optional<juce::String>& initialText, PromptResult onResult);
    void showTextPrompt (const juce::String& title, const juce::String& initialText, const juce::String& buttonText, PromptAction action, const juce::String& message = {});
    void showSavePrompt (const juce::String& initialText, const juce::String& message = {});
    juce::String savePreset (const juce::String& name);
    juce::String writePreset (const juce::String& name);
    juce::String renamePreset (const juce::File& file, const juce::String& name);
    juce::Rectangle<int> presetGroupBounds() const;

    void paintBasalt (juce::Graphics&);
    void paintInstrument (juce::Graphics&);
    void paintStudio (juce::Graphics&);
    void paintBrandWord (juce::Graphics&, juce::Rectangle<float> box);

    TarrowProcessor& processor;
    const juce::String productName;
    PresetField presetField;
    IconButton previousButton, nextButton, saveButton, undoButton, redoButton;
    ToggleChip chipA, chipB;
    IconButton copyButton, settingsButton;
    std::unique_ptr<PresetBrowser> browser;
    juce::Image logo;
    bool logoLoaded = false;
    std::unique_ptr<juce::AlertWindow> promptWindow;
    juce::String promptMessage;
    juce::Rectangle<int> brandBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
} // namespace tarrow
