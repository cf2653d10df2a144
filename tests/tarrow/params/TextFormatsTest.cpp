/*
 * Pins down how parameter values are written as text and how typed text is read back. Two tables
 * drive the formatters and parsers through function pointers, one test per row, so a new case
 * needs only a new row. Further tests join the two directions and compare the number reader with
 * JUCE's own, apart from exponents too large for an int.
 */
#include "tarrow/params/TextFormats.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarrow::params;

namespace
{
const juce::String infinity = juce::CharPointer_UTF8 ("\xe2\x88\x9e");

// One row of the format table: a value in the unit its formatter takes, such as milliseconds or
// hertz, and the exact text it must give.
struct FormatCase
{
    juce::String (*format) (float);
    float value;
    const char* expected;
};

// CTest names each case after what this prints, so keep it short and unique.
void PrintTo (const FormatCase& c, std::ostream* os)
{
    *os << c.value << " shows " << c.expected;
}

class FormatTest : public testing::TestWithParam<FormatCase>
{
};

TEST_P (FormatTest, PrintsTheValueWithItsUnit)
{
    const auto& c = GetParam();
    // The expected text is UTF-8, as the infinity sign needs three bytes, so it is wrapped
    // explicitly; a juce::String made straight from a char pointer expects ASCII.
    EXPECT_EQ (c.format (c.value), juce::String (juce::CharPointer_UTF8 (c.expected))) << "value " << c.value;
}

INSTANTIATE_TEST_SUITE_P (
    Table,
    FormatTest,
    testing::Values (
        FormatCase { formatSignedDecibels, -18.0f, "-18.0 dB" },
        FormatCase { formatSignedDecibels, 3.5f, "+3.5 dB" },
        FormatCase { formatSignedDecibels, 0.0f, "0.0 dB" },
        FormatCase { formatSignedDecibels, -0.04f, "0.0 dB" },
        FormatCase { formatSignedDecibels, 0.04f, "0.0 dB" },
        FormatCase { formatSignedDecibels, 0.06f, "+0.1 dB" },
        FormatCase { formatSignedDecibels, -60.0f, "-60.0 dB" },
        FormatCase { formatSignedDecibels, 24.0f, "+24.0 dB" },
        FormatCase { formatDecibelAmount, 6.0f, "6.0 dB" },
        FormatCase { formatDecibelAmount, 60.0f, "60.0 dB" },
        FormatCase { formatDecibelAmount, 0.02f, "0.0 dB" },
        FormatCase { formatPercent, 100.0f, "100%" },
        FormatCase { formatPercent, 0.0f, "0%" },
        FormatCase { formatPercent, 49.6f, "50%" },
        FormatCase { formatPercent, 2.5f, "2%" }, // halves to even
        FormatCase { formatTime, 2500.0f, "2.50 s" },
        FormatCase { formatTime, 1000.0f, "1.00 s" },
        FormatCase { formatTime, 999.9f, "1000 ms" },
        FormatCase { formatTime, 999.98f, "1000 ms" },
        FormatCase { formatTime, 999.99994f, "1.00 s" }, // 1000 ms back from a host's normalised float
        FormatCase { formatTime, 99.99999f, "100 ms" },
        FormatCase { formatTime, 9.999999f, "10.0 ms" },
        FormatCase { formatTime, 120.0f, "120 ms" },
        FormatCase { formatTime, 99.96f, "100.0 ms" },
        FormatCase { formatTime, 10.0f, "10.0 ms" },
        FormatCase { formatTime, 9.99f, "9.99 ms" },
        FormatCase { formatTime, 5.0f, "5.00 ms" },
        FormatCase { formatTime, 0.01f, "0.01 ms" },
        FormatCase { formatTime, 0.0f, "0.00 ms" },
        FormatCase { formatRatio, 4.0f, "4 : 1" },
        FormatCase { formatRatio, 1.5f, "1.5 : 1" },
        FormatCase { formatRatio, 2.96f, "3 : 1" },
        FormatCase { formatRatio, 2.9f, "2.9 : 1" },
        FormatCase { formatRatio, 10.4f, "10 : 1" },
        FormatCase { formatRatio, 41.0f, "41 : 1" },
        FormatCase { formatRatio, 99.4f, "99 : 1" },
        FormatCase { formatRatio, 99.5f, "\xe2\x88\x9e : 1" },
        FormatCase { formatRatio, 100.0f, "\xe2\x88\x9e : 1" },
        FormatCase { formatRatio, 1.0f, "1 : 1" },
        FormatCase { formatFrequency, 20.0f, "20.0 Hz" },
        FormatCase { formatFrequency, 99.99f, "100.0 Hz" },
        FormatCase { formatFrequency, 99.99999f, "100 Hz" },
        FormatCase { formatFrequency, 120.0f, "120 Hz" },
        FormatCase { formatFrequency, 500.0f, "500 Hz" },
        FormatCase { formatFrequency, 5.0f, "5.00 Hz" },
        FormatCase { formatFrequency, 1200.0f, "1.20 kHz" },
        FormatCase { formatFrequency, 12000.0f, "12.0 kHz" }));

// One row of the parse table; the expected value is what the parser returns before a parameter's
// range clamps it.
struct ParseCase
{
    float (*parse) (const juce::String&);
    const char* text;
    float expected;
};

// The quotes keep leading and trailing spaces, and an empty text, visible in the case name.
void PrintTo (const ParseCase& c, std::ostream* os)
{
    *os << "'" << c.text << "' reads " << c.expected;
}

class ParseTest : public testing::TestWithParam<ParseCase>
{
};

TEST_P (ParseTest, ReadsTheTypedValue)
{
    const auto& c = GetParam();
    EXPECT_FLOAT_EQ (c.parse (juce::String (juce::CharPointer_UTF8 (c.text))), c.expected) << "text " << c.text;
}

// Parsers accept stray spaces, a decimal comma, a missing unit and either case of the unit, and
// return 0 when no number is found. The unit scales the result: "1.5s" gives 1500 ms, while "2 ms"
// must not be taken for seconds. An infinite ratio becomes 1000000, a finite number that a
// parameter's range can clamp to its top. For decibels "-inf" is not a number and gives 0.
INSTANTIATE_TEST_SUITE_P (
    Table,
    ParseTest,
    testing::Values (
        ParseCase { parseDecibels, "-18 dB", -18.0f },
        ParseCase { parseDecibels, "  +3,5dB ", 3.5f },
        ParseCase { parseDecibels, "-inf dB", 0.0f },
        ParseCase { parseDecibels, "abc", 0.0f },
        ParseCase { parseDecibels, "", 0.0f },
        ParseCase { parseDecibels, "1e1", 10.0f },
        ParseCase { parsePercent, "50%", 50.0f },
        ParseCase { parseTime, "2 s", 2000.0f },
        ParseCase { parseTime, "1.5s", 1500.0f },
        ParseCase { parseTime, "1.5 S", 1500.0f },
        ParseCase { parseTime, "2 ms", 2.0f },
        ParseCase { parseTime, "20", 20.0f },
        ParseCase { parseTime, "250", 250.0f },
        ParseCase { parseTime, " 0,5 ms ", 0.5f },
        ParseCase { parseFrequency, "1k", 1000.0f },
        ParseCase { parseFrequency, "1.2 kHz", 1200.0f },
        ParseCase { parseFrequency, "120 Hz", 120.0f },
        ParseCase { parseRatio, "3:1", 3.0f },
        ParseCase { parseRatio, "4 : 1", 4.0f },
        ParseCase { parseRatio, "inf", 1000000.0f },
        ParseCase { parseRatio, "Infinity", 1000000.0f },
        ParseCase { parseRatio, "\xe2\x88\x9e : 1", 1000000.0f },
        ParseCase { parseRatio, "2.5", 2.5f }));

TEST (TextRoundTrip, EveryPrintedTimeParsesBackToWhatItShows)
{
    // One percent covers what the printed decimals drop. The values span both units and each
    // number of decimals: 12.5 prints as 12.5 ms, 2500 as 2.50 s.
    for (auto ms : { 0.01f, 0.5f, 5.0f, 12.5f, 120.0f, 1000.0f, 2500.0f })
        EXPECT_NEAR (parseTime (formatTime (ms)), ms, ms * 0.01f) << ms;

    for (auto hz : { 20.0f, 99.0f, 120.0f, 500.0f, 1500.0f, 12000.0f })
        EXPECT_NEAR (parseFrequency (formatFrequency (hz)), hz, hz * 0.01f) << hz;
}
} // namespace

// An exponent with ten digits does not fit an int, so the reader has to settle on zero or infinity
// by the exponent's sign instead of computing with a wrapped number.
TEST (TextFormats, ReadsNumbersLikeJuceWithoutItsOverflow)
{
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {
        { "0.5", 0.5 },
        { "  -18", -18.0 },
        { "+3", 3.0 },
        { "1e-05", 1.0e-5 },
        { "2.5dB", 2.5 },
        { "abc", 0.0 },
        { "", 0.0 },
        { "1e-9999999999", 0.0 },
        { "-1e-9999999999", 0.0 },
        { "1e9999999999", std::numeric_limits<double>::infinity() },
        { "-1e+9999999999", -std::numeric_limits<double>::infinity() },
    };

    for (const auto& c : cases)
    {
        // The comparison is exact, which also works for infinities. Negative zero equals zero, so
        // the sign of an underflowed result is not checked.
        EXPECT_EQ (readNumber (c.text), c.expected) << c.text;

        // JUCE's reader agrees wherever its exponent fits an int.
        if (! juce::String (c.text).contains ("99999"))
        {
            // The filter leaves out the four rows with huge exponents; the others, including text
            // without a number, must match JUCE bit for bit in value.
            EXPECT_EQ (readNumber (c.text), juce::String (c.text).getDoubleValue()) << c.text;
        }
    }

    // The infinity survives the narrowing to float and the unit behind the number.
    EXPECT_EQ (parseNumber ("1e9999999999 dB"), std::numeric_limits<float>::infinity());
}
