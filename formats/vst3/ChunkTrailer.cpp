#include "ChunkTrailer.h"

#include <cstdint>
#include <cstring>

namespace corvel
{
namespace
{
    constexpr char identifier[] = "JUCEPrivateData";
    constexpr std::size_t identifierBytes = sizeof (identifier) - 1;
    constexpr std::size_t sizeFieldBytes = 8;

    std::uint64_t readLittleEndian64 (const unsigned char* p) noexcept
    {
        std::uint64_t value = 0;

        for (std::size_t i = sizeFieldBytes; i-- > 0;)
            value = (value << 8) | p[i];

        return value;
    }
} // namespace

std::size_t trustedChunkSize (const unsigned char* data, std::size_t size) noexcept
{
    // The wrapper reads a trailer only from this length on.
    while (data != nullptr && size >= identifierBytes + sizeFieldBytes
           && std::memcmp (data + size - identifierBytes, identifier, identifierBytes) == 0)
    {
        // It takes away the identifier, the size field, the private data and the zero field.
        const auto room = size - identifierBytes - sizeFieldBytes;
        const auto privateBytes = readLittleEndian64 (data + room);

        if (room >= sizeFieldBytes && privateBytes <= room - sizeFieldBytes)
            return size;

        size -= identifierBytes;
    }

    return size;
}
} // namespace corvel
