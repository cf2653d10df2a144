#pragma once

#include <juce_core/juce_core.h>

namespace tarrow
{
/** What a look at, or a read of, a small file found. */
enum class SmallFileStatus
{
    missing, ///< nothing there, not even a link
    readable, ///< a regular file (links followed) within the size limit
    refused ///< something is there that is not read: a folder, pipe, device, broken link,
    ///< a file over the limit or one that cannot be opened or read
};

/** A preset or a favourites list is a few kB; anything far larger is not one of ours. */
inline constexpr juce::int64 maxSmallFileBytes = 1024 * 1024;

/** Looks at what stands at the path without opening it. */
SmallFileStatus probeSmallFile (const juce::File& file);

/** Reads a readable file whole into data (emptied otherwise). Never blocks on a pipe, never
    reads past the limit, whatever the file turns into between the look and the read.

    Thread safety: stateless; callable from any thread.
*/
SmallFileStatus readSmallFile (const juce::File& file, juce::MemoryBlock& data);
} // namespace tarrow
