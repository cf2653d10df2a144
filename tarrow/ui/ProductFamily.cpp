/*
 * Looks up a product by its short name in a fixed table and returns its category text or its icon
 * path. Both lookups go through find; an unknown name comes back unchanged as the category, and
 * gives an empty path as the icon.
 */
#include "tarrow/ui/ProductFamily.h"

namespace tarrow::productFamily
{
namespace
{
    // A compressor's transfer curve: straight, then bent over at the knee, in a frame.
    juce::Path compressorIcon()
    {
        // y grows downwards, so the curve climbs from bottom left. The control point continues the
        // 45 degree line, so the bend starts without a corner and ends flatter, rising 1 for every
        // 3 across.
        juce::Path p;
        p.addRoundedRectangle (3.0f, 3.0f, 18.0f, 18.0f, 3.0f);
        p.startNewSubPath (6.0f, 18.0f);
        p.lineTo (12.0f, 12.0f);
        p.quadraticTo (13.5f, 10.5f, 18.0f, 9.0f);
        return p;
    }

    struct Product
    {
        const char* shortName;
        const char* category;
        juce::Path (*icon)();
    };

    const Product products[] = { { "Vise", "Compressor", compressorIcon } };

    const Product* find (const juce::String& shortName)
    {
        for (const auto& product : products)
            if (shortName == product.shortName)
                return &product;

        return nullptr;
    }
} // namespace

juce::String category (const juce::String& shortName)
{
    const auto* product = find (shortName);
    return product != nullptr ? juce::String (product->category) : shortName;
}

juce::Path icon (const juce::String& shortName)
{
    const auto* product = find (shortName);
    return product != nullptr ? product->icon() : juce::Path();
}
} // namespace tarrow::productFamily
