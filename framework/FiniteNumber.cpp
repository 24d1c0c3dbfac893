#include "framework/FiniteNumber.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace corvane
{
std::optional<double> readFiniteNumber(const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return {};

    char* end = nullptr;
    errno = 0;
    const auto number = std::strtod(utf8.c_str(), &end);
    if (end != utf8.c_str() + utf8.size() || errno != 0 || !std::isfinite(number))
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
