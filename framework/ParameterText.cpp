/*
 * Turns typed text into a parameter value and describes a parameter in one line. Both look the
 * parameter up in the processor, then read its unit and value texts. A parameter with value texts
 * accepts only those texts or their index. Any other accepts a number within its range, optionally
 * followed by its unit.
 */
#include "framework/ParameterText.h"

#include "framework/FiniteNumber.h"

#include <cmath>

namespace corvane
{
namespace
{
    // Whole numbers print with no decimals and others with two, so 120.0 gives "120" and 0.5 gives
    // "0.50".
    juce::String formatValue(float value)
    {
        return juce::String(value, value == std::round(value) ? 0 : 2);
    }
} // namespace

ParameterText::Result ParameterText::parse(const CorvaneProcessor& processor, const juce::String& id,
                                           const juce::String& text)
{
    auto* parameter = processor.parameters.getParameter(id);
    if (parameter == nullptr)
        return {false, 0.0f, "unknown parameter \"" + id + "\""};

    const auto texts = processor.getParameterTexts(id);
    const auto& range = parameter->getNormalisableRange();
    const auto trimmed = text.trim();

    if (!texts.valueTexts.isEmpty())
    {
        // Value texts match in any letter case and yield their position: "MID" against low, mid,
        // high gives 1.
        for (int i = 0; i < texts.valueTexts.size(); ++i)
            if (trimmed.equalsIgnoreCase(texts.valueTexts[i]))
                return {true, (float) i, {}};

        // The index itself, as hosts and states store it.
        if (const auto number = readFiniteNumber(trimmed);
            number && *number == std::round(*number) && *number >= 0 && *number < texts.valueTexts.size())
            return {true, (float) *number, {}};

        return {false, 0.0f,
                "\"" + trimmed + "\" is not a value of " + id + " (" + texts.valueTexts.joinIntoString(", ") + ")"};
    }

    auto digits = trimmed;
    // The unit is stripped only from the end and in any case, so "120 hz" with unit "Hz" leaves
    // "120" once the trailing space is trimmed.
    if (texts.unit.isNotEmpty() && digits.endsWithIgnoreCase(texts.unit))
        digits = digits.dropLastCharacters(texts.unit.length()).trimEnd();

    const auto number = readFiniteNumber(digits);
    if (!number)
        return {false, 0.0f, "\"" + trimmed + "\" is not a number for " + id};

    // Both bounds are inclusive and compared in the parameter's own units, not the normalised 0 to
    // 1 value.
    if (*number < range.start || *number > range.end)
        return {false, 0.0f,
                juce::String(*number) + texts.unit + " is out of range for " + id + " (" + formatValue(range.start) +
                    " to " + formatValue(range.end) + texts.unit + ")"};

    return {true, (float) *number, {}};
}

juce::String ParameterText::describe(const CorvaneProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameters.getParameter(id);
    if (parameter == nullptr)
        return {};

    const auto texts = processor.getParameterTexts(id);
    const auto& range = parameter->getNormalisableRange();
    // The stored default is normalised, so it is mapped into the parameter's units. For value
    // texts, it is then rounded to an index into them.
    const auto defaultValue = range.convertFrom0to1(parameter->getDefaultValue());

    const auto values = texts.valueTexts.isEmpty()
                            ? formatValue(range.start) + " to " + formatValue(range.end) + texts.unit
                            : texts.valueTexts.joinIntoString(", ");
    const auto defaultText = texts.valueTexts.isEmpty() ? formatValue(defaultValue) + texts.unit
                                                        : texts.valueTexts[juce::roundToInt(defaultValue)];

    // The ID is padded to 14 characters and the name, cut to 64, to 18. Longer text is not cut and
    // pushes the later columns along.
    return id.paddedRight(' ', 14) + parameter->getName(64).paddedRight(' ', 18) + values + " (default " + defaultText +
           ")";
}
} // namespace corvane
