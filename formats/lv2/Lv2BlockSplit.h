#pragma once

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace corvel
{
/** Runs one instance of JUCE's LV2 wrapper in pieces no longer than the host's announced block
    length. For a longer block the wrapper grows its buffers, and the processor its own, on the
    audio thread; freewheeling hosts deliver such blocks. Each piece sees the host's audio from
    its first sample on; the host's events reach the first piece, and the events the plug-in
    writes in later pieces are added to the host's output sequence at their place in the block.
    The host's connections are put back after the block. Nothing is allocated while running.

    Thread safety: the LV2 audio-class rules (connect and run never at the same time).
*/
class Lv2BlockSplit
{
public:
    // The wrapper's port order: audio inputs (main pair, sidechain pair), audio outputs, then the
    // event input and output. An integration test reads the bundle's ports to keep this true.
    static constexpr uint32_t audioInputPorts = 4;
    static constexpr uint32_t audioPorts = 6;
    static constexpr uint32_t eventInputPort = 6;
    static constexpr uint32_t eventOutputPort = 7;

    /** `silence` holds at least `maxBlock` zeros and stands in for unconnected inputs. */
    Lv2BlockSplit (const LV2_Descriptor& wrapper, LV2_Handle instance, uint32_t maxBlock, const float* silence, LV2_URID sequenceType);

    /** Remembers the host's connection; the caller passes it on to the wrapper. */
    void connect (uint32_t port, void* data) noexcept;

    /** Runs the wrapper on `samples`, in pieces where they exceed the announced length. */
    void run (uint32_t samples) noexcept;

private:
    void connectPiece (uint32_t start) noexcept;
    void appendPieceEvents (LV2_Atom_Sequence& hostOut, uint32_t capacity, uint32_t start) noexcept;
    void restore() noexcept;

    const LV2_Descriptor& wrapper;
    const LV2_Handle instance;
    const uint32_t maxBlock;
    const float* const silence;
    std::array<float*, audioPorts> audio {};
    const LV2_Atom_Sequence* eventsIn = nullptr;
    LV2_Atom_Sequence* eventsOut = nullptr;
    LV2_Atom_Sequence noEvents {};
    std::vector<uint64_t> pieceEvents; // 8-byte aligned, as atoms must be
};

/** JUCE's instance handles with their splitters, found without locks on the audio thread. The
    handle stays JUCE's own (its state interface and its UI's instance access expect it). */
class Lv2BlockSplits
{
public:
    static constexpr std::size_t capacity = 256;

    /** False when the table is full: that instance then runs unsplit. */
    bool add (LV2_Handle instance, Lv2BlockSplit* split) noexcept;
    Lv2BlockSplit* find (LV2_Handle instance) const noexcept;
    /** Takes the instance's splitter out of the table and returns it (null if none). */
    Lv2BlockSplit* remove (LV2_Handle instance) noexcept;

private:
    struct Slot
    {
        std::atomic<LV2_Handle> instance { nullptr };
        std::atomic<Lv2BlockSplit*> split { nullptr };
    };

    std::array<Slot, capacity> slots;
};
} // namespace corvel
