/*
 * Shows one of four fixed ranges and lets the user pick another by menu or arrow keys. The value
 * stays with the owner: currentIndex() maps what the getter returns to the nearest choice, and
 * painting, menu ticks, key steps and the accessible text all start from that index. Menu results
 * and key steps both end in choose(), which hands the decibel value to the setter.
 */
#include "tarrow/ui/basalt/GrRangeSwitch.h"

#include "tarrow/ui/Accessibility.h"
#include "tarrow/ui/Help.h"
#include "tarrow/ui/Shapes.h"
#include "tarrow/ui/TextPrimitives.h"

namespace tarrow::basalt
{
namespace
{
    const juce::Colour pearl { 238, 238, 241 };
    constexpr int numChoices = (int) GrRangeSwitch::choices.size();
    constexpr int defaultIndex = 1; // 12 dB
    constexpr float numberBoxWidth = 28.0f;

    juce::String choiceText (int index)
    {
        return juce::String (juce::roundToInt (GrRangeSwitch::choices[(size_t) index])) + " dB";
    }
} // namespace

GrRangeSwitch::GrRangeSwitch()
{
    setTitle ("Gain reduction range");
    setHelp (*this, "GR range: how many dB the gain reduction lane shows. Click to choose 6 / 12 / 24 / 48 dB");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false); // the host's shortcuts keep working after a click
}

GrRangeSwitch::~GrRangeSwitch() = default;

// A range of 40 is 16 away from 24 and 8 away from 48, so it gives index 3. A range of 9 is 3 away
// from both 6 and 12 and gives index 0. Ranges beyond the ends land on the first or last choice.
int GrRangeSwitch::nearestIndex (float rangeDb)
{
    int best = 0;

    // Strictly nearer only, so a tie keeps the smaller choice.
    for (int i = 1; i < numChoices; ++i)
        if (std::abs (choices[(size_t) i] - rangeDb) < std::abs (choices[(size_t) best] - rangeDb))
            best = i;

    return best;
}

int GrRangeSwitch::currentIndex() const
{
    return getter ? nearestIndex (getter()) : defaultIndex;
}

// The index must be 0 to 3, as it is not checked here; both callers ensure that. The repaint comes
// after the setter because paint() reads the value back through the getter.
void GrRangeSwitch::choose (int index)
{
    if (setter)
        setter (choices[(size_t) index]);

    repaint();
}

juce::PopupMenu GrRangeSwitch::buildMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("GR range");
    const auto current = currentIndex();

    // Item ids start at 1 because JUCE reports 0 when a menu is dismissed; showMenu() subtracts
    // the 1 again.
    for (int i = 0; i < numChoices; ++i)
        menu.addItem (i + 1, choiceText (i), true, i == current);

    return menu;
}

void GrRangeSwitch::showMenu()
{
    // The switch may be deleted while the menu is open, so the callback holds a weak reference and
    // tests it before use. The range test drops a dismissed menu.
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                               [safe = juce::WeakReference<GrRangeSwitch> (this)] (int result)
                               {
                                   if (safe != nullptr && result >= 1 && result <= numChoices)
                                       safe->choose (result - 1);
                               });
}

void GrRangeSwitch::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void GrRangeSwitch::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void GrRangeSwitch::mouseDown (const juce::MouseEvent&)
{
    showMenu();
}

bool GrRangeSwitch::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey)
    {
        showMenu();
        return true;
    }

    const bool previous = key == juce::KeyPress::leftKey || key == juce::KeyPress::downKey;
    const bool next = key == juce::KeyPress::rightKey || key == juce::KeyPress::upKey;

    if (! previous && ! next)
        return false;

    // Wraps at both ends. Stepping back adds 3 instead of subtracting 1, which keeps the sum from
    // going negative: from index 0, (0 + 3) % 4 is 3, and from 3 a step forward gives 4 % 4, or 0.
    choose ((currentIndex() + (next ? 1 : numChoices - 1)) % numChoices);
    return true;
}

void GrRangeSwitch::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The half-pixel inset lets the 1 px outline fall inside the component.
    const juce::Rectangle<float> box (0.5f, 0.5f, w - 1.0f, h - 1.0f);

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (pearl.withAlpha (hovered ? 0.5f : 0.3f));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    g.setColour (pearl.withAlpha (0.9f));
    g.setFont (valueFont (13.0f, 3));
    // Shows the nearest choice, not the getter's exact value.
    drawTextShrunk (g, juce::String (juce::roundToInt (choices[(size_t) currentIndex()])), { 0.5f, 0.5f, numberBoxWidth, h - 1.0f }, juce::Justification::centred, false);

    juce::Path triangle;
    triangle.addTriangle (w - 12.5f, h / 2.0f - 2.0f, w - 4.5f, h / 2.0f - 2.0f, w - 8.5f, h / 2.0f + 3.0f);
    g.setColour (pearl.withAlpha (0.6f));
    g.fillPath (triangle);

    drawFocusOutline (g, *this, 4.0f);
}

std::unique_ptr<juce::AccessibilityHandler> GrRangeSwitch::createAccessibilityHandler()
{
    return std::make_unique<PressHandler> (
        *this, juce::AccessibilityRole::comboBox, [this]
        { showMenu(); },
        std::function<juce::AccessibleState()> {},
        std::make_unique<TextValue> ([this]
                                     { return choiceText (currentIndex()); }));
}
} // namespace tarrow::basalt
