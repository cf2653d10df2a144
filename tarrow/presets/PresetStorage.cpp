#include "tarrow/presets/PresetStorage.h"

#include "tarrow/presets/SafeText.h"

#include <cstring>

namespace tarrow::presetStorage
{
juce::File productFolder (const juce::String& productName)
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile (companyFolderName)
        .getChildFile (productName);
}

juce::File presetsFolder (const juce::File& folder) { return folder.getChildFile ("Presets"); }

juce::File defaultPresetFile (const juce::File& folder) { return folder.getChildFile (juce::String ("Default") + presetExtension); }

juce::File favouritesFile (const juce::File& folder) { return folder.getChildFile ("Favourites.txt"); }

juce::String legalPresetName (const juce::String& typed)
{
    auto name = juce::File::createLegalFileName (typed.trim());

    // File systems count bytes, not characters: a long name in a non-Latin script would
    // otherwise fail to save at all.
    constexpr int maxNameBytes = 255;
    const auto extensionBytes = static_cast<int> (std::strlen (presetExtension));

    while (static_cast<int> (name.getNumBytesAsUTF8()) + extensionBytes > maxNameBytes)
        name = name.dropLastCharacters (1);

    if (name.removeCharacters (".").trim().isEmpty())
        return {};

    return name;
}

juce::Array<juce::File> findPresetFiles (const juce::File& folder)
{
    juce::Array<juce::File> files;

    if (! folder.isDirectory())
        return files;

    files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetExtension);

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    return files;
}

juce::File childFile (const juce::File& folder, const juce::String& fileName)
{
    if (fileName.isEmpty() || fileName == "." || fileName == ".." || fileName.containsAnyOf ("/\\"))
        return {};

    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + fileName);
}

SmallFileStatus readTextFile (const juce::File& file, juce::String& text)
{
    juce::MemoryBlock data;
    const auto status = readSmallFile (file, data);
    text = textFromBytes (data.getData(), data.getSize());
    return status;
}

namespace
{
    std::unique_ptr<juce::XmlElement> parsePresetFile (const juce::File& file, bool rootOnly)
    {
        juce::String text;

        if (readTextFile (file, text) != SmallFileStatus::readable)
            return {};

        // Parsed from memory, so no entity in the file can make the parser open another file.
        return parseUntrustedXml (text, rootOnly);
    }
} // namespace

std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file)
{
    return parsePresetFile (file, false);
}

juce::String readPresetDescription (const juce::File& file)
{
    const auto root = parsePresetFile (file, true);
    return root != nullptr ? root->getStringAttribute ("description") : juce::String();
}

juce::File followLinks (const juce::File& file)
{
    // A bound, so a loop of links ends; the last link then stays a link and is written over.
    constexpr int maxLinks = 40;
    auto result = file;

    for (int i = 0; i < maxLinks && result.isSymbolicLink(); ++i)
        result = result.getLinkedTarget();

    return result;
}

bool replaceFileSafely (const juce::File& link, const std::function<bool (juce::OutputStream&)>& write, const KeepOld& keepOld)
{
    // A user who linked a preset or a list in from elsewhere keeps the link: the file it names
    // is replaced instead.
    const auto target = followLinks (link);

    // A folder of that name is the user's, even an empty one: never replaced by a file.
    if (target.isDirectory())
        return false;

    // A short hidden name that never matches the preset pattern, so a leftover is never listed
    // and a target name at the length limit still has room for it.
    const auto temp = target.getSiblingFile (".tarrow-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                             + ".saving");
    temp.deleteFile();

    {
        juce::FileOutputStream out (temp);

        if (! out.openedOk())
            return false;

        const auto written = write (out);
        out.flush();

        if (! written || out.getStatus().failed())
        {
            temp.deleteFile();
            return false;
        }
    }

    if ((keepOld && target.existsAsFile() && ! keepOld (target)) || ! temp.replaceFileIn (target))
    {
        temp.deleteFile();
        return false;
    }

    return true;
}

bool writeXmlSafely (const juce::File& target, const juce::XmlElement& xml, const KeepOld& keepOld)
{
    return replaceFileSafely (
        target, [&xml] (juce::OutputStream& out)
        {
            xml.writeTo (out, {});
            return true; },
        keepOld);
}

bool writeTextSafely (const juce::File& target, const juce::String& text)
{
    return replaceFileSafely (target, [&text] (juce::OutputStream& out)
                              {
                                  const auto crlf = text.replace ("\r\n", "\n").replace ("\n", "\r\n");
                                  return out.writeText (crlf, false, false, nullptr); });
}
} // namespace tarrow::presetStorage
