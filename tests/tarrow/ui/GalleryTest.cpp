// Renders every widget and primitive in its states into one sheet (gallery.png beside the test
// program, in the build folder) for a person to look at.

#include "support/TestProduct.h"
#include "support/UiTestHelpers.h"
#include "tarrow/params/ParamMakers.h"
#include "tarrow/presets/TempHome.h"
#include "tarrow/ui/AutoReleaseLink.h"
#include "tarrow/ui/Fonts.h"
#include "tarrow/ui/IconButton.h"
#include "tarrow/ui/Knob.h"
#include "tarrow/ui/LookAndFeel.h"
#include "tarrow/ui/Palette.h"
#include "tarrow/ui/Shapes.h"
#include "tarrow/ui/TarrowEditor.h"
#include "tarrow/ui/TextPrimitives.h"
#include "tarrow/ui/ToggleChip.h"
#include "tarrow/ui/basalt/Finishes.h"
#include "tarrow/ui/basalt/GlassDropdown.h"
#include "tarrow/ui/basalt/GrRangeSwitch.h"
#include "tarrow/ui/basalt/OutputStrip.h"
#include "tarrow/ui/basalt/PearlKey.h"
#include "tarrow/ui/basalt/Plate.h"
#include "tarrow/ui/basalt/SegmentSwitch.h"
#include "vise/ViseRules.h"

#include <gtest/gtest.h>

using namespace tarrow;
using namespace tarrow::basalt;
using testing_support::mouseEventFor;

namespace
{
// Kept const: the render functions hand applySkin a copy, so one section cannot alter the colours
// the next one starts from.
const Accent productAccent { juce::Colour (0xFFFFC23D), juce::Colour (0xFFFF7A1A), juce::Colour (0xFFFF6B1A), juce::Colour (0xFFE6CD96) };

// Two open strokes: the arrow head, then a shaft that bends back underneath itself through two
// quadratic curves.
juce::Path undoIcon()
{
    juce::Path p;
    p.startNewSubPath (9.0f, 7.0f);
    p.lineTo (5.0f, 11.0f);
    p.lineTo (9.0f, 15.0f);
    // The shaft starts at (5, 11), the tip of the head, so the two strokes meet.
    p.startNewSubPath (5.0f, 11.0f);
    p.lineTo (14.0f, 11.0f);
    p.quadraticTo (19.0f, 11.0f, 19.0f, 15.0f);
    p.quadraticTo (19.0f, 19.0f, 14.0f, 19.0f);
    return p;
}

// Three horizontal strokes of equal length, 5 units apart.
juce::Path listIcon()
{
    juce::Path p;
    for (float y : { 7.0f, 12.0f, 17.0f })
    {
        p.startNewSubPath (6.0f, y);
        p.lineTo (18.0f, y);
    }
    return p;
}

// Draws titles, captions and single components onto one Graphics, which it only refers to and
// which must outlive it. Colours come from currentPalette() at the moment of each call, so the
// skin has to be applied before anything is drawn.
class Sheet
{
public:
    explicit Sheet (juce::Graphics& graphics) : g (graphics) {}

    void caption (const juce::String& text, float x, float y)
    {
        g.setColour (currentPalette().textFaint);
        g.setFont (uiFont (10.5f));
        drawLineSnapped (g, text, x, y, juce::Justification::left);
    }

    void title (const juce::String& text, float y)
    {
        g.setColour (currentPalette().text);
        g.setFont (uiFont (13.0f, 2));
        drawLineSnapped (g, text, 16.0f, y, juce::Justification::left);
    }

    // Paints a component that has no parent or window, straight into the sheet. The component can
    // be destroyed as soon as this returns, which lets the callers use a fresh local one for each
    // cell.
    void place (juce::Component& c, int x, int y, const juce::String& label, bool focused = false)
    {
        // The painting below is placed by setOrigin; the position set here is what getBounds()
        // gives to the focus ring.
        c.setTopLeftPosition (x, y);
        {
            // The inner scope undoes the origin shift before the ring and the caption, which are
            // given in sheet coordinates.
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (x, y);
            c.paintEntireComponent (g, true);
        }

        // Keyboard focus needs a focused window; the ring is drawn as the widgets draw it.
        if (focused)
            drawFocusRing (g, c.getBounds().toFloat().reduced (0.5f), (float) c.getHeight() * 0.5f > 6.0f ? 5.0f : 2.5f);

        caption (label, (float) x, (float) (y + c.getHeight() + 13));
    }

    juce::Graphics& g;
};

// Draws one chip for each state in the skin that is current when it is called, and names that skin
// in the title. Each chip is built, put into its state, run until its animation is over and only
// then painted.
void chipRow (Sheet& sheet, int y)
{
    const auto skinName = currentPalette().skin == Skin::basalt ? "basalt" : (currentPalette().skin == Skin::studio ? "studio" : "instrument");
    sheet.title (juce::String ("Chips (") + skinName + ")", (float) y - 8.0f);

    struct Cell
    {
        const char* label;
        bool on, hover, disabled, focused, icon;
    };
    // The flags are on, hover, disabled, focused and icon, in that order. The last two cells set
    // icon, which turns the chip into the wider Bypass chip with its power icon and warning look.
    const Cell cells[] = { { "normal", false, false, false, false, false }, { "hover", false, true, false, false, false }, { "on", true, false, false, false, false }, { "on + hover", true, true, false, false, false }, { "disabled", false, false, true, false, false }, { "focused", false, false, false, true, false }, { "bypass off", false, false, false, false, true }, { "bypass on", true, false, false, false, true } };
    int x = 16;

    for (const auto& cell : cells)
    {
        ToggleChip chip (cell.icon ? "Bypass" : "Delta");
        chip.setSize (cell.icon ? 96 : 84, 22);

        if (cell.icon)
        {
            chip.setIcon (powerIcon());
            chip.setShowIcon (true);
            chip.setWarning (true);
        }

        // The state is set before the frames below are run, so the animation ends at the look the
        // caption names.
        chip.setOn (cell.on);
        if (cell.hover)
            chip.mouseEnter (mouseEventFor (chip, { 2.0f, 2.0f }));
        chip.setEnabled (! cell.disabled);
        // No clock runs here, so time is passed by hand: 60 steps of 0.1 make 6 seconds.
        for (int i = 0; i < 60; ++i)
            chip.advanceFrame (0.1f);

        sheet.place (chip, x, y, cell.label, cell.focused);
        x += chip.getWidth() + 14;
    }
}

// Draws the basalt widgets group by group at fixed positions chosen for the 1120 by 590 canvas of
// renderAt. Within a group x moves on after each cell, while the y of each group is a constant, so
// a taller group means moving those below it.
void renderSection (juce::Graphics& g, int width, int height)
{
    Sheet sheet (g);
    auto accent = productAccent;
    applySkin (Skin::basalt, accent);
    g.fillAll (juce::Colour (0xFF050506));

    chipRow (sheet, 30);

    sheet.title ("Icon buttons", 96.0f);
    {
        int x = 16;
        // The flags are hover, primary, active and enabled. A bare braced entry has no type of its
        // own, so the first entry must spell out the tuple for the list's type to be deduced; the
        // other tables here do the same.
        for (auto [label, hover, primary, active, enabled] : { std::tuple<const char*, bool, bool, bool, bool> {
                                                                   "normal", false, false, true, true },
                                                               { "hover", true, false, true, true },
                                                               { "primary", false, true, true, true },
                                                               { "inactive", false, false, false, true },
                                                               { "disabled", false, false, true, false } })
        {
            IconButton button (undoIcon(), "Undo: take back the last change");
            button.setSize (28, 28);
            button.setPrimary (primary);
            button.setActive (active);
            button.setEnabled (enabled);
            if (hover)
                button.mouseEnter (mouseEventFor (button, { 2.0f, 2.0f }));
            sheet.place (button, x, 106, label);
            // The step is much wider than the 28 pixel button so that neighbouring captions do not
            // run together.
            x += 74;
        }
    }

    sheet.title ("Glass dropdowns and segment switches", 176.0f);
    {
        int x = 16;
        for (auto [label, finish, hover, enabled] : { std::tuple<const char*, Finish, bool, bool> { "purple", Finish::purple, false, true },
                                                      { "black", Finish::black, false, true },
                                                      { "hover", Finish::purple, true, true },
                                                      { "disabled", Finish::purple, false, false } })
        {
            GlassDropdown dropdown;
            dropdown.setSize (110, 24);
            dropdown.getText = []
            { return juce::String ("PUNCH"); };
            // A structured binding cannot be captured by its plain name in C++17, so the lambda
            // copies it into f.
            dropdown.finish = [f = finish]
            { return f; };
            dropdown.setEnabled (enabled);
            if (hover)
                dropdown.mouseEnter (mouseEventFor (dropdown, { 2.0f, 2.0f }));
            sheet.place (dropdown, x, 186, label);
            x += 124;
        }

        // x is not reset: four dropdowns at a step of 124 put the first switch at 512, on the same
        // row.
        for (auto [label, finish, labels, index, enabled] :
             { std::tuple<const char*, Finish, juce::StringArray, int, bool> { "3 segments", Finish::purple, { "CLN", "PCH", "GLU" }, 1, true },
               { "black", Finish::black, { "CLN", "PCH", "GLU" }, 2, true },
               { "single on", Finish::purple, { "AUTO" }, 0, true },
               { "single off", Finish::purple, { "AUTO" }, -1, true },
               { "disabled", Finish::purple, { "OFF", "ON" }, 1, false } })
        {
            SegmentSwitch sw (labels, label);
            // A single segment gets 56 pixels; the switches with two or three labels share a width
            // of 108.
            sw.setSize (labels.size() == 1 ? 56 : 108, 24);
            sw.finish = [f = finish]
            { return f; };
            // An index of -1 selects no segment, which is how the one-segment switch shows its off
            // state.
            sw.setIndexSilently (index);
            sw.setEnabled (enabled);
            sheet.place (sw, x, 186, label);
            x += sw.getWidth() + 14;
        }
    }

    sheet.title ("Pearl keys and ceramic dials", 256.0f);
    {
        int x = 16;
        for (auto [label, lit, down, enabled] : { std::tuple<const char*, bool, bool, bool> { "unlit", false, false, true },
                                                  { "lit", true, false, true },
                                                  { "held", false, true, true },
                                                  { "disabled", false, false, false } })
        {
            PearlKey key (listIcon(), "Presets");
            key.setSize (34, 34);
            // The key asks for its lit state through this callback, so the cell's flag is copied
            // into the lambda.
            key.isLit = [l = lit]
            { return l; };
            key.setEnabled (enabled);
            // No mouseUp follows, so the key is still held down when it is painted.
            if (down)
                key.mouseDown (mouseEventFor (key, { 4.0f, 4.0f }));
            sheet.place (key, x, 270, label);
            x += 70;
        }

        // Dials are drawn by a plain function, not by a component, so hover is passed as an amount
        // and the caption is placed by hand. They continue the row after the keys, with the first
        // centre at x = 336.
        for (auto [label, value, hover, radius] : { std::tuple<const char*, float, float, float> { "0", 0.0f, 0.0f, 26.0f },
                                                    { "0.5", 0.5f, 0.0f, 26.0f },
                                                    { "1 hover", 1.0f, 1.0f, 26.0f },
                                                    { "small", 0.3f, 0.0f, 14.0f } })
        {
            drawCeramicDial (g, { (float) x + 40.0f, 300.0f }, radius, value, true, hover);
            sheet.caption (label, (float) x + 20.0f, 358.0f);
            x += 100;
        }
    }

    sheet.title ("Finishes, plates and text", 392.0f);
    {
        // There is no component to draw for here, so nullptr is passed. The two closing numbers
        // are the seed and the material: 11 with 1 gives the violet plate, 12 with 0 the graphite
        // one.
        drawPlate (g, nullptr, { 30.0f, 414.0f, 220.0f, 130.0f }, 11, 1);
        drawPlate (g, nullptr, { 290.0f, 414.0f, 100.0f, 130.0f }, 12, 0);
        sheet.caption ("plate violet (seed 11)", 30.0f, 562.0f);
        sheet.caption ("plate graphite, narrow", 290.0f, 562.0f);

        drawGlassBox (g, { 430.0f, 420.0f, 120.0f, 26.0f }, plateMaterial (1));
        drawGlassBox (g, { 430.0f, 460.0f, 120.0f, 26.0f }, plateMaterial (0));
        // The gradient is built for the same rectangle that is filled next; moving one without the
        // other would shift the shading.
        g.setFillType (silverGradient ({ 430.0f, 500.0f, 120.0f, 30.0f }, 1.0f));
        g.fillRoundedRectangle ({ 430.0f, 500.0f, 120.0f, 30.0f }, 4.0f);
        sheet.caption ("glass violet / graphite, silver", 430.0f, 548.0f);

        // Both keys have the same size and colour and differ only in the last argument, 0 for up
        // and 0.7 for pushed.
        drawKeyFace (g, { 580.0f, 420.0f, 70.0f, 24.0f }, 4.0f, juce::Colour (0xFFECECE7), 0.0f);
        drawKeyFace (g, { 660.0f, 420.0f, 70.0f, 24.0f }, 4.0f, juce::Colour (0xFFECECE7), 0.7f);
        sheet.caption ("key face up / pushed", 580.0f, 466.0f);

        drawEngravedLabel (g, "Threshold", 640.0f, 500.0f, 10.0f, 1.0f, 120.0f);
        drawEngravedLabel (g, "Sidechain high-pass", 640.0f, 520.0f, 10.0f, 0.8f, 70.0f);
        // The literal is split because a hex escape takes in all hex digits that follow it, so the
        // 18 would be read as part of the last escape. CharPointer_UTF8 tells juce::String how to
        // read the bytes.
        drawValueText (g, { 580.0f, 528.0f, 120.0f, 24.0f }, juce::CharPointer_UTF8 ("\xe2\x88\x92"
                                                                                     "18.5"),
                       16.0f,
                       "dB",
                       colours::pearlText,
                       0,
                       1.0f);
        drawValueText (g, { 580.0f, 552.0f, 60.0f, 20.0f }, "12000", 14.0f, "Hz", colours::pearlText, 1, 1.0f);
    }

    // The JUCE-drawn parts in the look-and-feel: a popup menu item strip.
    juce::ignoreUnused (width, height);
}

// Renders the section at a given pixel density. The layout stays in 1120 by 590 units and the
// transform enlarges it, so a scale of 2 redraws text and lines at 2240 by 1180 instead of
// stretching a finished picture.
juce::Image renderAt (float scale)
{
    constexpr int w = 1120, h = 590;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (w * scale), juce::roundToInt (h * scale), true);
    juce::Graphics g (image);
    // Must come before any drawing, as it affects only what is drawn after it.
    g.addTransform (juce::AffineTransform::scale (scale));
    renderSection (g, w, h);
    return image;
}

// Draws the chip row again in the two skins that renderSection does not show.
juce::Image renderSkins()
{
    // The image has an alpha channel and the bands fill only rows 2 to 141, so the sheet's
    // background shows through above and below them.
    juce::Image image (juce::Image::ARGB, 1120, 150, true);
    juce::Graphics g (image);
    Sheet sheet (g);

    for (auto [skin, y] : { std::pair<Skin, int> { Skin::studio, 30 }, { Skin::instrument, 100 } })
    {
        auto accent = productAccent;
        applySkin (skin, accent);
        g.setColour (currentPalette().window);
        // Each band starts 28 above its chips to take in the title: 2 to 72 for the first row, 72
        // to 142 for the second.
        g.fillRect (0, y - 28, 1120, 70);
        chipRow (sheet, y);
    }

    return image;
}

/** The parameters the knob cells turn, and a look-and-feel for the text entry. */
struct KnobParams
{
    std::unique_ptr<juce::AudioParameterFloat> threshold = params::decibels ("threshold", "Threshold", -60.0f, 0.0f, -18.0f);
    std::unique_ptr<juce::AudioParameterFloat> makeup = params::decibels ("makeup", "Makeup", -12.0f, 24.0f, 4.5f);
    std::unique_ptr<juce::AudioParameterFloat> mix = params::percent ("mix", "Mix", 0.0f, 100.0f, 70.0f);
    std::unique_ptr<juce::AudioParameterFloat> release = params::timeMs ("release", "Release", 5.0f, 2500.0f, 5.0f);
    // The dragging cell sends its knob mouse events, so it has a parameter of its own and the
    // cells that share threshold keep their value.
    std::unique_ptr<juce::AudioParameterFloat> dragged = params::decibels ("dragged", "Threshold", -60.0f, 0.0f, -18.0f);
    std::unique_ptr<juce::AudioParameterFloat> lookahead = params::timeMs ("lookahead", "Lookahead", 0.0001f, 10.0f, 2.0f);
    juce::AudioParameterBool autoRelease { { "autoRelease", 1 }, "Auto Release", false };
    // The knobs refer to this object, so it has to outlive them; they are locals of knobRow, while
    // the struct belongs to the caller.
    LookAndFeel lookAndFeel;
};

// Passes 6 seconds in steps of 0.1, so that a knob's animations have ended before it is painted.
void settle (Knob& knob)
{
    for (int i = 0; i < 60; ++i)
        knob.advanceFrame (0.1f);
}

// Draws one knob for each state in a row. The caller must already have applied the skin and its
// look-and-feel colours; the skin argument only selects the sizes, the spacing, the title and
// whether the value-only cell appears.
void knobRow (Sheet& sheet, KnobParams& ps, Skin skin, int y)
{
    const bool basaltSkin = skin == Skin::basalt;
    const auto w = basaltSkin ? 64 : 76, h = basaltSkin ? 106 : 100;
    // Indexed by the number of the skin, so the order must match the Skin enum.
    const char* names[] = { "instrument", "studio", "basalt" };
    sheet.title (juce::String ("Knobs (") + names[(int) skin] + ")", (float) y - 8.0f);

    // Also the index into labels, so both lists must keep the same order. The loop runs from
    // normal to small, so those two have to stay first and last.
    enum Cell
    {
        normal,
        hover,
        dragging,
        disabled,
        focused,
        bipolar,
        ownAccent,
        valueOnly,
        entry,
        autoText,
        large,
        small
    };
    const char* labels[] = { "normal", "hover", "dragging", "disabled", "focused", "bipolar", "own accent", "value only", "text entry", "Auto", "large", "small" };
    int x = 16;

    for (int cell = normal; cell <= small; ++cell)
    {
        // Skipped before x moves on, so the other skins show no gap here.
        if (cell == valueOnly && ! basaltSkin)
            continue;

        // Cells without a parameter of their own share the threshold, so whatever changes it in
        // one cell would show in the others.
        auto& param = cell == bipolar     ? *ps.makeup
                      : cell == autoText  ? *ps.release
                      : cell == valueOnly ? *ps.lookahead
                      : cell == ownAccent ? *ps.mix
                      : cell == dragging  ? *ps.dragged
                                          : *ps.threshold;
        // Makeup runs from -12 to 24, the only range here that crosses zero, so it serves for the
        // bipolar style.
        Knob knob (param, nullptr, cell == bipolar ? "Makeup" : param.getName (32), cell == bipolar ? Knob::Style::bipolar : Knob::Style::unipolar);
        // Declared after the knob it refers to, so it is destroyed first, while the knob still
        // exists.
        std::unique_ptr<AutoReleaseLink> link;
        knob.setLookAndFeel (&ps.lookAndFeel);
        knob.setKnobSize (cell == large ? Knob::large : (cell == small ? Knob::small : Knob::medium));
        const auto scale = cell == large ? 1.3f : (cell == small ? 0.8f : 1.0f);
        // The base size is multiplied by the cell's scale and rounded: a basalt knob of 64 by 106
        // becomes 83 by 138 when large.
        knob.setSize (juce::roundToInt ((float) w * scale), juce::roundToInt ((float) h * scale));

        // Replaces the size set just above, as this cell shows only a short line of text.
        if (cell == valueOnly)
        {
            knob.setValueOnly (true);
            knob.setSize (58, 22);
        }
        if (cell == ownAccent)
            knob.setOwnAccent ({ juce::Colour (0xFF3DDC97), juce::Colour (0xFF1A8CFF), {}, {} });
        if (cell == autoText)
            link = std::make_unique<AutoReleaseLink> (knob, *ps.release, ps.autoRelease, vise::ViseRules::isAutoRelease, nullptr);
        if (cell == hover)
            knob.mouseEnter (mouseEventFor (knob, { 5.0f, 5.0f }));
        if (cell == dragging)
        {
            // The events are built by hand because a drag needs the left button held and a fixed
            // starting point. Each one gives y = 60 as the place of the press, so the last, at y =
            // 30, reports a travel of 30 upwards. No mouseUp is sent, which leaves the knob in its
            // dragged look.
            const auto now = juce::Time::getCurrentTime();
            const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
            const auto at = [&] (float py)
            {
                return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 30.0f, py }, held, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, now, { 30.0f, 60.0f }, now, 1, false);
            };
            knob.mouseDown (at (60.0f));
            knob.mouseDrag (at (56.0f));
            knob.mouseDrag (at (30.0f));
        }
        if (cell == entry)
            knob.openTextEntry();

        // The first pass ends the motion started by hover, drag or text entry; the second ends
        // whatever the change of the enabled state starts.
        settle (knob);
        knob.setEnabled (cell != disabled);
        settle (knob);

        // The value-only cell is 22 high, so 40 further down puts its middle at 51, close to the
        // 53 of the 106 high knobs beside it.
        const auto top = y + (cell == valueOnly ? 40 : 0);
        if (cell == focused)
            sheet.place (knob, x, top, labels[cell], true);
        else
            sheet.place (knob, x, top, labels[cell]);

        x += knob.getWidth() + (basaltSkin ? 22 : 14);
    }
}

// Stacks one knob row for each skin, 190 high, in the order of the Skin enum. The parameters and
// the look-and-feel are shared by all three rows.
juce::Image renderKnobs()
{
    constexpr int rowHeight = 190;
    juce::Image image (juce::Image::RGB, 1120, rowHeight * 3, true);
    juce::Graphics g (image);
    Sheet sheet (g);
    KnobParams ps;

    for (auto [skin, row] : { std::pair<Skin, int> { Skin::instrument, 0 }, { Skin::studio, 1 }, { Skin::basalt, 2 } })
    {
        auto accent = productAccent;
        applySkin (skin, accent);
        // Repeated for each skin and placed after applySkin, so the look-and-feel does not keep
        // the colours of the row before.
        applyColours (ps.lookAndFeel);
        const auto top = row * rowHeight;
        g.setColour (skin == Skin::basalt ? juce::Colour (0xFF050506) : currentPalette().window);
        g.fillRect (0, top, 1120, rowHeight);

        if (skin == Skin::basalt)
        {
            // Only the basalt knobs sit on a plate. It is drawn before the row, as the knobs are
            // painted over it.
            drawPlate (g, nullptr, { 8.0f, (float) top + 22.0f, 1100.0f, 160.0f }, 11, 1);
        }

        knobRow (sheet, ps, skin, top + 40);
    }

    return image;
}

/** The strip in its states, and the range switch. */
juce::Image renderMeters()
{
    auto accent = productAccent;
    applySkin (Skin::basalt, accent);
    juce::Image image (juce::Image::RGB, 1120, 560, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF050506));
    Sheet sheet (g);
    sheet.title ("Output strip and GR range switch", 22.0f);
    KnobParams ps;

    struct StripCell
    {
        const char* label;
        std::vector<float> levels; // dBFS per channel; empty = silent
        Finish finish;
    };
    // The mono cell has one level and so feeds a one-channel block; the silent cell has none and
    // feeds nothing.
    const StripCell cells[] = { { "silent", {}, Finish::purple },
                                { "-12 dBFS", { -12.0f, -12.5f }, Finish::purple },
                                { "clipping", { 0.0f, -3.0f }, Finish::purple },
                                { "mono -6 dBFS", { -6.0f }, Finish::black } };
    int x = 16;

    for (const auto& cell : cells)
    {
        // The strip is given the source, both knobs and the switch, so they are declared before it
        // and destroyed after it.
        LevelMeterSource source;
        Knob makeup (*ps.makeup, nullptr, "Makeup", Knob::Style::bipolar);
        Knob mix (*ps.mix, nullptr, "Mix");
        SegmentSwitch autoChip ({ "AUTO" }, "Auto makeup");
        OutputStrip strip (source, { &makeup, &mix }, "Peak");
        strip.finish = [f = cell.finish]
        { return f; };
        // The switch uses the strip's own callback, so the two have the same finish.
        autoChip.finish = strip.finish;
        strip.setAccessory (&autoChip, 0);
        strip.setSize (76, 496);

        // Without levels no block is sent and no frame is run, so the strip is painted just as it
        // was built.
        if (! cell.levels.empty())
        {
            juce::AudioBuffer<float> block ((int) cell.levels.size(), 32);
            block.clear();
            // One sample in an otherwise silent block sets each channel's peak. The level is
            // turned from decibels into a gain: 0 gives 1.0, -6 about 0.501 and -12 about 0.251.
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                block.setSample (ch, 3, std::pow (10.0f, cell.levels[(size_t) ch] / 20.0f));
            source.addBlock (block);
            // The block is sent once. This frame comes straight after it, and the 20 that follow,
            // a third of a second, get no new audio.
            strip.advanceFrame (1.0f / 60.0f);

            // A little later: the bars have fallen under the held marks.
            for (int i = 0; i < 20; ++i)
                strip.advanceFrame (1.0f / 60.0f);
        }

        sheet.place (strip, x, 36, cell.label);
        x += 100;
    }

    // Lives outside the loop so that the getter can capture it by reference; the binding named
    // value could not be captured that way in C++17. Each switch is painted before the next pass
    // changes it.
    float range = 12.0f;
    for (auto [label, hover, focused, value] : { std::tuple<const char*, bool, bool, float> { "12", false, false, 12.0f },
                                                 { "hover", true, false, 24.0f },
                                                 { "focused", false, true, 48.0f },
                                                 { "6", false, false, 6.0f } })
    {
        GrRangeSwitch rangeSwitch;
        rangeSwitch.setSize (44, 20);
        range = value;
        rangeSwitch.getter = [&range]
        { return range; };
        if (hover)
            rangeSwitch.mouseEnter (mouseEventFor (rangeSwitch, { 2.0f, 2.0f }));
        if (focused)
            sheet.place (rangeSwitch, x, 50, label, true);
        else
            sheet.place (rangeSwitch, x, 50, label);
        x += 64;
    }

    return image;
}

/** The bare frame in one skin, with a plate where a product would put its controls. */
class FrameOnly : public TarrowEditor
{
public:
    // The plate is added before finishSetup, and finishSetup is called here in the derived
    // constructor, so a layoutContent call made from it reaches the override below. From the base
    // constructor it would not.
    explicit FrameOnly (TarrowProcessor& p) : TarrowEditor (p, "Test", productAccent, 820, 600)
    {
        getContent().addAndMakeVisible (plate);
        finishSetup();
    }

    void layoutContent (juce::Rectangle<int> area) override { plate.setBounds (area.reduced (40)); }

private:
    struct PlateArea : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            drawPlate (g, this, getLocalBounds().toFloat().reduced (20.0f), 9, 1);
        }
    } plate;
};

// Takes a snapshot of a whole editor in each skin. The editors are built one after another on the
// same processor, and each is gone before the next is made.
juce::Image renderFrames()
{
    // Declared before the processor, so it is in place while the processor is built and until
    // after it is destroyed.
    testing_presets::TempHome home;
    testing_support::TestProduct processor;
    // forcedSkin() gives access to a shared setting, so its value is copied here and put back at
    // the end for later tests.
    const auto forced = TarrowEditor::forcedSkin();
    juce::Image image (juce::Image::RGB, 1120, 290, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    int x = 10;

    for (auto skin : { Skin::instrument, Skin::studio, Skin::basalt })
    {
        // Set before the editor is constructed, so that the editor starts in this skin.
        TarrowEditor::forcedSkin() = skin;
        FrameOnly editor (processor);
        // The 820 by 600 given in FrameOnly, taken at 0.6 and then 0.7 in the snapshot, comes to
        // about 344 by 252, so three fit side by side.
        editor.setInterfaceSize (0.6f);
        editor.settle();
        const auto shot = editor.createComponentSnapshot (editor.getLocalBounds(), true, 0.7f);
        g.drawImageAt (shot, x, 10);
        x += shot.getWidth() + 10;
    }

    TarrowEditor::forcedSkin() = forced;
    return image;
}
} // namespace

// Renders all the parts first, then stacks them into one image, writes it as a PNG and checks that
// the first part is not blank. The look itself is left to the person who opens the file.
TEST (Gallery, RendersTheWidgetSheet)
{
    // The render functions apply skins to the shared palette and leave the last one in place, so
    // it is saved here and restored once they are done.
    const auto saved = currentPalette();
    const auto one = renderAt (1.0f);
    const auto two = renderAt (2.0f);
    const auto skins = renderSkins();
    const auto frames = renderFrames();
    const auto knobs = renderKnobs();
    const auto meters = renderMeters();
    currentPalette() = saved;

    // With the present sizes 590 + 150 + 290 puts the knobs at 1030, and another 570 + 560 puts
    // the double-size part at 2160.
    const auto widgets = one.getHeight() + skins.getHeight() + frames.getHeight();
    const auto top = widgets + knobs.getHeight() + meters.getHeight();
    // The double-size part is the widest at 2240, so it sets the width; the others fill only the
    // left half.
    juce::Image sheet (juce::Image::RGB, two.getWidth(), top + two.getHeight(), true);
    {
        // The scope ends the Graphics before the image is encoded, so all drawing has reached the
        // pixels.
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xFF050506));
        g.drawImageAt (one, 0, 0);
        g.drawImageAt (skins, 0, one.getHeight());
        g.drawImageAt (frames, 0, one.getHeight() + skins.getHeight());
        g.drawImageAt (knobs, 0, widgets);
        g.drawImageAt (meters, 0, widgets + knobs.getHeight());
        g.drawImageAt (two, 0, top);
    }

    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("gallery.png");
    // FileOutputStream continues at the end of an existing file, so without this a second run
    // would append to the old picture.
    file.deleteFile();
    {
        // The stream is closed at the end of this scope, which writes out anything still buffered.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    }

    // The sheet is more than its background: plates and widgets left plenty of light pixels.
    int light = 0;
    // Looks at every second pixel in both directions, 165200 samples of the single-size part, so
    // the 2000 asked for below is a little over one percent.
    for (int y = 0; y < one.getHeight(); y += 2)
        for (int x = 0; x < one.getWidth(); x += 2)
            light += one.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (light, 2000);
}
