#include "framework/StateBlock.h"

#include "framework/SafeXml.h"

namespace corvane
{
void StateBlock::write(const juce::XmlElement& xml, juce::MemoryBlock& dest)
{
    dest.reset();

    {
        juce::MemoryOutputStream out(dest, false);
        out.writeInt((int) magic);
        out.writeInt(0);
        xml.writeTo(out);
        out.writeByte(0);
    }

    const auto length = juce::ByteOrder::swapIfBigEndian((juce::uint32) dest.getSize() - 9);
    dest.copyFrom(&length, 4, sizeof(length));
}

std::unique_ptr<juce::XmlElement> StateBlock::read(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != magic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));

    if (storedLength <= 0)
        return {};

    const auto* text = static_cast<const char*>(data) + 8;
    const auto length = juce::jmin(sizeInBytes - 8, storedLength);

    // JUCE's XML reader walks past the end of a string holding a broken UTF-8 sequence; the
    // plug-in never writes one, so such a block is refused.
    if (!juce::CharPointer_UTF8::isValidString(text, length))
        return {};

    return SafeXml::parse(juce::String::fromUTF8(text, length));
}
} // namespace corvane
