#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** XML from outside the plug-in (states, preset files, the settings file), read so that
    damaged text cannot make JUCE's reader run past its end.

    JUCE's reader steps over the terminating zero of a text that ends inside a quoted
    value or an entity, or on the lead byte of a UTF-8 sequence, and reads on. Here the
    text is always decoded (UTF-8, else Windows-1252, as JUCE decodes files) and parsed
    from a buffer with zeros after its end, which stop the reader at once. */
struct SafeXml final
{
    /** The document element, or null where JUCE's reader finds none or an element names an
        attribute twice; `error` receives the complaint, also one the reader read past. */
    [[nodiscard]] static std::unique_ptr<juce::XmlElement> parse(const juce::String& text,
                                                                 juce::String* error = nullptr);
    /** The same for a file's contents; null for a file that cannot be read. */
    [[nodiscard]] static std::unique_ptr<juce::XmlElement> parse(const juce::File& file);
};
} // namespace corvane
