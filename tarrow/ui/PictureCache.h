#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <list>
#include <map>

namespace tarrow
{
/** The editor's pictures: drawings, shadows and plates made once for what they show at the
    pixels they land on, and copied after. A picture is found by a key that names everything it
    depends on, its pixel scale included; the least recently used go once the pictures together
    pass the budget. Every open editor of the process shares it.

    Thread safety: message thread only. Deleted at shutdown.
*/
class PictureCache : public juce::DeletedAtShutdown
{
public:
    static constexpr size_t byteBudget = (size_t) 64 << 20;

    ~PictureCache() override;
    static PictureCache& getInstance();

    /** The picture for the key, made by make() (returning a juce::Image) when it is not held. */
    template <typename Make>
    juce::Image get (const juce::String& key, Make&& make)
    {
        if (const auto* held = find (key))
            return *held;

        ++made;
        return store (key, make());
    }

    /** Lets a picture go before its time (its owner will not ask for it again); nothing once the
        cache itself has gone at shutdown. */
    static void forget (const juce::String& key);
    void clear();

    size_t size() const noexcept { return index.size(); }
    size_t bytes() const noexcept { return heldBytes; }
    /** How many pictures were made since start-up. */
    int getMade() const noexcept { return made; }

    /** The key's part for a pixel scale. */
    static juce::String scaleKey (float scale) { return "@" + juce::String (juce::roundToInt (scale * 1000.0f)); }

private:
    PictureCache() = default;

    struct Entry
    {
        juce::String key;
        juce::Image image;
    };

    const juce::Image* find (const juce::String& key);
    const juce::Image& store (const juce::String& key, juce::Image image);
    static size_t bytesOf (const juce::Image& image);

    std::list<Entry> recent; // most recently used first
    std::map<juce::String, std::list<Entry>::iterator> index;
    size_t heldBytes = 0;
    int made = 0;
    static PictureCache* instance;

    JUCE_DECLARE_NON_COPYABLE (PictureCache)
};
} // namespace tarrow
