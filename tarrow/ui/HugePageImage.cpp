/*
 * Provides JUCE software images whose pixels lie, when the buffer is large enough, in memory
 * mapped on 2 MiB boundaries and offered to the kernel for huge pages. The image type's create()
 * makes a pixel data object, which works out its strides and then owns one block of pixel memory
 * of that size. Drawing and direct pixel access both reach that block through JUCE's usual
 * software interfaces. The block falls back to the heap when it is small or the mapping fails, so
 * callers need not care which they got.
 */
#include "tarrow/ui/HugePageImage.h"

#if JUCE_LINUX
#include <sys/mman.h>
#endif

namespace tarrow
{
namespace
{
    constexpr size_t hugePageBytes = size_t { 2 } << 20;
    constexpr size_t smallestOnHugePages = hugePageBytes / 2; // below this, rounding up wastes more than it spares
    constexpr int typeId = 0x74687067; // distinct from JUCE's own image types

    /** Pixel memory: mapped on huge-page boundaries where that is worth asking for, else from the heap. */
    class PixelMemory
    {
    public:
        // `data` is still null after a small request, a failed mapping or on another system, and
        // the heap then serves. `clear` matters just there.
        PixelMemory (size_t bytes, bool clear)
        {
#if JUCE_LINUX
            if (bytes >= smallestOnHugePages)
                mapAligned (bytes);
#endif
            if (data == nullptr)
                heap.allocate (bytes, clear);
        }

        ~PixelMemory()
        {
#if JUCE_LINUX
            // `mapped` is non-zero only after a successful mapping; heap memory is freed by its
            // own member.
            if (mapped > 0)
                munmap (data, mapped);
#endif
        }

        juce::uint8* get() const noexcept { return data != nullptr ? data : heap.get(); }
        bool onHugePages() const noexcept { return advised; }

    private:
#if JUCE_LINUX
        // Anonymous mappings start zeroed, so clearing is free. The slack around the aligned part
        // is given back at once.
        void mapAligned (size_t bytes)
        {
            // Rounded up to whole huge pages: 3,000,000 bytes become 4,194,304.
            const auto length = (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
            // One huge page more than needed, so that an aligned start with `length` bytes after
            // it fits wherever the mapping lands.
            auto* raw = static_cast<juce::uint8*> (mmap (nullptr, length + hugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));

            if (raw == MAP_FAILED)
                return;

            const auto start = (reinterpret_cast<std::uintptr_t> (raw) + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
            auto* aligned = reinterpret_cast<juce::uint8*> (start);
            // Head and tail add up to the extra huge page. If the mapping starts 0.5 MiB past a
            // boundary, the head is 1.5 MiB and the tail 0.5 MiB.
            const auto head = (size_t) (aligned - raw), tail = hugePageBytes - head;

            if (head > 0)
                munmap (raw, head);
            if (tail > 0)
                munmap (aligned + length, tail);

            data = aligned;
            mapped = length;
            // A refusal is no error: the memory stays usable, and only onHugePages() reports the
            // difference.
            advised = madvise (data, length, MADV_HUGEPAGE) == 0;
        }

        size_t mapped = 0;
#endif
        juce::uint8* data = nullptr;
        juce::HeapBlock<juce::uint8> heap;
        bool advised = false;
    };

    class HugePagePixelData : public juce::ImagePixelData
    {
    public:
        // Lines are padded to a multiple of 4 bytes: 5 RGB pixels take 15 bytes and get a stride
        // of 16. A zero width or height counts as 1, so the block is never empty.
        HugePagePixelData (juce::Image::PixelFormat format, int w, int h, bool clear)
            : ImagePixelData (format, w, h),
              pixelStride (format == juce::Image::RGB ? 3 : (format == juce::Image::ARGB ? 4 : 1)),
              lineStride ((pixelStride * juce::jmax (1, w) + 3) & ~3),
              memory ((size_t) lineStride * (size_t) juce::jmax (1, h), clear)
        {
        }

        std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
        {
            sendDataChangeMessage();
            return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
        }

        void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
        {
            // `size` is what remains from the first requested pixel to the end. With a stride of
            // 400 and 50 lines of ARGB, pixel (10, 2) has offset 840 and size 19,160.
            const auto offset = (size_t) x * (size_t) pixelStride + (size_t) y * (size_t) lineStride;
            bitmap.data = memory.get() + offset;
            bitmap.size = (size_t) height * (size_t) lineStride - offset;
            bitmap.pixelFormat = pixelFormat;
            bitmap.lineStride = lineStride;
            bitmap.pixelStride = pixelStride;

            if (mode != juce::Image::BitmapData::readOnly)
                sendDataChangeMessage();
        }

        juce::ImagePixelData::Ptr clone() override
        {
            // Left uncleared because the copy overwrites it all; equal format and size give equal
            // strides.
            auto* copy = new HugePagePixelData (pixelFormat, width, height, false);
            std::memcpy (copy->memory.get(), memory.get(), (size_t) lineStride * (size_t) juce::jmax (1, height));
            return *copy;
        }

        std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<HugePageImageType>(); }

        bool onHugePages() const noexcept { return memory.onHugePages(); }

    private:
        const int pixelStride, lineStride;
        // Must stay declared after the strides, since its initialiser reads `lineStride`.
        PixelMemory memory;
    };
} // namespace

juce::ImagePixelData::Ptr HugePageImageType::create (juce::Image::PixelFormat format, int width, int height, bool clearImage) const
{
    return *new HugePagePixelData (format, width, height, clearImage);
}

int HugePageImageType::getTypeID() const { return typeId; }

bool HugePageImageType::isOnHugePages (const juce::Image& image)
{
    const auto* data = dynamic_cast<const HugePagePixelData*> (image.getPixelData());
    return data != nullptr && data->onHugePages();
}
} // namespace tarrow
