#include "HostedEditor.h"

namespace host
{
namespace
{
    // Long enough for the plug-in's own follow-up resizes (its aspect repair and parent re-sync).
    constexpr int settleMs = 800;
    constexpr int attachMs = 600;
    constexpr int detachMs = 100;

    void runMessageLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
} // namespace

std::unique_ptr<HostedEditor> HostedEditor::open (juce::AudioPluginInstance& plugin, juce::String& error)
{
    if (! plugin.hasEditor())
    {
        error = "the plug-in has no editor";
        return {};
    }

    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto* created = plugin.createEditorIfNeeded();
    const auto createMs = juce::Time::getMillisecondCounterHiRes() - started;

    if (created == nullptr)
    {
        error = "the plug-in did not create its editor";
        return {};
    }

    std::unique_ptr<HostedEditor> hosted (new HostedEditor (created));
    hosted->creationMs = createMs;
    return hosted;
}

HostedEditor::HostedEditor (juce::AudioProcessorEditor* created)
    : editor (created)
{
    // The plug-in attaches its view once the window is on screen.
    editor->setOpaque (true);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    runMessageLoop (attachMs);
}

HostedEditor::~HostedEditor()
{
    editor.reset();
    runMessageLoop (detachMs);
}

bool HostedEditor::viewCanResize()
{
    // JUCE keeps the VST3 view private to its editor window, but asks the view's canResize on
    // every resize of that window: on yes it passes the size through the view's size check and
    // stretches the embedded view over the whole window; on no it puts the embedded view back at
    // the view's own size. One pixel more height shows which; the window then goes back.
    const auto before = size();
    editor->setSize (before.getWidth(), before.getHeight() + 1);
    runMessageLoop (settleMs);

    auto* embedded = editor->getNumChildComponents() > 0 ? editor->getChildComponent (0) : nullptr;
    const auto followed = embedded != nullptr && embedded->getBounds() == editor->getLocalBounds();

    editor->setSize (before.getWidth(), before.getHeight());
    runMessageLoop (settleMs);
    return followed;
}

juce::Rectangle<int> HostedEditor::requestSize (int width, int height)
{
    editor->setSize (width, height);
    runMessageLoop (settleMs);
    return size();
}
} // namespace host
