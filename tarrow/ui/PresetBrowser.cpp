/*
 * Shows the presets as a filtered list between a search box and a row of keys, and turns mouse and
 * keyboard input into calls on the preset manager. rebuild() is the centre: it takes rows, entries
 * and list version from the manager together, then settles highlight and scroll position. The
 * highlight, the hover and a row's entryIndex are indices into that list, so code that acts on a
 * row checks rowsMatchList() first. Closing, saving and renaming are left to the owner through
 * callbacks, and those for saving and renaming are copied before close() so that they outlast the
 * browser.
 */
#include "tarrow/ui/PresetBrowser.h"

#include "tarrow/ui/Accessibility.h"
#include "tarrow/ui/Shapes.h"

#include "tarrow/ui/Help.h"
#include "tarrow/ui/LookAndFeel.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/TextPrimitives.h"

namespace tarrow
{
namespace
{
    constexpr int inset = 10;
    constexpr int revertPollHz = 4;

    struct KeySpec
    {
        const char* label;
        const char* help;
    };

    // The constructor pairs these with keys by position and then wires the keys by name, so the
    // order here must be that of defaultKey, initKey, revertKey, saveKey and moreKey.
    const KeySpec keySpecs[] = {
        { "Default", "Default: your starting point (Init until you set one)" },
        { "Init", "Init: every parameter at its factory value" },
        { "Revert", "Revert: discard edits and reload the loaded preset" },
        { "Save...", "Save: store the current settings as a user preset" },
        { "More...", "More: favourite, rename, delete, default, presets folder" },
    };

    bool isInstrument() { return currentPalette().skin == Skin::instrument; }
} // namespace

//==============================================================================
PresetBrowser::Key::Key (const juce::String& text) : label (text)
{
    // The title is what a screen reader speaks, so "Save..." becomes "Save".
    setTitle (text.trimCharactersAtEnd ("."));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    // A click leaves the keyboard in the search box; the key can still be given the focus by
    // keyboard.
    setMouseClickGrabsKeyboardFocus (false);
}

// Mouse, keyboard and accessibility presses all come through here, so an inactive key ignores each
// of them. The callers touch no member afterwards, because the Save key's callback closes the
// browser.
void PresetBrowser::Key::press()
{
    if (active && onClick)
        onClick();
}

bool PresetBrowser::Key::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::returnKey && key != juce::KeyPress::spaceKey)
        return false;

    // An inactive key still takes Return and Space, so they do not travel on to a parent.
    press();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> PresetBrowser::Key::createAccessibilityHandler()
{
    return std::make_unique<PressHandler> (*this, juce::AccessibilityRole::button, [this]
                                           { press(); });
}

void PresetBrowser::Key::setActive (bool shouldBeActive)
{
    // The revert poll calls this several times a second; without the early return the key would
    // repaint each time.
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;
    setMouseCursor (active ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void PresetBrowser::Key::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PresetBrowser::Key::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PresetBrowser::Key::mouseUp (const juce::MouseEvent& e)
{
    // Dragging off the key before letting go cancels the press.
    if (getLocalBounds().contains (e.getPosition()))
        press();
}

void PresetBrowser::Key::paint (juce::Graphics& g)
{
    const auto& p = currentPalette();
    // The half-pixel inset puts the one-pixel outline on whole pixels, and the limits keep a key
    // of no size from getting a negative one.
    const auto r = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f), juce::jmax (0.0f, (float) getHeight() - 1.0f));
    g.setColour (hovered && active ? p.buttonHover : p.button);
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (p.hairline);
    g.drawRoundedRectangle (r, 5.0f, 1.0f);

    g.setColour (active ? p.text : p.textOff);
    g.setFont (LookAndFeel::skinFont (12.5f, 1));
    drawFittedTextSnapped (g, label, getLocalBounds(), juce::Justification::centred, 1);

    if (hasKeyboardFocus (false))
        drawFocusOutline (g, *this, 5.0f);
}

//==============================================================================
PresetBrowser::SearchBox::SearchBox()
{
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
}

void PresetBrowser::SearchBox::setHint (const juce::String& text, juce::Colour colour)
{
    // Kept because paintOverChildren draws the hint itself while the box has the keyboard.
    hintColour = colour;
    setTextToShowWhenEmpty (text, colour);
}

void PresetBrowser::SearchBox::paintOverChildren (juce::Graphics& g)
{
    juce::TextEditor::paintOverChildren (g);

    // JUCE draws the hint only while the box lacks the keyboard, and the browser gives it the
    // keyboard as it opens: the hint is drawn here then, where JUCE would draw it.
    if (! hasKeyboardFocus (false) || getTotalNumChars() > 0 || getTextToShowWhenEmpty().isEmpty())
        return;

    const juce::Rectangle<int> area (getLeftIndent(), getTopIndent(), getWidth() - getBorder().getLeftAndRight() - getLeftIndent(), getHeight() - getTopIndent());
    g.setColour (hintColour);
    g.setFont (getFont());
    g.drawText (getTextToShowWhenEmpty(), area, getJustificationType(), true);
}

// Takes the list's keys before the text editor can use them to move its caret. They count as
// handled even when no callback is set; all other keys go on to the editor.
bool PresetBrowser::SearchBox::keyPressed (const juce::KeyPress& key)
{
    auto call = [] (const std::function<void()>& f)
    {
        if (f)
            f();
        return true;
    };
    auto move = [this] (int delta)
    {
        if (onMove)
            onMove (delta);
        return true;
    };

    if (key == juce::KeyPress::returnKey)
        return call (onReturn);
    if (key == juce::KeyPress::escapeKey)
        return call (onEscape);
    if (key == juce::KeyPress::upKey)
        return move (-1);
    if (key == juce::KeyPress::downKey)
        return move (1);
    // A page is counted in presets, not rows, since moveHighlight skips the headers.
    if (key == juce::KeyPress::pageUpKey)
        return move (-pageStep);
    if (key == juce::KeyPress::pageDownKey)
        return move (pageStep);

    return juce::TextEditor::keyPressed (key);
}

//==============================================================================
PresetBrowser::PresetBrowser (TarrowProcessor& p, juce::Component& anchorComponent)
    : presets (p.presetManager), anchor (anchorComponent)
{
    setTitle ("Preset browser");
    setHelp (*this, "Presets: type to filter, Up/Down + Enter, click loads, star = favourite");
    setOpaque (false);

    searchBox.setHint ("Search presets...", currentPalette().textFaint);
    searchBox.setFont (LookAndFeel::skinFont (14.0f, 0));
    searchBox.setTitle ("Search presets");
    searchBox.onTextChange = [this]
    { rebuild(); };
    searchBox.onMove = [this] (int delta)
    { moveHighlight (delta); };
    searchBox.onReturn = [this]
    {
        // Rebuilding first carries the highlight over to the manager's present list, so Return
        // cannot load another preset by a stale index. If the filter matches nothing, the
        // highlight is -1 and the browser closes without loading.
        if (! rowsMatchList())
            rebuild();

        if (highlighted != -1)
            presets.loadPreset (highlighted);
        close();
    };
    searchBox.onEscape = [this]
    { close(); };
    addAndMakeVisible (searchBox);

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setOutlineThickness (0);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.getViewport()->setScrollBarThickness (8);
    list.setWantsKeyboardFocus (false); // the keyboard stays in the search box
    // Listens to the nested row components as well, which is how mouseMove and mouseExit hear of
    // movement over the rows.
    list.addMouseListener (this, true);
    addAndMakeVisible (list);

    for (int i = 0; i < numKeys; ++i)
    {
        auto& key = keys[(size_t) i];
        key = std::make_unique<Key> (keySpecs[i].label);
        setHelp (*key, keySpecs[i].help);
        addAndMakeVisible (*key);
    }

    keys[defaultKey]->onClick = [this]
    { presets.loadDefault(); };
    keys[initKey]->onClick = [this]
    { presets.loadInit(); };
    keys[revertKey]->onClick = [this]
    { presets.revert(); };
    keys[saveKey]->onClick = [this]
    {
        // Copied first, so the call still works if close() ends with this browser destroyed.
        auto save = onSave;
        close();
        if (save)
            save();
    };
    keys[moreKey]->onClick = [this]
    { showActionsMenu(); };

    // Edits change the edited state without a manager message.
    revertPoll.callback = [this]
    { refreshRevertKey(); };
    revertPoll.startTimerHz (revertPollHz);

    // The manager refreshes its list before the current index is read and the rows are built, so
    // both use the fresh list.
    presets.refresh();
    presets.addChangeListener (this);
    // Brings in presses anywhere on the desktop's components, from which mouseDown tells a click
    // outside the browser.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    highlighted = presets.getCurrentIndex();
    rebuild();
}

// The desktop, the manager and the list hold plain pointers to this object, so each must let go
// before its members are destroyed.
PresetBrowser::~PresetBrowser()
{
    revertPoll.stopTimer();
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    presets.removeChangeListener (this);
    list.removeMouseListener (this);
    list.setModel (nullptr);
}

// Asks the owner to close; nothing is hidden or deleted here. The owner may destroy the browser in
// the call, so callers should not touch members after it.
void PresetBrowser::close()
{
    if (onClose)
        onClose();
}

void PresetBrowser::changeListenerCallback (juce::ChangeBroadcaster*) { rebuild(); }

void PresetBrowser::handleAsyncUpdate() { rebuild(); }

void PresetBrowser::refreshRevertKey() { keys[revertKey]->setActive (presets.isEdited()); }

//==============================================================================
int PresetBrowser::rowOfEntry (int entry) const
{
    // A favourite can have a row in the Favourites section and another further down; the upper one
    // is returned.
    for (size_t i = 0; i < rows.size(); ++i)
        if (! rows[i].isHeader && rows[i].entryIndex == entry)
            return (int) i;

    return -1;
}

// True for rows above the second header when the list opens with the Favourites header and no
// filter is typed. With headers at rows 0 and 4, rows 1 to 3 are inside and row 5 is not.
bool PresetBrowser::isInFavouritesSection (int row) const
{
    if (rows.empty() || ! rows[0].isHeader || rows[0].text != "Favourites" || searchBox.getText().trim().isNotEmpty())
        return false;

    for (int i = 1; i <= row && i < (int) rows.size(); ++i)
        if (rows[(size_t) i].isHeader)
            return false;

    return true;
}

bool PresetBrowser::isEntryOnScreen (int entry) const
{
    // Counts rows that are wholly visible, so the first is rounded up and the last down. If rows
    // were 30 high, a view 120 high at position 45 would give first = 74 / 30 = 2 and last = 165 /
    // 30 - 1 = 4.
    const auto top = list.getViewport()->getViewPositionY();
    const auto first = (top + rowHeight - 1) / rowHeight;
    const auto last = (top + list.getViewport()->getViewHeight()) / rowHeight - 1;

    for (int i = juce::jmax (0, first); i <= last && i < (int) rows.size(); ++i)
        if (! rows[(size_t) i].isHeader && rows[(size_t) i].entryIndex == entry)
            return true;

    return false;
}

void PresetBrowser::rebuild()
{
    // This call does the work of an update that painting may have asked for.
    cancelPendingUpdate();

    // Has to come before shownEntries is replaced, as the old entries are what tells which preset
    // the highlight meant. A row kept for a star click holds an old index too, so it is dropped.
    if (! rowsMatchList())
    {
        // Indices of the old list name other presets now: keep the highlight on its preset.
        const auto wasShown = highlighted >= 0 && highlighted < (int) shownEntries.size();
        highlighted = wasShown ? presets.indexOfEntry (shownEntries[(size_t) highlighted]) : -1;
        keptRow.reset();
    }

    // These three belong together: entryIndex in rows is looked up in shownEntries, and the
    // version records which list both came from.
    rows = presets.buildRows (searchBox.getText());
    shownEntries = presets.getEntries();
    rowsVersion = presets.getListVersion();

    // If the highlighted preset is gone or filtered out, the highlight goes to the loaded preset,
    // then to the first preset shown, and stays -1 when there is none.
    if (highlighted == -1 || rowOfEntry (highlighted) < 0)
    {
        const auto current = presets.getCurrentIndex();
        highlighted = -1;

        if (current != -1 && rowOfEntry (current) >= 0)
            highlighted = current;
        else
            for (const auto& row : rows)
                if (! row.isHeader)
                {
                    highlighted = row.entryIndex;
                    break;
                }
    }

    // Another preset may lie under the pointer now; the next mouse move sets the hover again.
    hovered = -1;
    // The list must learn its new row count before any scrolling below, or the position would be
    // limited by the old height.
    list.updateContent();
    list.repaint();

    if (keptRow.has_value())
    {
        // A star click keeps the clicked row where it was on screen.
        auto row = -1;

        // Looks for the preset in the section that was clicked. Taking a star away inside
        // Favourites removes that row, and the search then falls back to the preset's other one.
        for (size_t i = 0; i < rows.size() && row < 0; ++i)
            if (! rows[i].isHeader && rows[i].entryIndex == keptRow->entry && isInFavouritesSection ((int) i) == keptRow->inFavourites)
                row = (int) i;

        if (row < 0)
            row = rowOfEntry (keptRow->entry);

        // Puts the row back at its old distance from the top of the view. With rows 30 high, a row
        // at index 12 seen at y 36 means position 324; once a new favourite pushes it to 13, the
        // position becomes 390 - 36 = 354. Near the top it stops at 0.
        if (row >= 0)
            list.getViewport()->setViewPosition (0, juce::jmax (0, row * rowHeight - keptRow->viewY));

        keptRow.reset();
    }
    else if (highlighted != -1 && ! isEntryOnScreen (highlighted))
    {
        list.scrollToEnsureRowIsOnscreen (rowOfEntry (highlighted));
    }

    refreshRevertKey();
}

void PresetBrowser::moveHighlight (int delta)
{
    if (! rowsMatchList())
        rebuild();

    // Collects the rows that hold presets, so a step passes over headers.
    std::vector<int> presetRows;

    for (size_t i = 0; i < rows.size(); ++i)
        if (! rows[i].isHeader)
            presetRows.push_back ((int) i);

    const auto n = (int) presetRows.size();

    if (n == 0)
        return;

    // With no highlight found, the start lies just outside the list: one step down from -1 reaches
    // the first preset, one step up from n the last.
    auto position = delta <= 0 ? n : -1;

    for (int i = 0; i < n; ++i)
        if (rows[(size_t) presetRows[(size_t) i]].entryIndex == highlighted)
        {
            position = i;
            break;
        }

    // The ends hold rather than wrap, so a page step near the end lands on the last preset.
    const auto row = presetRows[(size_t) juce::jlimit (0, n - 1, position + delta)];
    highlighted = rows[(size_t) row].entryIndex;
    hovered = -1;
    list.scrollToEnsureRowIsOnscreen (row);
    list.repaint();
}

//==============================================================================
int PresetBrowser::getNumRows() { return (int) rows.size(); }

void PresetBrowser::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // A click on a row of a list that has been re-read would act on another preset.
    if (! rowsMatchList())
        return rebuild();

    if (row < 0 || row >= (int) rows.size() || rows[(size_t) row].isHeader)
        return;

    const auto entry = rows[(size_t) row].entryIndex;
    highlighted = entry;
    // e.x is measured in the component that was clicked, so its own width gives the distance from
    // the right edge.
    const auto width = e.eventComponent != nullptr ? e.eventComponent->getWidth() : list.getVisibleRowWidth();

    if (e.x >= width - starZone)
    {
        // Taken before the favourite changes, while row and scroll position still describe what
        // the user clicked; rebuild() uses it once and clears it.
        keptRow = KeptRow { entry, isInFavouritesSection (row), row * rowHeight - list.getViewport()->getViewPositionY() };
        presets.setFavourite (entry, ! presets.isFavourite (entry));
        rebuild(); // at once, not on the manager's later message, so the row cannot jump
    }
    else
    {
        presets.loadPreset (entry);
    }

    list.repaint();
}

juce::String PresetBrowser::getNameForRow (int row)
{
    // A stale list gives an empty name, since its indices may not fit the entries any more.
    if (! rowsMatchList() || row < 0 || row >= (int) rows.size())
        return {};

    const auto& item = rows[(size_t) row];

    if (item.isHeader)
        return item.text;

    // The spoken name carries what the row shows by position and star: preset name, category, and
    // whether it is a favourite.
    const auto& entry = shownEntries[(size_t) item.entryIndex];
    return entry.name + ", " + PresetManager::categoryLabel (entry) + (presets.isFavourite (item.entryIndex) ? ", favourite" : "");
}

juce::MouseCursor PresetBrowser::getMouseCursorForRow (int row)
{
    const auto isPreset = row >= 0 && row < (int) rows.size() && ! rows[(size_t) row].isHeader;
    return isPreset ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
}

//==============================================================================
bool PresetBrowser::isListEvent (const juce::MouseEvent& e) const
{
    // Tested on originalComponent, the one the mouse is really over, because this object also
    // hears events through the list and the desktop.
    return e.originalComponent == &list || list.isParentOf (e.originalComponent);
}

void PresetBrowser::setHovered (int entry)
{
    // A single movement can arrive by more than one listener, and most movements stay in one row,
    // so an unchanged hover costs no repaint.
    if (hovered == entry)
        return;

    hovered = entry;
    list.repaint();
}

void PresetBrowser::mouseMove (const juce::MouseEvent& e)
{
    if (! isListEvent (e))
        return;

    const auto pos = e.getEventRelativeTo (&list).getPosition();
    const auto row = list.getRowContainingPosition (pos.x, pos.y);
    // Headers, the space below the last row and a stale list all count as no hover.
    const auto isPreset = rowsMatchList() && row >= 0 && row < (int) rows.size() && ! rows[(size_t) row].isHeader;
    setHovered (isPreset ? rows[(size_t) row].entryIndex : -1);
}

void PresetBrowser::mouseExit (const juce::MouseEvent& e)
{
    // Going from one row to the next also sends an exit, so the hover is cleared only when the
    // pointer has left the whole list.
    if (isListEvent (e) && ! list.getLocalBounds().contains (e.getEventRelativeTo (&list).getPosition()))
        setHovered (-1);
}

void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    auto* clicked = e.originalComponent;

    // Presses in the browser or on its anchor leave it open, and so does one made while the
    // actions menu is up, which would otherwise close the browser along with the menu.
    if (menuOpen || clicked == nullptr || clicked == this || isParentOf (clicked) || clicked == &anchor
        || anchor.isParentOf (clicked))
        return;

    // A press in another window leaves the browser open.
    if (clicked->getTopLevelComponent() == getTopLevelComponent())
        close();
}

//==============================================================================
std::optional<PresetEntry> PresetBrowser::menuTarget()
{
    // Gives a copy of the loaded preset's entry, which stays meaningful after the list is read
    // again, as an index would not. Empty when no listed preset is loaded.
    const auto index = presets.syncCurrentIndex();

    if (index < 0)
        return std::nullopt;

    return presets.getEntries()[(size_t) index];
}

juce::PopupMenu PresetBrowser::buildActionsMenu()
{
    juce::PopupMenu menu;

    if (const auto target = menuTarget())
    {
        const auto index = presets.indexOfEntry (*target);
        const auto quoted = "\"" + target->name + "\"";
        menu.addItem (toggleFavourite, presets.isFavourite (index) ? "Remove " + quoted + " from favourites" : "Add " + quoted + " to favourites");

        // A factory preset can be made a favourite but not renamed or deleted.
        if (! target->isFactory)
        {
            menu.addItem (renameCurrent, "Rename " + quoted + "...");
            menu.addItem (deleteCurrent, "Delete " + quoted + (presets.deletesToTrash() ? " (to Recycle Bin)" : " (to Deleted folder)"));
        }

        menu.addSeparator();
    }

    menu.addItem (useAsDefault, "Use current settings as Default");

    if (presets.hasDefault())
        menu.addItem (resetDefault, "Reset Default to Init");

    menu.addItem (showFolder, "Show presets folder");
    return menu;
}

void PresetBrowser::showActionsMenu()
{
    // The target is fixed before the menu opens, so the choice applies to the preset named in the
    // menu even if another is loaded meanwhile.
    const auto target = menuTarget();
    juce::Component::SafePointer<PresetBrowser> safe (this);
    menuOpen = true;

    buildActionsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (keys[moreKey].get()),
                                      [safe, target] (int result)
                                      {
                                          // The menu answers later, by which time the browser may
                                          // have been deleted.
                                          if (safe == nullptr)
                                              return;

                                          safe->menuOpen = false;
                                          safe->runAction (result, target);
                                      });
}

void PresetBrowser::runAction (int itemId, const std::optional<PresetEntry>& target)
{
    // The list may have changed while the menu was open, so the index is looked up afresh; an
    // action that needs a preset does nothing if it has gone.
    const auto index = target.has_value() ? presets.indexOfEntry (*target) : -1;
    const auto needsPreset = itemId == toggleFavourite || itemId == renameCurrent || itemId == deleteCurrent;

    if (needsPreset && index < 0)
        return;

    switch (itemId)
    {
        case toggleFavourite:
            presets.setFavourite (index, ! presets.isFavourite (index));
            break;

        case renameCurrent:
        {
            // Copied for the same reason as onSave: close() may take the member with it.
            auto rename = onRename;
            close();
            if (rename)
                rename (index);
            break;
        }

        case deleteCurrent:
            presets.deletePreset (index);
            rebuild();
            break;

        case useAsDefault:
            // Loading a Default that could not be written would throw the current settings away.
            if (presets.saveDefault())
                presets.loadDefault();
            break;

        case resetDefault:
            presets.resetDefaultToInit();
            break;

        case showFolder:
            presets.showPresetsFolder();
            break;

        // Dismissing the menu gives 0, which ends here.
        default:
            break;
    }
}

//==============================================================================
void PresetBrowser::resized()
{
    // Each part takes what is left up to its full size, so a low browser squeezes the list and
    // keys first. At height 400, h is 380: box 32, gap 8, keys 28 and gap 8 leave 304 for the
    // list, from y 50 to 354, with the keys at 362.
    const auto w = juce::jmax (0, getWidth() - 2 * inset), h = juce::jmax (0, getHeight() - 2 * inset);
    const auto s = juce::jmin (h, 32);
    searchBox.setBounds (inset, inset, w, s);

    const auto g1 = juce::jmin (h - s, 8);
    const auto k = juce::jmin (h - s - g1, 28);
    const auto r = h - s - g1;
    list.setBounds (inset, inset + s + g1, w, r - k - juce::jmin (r - k, 8));

    // Scrolls made before the list had its size are void: start from the top.
    list.getViewport()->setViewPosition (0, 0);

    // The constructor's rebuild ran before there was a size to scroll in, so the highlight is
    // brought into view here.
    if (highlighted != -1 && ! isEntryOnScreen (highlighted))
        list.scrollToEnsureRowIsOnscreen (rowOfEntry (highlighted));

    auto x = inset, remaining = w;

    for (auto& key : keys)
    {
        // The 24 is the four 6-pixel gaps between five keys: w = 324 gives keys of 60, and 5 * 60
        // + 24 fills the width. After the last key nothing remains, so its gap is 0.
        const auto kw = juce::jmin (remaining, (w - 24) / numKeys);
        key->setBounds (x, inset + h - k, kw, k);
        const auto step = kw + juce::jmin (6, remaining - kw);
        x += step;
        remaining -= step;
    }
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const auto radius = isInstrument() ? 4.0f : 12.0f;
    const auto r = juce::Rectangle<int> (2, 2, getWidth() - 4, getHeight() - 4);

    // Painted before the panel, which covers the shadow's inner part; the browser is not opaque,
    // so the rest shows over what lies behind.
    juce::DropShadow (juce::Colours::black.withAlpha (0.35f), 10, { 0, 3 }).drawForRectangle (g, r);
    g.setColour (isInstrument() ? p.widget : p.panel);
    g.fillRoundedRectangle (r.toFloat(), radius);
    g.setColour (isInstrument() ? p.text : p.outline);
    g.drawRoundedRectangle ({ 2.5f, 2.5f, (float) getWidth() - 5.0f, (float) getHeight() - 5.0f }, radius, isInstrument() ? 1.5f : 1.0f);
}

void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (! rowsMatchList())
    {
        // The rows cannot be changed while the list is painting them, so this one stays blank and
        // the rebuild follows as a message.
        triggerAsyncUpdate();
        return;
    }

    if (row < 0 || row >= (int) rows.size())
        return;

    const auto& item = rows[(size_t) row];

    if (item.isHeader)
        paintHeaderRow (g, item, width, height);
    else
        paintPresetRow (g, item, width, height);
}

void PresetBrowser::paintHeaderRow (juce::Graphics& g, const BrowserRow& row, int w, int h)
{
    const auto& p = currentPalette();
    const auto font = LookAndFeel::skinFont (11.5f, 2);
    const auto text = labelCase (row.text);
    const auto textWidth = font.getStringWidthFloat (text);

    g.setFont (font);
    g.setColour (p.textDim);
    drawFittedTextSnapped (g, text, { 12, 0, w - 24, h - 5 }, juce::Justification::bottomLeft, 1);

    g.setColour (p.textOff.withMultipliedAlpha (0.6f));
    // The rule starts 8 pixels after the text, which itself starts at 12, and ends 12 from the
    // right edge: for w = 300 and a text width of 80 it runs from 100 to 288.
    g.fillRect (juce::Rectangle<float> (textWidth + 20.0f, (float) (h - 5) - 0.4f * font.getAscent(), juce::jmax (0.0f, (float) (w - 24) - textWidth - 8.0f), 1.0f));
}

void PresetBrowser::paintPresetRow (juce::Graphics& g, const BrowserRow& row, int w, int h)
{
    const auto& p = currentPalette();
    const auto entry = row.entryIndex;
    const auto wr = (float) juce::jmax (0, w - 8), hr = (float) juce::jmax (0, h - 2);
    const juce::Rectangle<float> back (4.0f, 1.0f, wr, hr);

    // The highlight wins over the hover, so a row that is both shows the highlight.
    if (entry == highlighted)
    {
        g.setColour (withAlpha (emphasis(), isInstrument() ? 0.16f : 0.22f));
        g.fillRoundedRectangle (back, 5.0f);
        g.setColour (emphasis());
        g.fillRoundedRectangle ({ 4.0f, 5.0f, 3.0f, juce::jmax (0.0f, hr - 8.0f) }, 1.5f);
    }
    else if (entry == hovered)
    {
        g.setColour (p.buttonHover);
        g.fillRoundedRectangle (back, 5.0f);
    }

    juce::Path star;
    star.addStar ({}, 5, 3.4f, 7.2f);
    // The scale makes the outer radius 7, and the star is centred 24 pixels from the right edge.
    // starZone in listBoxItemClicked is measured from that edge too, so the two must be moved
    // together.
    star.applyTransform (juce::AffineTransform::scale (0.972222f).translated ((float) w - 24.0f, (hr - 14.0f) / 2.0f + 8.0f));

    if (presets.isFavourite (entry))
    {
        g.setColour (emphasis());
        g.fillPath (star);
    }
    else
    {
        g.setColour (entry == hovered ? p.textDim : p.textOff);
        g.strokePath (star, juce::PathStrokeType (1.2f));
    }

    // t is the width left for text, which starts at x 14. For w = 300, wr is 292 and t becomes
    // 252, so text ends at 266, just short of the star's left edge at 269.
    auto t = juce::jmax (0.0f, wr - 20.0f);
    t -= juce::jmin (t, 20.0f);

    if (searchBox.getText().trim().isNotEmpty())
    {
        const auto label = PresetManager::categoryLabel (shownEntries[(size_t) entry]);
        const auto font = LookAndFeel::skinFont (11.5f, 0);
        // The category takes its width plus a 6-pixel gap from the right end of the text area,
        // never more than there is: a label 50 wide cuts a t of 252 to 196 for the name.
        const auto e = juce::jmin (font.getStringWidthFloat (label) + 6.0f, t);
        g.setFont (font);
        g.setColour (p.textFaint);
        drawFittedTextSnapped (g, label, juce::Rectangle<float> (14.0f + t - e, 1.0f, e, hr).toNearestInt(), juce::Justification::centredRight, 1);
        t -= e;
    }

    // The loaded preset is marked by weight and colour, apart from the highlight, which may stand
    // on another row while the user browses.
    const auto isCurrent = entry == presets.getCurrentIndex();
    g.setFont (LookAndFeel::skinFont (13.5f, isCurrent ? 2 : 0));
    g.setColour (isCurrent ? emphasis() : p.text);
    drawFittedTextSnapped (g, row.text, juce::Rectangle<float> (14.0f, 1.0f, t, hr).toNearestInt(), juce::Justification::centredLeft, 1);
}
} // namespace tarrow
