/*
 * Runs a product's effect inside a common frame: a latency-aligned dry path, click-free bypass,
 * loudness matching, a listen-to-the-difference mode and smooth restarts. Each block is cleaned
 * and its dry copy delayed, then the product processes the buffer in place and the result is mixed
 * with the dry signal, or replaced by it when bypassed. Reset requests and detected pauses lead to
 * restartState(), whose flags the rest of the block acts on. The product reports its latency
 * through setDspLatency(), which moves the dry delay at once, while a timer passes latency on to
 * the host.
 */
#include "tarrow/processor/TarrowProcessor.h"

namespace tarrow
{
// A null rules pointer is replaced by default rules, so *rules can be handed to the preset manager
// and the A/B comparison. The bypass parameter is looked up once here, because withBypass() has
// already added it to the layout.
TarrowProcessor::TarrowProcessor (juce::AudioProcessorValueTreeState::ParameterLayout productLayout,
                                  const juce::String& productShortName,
                                  FactoryPresetList factoryPresets,
                                  Options options,
                                  std::shared_ptr<const ProductRules> productRules)
    : juce::AudioProcessor (makeBuses (options)),
      rules (productRules != nullptr ? std::move (productRules) : std::make_shared<const ProductRules>()),
      apvts (*this, &undoManager, "TARROW_STATE", withBypass (std::move (productLayout))),
      presetManager (apvts, productShortName, std::move (factoryPresets), *rules, this),
      abCompare (apvts, *rules, this),
      monoToStereo (options.monoToStereo),
      productName (productShortName)
{
    bypassParam = dynamic_cast<juce::AudioParameterBool*> (apvts.getParameter ("bypass"));
    jassert (bypassParam != nullptr);
    addListener (this);
    startTimer (latencyPollMs);
}

TarrowProcessor::~TarrowProcessor()
{
    // Both callbacks are cut off before the members they use are destroyed.
    stopTimer();
    removeListener (this);
}

juce::AudioProcessorValueTreeState::ParameterLayout
    TarrowProcessor::withBypass (juce::AudioProcessorValueTreeState::ParameterLayout layout)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return layout;
}

// The sidechain bus starts disabled, so the host has to switch it on before findSidechain()
// returns anything.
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
    // While this is set, setDspLatency() jumps the dry delay and tells the host directly, and the
    // timer stays out of the way.
    preparing = true;
    const auto channels = getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 0;
    const auto maxBlock = juce::jmax (0, maximumBlockSize);

    // Hosts reset a playing plug-in by deactivating and activating it with the same settings:
    // that is a reset, spliced onto the last output and faded in, not a fresh start.
    const PreparedShape shape { newSampleRate, maxBlock, channels };
    // Worked out before lastBlockTime is cleared further down; zero there means no block has been
    // played yet.
    const auto resetWhilePlaying = shape == preparedShape && lastBlockTime != 0 && millisecondClock() - lastBlockTime < restartSpliceMs;
    preparedShape = shape;

    dryBuffer.setSize (channels, maxBlock, false, false, true);
    productDry.setSize (channels, maxBlock, false, false, true);
    if (monoToStereo)
        sidechainCopy.setSize (2, maxBlock, false, false, true);

    // The delay line gets at least one channel, even without an output bus. setSize() also empties
    // it.
    dryDelay.setSize (juce::jmax (1, channels), dryDelayLength);

    tenMs = juce::jmax (1, juce::roundToInt (0.01 * newSampleRate));
    // Ramp lengths are in samples: at 48 kHz, 1440 for the wet gain and 960 for the delta gain.
    // Both start at their targets, so playback does not open with a ramp.
    wetGain.reset (static_cast<int> (std::floor (0.03 * newSampleRate)));
    wetGain.setCurrentAndTargetValue (isBypassOn() ? 0.0f : 1.0f);
    deltaGain.reset (static_cast<int> (std::floor (0.02 * newSampleRate)));
    deltaGain.setCurrentAndTargetValue (deltaOn ? 1.0f : 0.0f);

    match.prepare (newSampleRate);

    sampleRate = newSampleRate;
    declickPending = false;
    // 7 ms, or 336 samples at 48 kHz. A position equal to the length means that fade is finished,
    // so neither is running yet.
    declickLength = declickPos = fadeInPos = juce::jmax (1, static_cast<int> (std::lround (0.007 * newSampleRate)));
    fadeInHold = 0;
    expectedPosition = -1;

    // A restart during playback keeps the last output samples and their time, because the splice
    // in the first block needs both.
    if (! resetWhilePlaying)
    {
        lastOut[0] = lastOut[1] = 0.0f;
        lastBlockTime = 0;
    }

    prepareDsp (newSampleRate, maximumBlockSize);

    preparing = false;
    prepared = true;
    resetDsp();

    snapDsp = true;
    // The splice goes through the same flag as reset(), so the first processBlock() carries it
    // out.
    resetRequested = resetWhilePlaying;
    muteRemaining = 0;
    latencyWatch = false;
    fadeRemaining = 0;
    snapWetGain = true;
    // Done last, since a latency set by prepareDsp() or resetDsp() may have left a different delay
    // or a running fade behind.
    dryDelay.setDelayNow (clampedDryDelay (latencySamples));
}

// Stops the timer from reporting latency. The last output and its time stay, so that
// prepareToPlay() can recognise a quick restart.
void TarrowProcessor::releaseResources()
{
    prepared = false;
}

// Leaves just a request; the state itself is changed by the next processBlock(), not by the
// calling thread.
void TarrowProcessor::reset()
{
    resetRequested = true;
}

int TarrowProcessor::clampedDryDelay (int samples) const noexcept
{
    return juce::jlimit (0, juce::jmin (maxDryDelay, dryDelayLength - 1), samples);
}

// Shared by reset requests and pauses. It empties the dry line, resets the product and cancels any
// mute, fade or restart fade-in. Callers that want a fade-in or a wet ramp must set it up
// afterwards, because this puts fadeInPos at its end and sets snapWetGain.
void TarrowProcessor::restartState() noexcept
{
    dryDelay.clear();
    dryDelay.setDelayNow (clampedDryDelay (latencySamples));
    resetDsp();
    snapDsp = true;
    muteRemaining = 0;
    latencyWatch = false;
    fadeRemaining = 0;
    snapWetGain = true;
    fadeInHold = 0;
    fadeInPos = declickLength;
}

// The order matters throughout: restarts are settled before any audio is touched, and the dry copy
// is taken before the product overwrites the buffer. The splice comes after everything that shapes
// the output, and rememberBlockEnd() after the splice, so the remembered sample is the one really
// sent out.
void TarrowProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    takeResetRequest();
    const auto position = hostPosition();
    detectPause (position);

    // Output channels without a matching input may hold leftovers from the host.
    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    auto main = getBusBuffer (buffer, false, 0);
    juce::AudioBuffer<float> sidechainView;
    auto* sidechain = findSidechain (buffer, sidechainView);
    spreadMonoInput (main, sidechain, sidechainView);

    // A block longer than announced: grow (the only allocation after prepare).
    if (numSamples > dryBuffer.getNumSamples())
    {
        dryBuffer.setSize (dryBuffer.getNumChannels(), numSamples, false, false, true);
        productDry.setSize (productDry.getNumChannels(), numSamples, false, false, true);
    }

    // Runs before the dry delay and the product, so a NaN in the input cannot lodge in either
    // one's state.
    sanitise (main);
    if (sidechain != nullptr)
        sanitise (*sidechain);

    const auto channels = juce::jmin (dryBuffer.getNumChannels(), main.getNumChannels());
    delayDry (main, channels);
    updateWetGainTarget();

    // The wet path keeps running until the ramp down to bypass has finished; after that the
    // bypassed path takes over.
    if (wetGain.isSmoothing() || wetGain.getTargetValue() != 0.0f)
        processWet (main, sidechain, channels, numSamples, snapDsp);
    else
        processBypassed (main, sidechain, channels, numSamples);

    subtractDelta (main, channels);
    fadeInAfterRestart (main, channels, numSamples);
    spliceRestart (main, juce::jmin (channels, 2), numSamples);
    rememberBlockEnd (main, juce::jmin (channels, 2));

    // Where the transport should stand at the next block if nothing is skipped; -1 when the host
    // gave no position.
    expectedPosition = position >= 0 ? position + numSamples : -1;
    outputMeter.addBlock (main);
}

void TarrowProcessor::takeResetRequest() noexcept
{
    // Read and cleared in one atomic step, so a request arriving during this block is kept for the
    // next.
    if (! resetRequested.exchange (false))
        return;

    // Start clean, and splice onto the last output if audio was just running.
    restartState();
    declickPending = lastBlockTime != 0 && millisecondClock() - lastBlockTime < restartSpliceMs;

    if (declickPending && latencySamples > 0)
    {
        // With latency, the output is held at zero for that long and then faded in. At 48 kHz with
        // a latency of 480, that is 480 silent samples and a rise over 336, on top of which the
        // splice lets the old output die away.
        fadeInHold = clampedDryDelay (latencySamples);
        fadeInPos = 0;
    }
}

// Returns -1 when there is no play head, position or sample time; callers treat a negative value
// as unknown.
juce::int64 TarrowProcessor::hostPosition() const
{
    if (auto* head = getPlayHead())
        if (auto info = head->getPosition())
            if (auto samples = info->getTimeInSamples())
                return *samples;

    return -1;
}

// The returned pointer refers to the caller's view, which has to outlive its use. No samples are
// copied. Null means no enabled sidechain.
juce::AudioBuffer<float>* TarrowProcessor::findSidechain (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& view)
{
    if (getBusCount (true) < 2)
        return nullptr;

    auto* bus = getBus (true, 1);
    if (bus == nullptr || ! bus->isEnabled() || bus->getNumberOfChannels() == 0)
        return nullptr;

    view = getBusBuffer (buffer, true, 1);
    return &view;
}

// Acts when one input channel feeds two output channels, copying the left into the right. The
// sidechain pointer is redirected to the saved copy, so later steps read the host's original
// sidechain samples.
void TarrowProcessor::spreadMonoInput (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*& sidechain, juce::AudioBuffer<float>& sidechainView)
{
    if (getBusCount (true) == 0 || getChannelCountOfBus (true, 0) != 1 || main.getNumChannels() != 2)
        return;

    const auto numSamples = main.getNumSamples();

    // The sidechain's host channels overlap the main view's second one: keep a copy first.
    if (sidechain != nullptr)
    {
        const auto scChannels = sidechain->getNumChannels();
        // Allocates just when the buffer made in prepareToPlay() is too small for this block or
        // channel count.
        if (sidechainCopy.getNumChannels() < juce::jmax (2, scChannels) || sidechainCopy.getNumSamples() < numSamples)
            sidechainCopy.setSize (juce::jmax (2, scChannels), numSamples, false, false, true);

        for (int ch = 0; ch < scChannels; ++ch)
            sidechainCopy.copyFrom (ch, 0, *sidechain, ch, 0, numSamples);

        sidechainView = juce::AudioBuffer<float> (sidechainCopy.getArrayOfWritePointers(), scChannels, numSamples);
        sidechain = &sidechainView;
    }

    main.copyFrom (1, 0, main, 0, 0, numSamples);
}

// Fills dryBuffer with the input delayed to line up with the product's output. It has to run
// before updateWetGainTarget(), which clears the snapWetGain flag tested here.
void TarrowProcessor::delayDry (const juce::AudioBuffer<float>& main, int channels) noexcept
{
    // Coming out of a restart while bypassed: the dry path jumps to the expected latency.
    if (snapWetGain && isBypassOn())
        if (const auto expected = expectedLatency(); expected >= 0)
            dryDelay.setDelayNow (juce::jmin (expected, maxDryDelay, dryDelayLength - 1));

    const auto numSamples = main.getNumSamples();
    if (channels <= 2)
    {
        // Whole runs are copied while no fade runs.
        float* dry[2] {};
        const float* in[2] {};
        for (int k = 0; k < channels; ++k)
        {
            dry[k] = dryBuffer.getWritePointer (k);
            in[k] = main.getReadPointer (k);
        }
        dryDelay.pushRun (in, dry, channels, numSamples);
        return;
    }

    // The pointer arrays above hold two channels; wider layouts go sample by sample, with one
    // advance() after all channels are pushed.
    for (int i = 0; i < numSamples; ++i)
    {
        for (int k = 0; k < channels; ++k)
            dryBuffer.setSample (k, i, dryDelay.push (k, main.getSample (k, i)));

        dryDelay.advance();
    }
}

// The first block after a restart takes the target at once; otherwise a bypass change ramps over
// 30 ms.
void TarrowProcessor::updateWetGainTarget() noexcept
{
    const auto target = isBypassOn() ? 0.0f : 1.0f;

    if (snapWetGain)
    {
        snapWetGain = false;
        wetGain.setCurrentAndTargetValue (target);
    }
    else
    {
        wetGain.setTargetValue (target);
    }
}

// Subtracting the aligned dry signal leaves what the effect changed. When fully bypassed, main
// equals dryBuffer, so a full delta gives silence. The switch itself ramps over 20 ms.
void TarrowProcessor::subtractDelta (juce::AudioBuffer<float>& main, int channels) noexcept
{
    deltaGain.setTargetValue (deltaOn ? 1.0f : 0.0f);
    if (! deltaGain.isSmoothing() && deltaGain.getTargetValue() <= 0.0f)
        return;

    for (int i = 0; i < main.getNumSamples(); ++i)
    {
        const auto f = deltaGain.getNextValue();
        for (int k = 0; k < channels; ++k)
            main.getWritePointer (k)[i] -= f * dryBuffer.getReadPointer (k)[i];
    }
}

void TarrowProcessor::rememberBlockEnd (const juce::AudioBuffer<float>& main, int spliceChannels) noexcept
{
    const auto numSamples = main.getNumSamples();
    if (numSamples < 1)
        return;

    for (int c = 0; c < spliceChannels; ++c)
        lastOut[c] = main.getSample (c, numSamples - 1);

    const auto now = millisecondClock();
    // Zero is reserved for "no block yet", so a clock reading of 0 is stored as 1.
    lastBlockTime = now != 0 ? now : 1;
}

// Looks for a long gap between blocks and restarts the state when it finds one. A gap of up to
// pauseMs counts as normal scheduling.
void TarrowProcessor::detectPause (juce::int64 position)
{
    // Offline renders may take any time per block, and a play head that carries on where the
    // last block ended says nothing was missed.
    if (lastBlockTime == 0 || isNonRealtime())
        return;

    if (position >= 0 && position == expectedPosition)
        return;

    const auto elapsedMs = millisecondClock() - lastBlockTime;
    if (elapsedMs <= pauseMs)
        return;

    // A pause: stale state goes; if the transport moved on as far as the clock did, the effect
    // fades back in, otherwise (a jump) it resumes at once.
    const auto e = elapsedMs * 0.001 * sampleRate;
    // At 48 kHz a pause of 1 s gives e = 48000 and a tolerance of 4800 + 7200 samples, so the
    // transport counts as continued if it moved on by 36000 to 60000.
    const auto continued = position >= 0 && expectedPosition >= 0
                           && std::abs (static_cast<double> (position - expectedPosition) - e) <= 0.1 * e + 0.15 * sampleRate;
    restartState();
    // Must follow restartState(), which sets this flag to true. Cleared, it lets
    // updateWetGainTarget() ramp up from the zero set below.
    snapWetGain = ! continued;

    if (continued && ! isBypassOn())
        wetGain.setCurrentAndTargetValue (0.0f);
}

// Works in place and also limits finite samples to one million either way, so huge values cannot
// overflow later sums.
void TarrowProcessor::sanitise (juce::AudioBuffer<float>& audio) noexcept
{
    constexpr auto limit = 1000000.0f;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        auto* data = audio.getWritePointer (ch);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto x = data[i];
            // x - x is 0 only for finite x: NaN and the infinities become 0.
            data[i] = (x - x == 0.0f) ? juce::jlimit (-limit, limit, x) : 0.0f;
        }
    }
}

// Runs the product and mixes its output with the dry signal. Matching comes before the crossfade,
// so its gain touches the wet signal alone, and after the dry blend, so it compares with the dry
// signal actually used.
void TarrowProcessor::processWet (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, int channels, int numSamples, bool snappedAtStart)
{
    // After a restart with the effect ramping in, the output stays dry for the latency.
    const auto holdForLatency = snapDsp && wetGain.isSmoothing();
    if (holdForLatency)
    {
        muteRemaining = latencySamples;
        latencyWatch = true;
        samplesSinceRestart = 0;
        fadeRemaining = 0;
    }

    // processDsp() may change the latency through setDspLatency(), so it is compared before and
    // after the call.
    const auto latencyBefore = latencySamples;
    processDsp (main, sidechain);
    const auto latencyAfter = latencySamples;

    guardLatencyChange (latencyBefore, latencyAfter, holdForLatency);

    // A product's own dry signal, blended in over 256 samples once the mute is over.
    startProduct (snappedAtStart, muteRemaining);
    blendProductDry (channels, numSamples);
    countSinceStart (numSamples);

    match.process (dryBuffer, main, channels, numSamples, matchOn.load (std::memory_order_relaxed));

    crossfadeDryWet (main, channels, numSamples);
    watchLatency (numSamples);
}

// After a latency change the product's output is not yet valid for part of the new latency. This
// covers that stretch with dry signal, by a mute if the wet is silent already or by a short fade
// followed by a mute.
void TarrowProcessor::guardLatencyChange (int latencyBefore, int latencyAfter, bool holdForLatency) noexcept
{
    // The product's latency moved soon after a restart: hide the jump in its output.
    if (latencyAfter == latencyBefore)
        return;

    if (holdForLatency)
    {
        // The restart happened in this very block, so the whole new latency is muted in place of
        // the old one.
        muteRemaining = latencyAfter;
    }
    else if (latencyWatch && latencyAfter > samplesSinceRestart)
    {
        // 1000 samples after a restart, a latency of 1480 leaves 480 samples to cover.
        const auto remaining = latencyAfter - samplesSinceRestart;

        if (fadeRemaining > 0)
        {
            // A running fade is left alone; just the mute after it grows, less the samples the
            // fade itself still covers.
            muteAfterFade = juce::jmax (muteAfterFade, remaining - fadeRemaining);
        }
        else if (wetGain.getCurrentValue() <= 0.0f)
        {
            muteRemaining = juce::jmax (muteRemaining, remaining);
        }
        else
        {
            // At 48 kHz tenMs is 480, so d is 120. With 480 samples to cover, the fade takes 120
            // and the mute 360; with 20 to cover, the fade stays at 32 and no mute follows.
            const auto d = juce::jmax (1, tenMs / 4);
            auto f = juce::jmin (d, 32);
            if (remaining >= f)
                f = juce::jmin (d, remaining);

            fadeRemaining = fadeLength = f;
            fadeStartGain = wetGain.getCurrentValue();
            muteAfterFade = juce::jmax (0, remaining - f);
        }
    }
}

void TarrowProcessor::blendProductDry (int channels, int numSamples)
{
    // When the product supplies no dry signal, the delayed input stays in dryBuffer.
    if (! provideDry (productDry, channels, numSamples))
        return;

    for (int k = 0; k < channels; ++k)
    {
        auto* dry = dryBuffer.getWritePointer (k);
        const auto* own = productDry.getReadPointer (k);

        for (int m = 0; m < numSamples; ++m)
        {
            // samplesSinceStart still counts from the start of this block, so countSinceStart()
            // must run later. With a blend start of 480 and a count of 512, the first sample has v
            // = 32 and a share of 0.125.
            const auto v = m + samplesSinceStart - dryBlendStart;
            const auto g = v <= 0 ? 0.0f : juce::jmin (static_cast<float> (v) / 256.0f, 1.0f);
            dry[m] += (own[m] - dry[m]) * g;
        }
    }
}

// Each sample's wet share comes from the first that applies: a running fade-out, the mute, or the
// wet gain. The wet gain does not advance during the first two, so its ramp is played in full once
// they end.
void TarrowProcessor::crossfadeDryWet (juce::AudioBuffer<float>& main, int channels, int numSamples) noexcept
{
    // Crossfade dry and wet while the wet gain moves, a fade runs or the output is held dry.
    if (! wetGain.isSmoothing() && fadeRemaining == 0)
        return;

    for (int m = 0; m < numSamples; ++m)
    {
        float w;

        if (fadeRemaining >= 1)
        {
            const auto r = fadeRemaining;
            // The first step already moves off the starting gain and the last, with r = 1, reaches
            // exactly zero, so the mute follows without a jump.
            w = fadeStartGain * 0.5f
                * (1.0f + std::cos (juce::MathConstants<float>::pi * static_cast<float> (fadeLength - r + 1) / static_cast<float> (fadeLength)));
            --fadeRemaining;

            if (r == 1)
            {
                // The fade hands over to the mute, and the wet gain is set to climb again from
                // zero unless bypass is on.
                muteRemaining = muteAfterFade;
                wetGain.setCurrentAndTargetValue (0.0f);
                wetGain.setTargetValue (isBypassOn() ? 0.0f : 1.0f);
            }
        }
        else if (muteRemaining >= 1)
        {
            w = 0.0f;
            --muteRemaining;
        }
        else
        {
            w = wetGain.getNextValue();
        }

        for (int k = 0; k < channels; ++k)
        {
            auto* out = main.getWritePointer (k);
            out[m] = (1.0f - w) * dryBuffer.getReadPointer (k)[m] + w * out[m];
        }
    }
}

void TarrowProcessor::watchLatency (int numSamples) noexcept
{
    // Latency changes are watched for a while after a restart.
    if (latencyWatch)
    {
        // Capped at the watch length, so the count cannot overflow. The watch outlasts that length
        // while a fade is still running.
        samplesSinceRestart = juce::jmin (samplesSinceRestart + numSamples, latencyWatchLength);
        if (samplesSinceRestart >= latencyWatchLength && fadeRemaining == 0)
            latencyWatch = false;
    }
}

// On the first run after a restart, the sample count starts over and the dry blend is set to begin
// when the mute ends. Callers run it after processDsp(), so snapDsp stays set for that whole call.
void TarrowProcessor::startProduct (bool snapped, int mute) noexcept
{
    if (snapped)
    {
        samplesSinceStart = 0;
        dryBlendStart = mute;
    }
    snapDsp = false;
}

void TarrowProcessor::countSinceStart (int numSamples) noexcept
{
    // Added in 64 bits and capped, so a long session cannot wrap the count.
    samplesSinceStart = static_cast<int> (juce::jmin<juce::int64> (static_cast<juce::int64> (samplesSinceStart) + numSamples, counterLimit));
}

void TarrowProcessor::processBypassed (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, int channels, int numSamples)
{
    // The product keeps running on the input, unheard, so that switching the effect on finds
    // its detectors settled instead of starting from rest under full makeup.
    const auto snapped = snapDsp;
    // Set around this one call, marking that its output is thrown away.
    dspUnheard = true;
    processDsp (main, sidechain);
    dspUnheard = false;
    startProduct (snapped, 0);
    countSinceStart (numSamples);

    // Keep the dry path in time with the latency the host compensates for.
    if (auto expected = expectedLatency(); expected >= 0)
    {
        expected = juce::jmin (expected, maxDryDelay);
        // A queued delay counts as the current one, so the same change is not requested again in
        // every block of a fade.
        const auto current = dryDelay.getPendingDelay() >= 0 ? dryDelay.getPendingDelay() : dryDelay.getDelay();

        // Heard from the next block on, because dryBuffer has already been filled for this one.
        if (expected != current)
            dryDelay.setDelay (expected, tenMs);
    }

    // Replaces the product's output with the delayed input.
    for (int k = 0; k < channels; ++k)
        main.copyFrom (k, 0, dryBuffer, k, 0, numSamples);

    idleMeters (main);

    // Bypassed output is all dry, so no fade or latency watch has anything left to hide.
    latencyWatch = false;
    fadeRemaining = 0;
}

// Silences the output while fadeInHold counts down, then raises it along a half cosine. Both
// counters are members, so the fade carries on across blocks; it is idle once fadeInPos reaches
// declickLength.
void TarrowProcessor::fadeInAfterRestart (juce::AudioBuffer<float>& main, int channels, int numSamples) noexcept
{
    for (int m = 0; m < numSamples && fadeInPos < declickLength; ++m)
    {
        float g = 0.0f;

        if (fadeInHold > 0)
            --fadeInHold;
        else
            g = 0.5f * (1.0f - std::cos (juce::MathConstants<float>::pi * static_cast<float> (fadeInPos++) / static_cast<float> (declickLength)));

        for (int k = 0; k < channels; ++k)
            main.getWritePointer (k)[m] *= g;
    }
}

// Adds a decaying offset so the new audio starts exactly where the old stopped. If the last output
// was 0.5 and the first new sample is 0.1, the offset is 0.4: the first sample becomes 0.5 and the
// addition shrinks towards zero over 7 ms.
void TarrowProcessor::spliceRestart (juce::AudioBuffer<float>& main, int channels, int numSamples) noexcept
{
    if (declickPending && numSamples >= 1)
    {
        for (int c = 0; c < channels; ++c)
            declickOffset[c] = lastOut[c] - main.getSample (c, 0);

        declickPos = 0;
        declickPending = false;
    }

    if (declickPos >= declickLength)
        return;

    // A block shorter than the splice handles its part, and declickPos carries the rest over.
    const auto count = juce::jmin (numSamples, declickLength - declickPos);

    for (int c = 0; c < channels; ++c)
    {
        auto* out = main.getWritePointer (c);

        for (int m = 0; m < count; ++m)
        {
            const auto d = static_cast<float> (declickPos + m);
            out[m] += 0.5f * (1.0f + std::cos (juce::MathConstants<float>::pi * d / static_cast<float> (declickLength))) * declickOffset[c];
        }
    }

    declickPos += count;
}

// The tail equals the reported latency: 480 samples at 48 kHz give 0.01 s. A rate of zero, before
// the host has set one, gives no tail.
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

//==============================================================================
bool TarrowProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainIn = layouts.getMainInputChannelSet();
    const auto mainOut = layouts.getMainOutputChannelSet();

    // The main output must be mono or stereo, and the input must match it unless the product
    // allows mono into stereo.
    if (mainOut != juce::AudioChannelSet::mono() && mainOut != juce::AudioChannelSet::stereo())
        return false;

    const auto monoIntoStereo = monoToStereo && mainIn == juce::AudioChannelSet::mono()
                                && mainOut == juce::AudioChannelSet::stereo();

    if (mainIn != mainOut && ! monoIntoStereo)
        return false;

    if (layouts.inputBuses.size() < 2)
        return true;

    // A sidechain is optional and may differ from the main bus in width.
    const auto sidechain = layouts.getChannelSet (true, 1);
    return sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono()
           || sidechain == juce::AudioChannelSet::stereo();
}

//==============================================================================
void TarrowProcessor::setDspLatency (int samples)
{
    // An unchanged latency leaves the dry delay alone, so a product may report in every block
    // without restarting fades.
    if (samples != latencySamples)
    {
        latencySamples = samples;
        const auto c = juce::jlimit (0, maxDryDelay, samples);

        // Crossfade the dry path while it can be heard (or soon will be); otherwise jump.
        const auto dryAudible = wetGain.isSmoothing() || wetGain.getTargetValue() < 1.0f || muteRemaining > 0
                                || fadeRemaining > 0 || deltaGain.isSmoothing() || deltaGain.getTargetValue() > 0.0f
                                || deltaOn.load (std::memory_order_relaxed)
                                || (latencyWatch && samplesSinceRestart < samples);

        // deltaOn is tested besides deltaGain because subtractDelta() updates that gain's target
        // later in the block, after the product has run.
        if (! preparing && dryAudible)
            dryDelay.setDelay (c, tenMs);
        else
            dryDelay.setDelayNow (juce::jmin (c, dryDelayLength - 1));
    }

    // The atomic copy is what the reporting code reads, as latencySamples itself belongs to the
    // processing code.
    publishedLatency.store (samples, std::memory_order_relaxed);

    // prepareToPlay runs on the host's thread and the host reads the latency right after it;
    // otherwise this is the audio thread, and the timer tells the host.
    if (preparing)
        setLatencySamples (samples);
}

void TarrowProcessor::timerCallback()
{
    reportLatencyToHost();
}

void TarrowProcessor::reportLatencyToHost()
{
    // Before preparation there is nothing to report, and during it setDspLatency() tells the host
    // itself.
    if (! prepared || preparing)
        return;

    // What the settings will give; the product's actual latency when it has no estimate
    // (a transient on the way to the expected value is never reported).
    auto target = expectedLatency();
    if (target < 0)
        target = publishedLatency.load (std::memory_order_relaxed);

    if (target != getLatencySamples())
        setLatencySamples (target);
}

// The first call remembers the match setting, then turns on matching and bypass together; the
// second restores that setting and lifts the bypass. Returns whether the mode is now on.
bool TarrowProcessor::toggleEqualLoudnessBypass()
{
    if (! equalLoudnessBypass)
    {
        savedMatch = matchOn;
        equalLoudnessBypass = true;
        matchOn = true;
        setBypassWithGesture (true);
    }
    else
    {
        equalLoudnessBypass = false;
        matchOn = savedMatch;
        setBypassWithGesture (false);
    }

    return equalLoudnessBypass;
}

// A direct choice of matching ends the combined mode, so the saved setting is no longer restored
// and the next toggle saves afresh. The bypass parameter is left as it is.
void TarrowProcessor::setMatchOn (bool on)
{
    matchOn.exchange (on);
    equalLoudnessBypass = false;
}

// The gesture brackets let a host record the change as one touch of the control.
void TarrowProcessor::setBypassWithGesture (bool on)
{
    bypassParam->beginChangeGesture();
    bypassParam->setValueNotifyingHost (on ? 1.0f : 0.0f);
    bypassParam->endChangeGesture();
}

// Defaults for products without these features: returning false here makes blendProductDry() keep
// the delayed input.
bool TarrowProcessor::provideDry (juce::AudioBuffer<float>&, int, int) { return false; }

void TarrowProcessor::idleMeters (juce::AudioBuffer<float>&) {}

void TarrowProcessor::migrateState (juce::ValueTree&, int) {}

// Parameter changes can arrive on the audio thread, for instance from automation, and those are
// ignored here. Changes made on the message thread refresh the reported latency without waiting
// for the timer, then go to the history.
void TarrowProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    reportLatencyToHost();

    recordParameterChange (index, value);
}
} // namespace tarrow
