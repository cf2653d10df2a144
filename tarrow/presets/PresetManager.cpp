/*
 * Holds one list of presets, factory rows first and user files after them, and loads, renames and
 * deletes by index into it. refresh() rebuilds the list and finds the current index again from the
 * name in the state tree, so an index taken before it may point at another entry afterwards.
 * Loading changes the parameters inside one UndoGroup, then updates index and name. isEdited()
 * compares the live parameters with a cached reference map, rebuilt when the name, the resolved
 * index or referenceValid shows it to be stale. Favourites are name tags in a text file that is
 * read again before a change.
 */
#include "tarrow/presets/PresetManager.h"

#include "tarrow/presets/ParameterSnapshot.h"
#include "tarrow/presets/PortableName.h"
#include "tarrow/presets/PresetSearch.h"
#include "tarrow/presets/PresetStorage.h"
#include "tarrow/presets/SmallFileReader.h"
#include "tarrow/presets/Trash.h"
#include "tarrow/presets/UndoGroup.h"

#include <algorithm>
#include <cmath>

namespace tarrow
{
namespace
{
    const juce::Identifier presetNameProp { "presetName" };

    // Bypass stays out of factory loads, the reference and the edited check, so switching it does
    // not mark a preset as edited.
    bool isBypass (const juce::RangedAudioParameter& param) { return param.paramID == "bypass"; }
} // namespace

//==============================================================================
PresetManager::KeptValues::KeptValues (juce::AudioProcessor& processor)
{
    // A product may lack either parameter; findParameter() then gives null and nothing is kept for
    // it. The values are normalised, as setWithGesture() expects.
    for (auto* id : { "autoGain", "levelMatch" })
        if (auto* param = snapshot::findParameter (processor, id))
            values.emplace_back (param, param->getValue());
}

// There is no restoring destructor: a load has to call this itself, after its last parameter
// change and before its UndoGroup ends, so that the restore belongs to the same undo step.
void PresetManager::KeptValues::restore()
{
    for (auto& [param, value] : values)
        snapshot::setWithGesture (*param, value);
}

//==============================================================================
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& params, const juce::String& product, FactoryPresetList factoryTable, const ProductRules& productRules, UndoGrouping* grouping)
    : parameters (params),
      rules (productRules),
      undoGrouping (grouping),
      productName (product),
      productFolder (presetStorage::productFolder (product)),
      factoryPresets (std::move (factoryTable))
{
    // Comes first because it resolves the current index. With the name "Default" or "Init" the
    // index stays at -1, which stands for a state that is not a list entry.
    refresh();

    if (hasDefault())
    {
        // The Default file sets only the parameters it names, so the others need a known starting
        // point.
        snapshot::resetToDefaults (processor());
        applyDefaultFile();

        // Bring the tree up to date now: its timed synchronisation would otherwise record these
        // changes as undoable later.
        parameters.copyState();

        // Has to follow copyState(), which can itself record the changes just made. Cleared any
        // earlier, the history could still hold a step that undoes the starting preset.
        if (parameters.undoManager != nullptr)
            parameters.undoManager->clearUndoHistory();
    }
}

PresetManager::~PresetManager() = default;

juce::File PresetManager::getPresetsFolder() const { return presetStorage::presetsFolder (productFolder); }

juce::String PresetManager::getCurrentPresetName() const
{
    return parameters.state.getProperty (presetNameProp, "Default").toString();
}

void PresetManager::setPresetName (const juce::String& name)
{
    // Written without the undo manager, so the name change is not an undoable action of its own.
    parameters.state.setProperty (presetNameProp, name, nullptr);
}

int PresetManager::indexOfEntry (const PresetEntry& entry) const
{
    // Factory rows have an empty file and differ by factoryIndex; user rows all have factoryIndex
    // -1 and differ by file. The name is not compared, so callers that care about it check it
    // themselves.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].isFactory == entry.isFactory && entries[i].factoryIndex == entry.factoryIndex && entries[i].file == entry.file)
            return static_cast<int> (i);

    return -1;
}

int PresetManager::syncCurrentIndex()
{
    // Only a valid index is checked. At -1 it stays there, so Default or Init is not swapped for a
    // listed preset of the same name. When the name is no longer listed, the index becomes -1.
    if (isValidIndex (currentIndex) && entries[static_cast<size_t> (currentIndex)].name != getCurrentPresetName())
        currentIndex = findEntry (getCurrentPresetName());

    return currentIndex;
}

int PresetManager::findEntry (const juce::String& name) const
{
    // The first match wins. Factory rows come before files, so a factory preset hides a user
    // preset of the same name here; code that means a certain file compares files instead.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return static_cast<int> (i);

    return -1;
}

//==============================================================================
void PresetManager::refresh()
{
    // The entry that was current stays current when it is still listed under the current name,
    // so a repeated name keeps resolving to the entry the user loaded.
    PresetEntry previous;
    const auto hadCurrent = isValidIndex (currentIndex);

    // Copied before the list is cleared, because the index means nothing in the rebuilt list.
    if (hadCurrent)
        previous = entries[static_cast<size_t> (currentIndex)];

    entries.clear();
    // The files behind the cached reference may have changed on disk, so the next isEdited() has
    // to read them again.
    referenceValid = false;
    ++listVersion;
    loadFavourites();

    for (size_t i = 0; i < factoryPresets.size(); ++i)
    {
        const auto& preset = factoryPresets[i];
        entries.push_back ({ preset.name, preset.category, true, static_cast<int> (i), {}, preset.description });
    }

    for (const auto& file : presetStorage::findPresetFiles (getPresetsFolder()))
    {
        entries.push_back ({ file.getFileNameWithoutExtension(), "User", false, -1, file, presetStorage::readPresetDescription (file) });
    }

    const auto name = getCurrentPresetName();
    auto index = -1;

    if (hadCurrent)
        if (const auto same = indexOfEntry (previous); same >= 0 && entries[static_cast<size_t> (same)].name == name)
            index = same;

    // Keeps -1 when Default or Init was loaded as such. If the user also has a preset file called
    // "Init", a refresh after loadInit() must not make that file the current entry.
    const auto special = ! hadCurrent && currentIndex == -1 && (name == "Default" || name == "Init");

    if (index < 0 && ! special)
        index = findEntry (name);

    currentIndex = index;
    sendChangeMessage();
}

//==============================================================================
void PresetManager::applyFactoryValues (const FactoryPreset& preset)
{
    // Table values are real values, converted to normalised positions here. Ids the processor does
    // not have and values that are not finite are passed over, which leaves those parameters at
    // the default set by the caller.
    for (const auto& [id, value] : preset.values)
        if (auto* param = snapshot::findParameter (processor(), id); param != nullptr && ! isBypass (*param)
                                                                     && std::isfinite (value))
            snapshot::setWithGesture (*param, snapshot::normalisedFor (*param, value));
}

void PresetManager::loadPreset (int index)
{
    if (! isValidIndex (index))
        return;

    // A copy, since the name is still needed after the parameter changes. Those notify listeners,
    // and a reference into the list would dangle if one of them led to a refresh().
    const auto entry = entries[static_cast<size_t> (index)];

    {
        UndoGroup undo (parameters, undoGrouping, "Load preset");
        KeptValues kept (processor());

        if (entry.isFactory)
        {
            // A factory row may name only some of the parameters. Without the reset the others
            // would keep the values of the preset loaded before.
            snapshot::resetToDefaults (processor());

            if (entry.factoryIndex >= 0 && entry.factoryIndex < static_cast<int> (factoryPresets.size()))
                applyFactoryValues (factoryPresets[static_cast<size_t> (entry.factoryIndex)]);
        }
        else if (auto xml = presetStorage::readPresetXml (entry.file))
        {
            // Resets only after the file has been read, so an unreadable file does not throw the
            // user's settings back to the defaults.
            snapshot::resetToDefaults (processor());
            snapshot::apply (processor(), juce::ValueTree::fromXml (*xml), rules);
        }

        // Factory values are set without snapshot::apply(), so this call is what brings the
        // product's rules to them. The kept values go back last, so that neither the reset nor the
        // adjustment decides them.
        rules.adjustAfterApplying (processor());
        kept.restore();
    }

    currentIndex = index;
    setPresetName (entry.name);
    sendChangeMessage();
}

void PresetManager::stepPreset (int delta)
{
    const auto n = static_cast<int> (entries.size());

    if (n == 0)
        return;

    syncCurrentIndex();

    // With no current entry, a step back starts at the last preset and a step forward at the
    // first. Otherwise the index wraps: % keeps the sign in C++, so with 5 presets, index 0 and
    // delta -1 it gives -1, and adding 5 before the second % gives 4.
    if (currentIndex < 0 || currentIndex >= n)
        loadPreset (delta <= 0 ? n - 1 : 0);
    else
        loadPreset (((currentIndex + delta) % n + n) % n);
}

std::unique_ptr<juce::XmlElement> PresetManager::makePresetXml (const juce::String& description) const
{
    auto tree = snapshot::capture (processor(), rules);
    tree.setProperty ("plugin", productName, nullptr);
    tree.setProperty ("formatVersion", 1, nullptr);

    // An empty description is left out, so the file has no attribute for it.
    if (description.isNotEmpty())
        tree.setProperty ("description", description, nullptr);

    tree.setProperty ("savedBy", presetStorage::pluginVersion, nullptr);
    return tree.createXml();
}

bool PresetManager::userPresetExists (const juce::String& typedName) const
{
    // A device on Windows "exists" too, and a folder of that name is no preset.
    const auto fileName = presetStorage::legalPresetName (typedName);
    return fileName.isNotEmpty() && portableName::check (fileName) == portableName::Problem::none
           && presetStorage::childFile (getPresetsFolder(), fileName + presetStorage::presetExtension).existsAsFile();
}

bool PresetManager::saveUserPreset (const juce::String& name, const juce::String& description)
{
    const auto fileName = presetStorage::legalPresetName (name);

    // The check is made on the legal name, not the typed one, because that is the stem the file
    // would get.
    if (fileName.isEmpty() || portableName::check (fileName) != portableName::Problem::none)
        return false;

    const auto folder = getPresetsFolder();

    if (! folder.createDirectory())
        return false;

    auto xml = makePresetXml (description);
    const auto file = presetStorage::childFile (folder, fileName + presetStorage::presetExtension);

    // The replaced version stays restorable from the trash.
    const auto keepOld = [this] (const juce::File& old)
    { return discard (old); };

    // The parent check refuses a name that would resolve to a place outside the presets folder.
    // The conditions run in order, so the write is tried only when the others have passed.
    if (xml == nullptr || file.getParentDirectory() != folder || ! presetStorage::writeXmlSafely (file, *xml, keepOld))
        return false;

    // Name and index are set before refresh(), which resolves from them. The index is dropped so
    // that the formerly loaded entry is not carried over, and the loop below then picks the saved
    // file itself. refresh() sends its change message asynchronously, so listeners already see
    // that final index.
    setPresetName (fileName);
    currentIndex = -1;
    refresh();

    // The saved file is current even when a factory preset has the same name.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].file == file)
            currentIndex = static_cast<int> (i);

    return true;
}

bool PresetManager::renamePreset (int index, const juce::String& newName)
{
    if (! isValidIndex (index) || entries[static_cast<size_t> (index)].isFactory)
        return false;

    // A copy, because refresh() rebuilds the list while the old name and file are still in use
    // here.
    const auto entry = entries[static_cast<size_t> (index)];
    const auto fileName = presetStorage::legalPresetName (newName);

    if (fileName.isEmpty() || portableName::check (fileName) != portableName::Problem::none)
        return false;

    const auto target = presetStorage::childFile (entry.file.getParentDirectory(), fileName + presetStorage::presetExtension);

    // moveFileTo() deletes a file already at the target, so an occupied name is refused first.
    // This also makes a rename to the unchanged name return false.
    if (target.exists() || target.getParentDirectory() != entry.file.getParentDirectory()
        || ! entry.file.moveFileTo (target))
        return false;

    const auto oldTag = "U:" + entry.name;

    // Tags hold names, so the star has to move with the file: "U:Old" becomes "U:New". Done only
    // after the move has succeeded, so a failed rename leaves the favourites alone.
    changeFavourites ([&] (juce::StringArray& tags)
                      {
                          for (auto& tag : tags)
                              if (tag == oldTag)
                                  tag = "U:" + fileName; });

    const auto wasCurrent = currentIndex == index;

    if (getCurrentPresetName() == entry.name)
        setPresetName (fileName);

    refresh();

    // refresh() looks for the entry by its old file, which is gone, and falls back to the first
    // entry with the new name. That could be a factory preset, so the renamed file is picked
    // explicitly.
    if (wasCurrent)
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].file == target)
                currentIndex = static_cast<int> (i);

    return true;
}

bool PresetManager::deletePreset (int index)
{
    if (! isValidIndex (index) || entries[static_cast<size_t> (index)].isFactory)
        return false;

    const auto entry = entries[static_cast<size_t> (index)];
    const auto moved = discard (entry.file);

    // The star is removed only if the file really went away. The refresh below runs in either
    // case, so the list shows what is on disk.
    if (moved)
        changeFavourites ([&entry] (juce::StringArray& tags)
                          { tags.removeString ("U:" + entry.name); });

    refresh();
    return moved;
}

bool PresetManager::deletesToTrash() const { return trashIsAvailableFor (getPresetsFolder()); }

juce::File PresetManager::getDeletedFolder() const { return productFolder.getChildFile ("Deleted"); }

bool PresetManager::discard (const juce::File& file) const { return discardFile (file, getDeletedFolder()); }

void PresetManager::showPresetsFolder()
{
    const auto folder = getPresetsFolder();

    if (folder.createDirectory())
        folder.startAsProcess();
}

//==============================================================================
void PresetManager::revert()
{
    // The index decides first, because several entries can share a name. Without a matching one,
    // "Init" and "Default" mean those states even if a file is called the same, and other names
    // are looked up in the list. A name that is no longer listed, such as that of a deleted
    // preset, ends at Default.
    const auto name = getCurrentPresetName();

    if (isValidIndex (currentIndex) && entries[static_cast<size_t> (currentIndex)].name == name)
        return loadPreset (currentIndex);

    if (name == "Init")
        return loadInit();

    if (name != "Default")
        if (const auto index = findEntry (name); index >= 0)
            return loadPreset (index);

    loadDefault();
}

bool PresetManager::fillReferenceFromFile (const juce::File& file)
{
    auto xml = presetStorage::readPresetXml (file);

    if (xml == nullptr)
        return false;

    // Adds to the map without clearing it, which the caller has done. Children without a finite
    // value are skipped and so count as being at their default; if an id occurs twice, the later
    // value stays.
    for (auto* child : xml->getChildIterator())
    {
        double value = 0.0;

        if (snapshot::readFiniteNumber (child->getStringAttribute ("value"), value))
            referenceValues[child->getStringAttribute ("id")] = static_cast<float> (value);
    }

    return true;
}

void PresetManager::rebuildReference (const juce::String& name)
{
    referenceName = name;
    referenceValues.clear();
    referenceValid = false;

    // An entry that is current under this name takes precedence, so a loaded user preset called
    // "Init" is compared with its own file and not with the plain defaults.
    const auto current = isValidIndex (currentIndex) && entries[static_cast<size_t> (currentIndex)].name == name;

    // An empty map is a complete reference: parameters missing from it are compared with their
    // defaults.
    if (! current && name == "Init")
    {
        referenceValid = true;
    }
    else if (! current && name == "Default")
    {
        // The result is not needed. With no readable Default file the map stays empty and stands
        // for the plain defaults, which is also what loadDefault() gives in that case.
        fillReferenceFromFile (presetStorage::defaultPresetFile (productFolder));
        referenceValid = true;
    }
    else
    {
        std::vector<size_t> candidates;

        if (current)
            candidates.push_back (static_cast<size_t> (currentIndex));
        else
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].name == name)
                    candidates.push_back (i);

        // The first candidate that yields a reference wins. If none does, referenceValid stays
        // false, isEdited() answers false, and its next call tries again.
        for (auto i : candidates)
        {
            const auto& entry = entries[i];

            if (entry.isFactory)
            {
                if (entry.factoryIndex >= 0 && entry.factoryIndex < static_cast<int> (factoryPresets.size()))
                    for (const auto& [id, value] : factoryPresets[static_cast<size_t> (entry.factoryIndex)].values)
                        if (std::isfinite (value))
                            referenceValues[id] = value;

                referenceValid = true;
            }
            else
            {
                referenceValid = fillReferenceFromFile (entry.file);
            }

            if (referenceValid)
                break;
        }
    }

    normaliseReference();
}

// Loading ends with the product's adjustments, so the reference does too: the values as they
// would be loaded, every parameter present, go through the product's rules.
void PresetManager::normaliseReference()
{
    juce::ValueTree tree ("SNAPSHOT");

    for (auto* p : processor().getParameters())
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p); param != nullptr && ! isBypass (*param))
        {
            const auto it = referenceValues.find (param->paramID);
            const auto value = it != referenceValues.end() ? it->second : param->convertFrom0to1 (param->getDefaultValue());
            tree.appendChild (juce::ValueTree ("PARAM", { { "id", param->paramID }, { "value", static_cast<double> (value) } }), nullptr);
        }

    // The untouched copy shows which values the rules changed. Only those are written back, so a
    // parameter the preset does not name, and the rules leave alone, is still compared with
    // getDefaultValue() directly. Children are paired by position, so normaliseLoaded() has to
    // keep their number and order.
    const auto loaded = tree.createCopy();
    rules.normaliseLoaded (tree, processor());

    for (int i = 0; i < tree.getNumChildren(); ++i)
        if (tree.getChild (i)["value"] != loaded.getChild (i)["value"])
            referenceValues[tree.getChild (i)["id"].toString()] = static_cast<float> (static_cast<double> (tree.getChild (i)["value"]));
}

bool PresetManager::isEdited()
{
    const auto name = getCurrentPresetName();
    // The index is part of the cache key because two entries can share a name: going from a
    // factory preset to a user preset of the same name needs a new reference.
    const auto resolvedIndex = isValidIndex (currentIndex) && entries[static_cast<size_t> (currentIndex)].name == name
                                   ? currentIndex
                                   : -1;

    if (name != referenceName || ! referenceValid || resolvedIndex != referenceIndex)
    {
        rebuildReference (name);
        referenceIndex = resolvedIndex;
    }

    if (! referenceValid)
        return false;

    for (auto* p : processor().getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (param == nullptr || isBypass (*param))
            continue;

        const auto it = referenceValues.find (param->paramID);
        const auto reference = it != referenceValues.end() ? snapshot::normalisedFor (*param, it->second)
                                                           : param->getDefaultValue();

        // The tolerance applies to normalised positions and absorbs rounding from the conversions.
        // On a linear range of 0 to 100 it is 0.05: with 50 stored, 50.04 differs by 0.0004 and
        // counts as unedited, while 50.06 differs by 0.0006 and counts as edited.
        if (std::abs (param->getValue() - reference) > 0.0005f)
            return true;
    }

    return false;
}

//==============================================================================
juce::String PresetManager::favouriteTag (const PresetEntry& entry) const
{
    // The prefix keeps a factory and a user preset of the same name apart. Only the name follows
    // it, so two factory rows with one name share a star. Changing the format would orphan the
    // tags already stored.
    return (entry.isFactory ? "F:" : "U:") + entry.name;
}

bool PresetManager::isFavourite (int index) const
{
    return isValidIndex (index) && favourites.contains (favouriteTag (entries[static_cast<size_t> (index)]));
}

bool PresetManager::setFavourite (int index, bool on)
{
    if (! isValidIndex (index))
        return false;

    // Nothing to change, so nothing is written; the result only tells whether the favourites file
    // could be read last time.
    if (on == isFavourite (index))
        return favouritesReadable;

    const auto tag = favouriteTag (entries[static_cast<size_t> (index)]);
    const auto saved = changeFavourites ([on, &tag] (juce::StringArray& tags)
                                         {
                                             if (on)
                                                 tags.addIfNotAlreadyThere (tag);
                                             else
                                                 tags.removeString (tag); });
    sendChangeMessage();
    return saved;
}

void PresetManager::loadFavourites()
{
    juce::String text;
    // Only a refused read keeps the old list. Any other status goes on with the text, and if that
    // is empty the favourites become empty too.
    favouritesReadable = presetStorage::readTextFile (presetStorage::favouritesFile (productFolder), text) != SmallFileStatus::refused;

    if (! favouritesReadable)
        return;

    juce::StringArray lines;
    lines.addLines (text);
    favourites.clear();

    // Blank lines are dropped, but the others are stored untrimmed, because a tag has to match the
    // preset's name exactly.
    for (const auto& line : lines)
        if (! line.trim().isEmpty())
            favourites.add (line);
}

bool PresetManager::changeFavourites (const std::function<void (juce::StringArray&)>& change)
{
    loadFavourites();
    // Taken after the reload, so a readable file's own content is the basis for deciding whether
    // there is anything to write.
    const auto before = favourites;
    change (favourites);

    // Nothing is written when nothing changed: no file appears just for a rename.
    return favourites == before ? favouritesReadable : saveFavourites();
}

bool PresetManager::saveFavourites()
{
    const auto file = presetStorage::favouritesFile (productFolder);

    // The flag tells about the last read; the probe asks again now, in case the file has become
    // unreadable since.
    if (! favouritesReadable || probeSmallFile (file) == SmallFileStatus::refused || ! productFolder.createDirectory())
        return false;

    // An empty list is written as a single newline, which loadFavourites() skips as a blank line,
    // so it reads back as empty.
    return presetStorage::writeTextSafely (file, favourites.joinIntoString ("\n") + "\n");
}

//==============================================================================
bool PresetManager::hasDefault() const
{
    return presetStorage::defaultPresetFile (productFolder).existsAsFile();
}

bool PresetManager::saveDefault()
{
    auto xml = makePresetXml ({});

    if (xml == nullptr || ! productFolder.createDirectory()
        || ! presetStorage::writeXmlSafely (presetStorage::defaultPresetFile (productFolder), *xml))
        return false;

    // The cached reference may come from the replaced Default file; without this, isEdited() would
    // go on comparing with the old values.
    referenceValid = false;
    return true;
}

bool PresetManager::resetDefaultToInit()
{
    // Only the file goes away; the parameters stay as they are. While "Default" is the current
    // name with no entry selected, the next isEdited() compares them with the plain defaults.
    referenceValid = false;
    return discard (presetStorage::defaultPresetFile (productFolder));
}

void PresetManager::applyDefaultFile()
{
    // Does nothing when the file is missing or unreadable, so callers reset the parameters first
    // and end at the plain defaults in that case.
    if (auto xml = presetStorage::readPresetXml (presetStorage::defaultPresetFile (productFolder)))
        snapshot::apply (processor(), juce::ValueTree::fromXml (*xml), rules);
}

void PresetManager::loadDefault()
{
    {
        UndoGroup undo (parameters, undoGrouping, "Load default");
        KeptValues kept (processor());
        snapshot::resetToDefaults (processor());
        applyDefaultFile();
        kept.restore();
    }

    // Index and name change together: -1 with the name "Default" is what makes refresh(), revert()
    // and rebuildReference() treat this as the Default state and not as a listed preset.
    currentIndex = -1;
    setPresetName ("Default");
    sendChangeMessage();
}

void PresetManager::loadInit()
{
    {
        UndoGroup undo (parameters, undoGrouping, "Load init");
        KeptValues kept (processor());
        snapshot::resetToDefaults (processor());
        kept.restore();
    }

    currentIndex = -1;
    setPresetName ("Init");
    sendChangeMessage();
}

//==============================================================================
juce::String PresetManager::categoryLabel (const PresetEntry& entry)
{
    return entry.category.isEmpty() ? juce::String ("Factory") : entry.category;
}

std::vector<BrowserRow> PresetManager::buildRows (const juce::String& query) const
{
    // A query of blanks only counts as empty and shows the sections.
    return query.trim().isEmpty() ? sectionRows() : searchRows (query);
}

std::vector<BrowserRow> PresetManager::sectionRows() const
{
    std::vector<BrowserRow> rows;
    const auto count = static_cast<int> (entries.size());
    juce::StringArray sections;

    for (int i = 0; i < count; ++i)
    {
        if (isFavourite (i))
        {
            // The header is added with the first favourite, while there are no rows yet, so
            // without favourites no empty section appears.
            if (rows.empty())
                rows.push_back ({ true, "Favourites", -1 });

            rows.push_back ({ false, entries[static_cast<size_t> (i)].name, i });
        }

        // Sections keep the order in which their categories first occur in the list. A favourite
        // is listed again under its category, so two rows can carry the same entry index.
        sections.addIfNotAlreadyThere (categoryLabel (entries[static_cast<size_t> (i)]));
    }

    for (const auto& section : sections)
    {
        rows.push_back ({ true, section, -1 });

        for (int i = 0; i < count; ++i)
            if (categoryLabel (entries[static_cast<size_t> (i)]) == section)
                rows.push_back ({ false, entries[static_cast<size_t> (i)].name, i });
    }

    return rows;
}

std::vector<BrowserRow> PresetManager::searchRows (const juce::String& query) const
{
    const auto terms = presetSearch::splitTerms (query);
    std::vector<int> found;

    for (size_t i = 0; i < entries.size(); ++i)
        if (presetSearch::matches (entries[i], terms))
            found.push_back (static_cast<int> (i));

    // Stable, so favourites and the rest each keep their list order: matches 2, 5 and 7 with only
    // 5 starred become 5, 2, 7.
    std::stable_partition (found.begin(), found.end(), [this] (int i)
                           { return isFavourite (i); });

    const auto n = static_cast<int> (found.size());
    std::vector<BrowserRow> rows;
    // The count line is there even with no match, so a search never returns an empty list. Its
    // index of -1 marks it as a row that cannot be loaded.
    rows.push_back ({ true, n == 0 ? juce::String ("No presets match") : juce::String (n) + (n == 1 ? " preset" : " presets"), -1 });

    for (auto i : found)
        rows.push_back ({ false, entries[static_cast<size_t> (i)].name, i });

    return rows;
}
} // namespace tarrow
