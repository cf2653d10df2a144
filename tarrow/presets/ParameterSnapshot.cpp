/*
 * Copies a processor's parameters into a value tree in real units and puts such a tree back. On
 * the way back, a child is matched by id, its number is checked, clamped and normalised, then set
 * through a host gesture if it differs from the current value. The bypass parameter is left out in
 * both directions, and the product rules get the last step of each.
 */
#include "tarrow/presets/ParameterSnapshot.h"

#include "tarrow/params/TextFormats.h"

#include <cmath>

namespace tarrow::snapshot
{
namespace
{
    const juce::Identifier snapshotType { "SNAPSHOT" }, paramType { "PARAM" }, idProp { "id" }, valueProp { "value" };

    bool isBypass (const juce::RangedAudioParameter& param) { return param.paramID == "bypass"; }

    // Optional sign, digits with at most one point, optional exponent: nothing else counts.
    bool looksNumeric (const juce::String& text)
    {
        auto p = text.getCharPointer();

        if (*p == '+' || *p == '-')
            ++p;

        int digits = 0;

        while (juce::CharacterFunctions::isDigit (*p))
            ++p, ++digits;

        if (*p == '.')
        {
            ++p;

            while (juce::CharacterFunctions::isDigit (*p))
                ++p, ++digits;
        }

        // Accepts "5." and ".5", but not a lone point or sign.
        if (digits == 0)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            ++p;

            if (*p == '+' || *p == '-')
                ++p;

            if (! juce::CharacterFunctions::isDigit (*p))
                return false;

            while (juce::CharacterFunctions::isDigit (*p))
                ++p;
        }

        // Anything left over fails the text, because readNumber alone would take "12abc" as 12.
        return p.isEmpty();
    }
} // namespace

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == id)
            return ranged;

    return nullptr;
}

bool readFiniteNumber (const juce::var& value, double& result)
{
    if (value.isString())
    {
        const auto text = value.toString().trim();

        if (! looksNumeric (text))
            return false;

        result = params::readNumber (text);
    }
    else if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        result = static_cast<double> (value);
    }
    else
    {
        return false;
    }

    // "1e999" has a numeric shape but reads as infinity and fails here, so result is meaningful
    // only when this returns true.
    return std::isfinite (result);
}

float normalisedFor (const juce::RangedAudioParameter& param, double realValue)
{
    const auto& range = param.getNormalisableRange();
    // Clamping in double comes first, because a value such as 1e300 does not fit in the float
    // passed on.
    const auto clamped = juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), realValue);
    return juce::jlimit (0.0f, 1.0f, param.convertTo0to1 (static_cast<float> (clamped)));
}

float realValueOf (const juce::RangedAudioParameter& param)
{
    return param.convertFrom0to1 (param.getValue());
}

bool setWithGesture (juce::RangedAudioParameter& param, float normalised)
{
    // The finite test is needed because a NaN compares false with the tolerance and would go
    // through. Skipping unchanged values spares the host empty gestures.
    if (! std::isfinite (normalised) || std::abs (normalised - param.getValue()) < unchangedTolerance)
        return false;

    param.beginChangeGesture();
    param.setValueNotifyingHost (normalised);
    param.endChangeGesture();
    return true;
}

juce::ValueTree capture (juce::AudioProcessor& processor, const ProductRules& rules)
{
    juce::ValueTree tree (snapshotType);

    for (auto* p : processor.getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (param == nullptr || isBypass (*param))
            continue;

        tree.appendChild (juce::ValueTree (paramType, { { idProp, param->paramID }, { valueProp, static_cast<double> (realValueOf (*param)) } }),
                          nullptr);
    }

    rules.normaliseForSaving (tree, processor);
    return tree;
}

void apply (juce::AudioProcessor& processor, const juce::ValueTree& tree, const ProductRules& rules)
{
    for (const auto& child : tree)
    {
        auto* param = findParameter (processor, child.getProperty (idProp).toString());
        double value = 0.0;

        // A void or malformed value skips just that child, and this loop leaves parameters the
        // tree does not name as they are.
        if (param == nullptr || isBypass (*param) || ! readFiniteNumber (child.getProperty (valueProp), value))
            continue;

        setWithGesture (*param, normalisedFor (*param, value));
    }

    // Runs once all values are in, and also when the tree held nothing to apply.
    rules.adjustAfterApplying (processor);
}

void resetToDefaults (juce::AudioProcessor& processor)
{
    // The default is held normalised. Its round trip through the real value snaps it to a legal
    // step of the range before it is compared and set.
    for (auto* p : processor.getParameters())
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p); param != nullptr && ! isBypass (*param))
            setWithGesture (*param, param->convertTo0to1 (param->convertFrom0to1 (param->getDefaultValue())));
}
} // namespace tarrow::snapshot
