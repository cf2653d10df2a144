/*
 * Turns parameter values into display text and typed text back into values. Formatters pick the
 * unit and decimals by size, testing the largest threshold first. Parsers pass their text through
 * parseNumber, which filters characters, to readNumber, which reads it without regard to locale.
 * The factor for seconds or kilohertz is applied after the number is read.
 */
#include "tarrow/params/TextFormats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tarrow::params
{
namespace
{
    juce::String decibelNumber (float value, bool withPlus)
    {
        // Values that would round to zero become exactly 0, so -0.04 prints as "0.0 dB" without a
        // minus and 0.04 gets no plus.
        if (std::abs (value) < 0.05f)
            value = 0.0f;

        auto text = std::abs (value) >= 100.0f ? juce::String (value) : juce::String (value, 1);

        if (withPlus && value > 0.0f)
            text = "+" + text;

        return text + " dB";
    }

    juce::String integerText (float value)
    {
        return juce::String (juce::roundToInt (value));
    }

    // A host hands a typed value back through a float between 0 and 1, which brings 1000 ms back
    // as 999.99994 ms: up to about one part in a million short on the logarithmic and skewed ranges.
    // Unit switches therefore count a value within ten parts in a million below them as reached.
    constexpr float unitSwitchTolerance = 1.0e-5f;

    bool reaches (float value, float unitSwitch)
    {
        return value >= unitSwitch * (1.0f - unitSwitchTolerance);
    }
} // namespace

juce::String formatSignedDecibels (float value) { return decibelNumber (value, true); }

juce::String formatDecibelAmount (float value) { return decibelNumber (value, false); }

juce::String formatPercent (float value) { return integerText (value) + "%"; }

juce::String formatTime (float ms)
{
    // 999.99994 passes the 999.99 limit and prints as "1.00 s". The tests must run from large to
    // small, since 2000 also reaches 100.
    if (reaches (ms, 1000.0f))
        return juce::String (ms / 1000.0f, 2) + " s";
    if (reaches (ms, 100.0f))
        return integerText (ms) + " ms";
    if (reaches (ms, 10.0f))
        return juce::String (ms, 1) + " ms";
    return juce::String (ms, 2) + " ms";
}

juce::String formatRatio (float ratio)
{
    // From 99.5 up, rounding would give 100 or more, which is shown as infinity instead.
    if (ratio >= 99.5f)
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e : 1"));

    // 3.96 prints as "4 : 1", 4.3 as "4.3 : 1" and 12.4 as "12 : 1".
    if (std::abs (ratio - std::round (ratio)) <= 0.05f || ratio >= 10.0f)
        return integerText (ratio) + " : 1";

    return juce::String (ratio, 1) + " : 1";
}

juce::String formatFrequency (float hz)
{
    if (reaches (hz, 10000.0f))
        return juce::String (hz / 1000.0f, 1) + " kHz";
    if (reaches (hz, 1000.0f))
        return juce::String (hz / 1000.0f, 2) + " kHz";
    if (reaches (hz, 100.0f))
        return integerText (hz) + " Hz";
    if (reaches (hz, 10.0f))
        return juce::String (hz, 1) + " Hz";
    return juce::String (hz, 2) + " Hz";
}

double readNumber (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const auto* first = utf8.data();
    const auto* last = first + utf8.size();

    // The number's own parser takes a '-' but no '+'.
    if (first != last && *first == '+')
        ++first;

    auto value = 0.0;
    const auto [end, error] = std::from_chars (first, last, value);

    if (error == std::errc::invalid_argument)
        return 0.0;

    if (error == std::errc::result_out_of_range)
    {
        // from_chars leaves value unchanged here, so the exponent's sign tells overflow from
        // underflow: "-1e400" gives minus infinity, "1e-400" gives 0.
        const auto exponent = std::find_if (first, end, [] (char c)
                                            { return c == 'e' || c == 'E'; });
        const bool tiny = exponent != end && exponent + 1 != end && exponent[1] == '-';
        const auto magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return *first == '-' ? -magnitude : magnitude;
    }

    return value;
}

float parseNumber (const juce::String& text)
{
    // "1,5 dB" is reduced to "1,5" and read as 1.5. Filtering joins digits that stood apart, so a
    // caller must cut off a second number first.
    return static_cast<float> (readNumber (text.retainCharacters ("0123456789.,-+eE").replaceCharacter (',', '.')));
}

float parseDecibels (const juce::String& text) { return parseNumber (text.trim()); }

float parsePercent (const juce::String& text) { return parseDecibels (text); }

float parseTime (const juce::String& text)
{
    const auto lower = text.toLowerCase().trim();
    auto value = parseNumber (lower);

    // "ms" also ends in "s", hence the second test: "1.5 s" gives 1500, while "250 ms" and a bare
    // "250" give 250.
    if (lower.endsWith ("s") && ! lower.endsWith ("ms"))
        value *= 1000.0f;

    return value;
}

float parseFrequency (const juce::String& text)
{
    const auto lower = text.toLowerCase().trim();
    auto value = parseNumber (lower);

    if (lower.containsChar ('k'))
        value *= 1000.0f;

    return value;
}

float parseRatio (const juce::String& text)
{
    const auto lower = text.trim().toLowerCase();

    // Without this case, formatRatio's own infinity text would read back as 0.
    if (lower.contains ("inf") || lower.contains (juce::CharPointer_UTF8 ("\xe2\x88\x9e")))
        return 1000000.0f;

    // Without the cut, "4 : 1" would be filtered to "41".
    return parseDecibels (lower.upToFirstOccurrenceOf (":", false, false));
}
} // namespace tarrow::params
