/*
 * Holds the pictures in a list ordered by last use, with a map from key to list node. heldBytes
 * must follow each entry added or dropped, since store() evicts by it.
 */
#include "tarrow/ui/PictureCache.h"

namespace tarrow
{
PictureCache* PictureCache::instance = nullptr;

PictureCache::~PictureCache()
{
    instance = nullptr;
}

PictureCache& PictureCache::getInstance()
{
    if (instance == nullptr)
        instance = new PictureCache();

    return *instance;
}

size_t PictureCache::bytesOf (const juce::Image& image)
{
    // Counts four bytes a pixel whatever the format, so 100 x 50 is 20000.
    return image.isValid() ? (size_t) image.getWidth() * (size_t) image.getHeight() * 4 : 0;
}

const juce::Image* PictureCache::find (const juce::String& key)
{
    const auto it = index.find (key);

    if (it == index.end())
        return nullptr;

    // splice relinks the node without moving it, so the iterator kept in index stays good.
    recent.splice (recent.begin(), recent, it->second);
    return &it->second->image;
}

const juce::Image& PictureCache::store (const juce::String& key, juce::Image image)
{
    heldBytes += bytesOf (image);
    recent.push_front ({ key, std::move (image) });
    index[key] = recent.begin();

    // The newest always stays, however large.
    while (heldBytes > byteBudget && recent.size() > 1)
    {
        // The size and key are read from the entry itself, so it is popped last.
        heldBytes -= bytesOf (recent.back().image);
        index.erase (recent.back().key);
        recent.pop_back();
    }

    return recent.front().image;
}

void PictureCache::forget (const juce::String& key)
{
    if (instance == nullptr || key.isEmpty())
        return;

    auto& held = *instance;
    if (const auto it = held.index.find (key); it != held.index.end())
    {
        held.heldBytes -= bytesOf (it->second->image);
        held.recent.erase (it->second);
        held.index.erase (it);
    }
}

void PictureCache::clear()
{
    recent.clear();
    index.clear();
    heldBytes = 0;
}
} // namespace tarrow
