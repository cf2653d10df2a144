#include "tarrow/params/TextFormats.h"
#include "vise/ViseProcessor.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarrow::params;

namespace
{
struct Typed
{
    const char* text;
    const char* shown;
};

// One row per parameter of the real layout. Float parameters name their own format and parser:
// a shown text, typed back in, must show what the exact typed value shows, whatever the float
// round trip through the normalised value does to it.
struct ParamCase
{
    const char* id;
    juce::String (*format) (float) = nullptr;
    float (*parse) (const juce::String&) = nullptr;
    std::vector<Typed> typed;
};

void PrintTo (const ParamCase& c, std::ostream* os) { *os << c.id; }

class ParameterTextRoundTrip : public testing::TestWithParam<ParamCase>
{
protected:
    juce::AudioProcessorParameter& param()
    {
        auto* p = processor.apvts.getParameter (GetParam().id);
        if (p == nullptr)
            throw std::runtime_error ("no such parameter");
        return *p;
    }

    // What a host shows after the user types this text into its parameter field.
    juce::String shownAfterTyping (const juce::String& text)
    {
        return param().getText (param().getValueForText (text), textLength);
    }

    // The text of the typed value itself, without the trip through the normalised value.
    juce::String textOfTypedValue (const juce::String& text)
    {
        const auto& c = GetParam();
        if (c.format == nullptr)
            return text;

        auto* ranged = processor.apvts.getParameter (c.id);
        return c.format (ranged->getNormalisableRange().snapToLegalValue (c.parse (text)));
    }

    static constexpr int textLength = 1024;
    vise::ViseProcessor processor;
};

TEST_P (ParameterTextRoundTrip, ShownTextTypedBackShowsTheSameText)
{
    constexpr int steps = 2000;
    int sameText = 0;

    for (int i = 0; i <= steps; ++i)
    {
        const auto shown = param().getText ((float) i / (float) steps, textLength);
        const auto expected = textOfTypedValue (shown);
        EXPECT_EQ (shownAfterTyping (shown), expected) << "position " << i << " of " << steps;
        sameText += expected == shown ? 1 : 0;
    }

    // Only a value just under a unit switch (999.9 ms shows 1000 ms) may read back as its
    // neighbour's text; the sweep must not be made of such points.
    EXPECT_GE (sameText, steps - 10);
}

TEST_P (ParameterTextRoundTrip, TypedTextShowsItsValue)
{
    for (const auto& t : GetParam().typed)
    {
        const auto shown = shownAfterTyping (juce::CharPointer_UTF8 (t.text));
        EXPECT_EQ (shown, juce::String (juce::CharPointer_UTF8 (t.shown))) << "typed " << t.text;
        EXPECT_EQ (shownAfterTyping (shown), shown) << "typed " << t.text;
    }
}

INSTANTIATE_TEST_SUITE_P (
    VisePlugin,
    ParameterTextRoundTrip,
    testing::Values (
        ParamCase { "threshold", formatSignedDecibels, parseDecibels, { { "-18", "-18.0 dB" }, { "-0.04", "0.0 dB" }, { "0 dB", "0.0 dB" }, { "-60", "-60.0 dB" } } },
        ParamCase { "ratio", formatRatio, parseRatio, { { "1", "1 : 1" }, { "2.96", "3 : 1" }, { "10:1", "10 : 1" }, { "99", "99 : 1" }, { "inf", "\xe2\x88\x9e : 1" }, { "100", "\xe2\x88\x9e : 1" } } },
        ParamCase { "knee", formatDecibelAmount, parseDecibels, { { "0", "0.0 dB" }, { "24 dB", "24.0 dB" } } },
        ParamCase { "attack", formatTime, parseTime, { { "0.01", "0.01 ms" }, { "10 ms", "10.0 ms" }, { "100", "100 ms" }, { "250 ms", "250 ms" } } },
        ParamCase { "release", formatTime, parseTime, { { "1 s", "1.00 s" }, { "1000 ms", "1.00 s" }, { "1000", "1.00 s" }, { "100 ms", "100 ms" }, { "10 ms", "10.0 ms" }, { "5", "5.00 ms" }, { "2.5 s", "2.50 s" }, { "2 s", "2.00 s" } } },
        ParamCase { "autoRelease", nullptr, nullptr, { { "On", "On" }, { "Off", "Off" } } },
        ParamCase { "lookahead", formatTime, parseTime, { { "0", "0.00 ms" }, { "5", "5.00 ms" }, { "10 ms", "10.0 ms" }, { "20", "20.0 ms" } } },
        ParamCase { "range", formatDecibelAmount, parseDecibels, { { "60", "60.0 dB" }, { "10", "10.0 dB" } } },
        ParamCase { "scHighPass", formatFrequency, parseFrequency, { { "20", "20.0 Hz" }, { "100 Hz", "100 Hz" }, { "1k", "500 Hz" } } },
        ParamCase { "link", formatPercent, parsePercent, { { "50%", "50%" }, { "100", "100%" } } },
        ParamCase { "style", nullptr, nullptr, { { "Glue", "Glue" }, { "Vintage", "Vintage" } } },
        ParamCase { "makeup", formatSignedDecibels, parseDecibels, { { "0.06", "+0.1 dB" }, { "-12", "-12.0 dB" }, { "24", "+24.0 dB" }, { "10", "+10.0 dB" } } },
        ParamCase { "autoMakeup", nullptr, nullptr, { { "Off", "Off" } } },
        ParamCase { "mix", formatPercent, parsePercent, { { "0", "0%" }, { "10%", "10%" } } },
        ParamCase { "externalSc", nullptr, nullptr, { { "On", "On" } } },
        ParamCase { "color", formatPercent, parsePercent, { { "1%", "1%" }, { "100%", "100%" } } },
        ParamCase { "bypass", nullptr, nullptr, { { "On", "On" } } }),
    [] (const testing::TestParamInfo<ParamCase>& param)
    { return std::string (param.param.id); });
} // namespace
