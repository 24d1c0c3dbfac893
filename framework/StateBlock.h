#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** The block a host stores for a plug-in state: the magic "VC2!", the length of the
    XML text, the text, and a terminating zero byte. */
struct StateBlock final
{
    static constexpr juce::uint32 magic = 0x21324356;

    /** Replaces `dest` with the block for `xml`, written as a multi-line document. */
    static void write(const juce::XmlElement& xml, juce::MemoryBlock& dest);

    /** Parses a block; null when it is too short, has another magic number, an empty
        text, text that is not UTF-8 or not well-formed XML (an element naming an attribute
        twice included). */
    [[nodiscard]] static std::unique_ptr<juce::XmlElement> read(const void* data, int sizeInBytes);
};
} // namespace corvane
