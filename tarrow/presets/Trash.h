#pragma once

#include <juce_core/juce_core.h>

namespace tarrow
{
/** Moves a file to the user's trash so that it can be restored; never deletes it outright.

    On Linux the freedesktop home trash is used and created when missing (a fresh account has
    none), with the ".trashinfo" record a file manager needs to put the file back. Elsewhere
    the system's own trash is used.

    Returns false, leaving the file where it was, when it does not exist or cannot be moved.

    Thread safety: stateless; callable from any thread.
*/
bool moveFileToTrash (const juce::File& file);
} // namespace tarrow
