/*
 * Assembles the compressor's window and wires its parts to each other and to the processor's
 * parameters. The constructor stacks screen, plates and output strip, gives the controls one
 * shared finish callback, and forwards the plates' rectangles to the screen after a plate layout.
 * A turn of the makeup knob comes back through the editor to switch auto makeup off. The finish is
 * read from the parameter state on request, so no copy of it can go stale.
 */
#include "vise/ui/ViseEditor.h"

#include "tarrow/ui/Help.h"
#include "vise/ParameterIds.h"
#include "vise/ViseProcessor.h"

namespace vise
{
namespace
{
    const juce::Identifier finishProperty { "basaltFinish" };
    constexpr int stripMaxWidth = 88, stripInset = 6, stripTop = 10;

    juce::RangedAudioParameter& parameter (ViseProcessor& processor, const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        jassert (p != nullptr);
        return *p;
    }
} // namespace

tarrow::Accent ViseEditor::productAccent()
{
    return { juce::Colour (0xFFFFC23D), juce::Colour (0xFFFF7A1A), juce::Colour (0xFFFF6B1A), juce::Colour (0xFFE6CD96) };
}

ViseEditor::ViseEditor (ViseProcessor& p)
    : tarrow::TarrowEditor (p, "Vise", productAccent(), baseWidth, baseHeight),
      viseProcessor (p),
      screen (p),
      plates (p),
      makeupKnob (parameter (p, ids::makeup), &p.undoManager, "Makeup", tarrow::Knob::Style::bipolar),
      mixKnob (parameter (p, ids::mix), &p.undoManager, "Mix", tarrow::Knob::Style::unipolar),
      autoMakeupChip ({ "AUTO" }, "Auto makeup"),
      autoMakeupAttachment (autoMakeupChip, parameter (p, ids::autoMakeup), &p.undoManager),
      strip (p.outputMeter, { &makeupKnob, &mixKnob }, "Peak")
{
    // The order of adding sets the depth: the plates fill the same rectangle as the screen and
    // must be added after it to lie in front.
    auto& frameContent = getContent();
    frameContent.addAndMakeVisible (screen);
    frameContent.addAndMakeVisible (plates);
    frameContent.addAndMakeVisible (strip);
    // Between the header and the footer: the screen's range switch, the plates, the strip.
    screen.setExplicitFocusOrder (headerFocusOrder + 1);
    plates.setExplicitFocusOrder (headerFocusOrder + 2);
    strip.setExplicitFocusOrder (headerFocusOrder + 3);
    strip.setAccessory (&autoMakeupChip, 0);
    autoMakeupChip.setTitle ("Auto makeup");

    const auto finish = [this]
    { return currentFinish(); };
    plates.finish = finish;
    strip.finish = finish;
    autoMakeupChip.finish = finish;
    makeupKnob.finish = finish;
    mixKnob.finish = finish;

    plates.onLayout = [this]
    {
        // plateRects are relative to the plates component and the screen needs them relative to
        // itself, so the difference of the two positions is added. It is zero while layoutContent
        // gives both the same bounds.
        const auto offset = plates.getPosition() - screen.getPosition();
        auto areas = plates.plateRects;
        for (auto& area : areas)
            area += offset;
        screen.setPlateAreas (std::move (areas));
        screen.repaint();
    };

    makeupKnob.onValueChange = [this]
    { switchAutoMakeupOff(); };

    tarrow::setHelp (makeupKnob, "Makeup: gain added after compression. Turning it switches AUTO off");
    tarrow::setHelp (autoMakeupChip, "Auto makeup: adds back what Threshold and Ratio take off at -12 dBFS. Fixed, never rides the level. Off while External Sidechain is on (the key, not the track, decides the compression)");
    tarrow::setHelp (mixKnob, "Mix: dry/wet balance for parallel (New York) compression");

    getHeader().extendSettingsMenu = [this] (juce::PopupMenu& menu)
    {
        // The menu callback can run after the editor has closed; the SafePointer is null by then
        // and the repaint is skipped.
        tarrow::basalt::addFinishMenu (menu, viseProcessor.apvts.state, [safe = juce::Component::SafePointer<ViseEditor> (this)]
                                       {
            if (safe != nullptr)
                safe->getContent().repaint(); });
    };

    finishSetup();
}

ViseEditor::~ViseEditor() = default;

tarrow::basalt::Finish ViseEditor::currentFinish() const
{
    // A state without the property counts as 1 and gives purple; a stored value other than 1 gives
    // black.
    return (int) viseProcessor.apvts.state.getProperty (finishProperty, 1) == 1 ? tarrow::basalt::Finish::purple
                                                                                : tarrow::basalt::Finish::black;
}

void ViseEditor::switchAutoMakeupOff()
{
    auto& autoMakeup = parameter (viseProcessor, ids::autoMakeup);
    // Already off: without this return, each further step of the knob would send the host another
    // empty gesture.
    if (autoMakeup.getValue() < 0.5f)
        return;

    // Its own gesture, so the host and the undo history see the switch as a change of its own.
    autoMakeup.beginChangeGesture();
    autoMakeup.setValueNotifyingHost (0.0f);
    autoMakeup.endChangeGesture();
}

void ViseEditor::layoutContent (juce::Rectangle<int> r)
{
    // For a content area 820 wide, m is 88: screen and plates get 732, and the strip starts at 738
    // and is 76 wide. The screen goes first because sizing the plates can run onLayout, which
    // reads the screen's position.
    const auto m = juce::jmin (r.getWidth(), stripMaxWidth);
    screen.setBounds (r.getX(), r.getY(), r.getWidth() - m, r.getHeight());
    plates.setBounds (r.getX(), r.getY(), r.getWidth() - m, r.getHeight());
    strip.setBounds (r.getX() + r.getWidth() - m + stripInset, r.getY() + stripTop, juce::jmax (0, m - 2 * stripInset), juce::jmax (0, r.getHeight() - 2 * stripTop));
}
} // namespace vise
