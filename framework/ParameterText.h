#pragma once

#include "framework/CorvaneProcessor.h"

namespace corvane
{
/** Parameter values as people type them: a number in the parameter's own units, its
    unit optionally following ("120", "120Hz", "120 Hz"), or one of its value texts in any
    letter case ("48dB", "mid", "On"). */
struct ParameterText final
{
    struct Result
    {
        bool ok = false;
        float value = 0.0f; // in the parameter's own units
        juce::String error; // why the text was refused
    };

    [[nodiscard]] static Result parse(const CorvaneProcessor& processor, const juce::String& id,
                                      const juce::String& text);

    /** One line about the parameter: ID, name, range or choices, default. */
    [[nodiscard]] static juce::String describe(const CorvaneProcessor& processor, const juce::String& id);
};
} // namespace corvane
