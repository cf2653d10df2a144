#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tarrow::basalt
{
/** The basalt family's material choice: graphite or violet. */
enum class Finish
{
    black = 0,
    purple = 1
};

using FinishProvider = std::function<Finish()>;

/** The 14 colours of a material set: 0 = graphite, 1 = violet (any other index reads as violet). */
const std::array<juce::Colour, 14>& plateMaterial (int index);

/** The material set of a finish. */
inline const std::array<juce::Colour, 14>& materialFor (Finish finish) { return plateMaterial ((int) finish); }

/** The provider's finish, or purple when there is none. */
inline Finish finishOf (const FinishProvider& provider) { return provider ? provider() : Finish::purple; }

/** Adds the "Colour" submenu (Purple / Black, the tree's `basaltFinish` ticked); choosing stores the
    property and calls the callback. Thread safety: message thread only. */
void addFinishMenu (juce::PopupMenu& menu, juce::ValueTree state, std::function<void()> onChange);

/** Fixed colours of the family. */
namespace colours
{
    inline const juce::Colour ink { 0xFF050506 };
    inline const juce::Colour pearl { 0xFFEEEEF1 };
    inline const juce::Colour pearlText { 0xFFF4F4F7 };
    inline const juce::Colour engraving { 0xFFF2F2F5 };
} // namespace colours
} // namespace tarrow::basalt
