#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace host
{
/** A plug-in loaded the way a DAW loads it, with lookup of parameters by name: a VST3 bundle by
    path, or an LV2 plug-in by its bundle path or its URI (found on the LV2 search path). */
class HostedPlugin
{
public:
    /** Loads the first plug-in class of the bundle (or the plug-in the URI names); on failure
        `error` says why. */
    static std::unique_ptr<HostedPlugin> load (const juce::String& bundleOrUri, double sampleRate, int blockSize, juce::String& error);

    ~HostedPlugin();

    juce::AudioPluginInstance& instance() { return *plugin; }
    const juce::PluginDescription& description() const { return desc; }

    juce::AudioProcessorParameter* findParameter (const juce::String& name) const;

    /** Sets a parameter from its value text, as a host's text entry would. */
    bool setParameterText (const juce::String& name, const juce::String& text, juce::String& error);

    /** The plug-in's own state chunk (inside the host's saved state) as XML; null if unreadable. */
    std::unique_ptr<juce::XmlElement> pluginState() const;

    /** Tries a main-bus and sidechain layout on the plug-in without keeping it. */
    bool supportsLayout (const juce::AudioChannelSet& main, const juce::AudioChannelSet& sidechain) const;

    /** Applies the layout; the sidechain set may be disabled. */
    bool setLayout (const juce::AudioChannelSet& main, const juce::AudioChannelSet& sidechain);

private:
    HostedPlugin() = default;

    bool findVst3 (const juce::File& bundle, juce::String& error);
    bool findLv2 (const juce::String& bundleOrUri, juce::String& error);

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription desc;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::File searchFolder; // LV2 by bundle path: a folder with a link to the bundle
};
} // namespace host
