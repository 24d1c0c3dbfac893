/*
 * Paints a spectrum analyser: background, outline, a log-frequency and decibel grid with labels,
 * then, if a feed is attached and the component is enabled, a filled curve. The timer only
 * repaints. Paint takes any ready block from the feed, windows and transforms it in place, maps
 * the magnitudes to 0..1 between the feed's floor and ceiling, smooths them into spectrumLevels
 * and returns the buffer; paintSpectrum then draws those levels.
 */
#include "uilib/SpectrumAnalyser.h"

#include <cmath>

namespace orvo
{
namespace
{
    // Vertical grid lines in 1-to-9 steps per decade; paintGrid skips those above maxFrequency.
    constexpr int gridFrequencies[] = {20,   30,   40,   50,   60,   70,   80,    90,   100,  200,
                                       300,  400,  500,  600,  700,  800,  900,   1000, 2000, 3000,
                                       4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
    constexpr int labelledFrequencies[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};

    bool isLabelled(int frequency) noexcept
    {
        return std::find(std::begin(labelledFrequencies), std::end(labelledFrequencies), frequency) !=
               std::end(labelledFrequencies);
    }

    juce::String frequencyLabel(int frequency)
    {
        // Integer division: 1000 gives "1kHz" and 20000 gives "20kHz"; every labelled frequency
        // from 1000 up is a multiple of 1000, so no digit is lost.
        return frequency < 1000 ? juce::String(frequency) + "Hz" : juce::String(frequency / 1000) + "kHz";
    }

    constexpr juce::uint8 strongAlpha = 0x80;
    constexpr juce::uint8 faintAlpha = 0x33;
} // namespace

SpectrumAnalyser::SpectrumAnalyser(AnalyserFeed* feedToShow) : feed(feedToShow)
{
    setDecibelRange(-18, 18);
    setFrequencyRange(17, 22050);
    startTimerHz(30);
}

SpectrumAnalyser::~SpectrumAnalyser() = default;

void SpectrumAnalyser::timerCallback()
{
    repaint();
}

void SpectrumAnalyser::paintOverlay(juce::Graphics&) {}

void SpectrumAnalyser::paint(juce::Graphics& g)
{
    const auto disabled = !isEnabled();
    const auto shade = [disabled](juce::Colour colour) { return disabled ? colour.darker(0.4f) : colour; };

    g.fillAll(findColour(backgroundColourId));
    g.setColour(shade(findColour(outlineColourId)));
    g.drawRect(plotArea, 1);

    const auto grid = shade(findColour(gridColourId));
    paintGrid(g, grid);

    g.setColour(shade(findColour(textColourId)));
    paintLabels(g);

    if (disabled || feed == nullptr)
    {
        paintOverlay(g);
        return;
    }

    if (feed->isBlockReady())
        takeBlock();

    paintSpectrum(g, grid.withAlpha(strongAlpha));
    paintOverlay(g);
}

void SpectrumAnalyser::paintGrid(juce::Graphics& g, juce::Colour grid) const
{
    for (const auto frequency : gridFrequencies)
    {
        if (frequency > maxFrequency)
            continue;

        g.setColour(grid.withAlpha(isLabelled(frequency) ? strongAlpha : faintAlpha));
        g.fillRect((int) frequencyToX(frequency), plotArea.getY(), 1, plotArea.getHeight());
    }

    for (auto decibels = minDecibels; decibels <= maxDecibels; ++decibels)
    {
        // Only multiples of 3 dB get a line: -18..18 gives 13 lines, with 0 dB drawn stronger.
        if (decibels % 3 != 0)
            continue;

        // The lowest line moves up by one so that it stays inside the plot.
        const auto y = (int) decibelsToPlotY(decibels) + plotArea.getY() - (decibels == minDecibels ? 1 : 0);
        g.setColour(grid.withAlpha(decibels == 0 ? strongAlpha : faintAlpha));
        g.fillRect(plotArea.getX(), y, plotArea.getWidth(), 1);
    }
}

void SpectrumAnalyser::paintLabels(juce::Graphics& g) const
{
    // Labels every 6 dB from minDecibels, so -18, -12, ..., 18 with the default range,
    // right-aligned in the margin left of the plot.
    for (auto decibels = minDecibels; decibels <= maxDecibels; decibels += 6)
    {
        const auto y = (int) decibelsToPlotY(decibels) + plotArea.getY();
        g.drawText(juce::String(decibels), juce::Rectangle<int>(0, y - 10, plotArea.getX() - 2, 20),
                   juce::Justification::right, true);
    }

    for (const auto frequency : labelledFrequencies)
        g.drawText(frequencyLabel(frequency),
                   juce::Rectangle<int>((int) frequencyToX(frequency) - 20, plotArea.getBottom(), 40, 20),
                   juce::Justification::centred, true);
}

void SpectrumAnalyser::takeBlock() noexcept
{
    constexpr auto size = AnalyserFeed::fftSize;
    auto* data = feed->getBlock();

    feed->window.multiplyWithWindowingTable(data, (size_t) size);
    feed->fft.performFrequencyOnlyForwardTransform(data, false);

    // A full-scale sine at a bin centre reads 20 * log10(2048 / 2) before this offset.
    const auto offset = 20.0 * std::log10((double) size);
    const auto floor = (double) feed->floorDecibels;
    const auto ceiling = (double) feed->ceilingDecibels;

    for (size_t i = 0; i < (size_t) size; ++i)
    {
        const auto magnitude = (double) data[i];
        // A zero magnitude, and anything below -100 dB, is floored at -100 before the offset,
        // which keeps log10 away from minus infinity.
        const auto decibels = (magnitude > 0.0 ? juce::jmax(-100.0, 20.0 * std::log10(magnitude)) : -100.0) - offset;
        // Maps decibels to 0..1: for example, a floor of -60 and a ceiling of 0 turn -15 dB into
        // 0.75.
        const auto level = (juce::jlimit(floor, ceiling, decibels) - floor) / (ceiling - floor);

        auto& smoothed = feed->spectrumLevels[i];
        // One-pole smoothing: each block moves the level a third of the way to the new value, so a
        // level of 0 meeting 0.75 reads 0.25, then 0.417.
        smoothed = (float) ((double) smoothed - (double) smoothed / 3.0 + level / 3.0);
    }

    feed->releaseBlock();
}

float SpectrumAnalyser::clampedX(double frequency) const noexcept
{
    const auto left = (double) plotArea.getX();
    // Zero frequency has no place on a log axis and goes to the left edge; NaN and out-of-range x
    // are pinned to the plot.
    const auto x = frequency > 0.0 ? frequencyToX(frequency) : left;
    return std::isnan(x) ? (float) left : (float) juce::jlimit(left, (double) plotArea.getRight(), x);
}

void SpectrumAnalyser::paintSpectrum(juce::Graphics& g, juce::Colour fill)
{
    constexpr auto size = AnalyserFeed::fftSize;

    // Read once: the host may prepare another rate while the editor is open.
    const auto sampleRate = feed->getSampleRate();
    const auto& levels = feed->spectrumLevels;
    const auto bottom = (float) plotArea.getBottom();
    const auto height = (float) plotArea.getHeight();
    const auto levelToY = [bottom, height](float level) { return bottom - level * height; };

    spectrumPath.clear();
    spectrumPath.startNewSubPath((float) plotArea.getX(), levelToY(levels[0]));

    for (int k = 1; k < size; ++k)
    {
        // Bin k's centre frequency: at 48000 Hz with size 2048, bin 100 sits at about 2344 Hz.
        const auto frequency = k * sampleRate / size;

        // Bins crowd together at the top of a log axis; fewer of them draw the same curve.
        if ((frequency >= 2000.0 && frequency < 5000.0 && k % 2 != 0) ||
            (frequency >= 5000.0 && frequency < 10000.0 && k % 5 != 0) || (frequency >= 10000.0 && k % 10 != 0))
            continue;

        // The first bin past maxFrequency is still drawn, clamped to the right edge, so the curve
        // reaches the border.
        spectrumPath.lineTo(clampedX(frequency), levelToY(levels[(size_t) k]));

        if (frequency > maxFrequency)
            break;
    }

    // Closing down to the bottom corners turns the curve into a filled area.
    spectrumPath.lineTo((float) plotArea.getRight(), bottom);
    spectrumPath.lineTo((float) plotArea.getX(), bottom);
    spectrumPath.closeSubPath();

    g.setColour(fill);
    g.fillPath(spectrumPath);
}
} // namespace orvo
