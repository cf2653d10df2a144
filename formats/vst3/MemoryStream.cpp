/*
 * Serves bytes held in memory through the VST3 stream interfaces. Reading and seeking share one
 * position, which stays between 0 and the number of bytes, the end included.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace corvel
{
using namespace Steinberg;

MemoryStream::MemoryStream (std::vector<unsigned char> bytes) : data (std::move (bytes)) {}

tresult PLUGIN_API MemoryStream::queryInterface (const TUID queried, void** obj)
{
    // The two stream interfaces are separate bases with different addresses, so each needs its own
    // cast; FUnknown is answered with the IBStream one.
    if (sameId (queried, FUnknown_iid) || sameId (queried, IBStream_iid))
        *obj = static_cast<IBStream*> (this);
    else if (sameId (queried, ISizeableStream_iid))
        *obj = static_cast<ISizeableStream*> (this);
    else
        return *obj = nullptr, kNoInterface;

    addRef();
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    const auto available = data.size() - std::min (position, data.size());
    // A zero or negative request, or one at the end, reads nothing and still returns kResultOk, so
    // readers must look at the count.
    const auto count = numBytes > 0 ? std::min (available, static_cast<std::size_t> (numBytes)) : 0;

    if (count > 0)
        std::memcpy (buffer, data.data() + position, count);

    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32> (count);

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek (int64 pos, int32 mode, int64* result)
{
    const auto size = static_cast<int64> (data.size());
    const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? static_cast<int64> (position)
                                                                  : size;

    // With 100 bytes and position 40, a relative seek accepts -40 to 60; anything else fails and
    // leaves the position alone.
    if (pos < -base || pos > size - base)
        return kResultFalse;

    position = static_cast<std::size_t> (base + pos);

    if (result != nullptr)
        *result = static_cast<int64> (position);

    return kResultTrue;
}

tresult PLUGIN_API MemoryStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;

    *pos = static_cast<int64> (position);
    return kResultTrue;
}

tresult PLUGIN_API MemoryStream::getStreamSize (int64& size)
{
    size = static_cast<int64> (data.size());
    return kResultOk;
}
} // namespace corvel
