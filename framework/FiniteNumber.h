#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace corvane
{
/** The whole text, surrounding white space aside, read as a finite number; nothing for
    an empty text, trailing characters, "nan" or "inf" and numbers out of range. */
[[nodiscard]] std::optional<double> readFiniteNumber(const juce::String& text);

/** The value of a state property as a finite number: texts as above, numbers as they
    are when finite; nothing for anything else. */
[[nodiscard]] std::optional<double> readFiniteNumber(const juce::var& value);
} // namespace corvane
