#include "plugin/LowCut.h"

void LowCut::prepare(double sampleRate, double frequency, int slopeIndex)
{
    cutoff = frequency;
    active = juce::jlimit(0, numSlopes - 1, slopeIndex);

    for (int i = 0; i < numSlopes; ++i)
    {
        auto& filter = filters[(size_t) i];
        filter.setup(highPass, false, sampleRate, frequency, 0.707, 0.0);
        filter.rebuild(i + 1, true);
    }
}

void LowCut::setFrequency(double frequency) noexcept
{
    cutoff = frequency;
    current().frequency = frequency;
    current().updateFrequency();
}

void LowCut::selectSlope(int slopeIndex) noexcept
{
    slopeIndex = juce::jlimit(0, numSlopes - 1, slopeIndex);
    if (slopeIndex == active)
        return;

    active = slopeIndex;
    current().frequency = cutoff;
    current().updateFrequency();
    current().reset();
}
