/*
 * Holds the two 14-colour tables that the family's painters index by position, and builds the
 * submenu that chooses between them. The menu writes its choice as a bool into the caller's tree,
 * true for violet, and then tells the caller.
 */
#include "tarrow/ui/basalt/Finish.h"

namespace tarrow::basalt
{
const std::array<juce::Colour, 14>& plateMaterial (int index)
{
    using C = juce::Colour;
    static const std::array<juce::Colour, 14> graphite {
        C (24, 24, 27), C (10, 10, 12), C (17, 17, 20), C (232, 234, 240), C (214, 216, 222), C (0xFFCBCBD0), C (0xFF4D4D52), C (0xFF1B1B1E), C (0xFF070709), C (0xFF8C8C92), C (0xFF36363C), C (0xFF0C0C0E), C (0xFF070709), C (0xFF141416)
    };
    static const std::array<juce::Colour, 14> violet {
        C (32, 25, 64), C (18, 14, 38), C (25, 19, 52), C (222, 210, 255), C (170, 195, 255), C (0xFFC4B8F2), C (0xFF4B3F86), C (0xFF1A1533), C (0xFF07060D), C (0xFF8D84B3), C (0xFF3A3360), C (0xFF0D0B18), C (0xFF07060F), C (0xFF141127)
    };
    // Both tables are function-local statics, so a caller may keep the returned reference.
    return index == 0 ? graphite : violet;
}

void addFinishMenu (juce::PopupMenu& menu, juce::ValueTree state, std::function<void()> onChange)
{
    static const juce::Identifier finishId ("basaltFinish");
    const bool purple = (bool) state.getProperty (finishId, true); // purple until a finish is chosen

    juce::PopupMenu sub;

    for (auto [name, number] : { std::pair<const char*, int> { "Purple", 1 }, { "Black", 0 } })
    {
        const auto value = number; // a structured binding cannot be captured in C++17
        juce::PopupMenu::Item item (name);
        item.setTicked ((value == 1) == purple);
        // The action runs after this function has returned, so it captures by value; the copied
        // tree still refers to the same shared data. The null undo manager keeps the choice out of
        // undo.
        item.setAction ([state, value, onChange]() mutable
                        {
            state.setProperty (finishId, value == 1, nullptr);

            if (onChange)
                onChange(); });
        sub.addItem (std::move (item));
    }

    menu.addSubMenu ("Colour", sub);
}
} // namespace tarrow::basalt
