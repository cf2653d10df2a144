#include "tarrow/presets/SafeText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
juce::String text (const std::string& bytes) { return tarrow::textFromBytes (bytes.data(), bytes.size()); }

// What JUCE's string and XML code are handed: well-formed UTF-8 only, every odd byte replaced.
TEST (SafeText, OnlyWellFormedUtf8Passes)
{
    const juce::String bad = juce::CharPointer_UTF8 ("\xef\xbf\xbd");

    struct Case
    {
        std::string bytes;
        juce::String expected;
    };

    const Case cases[] = {
        { "plain", "plain" },
        { "", "" },
        { "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\x9a", juce::CharPointer_UTF8 ("caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\x9a") },
        { "rat\xc4", "rat" + bad }, // cut off at the end: JUCE would read the byte after the input
        { "a\xf0\x9f\x8e", "a" + bad + bad + bad },
        { "\x80x", bad + "x" }, // a continuation byte alone
        { "\xc0\xaf", bad + bad }, // overlong
        { "\xed\xa0\x80", bad + bad + bad }, // a surrogate
        { "\xf4\x90\x80\x80", bad + bad + bad + bad }, // past U+10FFFF
        { "\xef\xbb\xbfmarked", "marked" },
        { std::string ("\xff\xfe"
                       "a\0b\0",
                       6),
          "ab" }, // UTF-16, little-endian
    };

    for (const auto& c : cases)
        EXPECT_EQ (text (c.bytes), c.expected) << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());

    // UTF-16 with a lone surrogate: whatever JUCE makes of it comes out well-formed.
    const auto odd = text (std::string ("\xfe\xff\0a\xd8\0", 6));
    EXPECT_TRUE (odd.startsWith ("a"));
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (odd.toRawUTF8(), (int) odd.getNumBytesAsUTF8()));
}

// On a document type's entities and on an instruction inside an element JUCE's parser runs for
// ever (fuzzers' finds): no file or chunk of ours has either, so such text is refused.
TEST (SafeText, DocumentTypesAreRefused)
{
    EXPECT_NE (tarrow::parseUntrustedXml ("<?xml version=\"1.0\"?><SNAPSHOT a=\"1\"/>"), nullptr);
    EXPECT_EQ (tarrow::parseUntrustedXml ("<<<"), nullptr);

    EXPECT_NE (tarrow::parseUntrustedXml ("  <?xml version=\"1.0\"?>\r\n<s><!-- a note --></s>"), nullptr);

    for (const auto* text : { "<s><?x?>text</s>", "<s/><?x?>", "x<?xml version=\"1.0\"?><s/>", "<?xml version=\"1.0\"<s/>", "<!DOCTYPE s [<!ENTITY a \"<s>&a;</s>\">]><s>&a;</s>", "<?xml version=\"1.0\"?>\n<!doctype s [<!ENTITY b \"&b;&b;\">]><s>&b;</s>" })
        EXPECT_EQ (tarrow::parseUntrustedXml (text), nullptr) << text;
}
} // namespace
