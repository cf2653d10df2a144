#include "tarrow/processor/TarrowProcessor.h"

namespace tarrow
{
TarrowProcessor::TarrowProcessor (juce::AudioProcessorValueTreeState::ParameterLayout productLayout,
                                  const juce::String& productShortName,
                                  FactoryPresetList factoryPresets,
                                  Options options)
    : juce::AudioProcessor (makeBuses (options)),
      apvts (*this, &undoManager, "TARROW_STATE", withBypass (std::move (productLayout))),
      monoToStereo (options.monoToStereo),
      productName (productShortName),
      factoryPresetList (std::move (factoryPresets))
{
    bypassParam = dynamic_cast<juce::AudioParameterBool*> (apvts.getParameter ("bypass"));
    jassert (bypassParam != nullptr);
    addListener (this);
}

TarrowProcessor::~TarrowProcessor()
{
    removeListener (this);
}

juce::AudioProcessorValueTreeState::ParameterLayout
    TarrowProcessor::withBypass (juce::AudioProcessorValueTreeState::ParameterLayout layout)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return layout;
}

juce::AudioProcessor::BusesProperties TarrowProcessor::makeBuses (Options options)
{
    auto buses = BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    if (options.sidechainBus)
        buses = buses.withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);

    return buses;
}

//==============================================================================
const juce::String TarrowProcessor::getName() const
{
    return JucePlugin_Name;
}

void TarrowProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    preparing = true;
    sampleRate = newSampleRate;
    prepareDsp (newSampleRate, maximumBlockSize);
    preparing = false;
    prepared = true;
    resetDsp();
    snapDsp = true;
    resetRequested = false;
}

void TarrowProcessor::releaseResources()
{
    prepared = false;
}

void TarrowProcessor::reset()
{
    resetRequested = true;
}

void TarrowProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (resetRequested.exchange (false))
    {
        resetDsp();
        snapDsp = true;
    }

    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    auto main = getBusBuffer (buffer, false, 0);

    juce::AudioBuffer<float> sidechainView;
    juce::AudioBuffer<float>* sidechain = nullptr;

    if (getBusCount (true) >= 2)
    {
        if (auto* bus = getBus (true, 1); bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() > 0)
        {
            sidechainView = getBusBuffer (buffer, true, 1);
            sidechain = &sidechainView;
        }
    }

    // Minimal pass-through frame: the full dry/bypass/delta frame replaces this.
    processDsp (main, sidechain);
    snapDsp = false;
}

double TarrowProcessor::getTailLengthSeconds() const
{
    const auto rate = getSampleRate();
    return rate > 0.0 ? getLatencySamples() / rate : 0.0;
}

juce::AudioProcessorParameter* TarrowProcessor::getBypassParameter() const
{
    return bypassParam;
}

//==============================================================================
void TarrowProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void TarrowProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes); xml != nullptr && xml->hasTagName (apvts.state.getType()))
        apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

//==============================================================================
bool TarrowProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainIn = layouts.getMainInputChannelSet();
    const auto mainOut = layouts.getMainOutputChannelSet();

    if (mainOut != juce::AudioChannelSet::mono() && mainOut != juce::AudioChannelSet::stereo())
        return false;

    const auto monoIntoStereo = monoToStereo && mainIn == juce::AudioChannelSet::mono()
                                && mainOut == juce::AudioChannelSet::stereo();

    if (mainIn != mainOut && ! monoIntoStereo)
        return false;

    if (layouts.inputBuses.size() < 2)
        return true;

    const auto sidechain = layouts.getChannelSet (true, 1);
    return sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono()
           || sidechain == juce::AudioChannelSet::stereo();
}

//==============================================================================
void TarrowProcessor::setDspLatency (int samples)
{
    if (samples == latencySamples && samples == getLatencySamples())
        return;

    latencySamples = samples;

    if (samples == getLatencySamples())
        return;

    if (! preparing)
    {
        const auto expected = expectedLatency();

        if (expected >= 0 && samples != expected)
            return; // a transient value on the way to the expected one
    }

    setLatencySamples (samples);
}

bool TarrowProcessor::provideDry (juce::AudioBuffer<float>&, int, int) { return false; }

void TarrowProcessor::idleMeters (juce::AudioBuffer<float>&) {}

void TarrowProcessor::migrateState (juce::ValueTree&, int) {}

void TarrowProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    if (prepared && ! preparing)
    {
        const auto expected = expectedLatency();

        if (expected >= 0 && expected != getLatencySamples())
            setLatencySamples (expected);
    }
}
} // namespace tarrow
