/*
 * Draws JUCE's buttons, text editors, alert boxes, popup menus, corner resizer and tooltips in the
 * current skin. Most drawing methods read currentPalette() as they paint, so they follow a skin
 * change at the next repaint. Colours that JUCE looks up by id are stored copies instead, so
 * applyColours has to run again after the palette changes; the tooltip is painted from these.
 * Fonts go through skinFont, which picks family and scale for the skin. The sizes reported for
 * menu items and tooltips are built from the insets their drawing methods use, so the two have to
 * change together.
 */
#include "tarrow/ui/LookAndFeel.h"

#include "tarrow/ui/Fonts.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/Shapes.h"
#include "tarrow/ui/TextPrimitives.h"

namespace tarrow
{
namespace
{
    bool isInstrument() { return currentPalette().skin == Skin::instrument; }

    // A fully transparent c3 means the palette has no emphasis colour of its own, and a muted c1
    // is used instead. Saturation 0.8 and brightness 0.9, for example, become 0.68 and 0.738.
    juce::Colour instrumentEmphasis()
    {
        const auto& p = currentPalette();

        if (! p.accent.c3.isTransparent())
            return p.accent.c3;

        const auto a = p.accent.c1;
        return a.withSaturation (a.getSaturation() * 0.85f).withBrightness (a.getBrightness() * 0.82f);
    }
} // namespace

LookAndFeel::LookAndFeel() = default;

// Sizes are given in basalt units; the other skins enlarge them, so 13 becomes 14.56 there. Text
// must be measured with the font from here too, or widths will not match what is drawn.
juce::Font LookAndFeel::skinFont (float size, int weight)
{
    return currentPalette().skin == Skin::basalt ? basaltFont (size, weight) : uiFont (size * 1.12f, weight);
}

juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    auto& cache = FontCache::getInstance();
    const auto& name = font.getTypefaceName();
    // Only the exact style name "Bold" counts; a style such as "Bold Italic" gets the regular
    // face.
    const auto bold = font.getTypefaceStyle() == "Bold";

    juce::Typeface::Ptr tf;

    // Only JUCE's default sans-serif name is replaced. Fonts with another name, and a null result
    // from the cache, fall through to LookAndFeel_V4.
    if (name == juce::Font::getDefaultSansSerifFontName())
    {
        // This skin uses one face for both weights, so bold makes no difference here.
        if (currentPalette().skin == Skin::basalt)
            tf = cache.get (FontCache::condensedMedium);
        else
            tf = cache.get (bold ? FontCache::geistSemiBold : FontCache::geistRegular);
    }

    return tf != nullptr ? tf : juce::LookAndFeel_V4::getTypefaceForFont (font);
}

// The colour JUCE passes in is ignored; the fill comes from the palette, so a button's own
// buttonColourId does not show.
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    const auto& p = currentPalette();
    const auto area = button.getLocalBounds().toFloat();

    if (! isInstrument())
    {
        // The half-pixel inset centres the 1 px outline on whole pixels so it stays sharp. The
        // jmax calls keep a button of zero size from giving a negative rectangle.
        const juce::Rectangle<float> r (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f), juce::jmax (0.0f, area.getHeight() - 1.0f));
        g.setColour (down ? p.panel : (highlighted ? p.buttonHover : p.button));
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (p.outline);
        g.drawRoundedRectangle (r, 5.0f, 1.0f);
        return;
    }

    // The key face is inset by 1.5 px all round and gives up 3 px more at the bottom: a 30 px high
    // button gets a 24 px face with 4.5 px below it.
    const juce::Rectangle<float> r (area.getX() + 1.5f, area.getY() + 1.5f, juce::jmax (0.0f, area.getWidth() - 3.0f), juce::jmax (0.0f, juce::jmax (0.0f, area.getHeight() - 3.0f) - 3.0f));
    drawKeyFace (g, r, 4.0f, highlighted ? p.buttonHover : p.button, down ? 0.7f : 0.0f);

    drawFocusOutline (g, button, 5.5f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int) { return skinFont (13.0f, 1); }

// The background and the outline below take their colours straight from the palette, so colours
// set on a single editor do not affect them.
void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (currentPalette().base);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child of the editor.
    g.setColour (editor.hasKeyboardFocus (true) ? emphasis() : currentPalette().outline);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 5.0f, 1.0f);
}

// Draws just the panel and the text layout; the window's icon type is not read, so no warning or
// question icon appears.
void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    const auto& p = currentPalette();
    const auto bounds = window.getLocalBounds().toFloat();
    g.setColour (p.panel);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (p.outline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);
    layout.draw (g, textArea.toFloat());
}

juce::Font LookAndFeel::getAlertWindowTitleFont() { return skinFont (16.0f, 2); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return skinFont (14.0f, 0); }
juce::Font LookAndFeel::getAlertWindowFont() { return skinFont (13.5f, 0); }

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& p = currentPalette();
    g.fillAll (p.panel);
    g.setColour (p.outline);
    g.drawRect (0, 0, width, height, 1);
}

// The icon and the item's own text colour are accepted but unused. Text starts 26 px from the
// row's left edge: 4 px of highlight inset, 10 px of padding and a 12 px tick column, which is
// kept free on unticked items so all texts line up.
void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable*, const juce::Colour*)
{
    const auto& p = currentPalette();

    if (isSeparator)
    {
        g.setColour (p.hairline);
        g.fillRect (area.getX() + 8, area.getY() + area.getHeight() / 2, juce::jmax (0, area.getWidth() - 16), 1);
        return;
    }

    const juce::Rectangle<int> r (area.getX() + 4, area.getY() + 1, juce::jmax (0, area.getWidth() - 8), juce::jmax (0, area.getHeight() - 2));

    // An inactive item gets no highlight under the mouse, which shows that it cannot be chosen.
    if (isHighlighted && isActive)
    {
        g.setColour (menuHighlight());
        g.fillRoundedRectangle (r.toFloat(), isInstrument() ? 4.0f : 5.0f);
    }

    const auto cx = r.getX() + 10;
    const auto cw = juce::jmax (0, r.getWidth() - 20);
    // In a very narrow row the tick column shrinks to the width there is, so the text area's width
    // stops at 0 instead of going negative.
    const auto tw = juce::jmin (cw, 12);

    if (isTicked)
    {
        // Centres the 6 px dot in the tick column: with the full 12 px it starts 3 px in.
        const auto dot = juce::Rectangle<float> ((float) (tw - 6) / 2.0f + (float) cx,
                                                 (float) (r.getHeight() - 6) / 2.0f + (float) r.getY(),
                                                 6.0f,
                                                 6.0f);

        if (isInstrument())
            g.setColour (instrumentEmphasis());
        else
            g.setGradientFill (accentGradient (dot.getTopLeft(), dot.getBottomRight(), 1.0f));

        g.fillEllipse (dot);
    }

    const juce::Rectangle<int> textArea (cx + tw, r.getY(), cw - tw, r.getHeight());
    g.setColour (isActive ? p.text : p.textFaint);
    g.setFont (isTicked ? skinFont (13.0f, 2) : getPopupMenuFont());
    drawFittedTextSnapped (g, text, textArea, juce::Justification::centredLeft, 1);

    // The arrow and the shortcut text share the right end of the row, so an item with a submenu
    // shows no shortcut.
    if (hasSubMenu)
    {
        // The arrow, 6 px wide and 8 px high, is centred in a 10 px column at the right end, so it
        // starts 8 px before the text area's edge.
        const auto d = (float) juce::jmin (textArea.getWidth(), 10);
        const auto ax = (float) (cx + tw + (cw - tw)) - d + (d - 6.0f) / 2.0f;
        const auto ay = (float) (r.getHeight() - 8) / 2.0f + (float) r.getY();
        juce::Path chevron;
        chevron.startNewSubPath (ax, ay);
        chevron.lineTo (ax + 6.0f, ay + 4.0f);
        chevron.lineTo (ax, ay + 8.0f);
        g.setColour (p.textDim);
        g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else if (shortcutKeyText.isNotEmpty())
    {
        g.setColour (p.textFaint);
        drawFittedTextSnapped (g, shortcutKeyText, textArea, juce::Justification::centredRight, 1);
    }
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& name)
{
    g.setColour (currentPalette().textFaint);
    g.setFont (skinFont (11.5f, 2));
    // Keeps 3 px free under the bottom-aligned heading without letting the height go negative. The
    // 14 px side inset matches the 4 + 10 px of the items, so headings line up with the tick
    // column.
    const auto h = area.getHeight() < 4 ? 0 : area.getHeight() - 3;
    drawFittedTextSnapped (g, name, { area.getX() + 14, area.getY(), juce::jmax (0, area.getWidth() - 28), h }, juce::Justification::bottomLeft, 1);
}

juce::Font LookAndFeel::getPopupMenuFont() { return skinFont (13.0f, 0); }

// JUCE's suggested standard height is ignored; every item is 30 px high and every separator 9 px.
void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }

    idealHeight = 30;
    // Measures with the heavier weight used for ticked items, so ticking an item never needs a
    // wider menu. Of the 56 px, 40 cover the row's insets, padding and tick column; the other 16
    // hold the 10 px arrow column and a gap.
    idealWidth = juce::roundToInt (std::ceil (skinFont (13.0f, 2).getStringWidthFloat (text))) + 56;
}

int LookAndFeel::getPopupMenuBorderSize() { return 6; }

void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    // The instrument skin leaves the handle unpainted.
    if (isInstrument())
        return;

    g.setColour (currentPalette().textDim.withAlpha (isMouseOver || isMouseDragging ? 0.9f : 0.45f));

    // One dot sits 6 px in from the corner, one 5 px to its left and one 5 px above it. In a 16 by
    // 16 area the centres are (10, 10), (5, 10) and (10, 5).
    for (auto [dx, dy] : { std::pair<int, int> { 0, 0 }, { -5, 0 }, { 0, -5 } })
        g.fillEllipse ((float) (w - 6 + dx) - 1.2f, (float) (h - 6 + dy) - 1.2f, 2.4f, 2.4f);
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> pos, juce::Rectangle<int> parent)
{
    const auto font = skinFont (12.5f, 0);
    // The 24 px are the 12 px text insets of drawTooltip on both sides. Text is laid out on one
    // line, so beyond 360 px it has to be fitted into the box rather than wrapped.
    const auto w = juce::jmin ((int) std::ceil (font.getStringWidthFloat (tipText)) + 24, 360);
    const auto h = (int) std::ceil (font.getHeight()) + 14;

    // Opens towards the middle of the parent. In a parent from 0 to 1000, a 200 px tip goes to x =
    // 588 for a pointer at 800 and to x = 224 for a pointer at 200.
    const auto x = pos.x > parent.getCentreX() ? pos.x - (w + 12) : pos.x + 24;
    const auto y = pos.y > parent.getCentreY() ? pos.y - (h + 6) : pos.y + 6;

    // The size is cut to the parent first; otherwise the upper limit in jlimit could fall below
    // the lower one.
    const auto cw = juce::jmin (w, parent.getWidth());
    const auto ch = juce::jmin (h, parent.getHeight());
    return { juce::jlimit (parent.getX(), parent.getRight() - cw, x), juce::jlimit (parent.getY(), parent.getBottom() - ch, y), cw, ch };
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<float> ((float) width, (float) height);
    // Uses the colours applyColours last stored, not the palette, so the inverted instrument
    // scheme is decided there.
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.setFont (skinFont (12.5f, 0));
    drawFittedTextSnapped (g, text, { 12, 4, width - 24, height - 8 }, juce::Justification::centredLeft, 1);
}

// Copies the current palette into the ids that JUCE's widgets look up. Nothing is repainted here,
// so the caller has to see to that.
void applyColours (LookAndFeel& lf)
{
    const auto& p = currentPalette();
    const bool instrument = p.skin == Skin::instrument;

    // Must come first: setting a scheme resets LookAndFeel_V4's colour ids and would overwrite the
    // single colours set below. The nine entries are positional, in the order of JUCE's
    // ColourScheme::UIColour.
    lf.setColourScheme ({ p.window, p.widget, p.panel, p.hairline, p.text, p.panel, p.base, p.accent.c1, p.text });

    const auto highlight = instrument ? instrumentEmphasis() : p.accent.c1;

    lf.setColour (juce::PopupMenu::backgroundColourId, p.panel);
    lf.setColour (juce::PopupMenu::textColourId, p.text);
    lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, menuHighlight());
    lf.setColour (juce::PopupMenu::highlightedTextColourId, p.text);
    lf.setColour (juce::TextEditor::backgroundColourId, p.base);
    lf.setColour (juce::TextEditor::textColourId, p.text);
    lf.setColour (juce::TextEditor::highlightColourId, withAlpha (highlight, 0.35f));
    lf.setColour (juce::TextEditor::outlineColourId, p.outline);
    lf.setColour (juce::TextEditor::focusedOutlineColourId, highlight);
    lf.setColour (juce::CaretComponent::caretColourId, instrument ? p.text : p.accent.c1);
    lf.setColour (juce::AlertWindow::backgroundColourId, p.panel);
    lf.setColour (juce::AlertWindow::textColourId, p.text);
    lf.setColour (juce::AlertWindow::outlineColourId, p.outline);
    lf.setColour (juce::TextButton::buttonColourId, p.button);
    lf.setColour (juce::TextButton::textColourOffId, p.text);
    lf.setColour (juce::TextButton::textColourOnId, p.text);
    lf.setColour (juce::ScrollBar::thumbColourId, p.outline);
    // The instrument skin swaps text and panel colours, so its tooltips stand out inverted against
    // the panels.
    lf.setColour (juce::TooltipWindow::backgroundColourId, instrument ? p.text : p.panel);
    lf.setColour (juce::TooltipWindow::textColourId, instrument ? p.panel : p.text);
    lf.setColour (juce::TooltipWindow::outlineColourId, p.outline);
}
} // namespace tarrow
