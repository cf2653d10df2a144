/*
 * Runs the compressor on one of two engines and, when the style changes, crossfades to the other
 * over 20 ms. Parameters are declared in createLayout, looked up once in the constructor and
 * gathered into an EngineSettings for each block. prepareDsp has to come before processDsp, since
 * it sizes the copy buffer and the fade and readies both engines. processDsp then chooses between
 * a snap, a fade and a plain run, and reports the latency if it has moved. Engine state, fade
 * counters and the style in force carry over from block to block.
 */
#include "vise/ViseProcessor.h"

#include "tarrow/params/ParamMakers.h"
#include "tarrow/params/TextFormats.h"
#include "vise/FactoryPresets.h"
#include "vise/ParameterIds.h"
#include "vise/ViseRules.h"
#include "vise/dsp/Latency.h"
#include "vise/ui/ViseEditor.h"

namespace vise
{
namespace
{
    // Finds a parameter by id and concrete type. A wrong id or type trips the assertion in debug
    // builds and otherwise yields null, which readValues would dereference unchecked, so each id
    // used here must be in createLayout with the same type.
    template <typename Param>
    Param* handle (juce::AudioProcessorValueTreeState& apvts, const char* id)
    {
        auto* param = dynamic_cast<Param*> (apvts.getParameter (id));
        jassert (param != nullptr);
        return param;
    }
} // namespace

ViseProcessor::ViseProcessor()
    : TarrowProcessor (createLayout(), "Vise", createFactoryPresets(), Options { true, false }, std::make_shared<ViseRules>())
{
    // The base class has already built apvts from createLayout when this body runs. Keeping the
    // pointers spares the audio thread a lookup by id in each block.
    threshold = handle<juce::AudioParameterFloat> (apvts, ids::threshold);
    ratio = handle<juce::AudioParameterFloat> (apvts, ids::ratio);
    knee = handle<juce::AudioParameterFloat> (apvts, ids::knee);
    attack = handle<juce::AudioParameterFloat> (apvts, ids::attack);
    release = handle<juce::AudioParameterFloat> (apvts, ids::release);
    autoRelease = handle<juce::AudioParameterBool> (apvts, ids::autoRelease);
    lookahead = handle<juce::AudioParameterFloat> (apvts, ids::lookahead);
    range = handle<juce::AudioParameterFloat> (apvts, ids::range);
    scHighPass = handle<juce::AudioParameterFloat> (apvts, ids::scHighPass);
    link = handle<juce::AudioParameterFloat> (apvts, ids::link);
    style = handle<juce::AudioParameterChoice> (apvts, ids::style);
    makeup = handle<juce::AudioParameterFloat> (apvts, ids::makeup);
    autoMakeup = handle<juce::AudioParameterBool> (apvts, ids::autoMakeup);
    mix = handle<juce::AudioParameterFloat> (apvts, ids::mix);
    externalSc = handle<juce::AudioParameterBool> (apvts, ids::externalSc);
    color = handle<juce::AudioParameterFloat> (apvts, ids::color);
}

ViseProcessor::~ViseProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout ViseProcessor::createLayout()
{
    namespace p = tarrow::params;
    using juce::ParameterID;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Lookahead's skew of 0.5 gives short times more of the knob: its middle is 20 * 0.5^2 = 5 ms.
    // It also sets the latency (see expectedLatency). The order of the Style names matters,
    // because readValues passes on the index, not the text.
    layout.add (p::decibels (ids::threshold, "Threshold", -60.0f, 0.0f, -18.0f),
                p::ratio (ids::ratio, "Ratio", 1.0f, 100.0f, 4.0f),
                p::decibelAmount (ids::knee, "Knee", 0.0f, 24.0f, 6.0f),
                p::timeMs (ids::attack, "Attack", 0.01f, 250.0f, 10.0f),
                p::timeMs (ids::release, "Release", 5.0f, 2500.0f, 120.0f),
                std::make_unique<juce::AudioParameterBool> (
                    ParameterID { ids::autoRelease, p::parameterVersion }, "Auto Release", false, juce::AudioParameterBoolAttributes().withAutomatable (false)),
                std::make_unique<juce::AudioParameterFloat> (
                    ParameterID { ids::lookahead, p::parameterVersion }, "Lookahead", juce::NormalisableRange<float> (0.0f, 20.0f, 0.0f, 0.5f), 0.0f, juce::AudioParameterFloatAttributes().withStringFromValueFunction ([] (float v, int)
                                                                                                                                                                                                                         { return p::formatTime (v); })
                                                                                                                                                          .withValueFromStringFunction ([] (const juce::String& t)
                                                                                                                                                                                        { return p::parseTime (t); })
                                                                                                                                                          .withAutomatable (false)),
                p::decibelAmount (ids::range, "Range", 0.0f, 60.0f, 60.0f),
                p::frequency (ids::scHighPass, "SC Low Cut", 20.0f, 500.0f, 20.0f),
                p::percent (ids::link, "Stereo Link", 0.0f, 100.0f, 100.0f),
                std::make_unique<juce::AudioParameterChoice> (
                    ParameterID { ids::style, p::parameterVersion }, "Style", juce::StringArray { "Clean", "Punch", "Glue", "Opto", "Vintage" }, 0),
                p::decibels (ids::makeup, "Makeup", -12.0f, 24.0f, 0.0f),
                std::make_unique<juce::AudioParameterBool> (
                    ParameterID { ids::autoMakeup, p::parameterVersion }, "Auto Makeup", true),
                p::percent (ids::mix, "Mix", 0.0f, 100.0f, 100.0f),
                std::make_unique<juce::AudioParameterBool> (
                    ParameterID { ids::externalSc, p::parameterVersion }, "External Sidechain", false),
                p::percent (ids::color, "Color", 0.0f, 100.0f, 0.0f));

    return layout;
}

// Derives the auto-release flag from the release knob's position; the autoRelease parameter itself
// is not consulted. Unlike readBlockSettings it leaves the cached flag alone, which belongs to the
// audio thread.
EngineSettings ViseProcessor::readSettings() const
{
    auto s = readValues();
    s.autoRelease = ViseRules::isAutoRelease (release->convertTo0to1 (s.release));
    return s;
}

EngineSettings ViseProcessor::readBlockSettings() noexcept
{
    // The auto-release test maps the release through its skewed range: worth doing only when
    // the release moves.
    auto s = readValues();
    // The cached release starts as NaN, which compares unequal to any value, so the first block
    // works out the flag too.
    if (s.release != autoReleaseFor.release)
        autoReleaseFor = { s.release, ViseRules::isAutoRelease (release->convertTo0to1 (s.release)) };
    s.autoRelease = autoReleaseFor.autoRelease;
    return s;
}

// The loads are separate, so a read made while several parameters are changing can mix old and new
// values. Callers must fill in autoRelease themselves.
EngineSettings ViseProcessor::readValues() const noexcept
{
    const auto& p = *this;
    EngineSettings s;
    s.threshold = p.threshold->get();
    s.ratio = p.ratio->get();
    s.knee = p.knee->get();
    s.attack = p.attack->get();
    s.release = p.release->get();
    s.lookahead = p.lookahead->get();
    s.range = p.range->get();
    s.scHighPass = p.scHighPass->get();
    s.link = p.link->get();
    s.style = p.style->getIndex();
    s.makeup = p.makeup->get();
    s.autoMakeup = p.autoMakeup->get();
    s.mix = p.mix->get();
    s.externalSc = p.externalSc->get();
    s.color = p.color->get();
    return s;
}

juce::AudioProcessorEditor* ViseProcessor::createEditor()
{
    // Set before the editor is built, so the skin is already chosen while its constructor runs.
    tarrow::TarrowEditor::forcedSkin() = tarrow::Skin::basalt;
    return new ViseEditor (*this);
}

void ViseProcessor::prepareDsp (double newSampleRate, int maximumBlockSize)
{
    const auto settings = readSettings();
    for (auto& engine : engines)
        engine.prepare (newSampleRate, settings);

    sampleRate = newSampleRate;
    activeEngine = 0;
    styleFadeRemaining = 0;
    // At 48 kHz this is 960 samples. It is kept at one or more because the fade divides by it.
    styleFadeLength = std::max (1, static_cast<int> (std::lround (styleFadeSeconds * newSampleRate)));
    // Starting on the selected style keeps the first block from fading out of a stale one.
    currentStyle = previousStyle = settings.style;

    const auto maxBlock = std::max (1, maximumBlockSize);
    // The buffer is sized here and not in processDsp, which checks each block against
    // preparedBlockSize before copying into it. An unchanged size keeps the existing memory.
    if (maxBlock != preparedBlockSize || copyBuffer.getNumChannels() != 2)
    {
        copyBuffer.setSize (2, maxBlock);
        preparedBlockSize = maxBlock;
    }

    // Both engines were prepared with the same rate and settings, so the first one's figures serve
    // for either.
    colourLatency = engines[0].getColourLatency();
    delayLength = engines[0].getDelayLength();
    reportedLatency = engines[0].getLatencySamples();
    setDspLatency (reportedLatency);
    meterFeed.prepare (newSampleRate);
}

void ViseProcessor::processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain)
{
    auto settings = readBlockSettings();
    const auto n = std::min (main.getNumChannels(), 2);
    const auto numSamples = main.getNumSamples();

    // A snap drops the old signal history and takes the new style at once, so nothing is left to
    // fade from. Both engines are cleared, as either may become the active one later.
    if (snapDsp)
    {
        styleFadeRemaining = 0;
        currentStyle = settings.style;
        for (auto& engine : engines)
            engine.clearState();
    }
    else if (settings.style != currentStyle && styleFadeRemaining == 0)
    {
        // The outgoing copy would not fit in copyBuffer, so the active engine simply takes on the
        // new style without a fade.
        if (numSamples > preparedBlockSize)
        {
            currentStyle = settings.style;
        }
        else
        {
            // The idle engine inherits the running state and becomes the active one in the new
            // style, while the former one plays out the old style. Both therefore start the fade
            // from the same envelopes and delays.
            const auto idle = 1 - activeEngine;
            engines[(size_t) idle].copyStateFrom (engines[(size_t) activeEngine]);
            previousStyle = currentStyle;
            activeEngine = idle;
            styleFadeRemaining = styleFadeLength;
            currentStyle = settings.style;
        }
    }

    // A fade begun in smaller blocks ends early here for the same reason; the new style's engine
    // carries on alone.
    if (styleFadeRemaining > 0 && numSamples > preparedBlockSize)
        styleFadeRemaining = 0;

    auto& active = engines[(size_t) activeEngine];
    auto* meter = dspUnheard ? nullptr : &meterFeed;

    if (styleFadeRemaining > 0)
    {
        auto& outgoing = engines[(size_t) (1 - activeEngine)];
        juce::AudioBuffer<float> old (copyBuffer.getArrayOfWritePointers(), n, numSamples);
        // The input is copied before the active engine overwrites main, so that both engines
        // process the same signal.
        for (int ch = 0; ch < n; ++ch)
            old.copyFrom (ch, 0, main, ch, 0, numSamples);

        // Only the style differs: knob moves during the fade reach both engines. The outgoing one
        // gets no meter, or the history would receive each block twice.
        auto oldSettings = settings;
        oldSettings.style = previousStyle;
        outgoing.process (old, sidechain, oldSettings, false, nullptr);

        // A further style change during a fade waits: currentStyle stays put until the counter is
        // at zero, and the next block then starts a new fade.
        settings.style = currentStyle;
        active.process (main, sidechain, settings, false, meter);

        const auto length = static_cast<float> (styleFadeLength);
        for (int i = 0; i < numSamples; ++i)
        {
            // The weight runs from 0 on the fade's first sample to 959/960 on its last at 48 kHz.
            // In blocks of 512 the fade ends 448 samples into the second block, and the remaining
            // 64 take the new engine alone.
            const auto w = styleFadeRemaining > 0 ? 1.0f - static_cast<float> (styleFadeRemaining) / length : 1.0f;
            for (int ch = 0; ch < n; ++ch)
            {
                const auto o = old.getSample (ch, i);
                main.setSample (ch, i, o + (main.getSample (ch, i) - o) * w);
            }
            if (styleFadeRemaining > 0)
                --styleFadeRemaining;
        }
    }
    else
    {
        settings.style = currentStyle;
        active.process (main, sidechain, settings, snapDsp, meter);
    }

    // Only a change is passed on, such as one caused by a moved lookahead.
    if (active.getLatencySamples() != reportedLatency)
    {
        reportedLatency = active.getLatencySamples();
        setDspLatency (reportedLatency);
    }
}

// Dropping the fade needs no other change, since activeEngine already points to the engine running
// currentStyle.
void ViseProcessor::resetDsp()
{
    for (auto& engine : engines)
        engine.reset();
    styleFadeRemaining = 0;
}

// Works from the lookahead knob as it stands now, so it can be ahead of reportedLatency until the
// next block is processed. Returns -1 before the first prepareDsp, when no sample rate is known.
int ViseProcessor::expectedLatency()
{
    if (sampleRate <= 0.0)
        return -1;

    return engineLatency (lookahead->get(), static_cast<float> (sampleRate), delayLength, colourLatency);
}
} // namespace vise

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new vise::ViseProcessor();
}
