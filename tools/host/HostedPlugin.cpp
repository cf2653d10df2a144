/*
 * Finds one plug-in by path or URI, creates an instance of it and reaches its parameters, state
 * and layout. load() picks the VST3 or the LV2 finder; the finder registers its format in the
 * object's own format manager and fills the description, from which load() creates the instance.
 * The other public methods use that instance without checking it, which holds because load()
 * returns no object whose instance is null. An LV2 bundle given by path also gets a temporary
 * folder that lives as long as the object.
 */
#include "HostedPlugin.h"

namespace host
{
namespace
{
    bool looksLikeUri (const juce::String& s)
    {
        return s.startsWith ("http:") || s.startsWith ("https:") || s.startsWith ("urn:");
    }

    bool isLv2 (const juce::String& bundleOrUri)
    {
        // Trailing slashes go first, so "Foo.lv2/" as a shell completes it still counts. Whatever
        // fails both tests is treated as VST3 by load().
        return looksLikeUri (bundleOrUri) || bundleOrUri.trimCharactersAtEnd ("/").endsWithIgnoreCase (".lv2");
    }

#if JUCE_PLUGINHOST_LV2
    /** The URI of the first plug-in an LV2 bundle's manifest declares ("<uri>" then "a lv2:Plugin"). */
    juce::String manifestPluginUri (const juce::File& bundle)
    {
        // Works line by line and needs the subject alone on its line: "<urn:a>" followed by "a
        // lv2:Plugin ;" gives urn:a. A blank line ends the block, so a later type line cannot pick
        // up an earlier subject. A missing manifest reads as empty text and gives an empty result.
        juce::String subject;

        for (const auto& raw : juce::StringArray::fromLines (bundle.getChildFile ("manifest.ttl").loadFileAsString()))
        {
            const auto line = raw.trim();

            if (line.startsWithChar ('<') && line.endsWithChar ('>'))
                subject = line.substring (1, line.length() - 1);
            else if (line.startsWith ("a lv2:Plugin") && subject.isNotEmpty())
                return subject;
            else if (line.isEmpty())
                subject = {};
        }

        return {};
    }
#endif
} // namespace

HostedPlugin::~HostedPlugin()
{
    // The plug-in has to go before the folder it was loaded through. Members are destroyed after
    // this body, which would be too late.
    plugin.reset();

    // Passing false keeps the deletion from following the link, so the link goes and the user's
    // bundle stays. A search that failed halfway is cleaned up here too, when load() drops the
    // object.
    if (searchFolder != juce::File())
        searchFolder.deleteRecursively (false);
}

bool HostedPlugin::findVst3 (const juce::File& bundle, juce::String& error)
{
    // The manager owns the format. It is the one format registered in this object, hence index 0
    // below.
    formats.addFormat (new juce::VST3PluginFormat());

    if (! bundle.exists())
    {
        error = "no such bundle: " + bundle.getFullPathName();
        return false;
    }

    // On Windows a folder Foo.vst3 becomes Foo.vst3/Contents/x86_64-win/Foo.vst3, while a
    // single-file Foo.vst3 is used as it is.
    auto module = bundle;
#if JUCE_WINDOWS
    // JUCE 7.0.5's VST3 host on Windows takes the module file, not the bundle folder around it.
    if (bundle.isDirectory())
        module = bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
#endif

    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, module.getFullPathName());

    if (found.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return false;
    }

    desc = *found.getFirst();
    return true;
}

bool HostedPlugin::findLv2 (const juce::String& bundleOrUri, juce::String& error)
{
#if JUCE_PLUGINHOST_LV2
    auto* lv2 = new juce::LV2PluginFormat();
    formats.addFormat (lv2);
    auto uri = bundleOrUri;
    juce::File bundle;

    if (! looksLikeUri (bundleOrUri))
    {
        bundle = juce::File::getCurrentWorkingDirectory().getChildFile (bundleOrUri);
        uri = manifestPluginUri (bundle);

        if (uri.isEmpty())
        {
            error = "no LV2 plug-in found in " + bundle.getFullPathName();
            return false;
        }

        // LV2 loads every bundle of a folder on its search path: a folder of our own holds a
        // link to this one only. It stays while the plug-in lives (JUCE reloads on prepare).
        searchFolder = juce::File::createTempFile ("corvel-lv2");
        if (! searchFolder.createDirectory()
            || ! bundle.createSymbolicLink (searchFolder.getChildFile (bundle.getFileName()), true))
        {
            error = "cannot make a temporary LV2 search folder for " + bundle.getFullPathName();
            return false;
        }

        // Called for its effect on the format, which has to know the linked bundle before the URI
        // is looked up; the returned list is dropped.
        lv2->searchPathsForPlugins (juce::FileSearchPath (searchFolder.getFullPathName()), false, false);
    }

    juce::OwnedArray<juce::PluginDescription> found;
    lv2->findAllTypesForFile (found, uri);

    if (found.isEmpty())
    {
        error = "no LV2 plug-in " + uri + (bundle == juce::File() ? " on the LV2 search path" : " in " + bundle.getFullPathName());
        return false;
    }

    // Copied, because found deletes its entries when this method returns.
    desc = *found.getFirst();

    // The first copy of a URI on the search path wins: another one (in ~/.lv2, say) would be the
    // one loaded, and a check of this bundle must not pass on it.
    if (bundle != juce::File() && desc.lastFileModTime != bundle.getLastModificationTime())
    {
        error = uri + " is also installed on the LV2 search path, and that copy would load instead of "
                + bundle.getFullPathName();
        return false;
    }

    return true;
#else
    error = "this build hosts no LV2 plug-ins: " + bundleOrUri;
    return false;
#endif
}

std::unique_ptr<HostedPlugin> HostedPlugin::load (const juce::String& bundleOrUri, double sampleRate, int blockSize, juce::String& error)
{
    std::unique_ptr<HostedPlugin> hosted (new HostedPlugin());
    const auto found = isLv2 (bundleOrUri)
                           ? hosted->findLv2 (bundleOrUri, error)
                           : hosted->findVst3 (juce::File::getCurrentWorkingDirectory().getChildFile (bundleOrUri), error);

    if (! found)
        return {};

    hosted->plugin = hosted->formats.createPluginInstance (hosted->desc, sampleRate, blockSize, error);

    if (hosted->plugin == nullptr)
        return {};

    return hosted;
}

juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& name) const
{
    // The first match wins if two names differ in case alone.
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
    // Points into wrapper, which must outlive it. A saved state without this element gives null.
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
        // Starting from the current layout keeps the bus count and leaves further buses as they
        // are.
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
    // makeLayout() leaves out a sidechain that has no bus, so without this test a plug-in with one
    // input would be asked about the main set alone and could answer yes.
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
