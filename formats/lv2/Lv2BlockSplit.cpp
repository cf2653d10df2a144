/*
 * Runs a wrapped LV2 plug-in on host blocks longer than it accepts by feeding it several shorter
 * pieces. The host's port pointers are noted as they are connected; a long run then points the
 * wrapper's ports at each piece in turn, gathers the events it puts out into the host's sequence,
 * and finally reconnects the host's own pointers. A fixed table of atomic slots maps each plug-in
 * instance to its splitter, so that lookups take no lock.
 */
#include "Lv2BlockSplit.h"

#include <algorithm>
#include <cstring>

namespace corvel
{
namespace
{
    // The wrapper's own event output asks for 9416 bytes; this holds several times that.
    constexpr std::size_t pieceEventBytes = 64 * 1024;

    // Rounds up to the 8-byte step between events in an atom sequence: 19 bytes take 24, 24 stay
    // 24.
    constexpr uint32_t padded (uint32_t size) noexcept { return (size + 7u) & ~7u; }
} // namespace

Lv2BlockSplit::Lv2BlockSplit (const LV2_Descriptor& wrapperIn, LV2_Handle instanceIn, uint32_t maxBlockIn, const float* silenceIn, LV2_URID sequenceType)
    : wrapper (wrapperIn), instance (instanceIn), maxBlock (maxBlockIn), silence (silenceIn), pieceEvents (pieceEventBytes / sizeof (uint64_t))
{
    // A size of just the sequence body's header means a sequence without events.
    noEvents.atom.type = sequenceType;
    noEvents.atom.size = sizeof (LV2_Atom_Sequence_Body);
}

void Lv2BlockSplit::connect (uint32_t port, void* data) noexcept
{
    if (port < audioPorts)
        audio[port] = static_cast<float*> (data);
    else if (port == eventInputPort)
        eventsIn = static_cast<const LV2_Atom_Sequence*> (data);
    else if (port == eventOutputPort)
        eventsOut = static_cast<LV2_Atom_Sequence*> (data);
}

void Lv2BlockSplit::connectPiece (uint32_t start) noexcept
{
    for (uint32_t port = 0; port < audioPorts; ++port)
    {
        auto* data = audio[port] != nullptr ? audio[port] + start : nullptr;

        // Only inputs fall back to silence, and every piece reads it from its beginning, so it has
        // to cover one piece, not the whole block.
        if (data == nullptr && port < audioInputPorts)
            data = const_cast<float*> (silence);

        wrapper.connect_port (instance, port, data);
    }
}

void Lv2BlockSplit::appendPieceEvents (LV2_Atom_Sequence& hostOut, uint32_t capacity, uint32_t start) noexcept
{
    const auto& written = *reinterpret_cast<const LV2_Atom_Sequence*> (pieceEvents.data());
    const auto* bytes = reinterpret_cast<const unsigned char*> (&written.body);
    const auto end = std::min<uint32_t> (written.atom.size, pieceEventBytes - sizeof (LV2_Atom));

    for (auto at = static_cast<uint32_t> (sizeof (LV2_Atom_Sequence_Body)); at + sizeof (LV2_Atom_Event) <= end;)
    {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*> (bytes + at);
        const auto size = static_cast<uint32_t> (sizeof (LV2_Atom_Event)) + event->body.size;

        // The size is tested against the capacity before the subtraction, which would otherwise
        // wrap around. An event that doesn't fit ends the copying, so the output keeps its order.
        if (at + size > end || hostOut.atom.size > capacity || capacity - hostOut.atom.size < size)
            return;

        auto* copy = reinterpret_cast<unsigned char*> (&hostOut.body) + hostOut.atom.size;
        std::memcpy (copy, event, size);
        // The wrapper counts frames from its piece: frame 10 of a piece starting at 512 becomes
        // 522.
        reinterpret_cast<LV2_Atom_Event*> (copy)->time.frames += start;
        hostOut.atom.size += padded (size);
        at += padded (size);
    }
}

void Lv2BlockSplit::restore() noexcept
{
    connectPiece (0);
    wrapper.connect_port (instance, eventInputPort, const_cast<LV2_Atom_Sequence*> (eventsIn));
    wrapper.connect_port (instance, eventOutputPort, eventsOut);
}

void Lv2BlockSplit::run (uint32_t samples) noexcept
{
    // This path uses the ports as they stand, which is why a split run must end with restore().
    if (maxBlock == 0 || samples <= maxBlock)
        return wrapper.run (instance, samples);

    // The host gives the output's room in its size (the wrapper counts the header in it, so the
    // events added stay clear of it too); the first piece writes there directly.
    const auto room = eventsOut != nullptr ? eventsOut->atom.size : 0u;
    const auto capacity = room > sizeof (LV2_Atom) ? room - static_cast<uint32_t> (sizeof (LV2_Atom)) : 0u;
    auto* pieceOut = reinterpret_cast<LV2_Atom_Sequence*> (pieceEvents.data());

    // With a limit of 512, a block of 1200 runs as 512, 512 and 176 samples.
    for (uint32_t start = 0; start < samples; start += maxBlock)
    {
        connectPiece (start);

        if (start > 0)
        {
            // The first piece has already received all the host's events; an empty input keeps
            // later ones from handling them again.
            wrapper.connect_port (instance, eventInputPort, &noEvents);

            if (eventsOut != nullptr)
            {
                // Set anew for each piece, because the wrapper replaces the room offered with the
                // size it wrote.
                pieceOut->atom.size = static_cast<uint32_t> (std::min<std::size_t> (room, pieceEventBytes));
                wrapper.connect_port (instance, eventOutputPort, pieceOut);
            }
        }

        wrapper.run (instance, std::min (maxBlock, samples - start));

        if (start > 0 && eventsOut != nullptr)
            appendPieceEvents (*eventsOut, capacity, start);
    }

    restore();
}

//==============================================================================
bool Lv2BlockSplits::add (LV2_Handle instance, Lv2BlockSplit* split) noexcept
{
    for (auto& slot : slots)
    {
        LV2_Handle empty = nullptr;

        // The exchange lets only one of several competing threads claim the slot. Until the split
        // is stored, find() returns null for this instance.
        if (slot.instance.load() == nullptr && slot.split.load() == nullptr && slot.instance.compare_exchange_strong (empty, instance))
        {
            slot.split.store (split);
            return true;
        }
    }

    return false;
}

Lv2BlockSplit* Lv2BlockSplits::find (LV2_Handle instance) const noexcept
{
    for (const auto& slot : slots)
        if (slot.instance.load() == instance)
            return slot.split.load();

    return nullptr;
}

Lv2BlockSplit* Lv2BlockSplits::remove (LV2_Handle instance) noexcept
{
    for (auto& slot : slots)
    {
        if (slot.instance.load() != instance)
            continue;

        // The split is taken out before the instance is cleared, so a slot that looks free never
        // holds an old split. The caller gets the pointer back undeleted.
        auto* split = slot.split.exchange (nullptr);
        slot.instance.store (nullptr);
        return split;
    }

    return nullptr;
}
} // namespace corvel
