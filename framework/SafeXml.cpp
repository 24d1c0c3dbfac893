#include "framework/SafeXml.h"

#include <cstring>

namespace corvane
{
namespace
{
    // An element naming an attribute twice is not well-formed XML. JUCE reads the first
    // of the two but writes back only the last, so a state or preset read and saved again
    // would change a parameter.
    bool namesAnAttributeTwice(const juce::XmlElement& element)
    {
        juce::StringArray names;
        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto& name = element.getAttributeName(i);
            if (names.contains(name))
                return true;
            names.add(name);
        }

        for (const auto* child : element.getChildIterator())
            if (namesAnAttributeTwice(*child))
                return true;
        return false;
    }

    // JUCE's reader loops for ever on a processing instruction ("<?...?>") followed by text
    // inside an element. Only the declaration before the document element is one the
    // plug-in or JUCE writes.
    bool hasInstructionInsideTheDocument(const juce::String& text)
    {
        for (auto start = text.indexOfChar('<'); start >= 0; start = text.indexOfChar(start + 1, '<'))
        {
            const auto next = text[start + 1];
            if (next != '?' && next != '!')
                return text.indexOf(start, "<?") >= 0;
        }
        return false;
    }
} // namespace

std::unique_ptr<juce::XmlElement> SafeXml::parse(const juce::String& text, juce::String* error)
{
    if (hasInstructionInsideTheDocument(text))
    {
        if (error != nullptr)
            *error = "a processing instruction inside the document";
        return {};
    }

    static_assert(JUCE_STRING_UTF_TYPE == 8, "the padding is written into the string's UTF-8 buffer");
    constexpr size_t padding = 16;

    // A buffer of this string's own, zeroed past the end; the string stays the same text.
    auto padded = text;
    const auto length = padded.getNumBytesAsUTF8();
    padded.preallocateBytes(length + padding);
    std::memset(const_cast<char*>(padded.toRawUTF8()) + length, 0, padding + 1);

    juce::XmlDocument document(padded);
    auto xml = document.getDocumentElement();
    auto complaint = document.getLastParseError();
    if (xml != nullptr && namesAnAttributeTwice(*xml))
    {
        xml.reset();
        complaint = "an attribute named twice";
    }

    if (error != nullptr)
        *error = complaint;
    return xml;
}

std::unique_ptr<juce::XmlElement> SafeXml::parse(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return {};
    return parse(juce::String::createStringFromData(bytes.getData(), (int) bytes.getSize()));
}
} // namespace corvane
