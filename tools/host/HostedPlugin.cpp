#include "HostedPlugin.h"

namespace host
{
std::unique_ptr<HostedPlugin> HostedPlugin::load (const juce::File& bundle, double sampleRate, int blockSize,
                                                  juce::String& error)
{
    std::unique_ptr<HostedPlugin> hosted (new HostedPlugin());
    hosted->formats.addFormat (new juce::VST3PluginFormat());

    if (! bundle.exists())
    {
        error = "no such bundle: " + bundle.getFullPathName();
        return {};
    }

    juce::OwnedArray<juce::PluginDescription> found;
    hosted->formats.getFormat (0)->findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return {};
    }

    hosted->desc = *found.getFirst();
    hosted->plugin = hosted->formats.createPluginInstance (hosted->desc, sampleRate, blockSize, error);

    if (hosted->plugin == nullptr)
        return {};

    return hosted;
}

juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& name) const
{
    for (auto* param : plugin->getParameters())
        if (param->getName (1024).equalsIgnoreCase (name.trim()))
            return param;

    return nullptr;
}

bool HostedPlugin::setParameterText (const juce::String& name, const juce::String& text, juce::String& error)
{
    auto* param = findParameter (name);

    if (param == nullptr)
    {
        error = "no parameter named \"" + name + "\"";
        return false;
    }

    param->beginChangeGesture();
    param->setValueNotifyingHost (param->getValueForText (text));
    param->endChangeGesture();
    return true;
}

std::unique_ptr<juce::XmlElement> HostedPlugin::pluginState() const
{
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    // JUCE's VST3 host wraps the component's chunk, in base64, in its own XML.
    const auto wrapper = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
        return {};

    juce::MemoryBlock chunk;
    if (! chunk.fromBase64Encoding (component->getAllSubText()))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
}

namespace
{
    juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioProcessor& processor,
                                                  const juce::AudioChannelSet& main,
                                                  const juce::AudioChannelSet& sidechain)
    {
        auto layout = processor.getBusesLayout();

        if (! layout.inputBuses.isEmpty())
            layout.inputBuses.getReference (0) = main;
        if (layout.inputBuses.size() > 1)
            layout.inputBuses.getReference (1) = sidechain;
        if (! layout.outputBuses.isEmpty())
            layout.outputBuses.getReference (0) = main;

        return layout;
    }
} // namespace

bool HostedPlugin::supportsLayout (const juce::AudioChannelSet& main, const juce::AudioChannelSet& sidechain) const
{
    if (! sidechain.isDisabled() && plugin->getBusCount (true) < 2)
        return false;

    return plugin->checkBusesLayoutSupported (makeLayout (*plugin, main, sidechain));
}

bool HostedPlugin::setLayout (const juce::AudioChannelSet& main, const juce::AudioChannelSet& sidechain)
{
    if (! sidechain.isDisabled() && plugin->getBusCount (true) < 2)
        return false;

    return plugin->setBusesLayout (makeLayout (*plugin, main, sidechain));
}
} // namespace host
