#pragma once

#include <juce_core/juce_core.h>

namespace tarrow
{
/** Text from bytes that came from outside (a file, a host's chunk), safe to hand to JUCE's
    string and XML code: UTF-16 with its byte-order mark is converted, a UTF-8 byte-order mark is
    dropped, and every byte that does not begin a whole, well-formed UTF-8 sequence becomes
    U+FFFD. JUCE 7.0.5 decodes a sequence cut off at the end of its input from the bytes after
    it, and its XML parser steps over the text's end on such a sequence.

    Thread safety: pure; callable from any thread.
*/
juce::String textFromBytes (const void* data, size_t size);

/** The same for bytes meant as UTF-8 only (no byte-order marks looked for). */
juce::String textFromUtf8Bytes (const void* data, size_t size);

/** Parses text that came from outside; null when it is not XML, holds a document type
    declaration or a processing instruction other than the declaration at its start. None of
    this system's files or chunks has either, and on them JUCE 7.0.5's parser runs for ever: it
    expands declared entities without a bound, and loops on an instruction inside an element
    that text follows. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, bool onlyRootElement = false);
} // namespace tarrow
