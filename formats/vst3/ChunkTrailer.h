#pragma once

#include <cstddef>

namespace corvel
{
/** How much of a state chunk JUCE 7.0.5's VST3 wrapper may be handed.

    The wrapper's getState appends a trailer to the plug-in's chunk: eight zero bytes, its own
    private data, the private data's size (64 bits, little-endian) and "JUCEPrivateData". Its
    setState subtracts that size from the chunk's length without a bound, so a damaged size
    makes it hand the plug-in a length far past the end of the buffer. This returns the length
    of the chunk with every identifier hidden whose size does not fit, so the wrapper sees only
    trailers it can use; a chunk with a sound trailer or none keeps its length.

    Thread safety: pure; callable from any thread.
*/
std::size_t trustedChunkSize (const unsigned char* data, std::size_t size) noexcept;
} // namespace corvel
