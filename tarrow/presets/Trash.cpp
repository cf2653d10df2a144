#include "tarrow/presets/Trash.h"

#include "tarrow/presets/PresetStorage.h"

#if JUCE_WINDOWS
#include <cstdint>

// From the shell (shell32, which JUCE links), declared here: shellapi.h needs windows.h before it,
// an order the formatter's include sorting does not keep.
struct RecycleBinInfo
{
    std::uint32_t size;
    std::int64_t bytes;
    std::int64_t items;
};

extern "C" __declspec(dllimport) long __stdcall SHQueryRecycleBinW (const wchar_t* rootPath, RecycleBinInfo* info);
#endif

namespace tarrow
{
namespace
{
    constexpr int maxNameAttempts = 1000;

    /** The file's name in the folder, or "stem N.ext" for the first N from 2 that is free in
        every folder given; an empty File when none is. */
    juce::File freeNameIn (const juce::File& file, const juce::File& folder, const juce::String& recordSuffix = {}, const juce::File& recordFolder = {})
    {
        auto stem = file.getFileNameWithoutExtension();
        const auto extension = file.getFileExtension();

        // Names are limited in bytes. The record's name is the longer one, and it is written
        // through a temporary file whose name is longer still.
        constexpr size_t maxNameBytes = 255, roomForNumberAndTemporary = 24;
        const auto fixedBytes = (extension + recordSuffix).getNumBytesAsUTF8() + roomForNumberAndTemporary;

        while (stem.isNotEmpty() && stem.getNumBytesAsUTF8() + fixedBytes > maxNameBytes)
            stem = stem.dropLastCharacters (1);

        for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
        {
            const auto name = stem + (attempt == 0 ? juce::String() : " " + juce::String (attempt + 1)) + extension;
            const auto destination = presetStorage::childFile (folder, name);
            const auto takenRecord = recordFolder != juce::File() && presetStorage::childFile (recordFolder, name + recordSuffix).exists();

            if (destination != juce::File() && ! destination.exists() && ! takenRecord)
                return destination;
        }

        return {};
    }
} // namespace

bool moveFileIntoFolder (const juce::File& file, const juce::File& folder)
{
    if (! file.exists() || ! folder.createDirectory())
        return false;

    const auto destination = freeNameIn (file, folder);
    return destination != juce::File() && file.moveFileTo (destination);
}

bool discardFile (const juce::File& file, const juce::File& fallbackFolder)
{
    return moveFileToTrash (file) || moveFileIntoFolder (file, fallbackFolder);
}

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

    const auto destination = freeNameIn (file, filesFolder, ".trashinfo", infoFolder);

    if (destination == juce::File())
        return false;

    const auto info = presetStorage::childFile (infoFolder, destination.getFileName() + ".trashinfo");
    const auto record = "[Trash Info]\nPath=" + encodeTrashPath (file.getFullPathName())
                        + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    if (! info.replaceWithText (record, false, false, "\n"))
        return false;

    if (file.moveFileTo (destination))
        return true;

    info.deleteFile();
    return false;
}

bool trashIsAvailableFor (const juce::File&)
{
    const auto trash = homeTrash();
    return trash.getChildFile ("files").createDirectory() && trash.getChildFile ("info").createDirectory();
}
#elif JUCE_WINDOWS
bool trashIsAvailableFor (const juce::File& file)
{
    // A drive without a Recycle Bin answers with an error; the shell would then delete for good.
    RecycleBinInfo info = {};
    info.size = sizeof (info);
    return SHQueryRecycleBinW (file.getFullPathName().toWideCharPointer(), &info) >= 0;
}

bool moveFileToTrash (const juce::File& file)
{
    return file.exists() && trashIsAvailableFor (file) && file.moveToTrash();
}
#else
bool trashIsAvailableFor (const juce::File&)
{
    return true;
}

bool moveFileToTrash (const juce::File& file)
{
    return file.exists() && file.moveToTrash();
}
#endif
} // namespace tarrow
