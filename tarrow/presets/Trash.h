#pragma once

#include <juce_core/juce_core.h>

namespace tarrow
{
/** Moves a file to the user's trash so that it can be restored; never deletes it outright.

    On Linux the freedesktop home trash is used and created when missing (a fresh account has
    none), with the ".trashinfo" record a file manager needs to put the file back. On Windows
    the Recycle Bin is used only where the file's drive has one: elsewhere the shell would
    delete the file for good.

    Returns false, leaving the file where it was, when it does not exist or the trash cannot
    take it.

    Thread safety: stateless; callable from any thread.
*/
bool moveFileToTrash (const juce::File& file);

/** Whether the trash can take files from the file's folder (it may be created to find out). */
bool trashIsAvailableFor (const juce::File& file);

/** Moves a file into the folder (created when missing), under the file's own name or, when that
    is taken, "name 2", "name 3" ...; false, leaving the file where it was, on failure. */
bool moveFileIntoFolder (const juce::File& file, const juce::File& folder);

/** The trash, or the fallback folder when the trash cannot take the file. */
bool discardFile (const juce::File& file, const juce::File& fallbackFolder);
} // namespace tarrow
