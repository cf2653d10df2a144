/*
 * Repairs outside bytes into well-formed UTF-8 before JUCE decodes them, and screens XML text
 * before JUCE parses it. textFromBytes picks the encoding from the byte-order mark and ends in
 * textFromUtf8Bytes on every path, which copies the sequences sequenceLength accepts and replaces
 * other bytes one at a time. parseUntrustedXml repairs nothing itself, so its text has to come
 * through these functions first.
 */
#include "tarrow/presets/SafeText.h"

#include <vector>

namespace tarrow
{
namespace
{
    /** The length of the well-formed sequence at p (n bytes left), or 0. */
    size_t sequenceLength (const juce::uint8* p, size_t n) noexcept
    {
        // Needs n of at least 1; the calling loop's i < size ensures it.
        const auto b = p[0];

        if (b < 0x80)
            return 1;

        // 0xc0 and 0xc1 could only begin overlong forms and bytes above 0xf4 would pass U+10FFFF,
        // so they get 0, as does a stray continuation byte.
        const size_t length = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3
                                                       : b >= 0xf0 && b <= 0xf4   ? 4
                                                                                  : 0;

        if (length == 0 || length > n)
            return 0;

        for (size_t i = 1; i < length; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return 0;

        // Overlong forms, surrogates and values past U+10FFFF.
        const auto second = p[1];

        // For example, ed a0 80 would decode to the surrogate U+D800; it fails here because a0 is
        // above 9f.
        if ((b == 0xe0 && second < 0xa0) || (b == 0xed && second > 0x9f) || (b == 0xf0 && second < 0x90) || (b == 0xf4 && second > 0x8f))
            return 0;

        return length;
    }
} // namespace

juce::String textFromUtf8Bytes (const void* data, size_t size)
{
    static constexpr juce::uint8 replacement[] = { 0xef, 0xbf, 0xbd };
    const auto* bytes = static_cast<const juce::uint8*> (data);
    std::vector<juce::uint8> clean;
    clean.reserve (size);

    for (size_t i = 0; i < size;)
    {
        if (const auto length = sequenceLength (bytes + i, size - i); length > 0)
        {
            clean.insert (clean.end(), bytes + i, bytes + i + length);
            i += length;
        }
        else
        {
            clean.insert (clean.end(), std::begin (replacement), std::end (replacement));
            // Skipping a single byte keeps a good character that follows a broken one: e2 82 41
            // becomes two replacements and then "A".
            ++i;
        }
    }

    return clean.empty() ? juce::String() : juce::String::fromUTF8 (reinterpret_cast<const char*> (clean.data()), static_cast<int> (clean.size()));
}

juce::String textFromBytes (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
    {
        // JUCE converts UTF-16 whole units only; what it makes of odd surrogates is checked again.
        const auto converted = juce::String::createStringFromData (data, static_cast<int> (size));
        return textFromUtf8Bytes (converted.toRawUTF8(), converted.getNumBytesAsUTF8());
    }

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
        return textFromUtf8Bytes (bytes + 3, size - 3);

    return textFromUtf8Bytes (bytes, size);
}

namespace
{
    // The declaration at the start is the only processing instruction these files have.
    bool hasNoOtherInstruction (const juce::String& text)
    {
        const auto first = text.indexOf ("<?");

        if (first < 0)
            return true;

        // A plain text scan: an instruction left unclosed, or a second "<?" even inside a comment,
        // gets the whole text refused.
        const auto end = text.indexOf (first, "?>");
        return end >= 0 && text.substring (0, first).trim().isEmpty() && text.indexOf (end + 2, "<?") < 0;
    }
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, bool onlyRootElement)
{
    if (text.containsIgnoreCase ("<!DOCTYPE") || ! hasNoOtherInstruction (text))
        return {};

    return juce::XmlDocument (text).getDocumentElement (onlyRootElement);
}
} // namespace tarrow
