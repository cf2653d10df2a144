#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarrow
{
/** The maker's product family: each product's short name, the category shown for it, and its
    24 x 24 line icon.

    Thread safety: stateless.
*/
namespace productFamily
{
    /** The category of the product, or the short name itself for a product not in the table. */
    juce::String category (const juce::String& shortName);

    /** The product's icon; empty for a product not in the table. */
    juce::Path icon (const juce::String& shortName);
} // namespace productFamily
} // namespace tarrow
