#pragma once

#include <juce_core/juce_core.h>

namespace tarrow
{
/** Where a product keeps its presets, Default preset and favourites, how preset names become
    file names, and how files are written so that a crash never leaves a half-written one.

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

    /** The `*.tarrowpreset` files directly inside the folder, sorted by path ignoring case. */
    juce::Array<juce::File> findPresetFiles (const juce::File& folder);

    /** Parses a preset file; null when it is missing or not XML. */
    std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file);

    /** Writes beside the target, then renames over it; the old file stays whole on any failure. */
    bool replaceFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

    /** The XML with its declaration and CRLF line ends, written safely. */
    bool writeXmlSafely (const juce::File& target, const juce::XmlElement& xml);

    /** UTF-8 text without byte-order mark, every LF turned into CR LF, written safely. */
    bool writeTextSafely (const juce::File& target, const juce::String& text);
} // namespace presetStorage
} // namespace tarrow
