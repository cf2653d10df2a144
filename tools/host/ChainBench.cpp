/*
 * Times a row of plug-ins in one process and prints what each costs in nanoseconds per frame. The
 * arguments become options and one loaded Member per spec; rounds then run with a rotated order,
 * and medians close the report. Within a round one shared buffer travels from plug-in to plug-in,
 * so a member's input is the output of the one before it. The timing field is reset for each
 * round, so the figures are copied out before the next one starts.
 */
#include "ChainBench.h"

#include "HostedPlugin.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

namespace host
{
namespace
{
    struct ChainOptions
    {
        double rate = 48000.0;
        int blockSize = 256, rounds = 3, channels = 2;
        double seconds = 4.0;
        juce::String signal = "noise"; // noise, silence (after noise)
        juce::StringArray specs; // LABEL|BUNDLE-OR-URI[|NAME=TEXT]...
    };

    struct Member
    {
        juce::String label;
        std::unique_ptr<HostedPlugin> plugin;
        juce::AudioBuffer<float> buffer; // the chain's channels first, then any further inputs
        // Holds the summed time while a round runs, and nanoseconds per frame once it has ended.
        double nanoseconds = 0.0;
    };

    juce::String parse (const juce::StringArray& args, ChainOptions& o)
    {
        for (int i = 0; i < args.size(); ++i)
        {
            const auto& a = args[i];
            // Advances the loop's own index, so the value is not read again as a spec. An option
            // at the very end gets an empty text, which counts as 0 for the numbers and fails the
            // range check below.
            const auto value = [&]
            { return i + 1 < args.size() ? args[++i] : juce::String(); };
            if (a == "--rate")
                o.rate = value().getDoubleValue();
            else if (a == "--block")
                o.blockSize = value().getIntValue();
            else if (a == "--rounds")
                o.rounds = value().getIntValue();
            else if (a == "--seconds")
                o.seconds = value().getDoubleValue();
            else if (a == "--signal")
                o.signal = value();
            else if (a == "--mono")
                o.channels = 1;
            else if (a.startsWith ("--"))
                return "unknown option " + a;
            else
                o.specs.add (a);
        }
        if (o.specs.isEmpty())
            return "chain wants at least one LABEL|BUNDLE-OR-URI[|NAME=TEXT]...";
        if (o.rate < 8000.0 || o.blockSize < 1 || o.rounds < 1 || o.seconds <= 0.0 || (o.signal != "noise" && o.signal != "silence"))
            return "chain: bad --rate, --block, --rounds, --seconds or --signal";
        return {};
    }

    juce::String load (const juce::String& spec, const ChainOptions& o, Member& m)
    {
        // For example, "A|x.vst3|Mix=50" gives the label A, the plug-in x.vst3 and one parameter
        // setting.
        auto parts = juce::StringArray::fromTokens (spec, "|", "");
        if (parts.size() < 2)
            return "chain wants LABEL|BUNDLE-OR-URI, got " + spec;
        m.label = parts[0];
        juce::String error;
        m.plugin = HostedPlugin::load (parts[1], o.rate, o.blockSize, error);
        if (m.plugin == nullptr)
            return error;
        const auto set = juce::AudioChannelSet::canonicalChannelSet (o.channels);
        // A plug-in with a sidechain it cannot turn off keeps its own layout (its key gets silence).
        if (! m.plugin->setLayout (set, juce::AudioChannelSet::disabled()) && m.plugin->instance().getTotalNumInputChannels() < o.channels)
            return m.label + " refuses " + juce::String (o.channels) + " channels";
        for (int k = 2; k < parts.size(); ++k)
        {
            // Splits at the first "=", so the text after it may contain more of them.
            const auto name = parts[k].upToFirstOccurrenceOf ("=", false, false).trim();
            const auto text = parts[k].fromFirstOccurrenceOf ("=", false, false).trim();
            if (! m.plugin->setParameterText (name, text, error))
                return error;
        }
        m.plugin->instance().prepareToPlay (o.rate, o.blockSize);
        const auto& p = m.plugin->instance();
        // JUCE processes in place, so the buffer needs room for the larger of inputs and outputs.
        // A stereo chain through a plug-in with 4 inputs and 2 outputs gets 4 channels.
        m.buffer.setSize (std::max ({ o.channels, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels() }), o.blockSize);
        // runRound refills only the chain's channels, so this is where further inputs get their
        // silence.
        m.buffer.clear();
        return {};
    }

    // White noise at about -12 dBFS RMS, the same for every plug-in of a round.
    void fill (juce::AudioBuffer<float>& buffer, juce::Random& random, bool silent)
    {
        // Uniform noise within 0.43 has an RMS of 0.43 / sqrt(3), about 0.248 or -12.1 dB.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, silent ? 0.0f : 0.43f * (random.nextFloat() * 2.0f - 1.0f));
    }

    // One round: warm-up on noise, then the measured blocks through every member in `order`.
    void runRound (std::vector<Member>& members, const std::vector<size_t>& order, const ChainOptions& o)
    {
        juce::AudioBuffer<float> buffer (o.channels, o.blockSize);
        juce::MidiBuffer midi;
        // The fixed seed makes each round start with the same noise, so rounds can be compared.
        juce::Random random (7);
        // With the defaults this is 4 * 48000 / 256 = 750 measured blocks, after 187 of warm-up
        // (one second, rounded down). At least one block of each runs, however short the time.
        const auto blocks = std::max (1, (int) (o.seconds * o.rate / o.blockSize));
        const auto warmUp = std::max (1, (int) (1.0 * o.rate / o.blockSize));
        for (auto& m : members)
            m.nanoseconds = 0.0;

        for (int b = 0; b < warmUp + blocks; ++b)
        {
            // The warm-up is noise even for the silence signal, so silence is measured on plug-ins
            // that have just processed sound.
            fill (buffer, random, b >= warmUp && o.signal == "silence");
            for (const auto index : order)
            {
                auto& m = members[index];
                for (int ch = 0; ch < o.channels; ++ch)
                    m.buffer.copyFrom (ch, 0, buffer, ch, 0, o.blockSize);
                // Only processBlock lies between the two clock readings; the copies in and out are
                // not charged to the plug-in.
                const auto start = std::chrono::steady_clock::now();
                m.plugin->instance().processBlock (m.buffer, midi);
                const auto end = std::chrono::steady_clock::now();
                for (int ch = 0; ch < o.channels; ++ch)
                    buffer.copyFrom (ch, 0, m.buffer, ch, 0, o.blockSize);
                if (b >= warmUp)
                    m.nanoseconds += (double) std::chrono::duration_cast<std::chrono::nanoseconds> (end - start).count();
            }
        }
        // 750 blocks of 256 are 192000 frames, so a total of 1920000 ns becomes 10 ns per frame.
        for (auto& m : members)
            m.nanoseconds /= (double) blocks * o.blockSize;
    }
} // namespace

// Returns 2 for bad arguments, 1 when a plug-in does not load or set up, and 0 after a full run.
int runChain (const juce::StringArray& args)
{
    ChainOptions o;
    if (const auto error = parse (args, o); error.isNotEmpty())
        return std::cerr << "corvel-host: " << error << std::endl, 2;

    // parse refuses an empty list, so members[0], the reference for the ratios, exists.
    std::vector<Member> members (static_cast<size_t> (o.specs.size()));
    for (size_t i = 0; i < members.size(); ++i)
        if (const auto error = load (o.specs[(int) i], o, members[i]); error.isNotEmpty())
            return std::cerr << "corvel-host: " << error << std::endl, 1;

    std::cout << "chain: " << o.rate << " Hz, block " << o.blockSize << ", " << o.channels << " channel(s), " << o.signal
              << "; ns per frame (x " << members[0].label << ")" << std::endl;
    std::vector<std::vector<double>> ratios (members.size()), perRound (members.size());
    for (int r = 0; r < o.rounds; ++r)
    {
        std::vector<size_t> order (members.size());
        // With three members the rounds run 0 1 2, then 1 2 0, then 2 0 1, so no member keeps the
        // place after the same neighbour's warm caches or the start of the chain.
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = (i + (size_t) r) % order.size();
        runRound (members, order, o);

        std::cout << "round " << r + 1 << ":";
        for (size_t i = 0; i < members.size(); ++i)
        {
            // The lower bound keeps a first member timed at zero from causing a division by zero.
            const auto ratio = members[i].nanoseconds / std::max (1.0e-9, members[0].nanoseconds);
            ratios[i].push_back (ratio);
            perRound[i].push_back (members[i].nanoseconds);
            std::cout << "  " << members[i].label << " " << juce::String (members[i].nanoseconds, 1) << " (" << juce::String (ratio, 2) << ")";
        }
        std::cout << std::endl;
    }

    // Takes a copy, so sorting leaves the stored rounds alone. For an even count it picks the
    // upper middle: with 4 rounds, the third smallest. At least one round is guaranteed by parse.
    const auto median = [] (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::cout << "median:";
    for (size_t i = 0; i < members.size(); ++i)
        std::cout << "  " << members[i].label << " " << juce::String (median (perRound[i]), 1) << " (" << juce::String (median (ratios[i]), 2) << ")";
    std::cout << std::endl;
    return 0;
}
} // namespace host
