/*
 * Fills the dropdown's callbacks with functions that read the choice parameter directly and write
 * it through the attachment. No copy of the index is kept, so a parameter change needs only a
 * repaint.
 */
#include "tarrow/ui/basalt/ChoiceAttachment.h"

namespace tarrow::basalt
{
ChoiceAttachment::ChoiceAttachment (GlassDropdown& d, juce::AudioParameterChoice& parameter, juce::UndoManager* undoManager, juce::StringArray displayLabels)
    : dropdown (d),
      choice (parameter),
      attachment (
          parameter,
          [this] (float)
          { dropdown.repaint(); },
          undoManager),
      labels (std::move (displayLabels))
{
    dropdown.getText = [this]
    {
        const auto i = choice.getIndex();
        // Labels may be fewer than the choices: with two labels, the third choice shows the
        // parameter's own name.
        return juce::isPositiveAndBelow (i, labels.size()) ? labels[i] : choice.getCurrentChoiceName();
    };
    dropdown.getIndex = [this]
    { return choice.getIndex(); };
    dropdown.getCount = [this]
    { return choice.choices.size(); };
    dropdown.setIndex = [this] (int i)
    { attachment.setValueAsCompleteGesture ((float) i); };
    dropdown.buildMenu = [this] (juce::PopupMenu& menu)
    {
        // Reads the current index while the menu is being built, so the tick matches the parameter
        // at that moment.
        for (int i = 0; i < choice.choices.size(); ++i)
        {
            const auto text = juce::isPositiveAndBelow (i, labels.size()) ? labels[i] : choice.choices[i];
            juce::PopupMenu::Item item (text);
            item.setTicked (i == choice.getIndex());
            item.setAction ([this, i, token = std::weak_ptr<bool> (alive)]
                            {
                if (token.lock() != nullptr)
                    attachment.setValueAsCompleteGesture ((float) i); });
            menu.addItem (std::move (item));
        }
    };
}

ChoiceAttachment::~ChoiceAttachment()
{
    // The callbacks capture this object, so they are cleared before it goes; the dropdown must
    // still exist here.
    dropdown.getText = nullptr;
    dropdown.getIndex = nullptr;
    dropdown.getCount = nullptr;
    dropdown.setIndex = nullptr;
    dropdown.buildMenu = nullptr;
}
} // namespace tarrow::basalt
