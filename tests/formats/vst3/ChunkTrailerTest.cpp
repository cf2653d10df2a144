#include "formats/vst3/ChunkTrailer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// A chunk as JUCE's VST3 wrapper writes it: the plug-in's bytes, eight zero bytes, the private
// data, its size and the identifier.
std::vector<unsigned char> chunk (const std::string& body, const std::string& privateData, std::uint64_t sizeField)
{
    std::vector<unsigned char> bytes (body.begin(), body.end());
    bytes.insert (bytes.end(), 8, 0);
    bytes.insert (bytes.end(), privateData.begin(), privateData.end());
    for (int i = 0; i < 8; ++i)
        bytes.push_back (static_cast<unsigned char> (sizeField >> (8 * i)));
    const std::string id = "JUCEPrivateData";
    bytes.insert (bytes.end(), id.begin(), id.end());
    return bytes;
}

std::size_t trusted (const std::vector<unsigned char>& bytes) { return corvel::trustedChunkSize (bytes.data(), bytes.size()); }

TEST (ChunkTrailer, SoundTrailersAndPlainChunksKeepTheirLength)
{
    for (const auto& bytes : { chunk ("state", "", 0), chunk ("state", "private", 7), chunk ("", "", 0), std::vector<unsigned char> { 's', 't', 'a', 't', 'e' }, std::vector<unsigned char> {} })
        EXPECT_EQ (trusted (bytes), bytes.size());

    EXPECT_EQ (corvel::trustedChunkSize (nullptr, 0), 0u);

    // Too short for the wrapper to read a trailer from: passed on whole.
    const std::string shortOne = "1234567JUCEPrivateData";
    EXPECT_EQ (corvel::trustedChunkSize (reinterpret_cast<const unsigned char*> (shortOne.data()), shortOne.size()), shortOne.size());
}

// Every size the wrapper cannot take away from the chunk without passing its start hides the
// identifier, and with it the trailer.
TEST (ChunkTrailer, SizesThatDoNotFitHideTheIdentifier)
{
    const auto id = std::string ("JUCEPrivateData").size();

    for (const std::uint64_t bad : { std::uint64_t { 6 }, std::uint64_t { 8 }, std::uint64_t { 5636804 }, ~std::uint64_t {} })
    {
        const auto bytes = chunk ("state", "", bad);
        EXPECT_EQ (trusted (bytes), bytes.size() - id) << bad;
    }

    EXPECT_EQ (trusted (chunk ("state", "", 5)), chunk ("state", "", 5).size()) << "the body counts as private data: still inside";

    // Only the zero field and the size, no room for the zero field the wrapper takes last.
    std::vector<unsigned char> bare (8, 0);
    bare.insert (bare.end(), { 'J', 'U', 'C', 'E', 'P', 'r', 'i', 'v', 'a', 't', 'e', 'D', 'a', 't', 'a' });
    EXPECT_EQ (trusted (bare), 8u);

    // An identifier that follows a hidden one is looked at in turn.
    auto twice = chunk ("state", "", 0);
    twice.insert (twice.end(), { 'J', 'U', 'C', 'E', 'P', 'r', 'i', 'v', 'a', 't', 'e', 'D', 'a', 't', 'a' });
    EXPECT_EQ (trusted (twice), twice.size() - id) << "the size read there is the identifier's bytes; the one before it is sound";
    EXPECT_EQ (trusted (chunk (std::string (40, 'x'), "", 99)), chunk (std::string (40, 'x'), "", 99).size() - id);
}
} // namespace
