/*
 * Decides whether a path holds a small regular file and reads it whole, with one variant for
 * Windows and one built on POSIX calls. readSmallFile probes first and passes on any status but
 * readable; then it opens the file and applies the limit again to the bytes that arrive, since the
 * file can change in between. A failure after the probe empties data and reports refused.
 */
#include "tarrow/presets/SmallFileReader.h"

#if ! JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarrow
{
namespace
{
    // Both ends count: an empty file and one of exactly 1048576 bytes are readable.
    SmallFileStatus statusOfRegular (bool isRegular, juce::int64 size)
    {
        return isRegular && size >= 0 && size <= maxSmallFileBytes ? SmallFileStatus::readable : SmallFileStatus::refused;
    }
} // namespace

#if JUCE_WINDOWS
SmallFileStatus probeSmallFile (const juce::File& file)
{
    if (! file.exists())
        return SmallFileStatus::missing;

    return statusOfRegular (file.existsAsFile(), file.getSize());
}

SmallFileStatus readSmallFile (const juce::File& file, juce::MemoryBlock& data)
{
    data.reset();
    const auto status = probeSmallFile (file);

    if (status != SmallFileStatus::readable)
        return status;

    juce::FileInputStream in (file);

    // Asking for one byte over the limit exposes a file that has grown: 1048577 bytes read means
    // refused, 1048576 still passes.
    if (! in.openedOk() || in.readIntoMemoryBlock (data, maxSmallFileBytes + 1) > static_cast<size_t> (maxSmallFileBytes)
        || in.getStatus().failed())
    {
        data.reset();
        return SmallFileStatus::refused;
    }

    return SmallFileStatus::readable;
}
#else
SmallFileStatus probeSmallFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info = {};

    if (path.isEmpty())
        return SmallFileStatus::missing;

    // stat follows links, so type and size are those of the link's target.
    if (::stat (path.toRawUTF8(), &info) == 0)
        return statusOfRegular (S_ISREG (info.st_mode), static_cast<juce::int64> (info.st_size));

    // A link whose target is gone still stands there: writing over it would lose what it named.
    const auto absent = (errno == ENOENT || errno == ENOTDIR) && ::lstat (path.toRawUTF8(), &info) != 0;
    return absent ? SmallFileStatus::missing : SmallFileStatus::refused;
}

namespace
{
    // Closes the descriptor on every return path; copying is barred because two owners would close
    // it twice.
    struct Descriptor
    {
        explicit Descriptor (int d) : fd (d) {}
        ~Descriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }

        const int fd;
        JUCE_DECLARE_NON_COPYABLE (Descriptor)
    };

    // Reads to the end, failing once more than the limit has arrived.
    bool readAtMostLimit (int fd, juce::MemoryBlock& data)
    {
        constexpr size_t chunkBytes = 64 * 1024;
        char chunk[chunkBytes];

        for (;;)
        {
            const auto got = ::read (fd, chunk, chunkBytes);

            if (got == 0)
                return true;

            if (got < 0)
            {
                // A signal interrupted the call before any data came, so it is simply repeated.
                if (errno == EINTR)
                    continue;

                return false;
            }

            // Checked before appending, so data never exceeds the limit: after 16 full chunks it
            // holds 1048576 bytes, and one more byte fails.
            if (static_cast<juce::int64> (data.getSize()) + got > maxSmallFileBytes)
                return false;

            data.append (chunk, static_cast<size_t> (got));
        }
    }
} // namespace

SmallFileStatus readSmallFile (const juce::File& file, juce::MemoryBlock& data)
{
    data.reset();
    const auto status = probeSmallFile (file);

    if (status != SmallFileStatus::readable)
        return status;

    // Non-blocking, in case a pipe took the file's place since the look; checked again once open.
    Descriptor in (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info = {};

    // The order matters: fstat needs a valid descriptor, and it describes the file actually
    // opened, whatever the path names by now.
    if (in.fd < 0 || ::fstat (in.fd, &info) != 0
        || statusOfRegular (S_ISREG (info.st_mode), static_cast<juce::int64> (info.st_size)) != SmallFileStatus::readable
        || ! readAtMostLimit (in.fd, data))
    {
        data.reset();
        return SmallFileStatus::refused;
    }

    return SmallFileStatus::readable;
}
#endif
} // namespace tarrow
