#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace tarrow
{
/** Rendered drop-shadow images by key, so each shadow is rendered once per shape, size and
    colour. Emptied completely when it is full and a new shadow is needed.

    Thread safety: message thread only. Deleted at shutdown.
*/
class ShadowCache : public juce::DeletedAtShutdown
{
public:
    static constexpr size_t capacity = 256;

    ~ShadowCache() override;
    static ShadowCache& getInstance();

    /** The cached image for the key, or null. */
    const juce::Image* find (const juce::String& key) const;
    const juce::Image& store (const juce::String& key, juce::Image image);

    size_t size() const noexcept { return images.size(); }
    /** Number of shadows rendered since start-up. */
    int getNumRendered() const noexcept { return numRendered; }
    void clear() { images.clear(); }

private:
    ShadowCache() = default;

    std::map<juce::String, juce::Image> images;
    int numRendered = 0;
    static ShadowCache* instance;

    JUCE_DECLARE_NON_COPYABLE (ShadowCache)
};

/** Draws the path's drop shadow from the cache, rendering it on a miss. */
void drawCachedShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset, const juce::String& name);
} // namespace tarrow
