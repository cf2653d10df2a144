#include "tarrow/presets/Trash.h"

#include "tarrow/presets/PresetStorage.h"

namespace tarrow
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
    juce::File homeTrash()
    {
        const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

        if (juce::File::isAbsolutePath (dataHome))
            return juce::File (dataHome).getChildFile ("Trash");

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
    }

    // Path= holds the original location as a URI path: unreserved bytes and "/" stay, the rest is %XX.
    juce::String encodeTrashPath (const juce::String& path)
    {
        juce::String encoded;
        const auto* utf8 = path.toRawUTF8();

        for (auto* p = utf8; *p != 0; ++p)
        {
            const auto c = static_cast<unsigned char> (*p);

            if (juce::CharacterFunctions::isLetterOrDigit (static_cast<char> (c)) && c < 128)
                encoded << static_cast<char> (c);
            else if (c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
                encoded << static_cast<char> (c);
            else
                encoded << "%" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 2).toUpperCase();
        }

        return encoded;
    }
} // namespace

bool moveFileToTrash (const juce::File& file)
{
    if (! file.exists())
        return false;

    const auto trash = homeTrash();
    const auto filesFolder = trash.getChildFile ("files");
    const auto infoFolder = trash.getChildFile ("info");

    if (! filesFolder.createDirectory() || ! infoFolder.createDirectory())
        return false;

    const auto stem = file.getFileNameWithoutExtension();
    const auto extension = file.getFileExtension();

    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        const auto name = attempt == 0 ? file.getFileName() : stem + " " + juce::String (attempt + 1) + extension;
        const auto destination = presetStorage::childFile (filesFolder, name);
        const auto info = presetStorage::childFile (infoFolder, name + ".trashinfo");

        if (destination.exists() || info.exists())
            continue;

        const auto record = "[Trash Info]\nPath=" + encodeTrashPath (file.getFullPathName())
                            + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

        if (! info.replaceWithText (record, false, false, "\n"))
            return false;

        if (file.moveFileTo (destination))
            return true;

        info.deleteFile();
        return false;
    }

    return false;
}
#else
bool moveFileToTrash (const juce::File& file)
{
    return file.exists() && file.moveToTrash();
}
#endif
} // namespace tarrow
