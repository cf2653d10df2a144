/*
 * Checks what a host sees of the processor: bus layouts, names, parameters, programs and tail
 * length. TestProduct's first option adds a sidechain input and its second lets mono widen to
 * stereo. The layout test puts one table of layouts to two products that differ only in the second
 * option, and the other tests read back the answers of products they build themselves, so no state
 * passes between tests.
 */
#include "support/TestProduct.h"

#include <gtest/gtest.h>

namespace
{
using juce::AudioChannelSet;
using testing_support::TestProduct;

// A null sidechain gives a layout with one input bus, while a disabled set gives a second bus
// without channels. The table expects both forms to be accepted for stereo.
juce::AudioProcessor::BusesLayout makeLayout (const AudioChannelSet& in, const AudioChannelSet& out, const AudioChannelSet* sidechain)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    if (sidechain != nullptr)
        layout.inputBuses.add (*sidechain);
    layout.outputBuses.add (out);
    return layout;
}

TEST (TarrowProcessor, AnswersLayoutQueriesByTheBusRules)
{
    // The table points at these sets, so they have to outlive it.
    const auto mono = AudioChannelSet::mono(), stereo = AudioChannelSet::stereo(), none = AudioChannelSet::disabled(),
               quad = AudioChannelSet::quadraphonic(), surround = AudioChannelSet::create5point1();

    struct Case
    {
        AudioChannelSet in, out;
        const AudioChannelSet* sidechain;
        bool plain, monoToStereo;
    };

    // The two expected answers differ in one row, mono to stereo with a disabled sidechain. With a
    // quadraphonic sidechain the same pair is refused by both products.
    const Case cases[] = {
        { stereo, stereo, &none, true, true },
        { stereo, stereo, nullptr, true, true },
        { mono, mono, &none, true, true },
        { stereo, stereo, &mono, true, true },
        { stereo, stereo, &stereo, true, true },
        { mono, mono, &stereo, true, true },
        { stereo, stereo, &quad, false, false },
        { stereo, mono, &none, false, false },
        { mono, stereo, &none, false, true },
        { mono, stereo, &quad, false, false },
        { surround, surround, &none, false, false },
        { stereo, surround, &none, false, false },
        { none, stereo, &none, false, false },
    };

    TestProduct plain ({ true, false });
    TestProduct widening ({ true, true });

    for (const auto& c : cases)
    {
        const auto layout = makeLayout (c.in, c.out, c.sidechain);
        EXPECT_EQ (plain.isBusesLayoutSupported (layout), c.plain)
            << c.in.getDescription() << " -> " << c.out.getDescription();
        EXPECT_EQ (widening.isBusesLayoutSupported (layout), c.monoToStereo)
            << c.in.getDescription() << " -> " << c.out.getDescription() << " (mono to stereo)";
    }
}

TEST (TarrowProcessor, BusesFollowTheOptions)
{
    TestProduct withSidechain ({ true, false });
    // Ends the test if the sidechain is missing, because getBus (true, 1) would then be null and
    // is used below.
    ASSERT_EQ (withSidechain.getBusCount (true), 2);
    EXPECT_EQ (withSidechain.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (withSidechain.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_FALSE (withSidechain.getBus (true, 1)->isEnabled());
    EXPECT_EQ (withSidechain.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (withSidechain.getMainBusNumInputChannels(), 2);

    TestProduct without ({ false, false });
    EXPECT_EQ (without.getBusCount (true), 1);
}

TEST (TarrowProcessor, AppendsBypassLastAndReportsItToTheHost)
{
    TestProduct product ({ true, false });
    const auto& params = product.getParameters();
    ASSERT_EQ (params.size(), 2);
    EXPECT_EQ (params.getLast(), product.getBypassParameter());
    EXPECT_EQ (product.bypassParam->getParameterID(), "bypass");
    EXPECT_EQ (product.bypassParam->getName (100), "Bypass");
    EXPECT_FALSE (product.bypassParam->get());
    EXPECT_EQ (product.apvts.state.getType().toString(), "TARROW_STATE");
}

TEST (TarrowProcessor, ProgramsAndIdentity)
{
    TestProduct product ({ true, false });
    EXPECT_EQ (product.getName(), "Corvel Compressor");
    EXPECT_EQ (product.getNumPrograms(), 1);
    EXPECT_EQ (product.getCurrentProgram(), 0);
    // Index 3 lies past the single program, and neither call may change the index or the name.
    product.setCurrentProgram (3);
    product.changeProgramName (0, "Other");
    EXPECT_EQ (product.getCurrentProgram(), 0);
    EXPECT_EQ (product.getProgramName (0), "Default");
    EXPECT_FALSE (product.acceptsMidi());
    EXPECT_FALSE (product.producesMidi());
    EXPECT_TRUE (product.hasEditor());
    EXPECT_EQ (product.getProductShortName(), "Test");
}

TEST (TarrowProcessor, TailIsTheLatencyInSeconds)
{
    TestProduct product ({ true, false }, 441);
    // Before prepare there is no sample rate to divide by, so the tail has to read 0. Afterwards
    // it is 441 / 44100 = 0.01 s.
    EXPECT_DOUBLE_EQ (product.getTailLengthSeconds(), 0.0);

    product.prepare (44100.0, 512);
    EXPECT_EQ (product.getLatencySamples(), 441);
    EXPECT_DOUBLE_EQ (product.getTailLengthSeconds(), 0.01);
}
} // namespace
