#pragma once

#include "tarrow/presets/FactoryPreset.h"
#include "tarrow/presets/ProductRules.h"
#include "tarrow/presets/UndoGrouping.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>

namespace tarrow
{
/** One listed preset: a factory table row or a user preset file.

    Thread safety: a plain value; the manager's list is read and rebuilt on the message thread.
*/
struct PresetEntry
{
    juce::String name;
    juce::String category;
    bool isFactory = false;
    int factoryIndex = -1;
    juce::File file;
    juce::String description;
};

/** One line of the preset browser's list: a section header, the result-count line, or a preset. */
struct BrowserRow
{
    bool isHeader = false;
    juce::String text;
    int entryIndex = -1;
};

/** Named sets of parameter values: the product's factory table, the user's preset files, the
    current preset and whether it has been edited, favourites, and the Default and Init presets.

    The current preset's name lives in the state tree ("presetName"), so it travels with the
    host's saved state; a missing property reads as "Default". Files live in the product folder
    (Documents / "Halvane Engineering" / product). Every load, Default and Init is one undo step.
    Operations that can fail return false and change nothing else; none shows a message.

    Thread safety: message thread only. Sends change messages after refreshes, loads and
    favourite changes.
*/
class PresetManager : public juce::ChangeBroadcaster
{
public:
    /** Scans the presets folder, reads the favourites and, when the user has a Default preset,
        starts on it with nothing to undo. The product's rules must outlive the manager. */
    PresetManager (juce::AudioProcessorValueTreeState& parameters, const juce::String& productName, FactoryPresetList factoryPresets, const ProductRules& rules, UndoGrouping* undoGrouping = nullptr);
    ~PresetManager() override;

    //==============================================================================
    /** Re-reads the presets folder and the favourites file. */
    void refresh();
    const std::vector<PresetEntry>& getEntries() const noexcept { return entries; }
    int getCurrentIndex() const noexcept { return currentIndex; }

    /** Counts the list's re-reads: indices taken from an older list name other presets. */
    juce::uint32 getListVersion() const noexcept { return listVersion; }

    /** Where the entry stands in the list now (the same factory row or the same file); -1 when
        it is gone. */
    int indexOfEntry (const PresetEntry& entry) const;

    /** The current index, first brought in line with the current name (the host may have
        restored another preset since it was cached). */
    int syncCurrentIndex();
    juce::String getCurrentPresetName() const;
    const FactoryPresetList& getFactoryPresets() const noexcept { return factoryPresets; }

    void loadPreset (int index);
    void stepPreset (int delta);
    /** Saves under the typed name. A user preset of that name is replaced, its old file going to
        the trash first: callers ask the user before (see userPresetExists). */
    bool saveUserPreset (const juce::String& name, const juce::String& description);

    /** Whether saving under the typed name would replace a user preset file. */
    bool userPresetExists (const juce::String& typedName) const;
    bool renamePreset (int index, const juce::String& newName);
    /** To the trash, or to the "Deleted" folder in the product folder when the trash cannot take
        the file. */
    bool deletePreset (int index);

    /** Whether a delete would reach the trash (otherwise it goes to the "Deleted" folder). */
    bool deletesToTrash() const;
    juce::File getDeletedFolder() const;
    void showPresetsFolder();

    bool isEdited();
    void revert();

    juce::File getProductFolder() const { return productFolder; }
    juce::File getPresetsFolder() const;

    //==============================================================================
    bool isFavourite (int index) const;

    /** Applies the one change to the favourites file as it is on disk now (other instances may
        have changed it), so no instance's star is lost. False for an index out of range and
        whenever the file could not be read or written; the change is then kept for this
        instance only. */
    bool setFavourite (int index, bool on);

    /** Takes the file's current list; keeps this instance's list when the file cannot be read. */
    void loadFavourites();

    /** Writes this instance's list. Never replaces a favourites file that exists but could not
        be read (it may hold favourites this instance never saw); false then, and when the write
        fails. */
    bool saveFavourites();
    const juce::StringArray& getFavourites() const noexcept { return favourites; }

    //==============================================================================
    /** The entry's category, or "Factory" when it has none. */
    static juce::String categoryLabel (const PresetEntry& entry);

    /** The browser's rows: with an empty query the favourites, then one section per category;
        otherwise a count line and the matches, favourites first. */
    std::vector<BrowserRow> buildRows (const juce::String& query) const;

    bool hasDefault() const;
    bool saveDefault();
    bool resetDefaultToInit();
    void loadDefault();
    void loadInit();

private:
    juce::AudioProcessor& processor() const { return parameters.processor; }
    bool isValidIndex (int index) const { return index >= 0 && index < static_cast<int> (entries.size()); }
    juce::String favouriteTag (const PresetEntry& entry) const;
    void setPresetName (const juce::String& name);
    int findEntry (const juce::String& name) const;
    void applyDefaultFile();
    void applyFactoryValues (const FactoryPreset& preset);
    void rebuildReference (const juce::String& name);
    bool fillReferenceFromFile (const juce::File& file);
    void normaliseReference();
    std::vector<BrowserRow> sectionRows() const;
    std::vector<BrowserRow> searchRows (const juce::String& query) const;
    std::unique_ptr<juce::XmlElement> makePresetXml (const juce::String& description) const;
    bool discard (const juce::File& file) const;
    bool changeFavourites (const std::function<void (juce::StringArray&)>& change);

    /** Keeps the product's loudness helpers where they were across a load. */
    struct KeptValues
    {
        explicit KeptValues (juce::AudioProcessor&);
        void restore();
        std::vector<std::pair<juce::RangedAudioParameter*, float>> values;
    };

    juce::AudioProcessorValueTreeState& parameters;
    const ProductRules& rules;
    UndoGrouping* const undoGrouping;
    const juce::String productName;
    const juce::File productFolder;
    juce::String referenceName;
    int referenceIndex = -1;
    bool referenceValid = false;
    std::map<juce::String, float> referenceValues;
    FactoryPresetList factoryPresets;
    std::vector<PresetEntry> entries;
    juce::StringArray favourites;
    bool favouritesReadable = true;
    int currentIndex = -1;
    juce::uint32 listVersion = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace tarrow
