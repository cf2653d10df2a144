#include "tarrow/ui/CachedDrawing.h"

#include <gtest/gtest.h>

namespace
{
void paintMark (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.fillEllipse (12.3f, 10.7f, 9.0f, 6.0f);
    g.drawLine (10.0f, 22.5f, 38.0f, 22.5f, 1.2f);
}

juce::Image drawn (float scale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (48 * scale), juce::roundToInt (32 * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::darkslateblue);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}
} // namespace

// Copies look like the drawing made directly, and the drawing is made again only when its key or
// the pixel scale changes.
TEST (CachedDrawing, RedrawsOnlyForANewKeyOrScale)
{
    tarrow::CachedDrawing cached;
    const juce::Rectangle<float> area (8.0f, 8.0f, 32.0f, 17.0f);

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto direct = drawn (scale, paintMark);
        const auto copy = drawn (scale, [&] (juce::Graphics& g)
                                 { cached.draw (g, nullptr, area, "mark", paintMark); });

        for (int y = 0; y < direct.getHeight(); ++y)
            for (int x = 0; x < direct.getWidth(); ++x)
                for (const auto channel : { &juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue })
                    ASSERT_NEAR ((direct.getPixelAt (x, y).*channel)(), (copy.getPixelAt (x, y).*channel)(), 2) << x << ", " << y << " at " << scale;
    }

    EXPECT_EQ (cached.getRenders(), 2) << "once per scale";
    drawn (2.0f, [&] (juce::Graphics& g)
           { cached.draw (g, nullptr, area, "mark", paintMark); });
    EXPECT_EQ (cached.getRenders(), 2) << "same key and scale: a copy";
    drawn (2.0f, [&] (juce::Graphics& g)
           { cached.draw (g, nullptr, area, "other", paintMark); });
    EXPECT_EQ (cached.getRenders(), 3);
}
