/*
 * Builds JUCE float parameters by pairing a value range with the functions that turn its values
 * into text and back. The public makers differ only in that pairing and hand the rest to one
 * private helper. Decibel and percent kinds map linearly, while time, ratio and frequency use a
 * logarithmic range, so equal knob travel multiplies the value by an equal factor.
 */
#include "tarrow/params/ParamMakers.h"

#include "tarrow/params/TextFormats.h"

#include <cmath>

namespace tarrow::params
{
namespace
{
    using Formatter = juce::String (*) (float);
    using Parser = float (*) (const juce::String&);

    std::unique_ptr<juce::AudioParameterFloat> make (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue, Formatter format, Parser parse)
    {
        // The formatter and parser are plain function pointers copied into the lambdas, so nothing
        // dangles once this call returns. JUCE's maximum text length is ignored, so the text can
        // be longer than a host asked for.
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, parameterVersion }, name, std::move (range), defaultValue, juce::AudioParameterFloatAttributes().withStringFromValueFunction ([format] (float v, int)
                                                                                                                                                                  { return format (v); })
                                                                                                   .withValueFromStringFunction ([parse] (const juce::String& t)
                                                                                                                                 { return parse (t); }));
    }
} // namespace

juce::NormalisableRange<float> logRange (float lo, float hi)
{
    // Position to value: with 20 to 20000, position 0.5 gives 20 * 1000^0.5, about 632.
    return { lo, hi, [] (float start, float end, float x)
             { return start * std::pow (end / start, x); },
             [] (float start, float end, float v)
             {
                 // Inverse of the mapping above. Clamping first keeps zero or negative input away
                 // from the logarithm. The two ends must differ, since log (end / start) is the
                 // divisor.
                 return std::log (juce::jlimit (start, end, v) / start) / std::log (end / start);
             },
             [] (float start, float end, float v)
             { return juce::jlimit (start, end, v); } };
}

std::unique_ptr<juce::AudioParameterFloat> decibels (const juce::String& id, const juce::String& name, float lo, float hi, float defaultValue, float interval)
{
    return make (id, name, { lo, hi, interval }, defaultValue, formatSignedDecibels, parseDecibels);
}

std::unique_ptr<juce::AudioParameterFloat> decibelAmount (const juce::String& id, const juce::String& name, float lo, float hi, float defaultValue)
{
    return make (id, name, { lo, hi, 0.0f }, defaultValue, formatDecibelAmount, parseDecibels);
}

std::unique_ptr<juce::AudioParameterFloat> percent (const juce::String& id, const juce::String& name, float lo, float hi, float defaultValue)
{
    return make (id, name, { lo, hi, 0.0f }, defaultValue, formatPercent, parsePercent);
}

std::unique_ptr<juce::AudioParameterFloat> timeMs (const juce::String& id, const juce::String& name, float lo, float hi, float defaultValue)
{
    return make (id, name, logRange (lo, hi), defaultValue, formatTime, parseTime);
}

std::unique_ptr<juce::AudioParameterFloat> ratio (const juce::String& id, const juce::String& name, float lo, float hi, float defaultValue)
{
    // A typed "inf" parses to 1000000, which the range's clamp turns into hi.
    return make (id, name, logRange (lo, hi), defaultValue, formatRatio, parseRatio);
}

std::unique_ptr<juce::AudioParameterFloat> frequency (const juce::String& id, const juce::String& name, float lo, float hi, float defaultValue)
{
    return make (id, name, logRange (lo, hi), defaultValue, formatFrequency, parseFrequency);
}
} // namespace tarrow::params
