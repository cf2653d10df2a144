#pragma once

#include "SdkInterfaces.h"

#include <atomic>
#include <cstddef>
#include <vector>

// Interfaces are released, never deleted through a base: they have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace corvel
{
inline bool sameId (const Steinberg::TUID a, const Steinberg::TUID b) { return Steinberg::FUnknownPrivate::iidEqual (a, b); }

/** Reference counting for an object behind VST3 interfaces: deleted when the last reference goes. */
template <typename Interface>
class Counted : public Interface
{
public:
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }

    Steinberg::uint32 PLUGIN_API release() override
    {
        const auto left = --refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~Counted() = default;
    std::atomic<Steinberg::uint32> refs { 1 };
};

/** A read-only, sized VST3 stream over bytes it owns; made with one reference.

    Thread safety: one reader at a time.
*/
class MemoryStream final : public Counted<Steinberg::IBStream>, public Steinberg::ISizeableStream
{
public:
    explicit MemoryStream (std::vector<unsigned char> bytes);

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return Counted<Steinberg::IBStream>::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return Counted<Steinberg::IBStream>::release(); }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32*) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;
    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kResultFalse; }

private:
    std::vector<unsigned char> data;
    std::size_t position = 0;
};
} // namespace corvel

#pragma GCC diagnostic pop
