#pragma once

#include "tarrow/processor/TarrowProcessor.h"
#include "tarrow/ui/CallbackTimer.h"

#include <array>
#include <optional>

namespace tarrow
{
/** The panel under the header's preset field: a search box, the preset list in sections with a
    star per preset, and the keys Default, Init, Revert, Save... and More.... Everything it does
    goes through the PresetManager; it holds only its rows, the highlighted and the hovered entry.
    The keyboard stays in the search box: Up/Down/Page move the highlight, Return loads it and
    closes, Escape closes. A click elsewhere in the same window closes it too.

    Thread safety: message thread only. The actions menu's callback holds a weak reference.
*/
class PresetBrowser : public juce::Component,
                      private juce::ChangeListener,
                      private juce::ListBoxModel,
                      private juce::AsyncUpdater
{
public:
    /** One of the row of keys under the list. */
    class Key : public juce::Component
    {
    public:
        explicit Key (const juce::String& label);

        std::function<void()> onClick;

        void setActive (bool shouldBeActive);
        bool isActive() const noexcept { return active; }
        const juce::String& getLabel() const noexcept { return label; }

        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        /** Return or Space presses the key, as a click does. */
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override { repaint(); }
        void focusLost (FocusChangeType) override { repaint(); }
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        void press();

        juce::String label;
        bool hovered = false, active = true;
    };

    /** The search field; the navigation keys go to the browser, everything else is typing. */
    class SearchBox : public juce::TextEditor
    {
    public:
        SearchBox();

        std::function<void (int)> onMove;
        std::function<void()> onReturn, onEscape;

        /** The hint shown while the box is empty, whether it has the keyboard or not. */
        void setHint (const juce::String& text, juce::Colour colour);

        bool keyPressed (const juce::KeyPress&) override;
        void paintOverChildren (juce::Graphics&) override;

    private:
        juce::Colour hintColour;
    };

    enum KeyIndex
    {
        defaultKey,
        initKey,
        revertKey,
        saveKey,
        moreKey,
        numKeys
    };

    enum ActionId
    {
        toggleFavourite = 1,
        renameCurrent,
        deleteCurrent,
        useAsDefault,
        resetDefault,
        showFolder
    };

    static constexpr int rowHeight = 28;
    static constexpr int pageStep = 8;
    static constexpr int starZone = 30;

    PresetBrowser (TarrowProcessor& processor, juce::Component& anchor);
    ~PresetBrowser() override;

    std::function<void()> onClose, onSave;
    std::function<void (int)> onRename;

    /** Re-reads the rows for the search text and keeps or re-picks the highlight. */
    void rebuild();
    /** Moves the highlight over the preset rows (headers skipped), clamped at both ends. */
    void moveHighlight (int delta);

    /** The preset the actions menu names: the current one, looked up by the current name. */
    std::optional<PresetEntry> menuTarget();

    /** The actions menu for the current preset (what showActionsMenu shows). */
    juce::PopupMenu buildActionsMenu();
    void showActionsMenu();

    /** Runs an actions menu item for the preset the menu named, found again by its file (the list
        may have been re-read meanwhile); does nothing when that preset is gone. */
    void runAction (int itemId, const std::optional<PresetEntry>& target);

    const std::vector<BrowserRow>& getRows() const noexcept { return rows; }
    int getHighlighted() const noexcept { return highlighted; }
    int getHovered() const noexcept { return hovered; }
    bool isMenuOpen() const noexcept { return menuOpen; }
    SearchBox& getSearchBox() noexcept { return searchBox; }
    juce::ListBox& getList() noexcept { return list; }
    Key& getKey (KeyIndex k) noexcept { return *keys[(size_t) k]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // ListBoxModel (public so that tests can click rows as the list does).
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursorForRow (int row) override;
    /** What a screen reader reads for a row: a section's name, or a preset's name, category and
        whether it is a favourite. */
    juce::String getNameForRow (int row) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;
    bool rowsMatchList() const noexcept { return rowsVersion == presets.getListVersion(); }
    void close();
    void setHovered (int entry);
    void refreshRevertKey();
    int rowOfEntry (int entry) const;
    bool isInFavouritesSection (int row) const;
    bool isEntryOnScreen (int entry) const;
    bool isListEvent (const juce::MouseEvent&) const;
    void paintHeaderRow (juce::Graphics&, const BrowserRow&, int width, int height);
    void paintPresetRow (juce::Graphics&, const BrowserRow&, int width, int height);

    PresetManager& presets;
    juce::Component& anchor;
    std::vector<BrowserRow> rows;
    std::vector<PresetEntry> shownEntries; // the list the rows were built from
    juce::uint32 rowsVersion = 0;
    int highlighted = -1, hovered = -1;
    bool menuOpen = false;
    SearchBox searchBox;
    juce::ListBox list;
    std::array<std::unique_ptr<Key>, numKeys> keys;
    CallbackTimer revertPoll;

    /** The row a star click came from and where it was on screen, for the next rebuild. */
    struct KeptRow
    {
        int entry;
        bool inFavourites;
        int viewY;
    };
    std::optional<KeptRow> keptRow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace tarrow
