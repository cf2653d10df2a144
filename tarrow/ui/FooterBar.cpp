/*
 * Lays out the footer's items and shows a help line beside them. Mouse events from the watched
 * content arrive through updateHelp, which stores the text found for the component under the
 * mouse; leaving it clears the text. Painting takes its text from getDisplayedText, which falls
 * back to a hint that suits the free width, and its room from getHelpArea, which depends on where
 * resized put the items.
 */
#include "tarrow/ui/FooterBar.h"

#include "tarrow/ui/Help.h"
#include "tarrow/ui/LookAndFeel.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/TextPrimitives.h"

namespace tarrow
{
FooterBar::FooterBar (juce::Component& contentToWatch) : content (contentToWatch)
{
    // The strip itself lets clicks through, while its items still receive them.
    setInterceptsMouseClicks (false, true);
}

FooterBar::~FooterBar()
{
    content.removeMouseListener (this);
}

void FooterBar::addItem (juce::Component* item, int width)
{
    items.emplace_back (item, width);
    addAndMakeVisible (item);
    resized();
}

void FooterBar::resized()
{
    const auto b = getLocalBounds();
    // A height of 34 gives h2 = 32, items c = 22 high and itemY = 7. Below a height of 10, c is
    // negative, hence the clamp in setBounds.
    const auto h2 = juce::jmax (0, b.getHeight() - 2);
    const auto c = juce::jmin (h2 - 8, 22);
    const auto itemY = b.getY() + (h2 - c) / 2 + 2;
    auto e = juce::jmax (0, b.getWidth() - 16);

    for (auto& [item, width] : items)
    {
        // e is the width still free. At a width of 400 it starts at 384: an item 100 wide sits at
        // x = 292, then e drops by 100 and a gap of 8 to 276. Once nothing is left, items get zero
        // width.
        const auto f = juce::jmin (width, e);
        item->setBounds (b.getX() + 8 + e - f, itemY, f, juce::jmax (0, c));
        e -= f + juce::jmin (e - f, 8);
    }

    repaint();
}

void FooterBar::updateHelp (const juce::MouseEvent& e)
{
    const auto text = findHelp (e.eventComponent);

    if (text != helpText)
    {
        helpText = text;
        repaint();
    }
}

void FooterBar::mouseEnter (const juce::MouseEvent& e) { updateHelp (e); }
void FooterBar::mouseMove (const juce::MouseEvent& e) { updateHelp (e); }

void FooterBar::mouseExit (const juce::MouseEvent&)
{
    if (helpText.isNotEmpty())
    {
        helpText.clear();
        repaint();
    }
}

juce::Rectangle<int> FooterBar::getHelpArea() const
{
    const auto b = getLocalBounds();
    auto right = b.getRight() - 14;
    bool any = false;

    for (auto& [item, width] : items)
    {
        // Hidden items keep their place in resized but do not narrow the help text.
        if (item->isVisible())
        {
            right = any ? juce::jmin (right, item->getX() - 12) : item->getX() - 12;
            any = true;
        }
    }

    const auto left = b.getX() + 14;
    return { left, b.getY() + 2, juce::jmax (0, right - left), juce::jmax (0, b.getHeight() - 2) };
}

juce::Font FooterBar::textFont (float size) const
{
    if (currentPalette().skin == Skin::instrument && size > 11.0f)
        size = 11.5f;

    return LookAndFeel::skinFont (size, 0);
}

juce::String FooterBar::getDisplayedText() const
{
    const auto area = getHelpArea();

    if (area.getWidth() < 90)
        return {};

    if (helpText.isNotEmpty())
        return helpText;

    // Measured in the font size that paint tries first, so the standing hint is chosen where it
    // fits on one line.
    if (textFont (12.0f).getStringWidthFloat (standingHint) > (float) area.getWidth())
        return shortHint;

    return standingHint;
}

void FooterBar::paint (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const auto b = getLocalBounds();

    if (p.skin != Skin::instrument)
    {
        g.setColour (withAlpha (p.base, 0.7f));
        g.fillRect (b);
        g.setColour (p.hairline);
        g.fillRect (b.getX(), b.getY(), b.getWidth(), 1);
    }
    else
    {
        g.setColour (p.text);
        g.fillRect (juce::Rectangle<float> (0.0f, 1.0f, (float) b.getWidth(), 1.5f));
    }

    const auto text = getDisplayedText();

    if (text.isEmpty())
        return;

    const auto area = getHelpArea();
    auto font = textFont (12.0f);
    g.setColour (helpText.isNotEmpty() ? p.textDim : p.textFaint);

    if (font.getStringWidthFloat (text) <= (float) area.getWidth())
    {
        g.setFont (font);
        drawTextShrunk (g, text, area.toFloat(), juce::Justification::centredLeft, false);
        return;
    }

    g.setFont (textFont (11.0f));
    drawFittedTextSnapped (g, text, area, juce::Justification::centredLeft, 2, 1.0f);
}
} // namespace tarrow
