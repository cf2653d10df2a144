#pragma once

#include "tarrow/presets/SmallFileReader.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace tarrow
{
/** Where a product keeps its presets, Default preset and favourites, how preset names become
    file names, how files are read (small regular files only, so an odd file can neither hang
    nor swamp a scan) and written (so that a crash never leaves a half-written one).

    Needs only the core module, so tools outside the plug-in read the same files the same way.

    Thread safety: stateless; safe from any thread (the file system arbitrates).
*/
namespace presetStorage
{
    inline constexpr const char* companyFolderName = "Halvane Engineering";
    inline constexpr const char* presetExtension = ".tarrowpreset";
    inline constexpr const char* pluginVersion = "1.0.12";

    /** Documents / "Halvane Engineering" / product short name. */
    juce::File productFolder (const juce::String& productName);
    juce::File presetsFolder (const juce::File& productFolder);
    juce::File defaultPresetFile (const juce::File& productFolder);
    juce::File favouritesFile (const juce::File& productFolder);

    /** The file name a typed preset name saves under: trimmed and made legal; empty when nothing
        usable is left (also for names of dots only, which would not survive every file system). */
    juce::String legalPresetName (const juce::String& typed);

    /** folder / fileName with the name taken literally (JUCE would read a leading "~" as a
        home folder); an empty File for a name that is not a single path element. */
    juce::File childFile (const juce::File& folder, const juce::String& fileName);

    /** The `*.tarrowpreset` files directly inside the folder, sorted by path ignoring case. */
    juce::Array<juce::File> findPresetFiles (const juce::File& folder);

    /** Parses a preset file; null when it is missing, not XML, or not a small regular file. */
    std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file);

    /** The root's `description`, read from the root's start tag only; empty when it has none or
        the file is not read (as for readPresetXml). */
    juce::String readPresetDescription (const juce::File& file);

    /** A small text file whole (UTF-16 with its byte-order mark honoured, else UTF-8); text is
        empty unless the file is readable. */
    SmallFileStatus readTextFile (const juce::File& file, juce::String& text);

    /** The file a chain of symbolic links ends at; the file itself when it is not a link. */
    juce::File followLinks (const juce::File& file);

    /** Given the file about to be replaced; false stops the replacement. */
    using KeepOld = std::function<bool (const juce::File& old)>;

    /** Writes beside the target, then renames over it; the old file stays whole on any failure.
        A link is followed: the file it names is replaced, the link stays. When a file is about to
        be replaced and keepOld is given, it is called first (to move the old file away). */
    bool replaceFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write, const KeepOld& keepOld = {});

    /** The XML with its declaration and CRLF line ends, written safely. */
    bool writeXmlSafely (const juce::File& target, const juce::XmlElement& xml, const KeepOld& keepOld = {});

    /** UTF-8 text without byte-order mark, every LF turned into CR LF, written safely. */
    bool writeTextSafely (const juce::File& target, const juce::String& text);
} // namespace presetStorage
} // namespace tarrow
