/*
 * Holds the axis ranges and the inset plot rectangle, and maps frequencies and decibels onto that
 * rectangle; subclasses do the drawing.
 */
#include "uilib/LogGraphBase.h"

#include <cmath>

namespace orvo
{
LogGraphBase::LogGraphBase() = default;
LogGraphBase::~LogGraphBase() = default;

void LogGraphBase::paint(juce::Graphics&) {}

void LogGraphBase::resized()
{
    plotArea = {20, 20, juce::jmax(0, getWidth() - 40), juce::jmax(0, getHeight() - 40)};
}

void LogGraphBase::setDecibelRange(int newMinDecibels, int newMaxDecibels) noexcept
{
    jassert(newMinDecibels < newMaxDecibels);
    minDecibels = newMinDecibels;
    maxDecibels = newMaxDecibels;
}

void LogGraphBase::setFrequencyRange(int newMinFrequency, int newMaxFrequency) noexcept
{
    jassert(0 < newMinFrequency && newMinFrequency < newMaxFrequency);
    minFrequency = newMinFrequency;
    maxFrequency = newMaxFrequency;
}

double LogGraphBase::frequencyToX(double frequency) const noexcept
{
    // With the default 17 to 22050 Hz over a plot 1000 wide at x 20, 1000 Hz gives 20 + 1000 *
    // log10(58.8) / log10(1297), which is about 588.
    return plotArea.getX() + plotArea.getWidth() * std::log10(frequency / minFrequency) /
                                 std::log10((double) maxFrequency / minFrequency);
}

double LogGraphBase::decibelsToPlotY(double decibels) const noexcept
{
    const auto height = (double) plotArea.getHeight();
    // minDecibels maps to the plot's height and maxDecibels to 0: with -18..18 and a height of
    // 360, 0 dB gives 180.
    return (decibels - minDecibels) * (0.0 - height) / (maxDecibels - minDecibels) + height;
}
} // namespace orvo
