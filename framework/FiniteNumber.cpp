#include "framework/FiniteNumber.h"

#include <charconv>
#include <cmath>

namespace corvane
{
std::optional<double> readFiniteNumber(const juce::String& text)
{
    // from_chars reads the same text in every locale: hosts often set one whose decimal
    // mark is a comma, while states and presets always carry a point.
    const auto utf8 = text.trim().toStdString();
    const auto* first = utf8.data();
    const auto* const last = first + utf8.size();
    // A plus sign, which from_chars does not take, before the number itself only.
    if (last - first > 1 && *first == '+' && first[1] != '-' && first[1] != '+')
        ++first;

    double number = 0.0;
    const auto [end, error] = std::from_chars(first, last, number);
    if (first == last || error != std::errc() || end != last || !std::isfinite(number))
        return {};
    return number;
}

std::optional<double> readFiniteNumber(const juce::var& value)
{
    if (value.isString())
        return readFiniteNumber(value.toString());

    if (value.isInt() || value.isInt64() || value.isBool() || value.isDouble())
        if (const auto number = (double) value; std::isfinite(number))
            return number;

    return {};
}
} // namespace corvane
