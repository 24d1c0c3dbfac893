/*
 * Builds one high-pass cascade per slope up front. Update then selects and retunes only one, so
 * unselected cascades keep old cutoffs until update selects them, since selecting a cascade also
 * retunes it.
 */
#include "plugin/LowCut.h"

void LowCut::prepare(double sampleRate, double frequency, int slopeIndex)
{
    cutoff = frequency;
    active = juce::jlimit(0, numSlopes - 1, slopeIndex);

    for (int i = 0; i < numSlopes; ++i)
    {
        auto& filter = filters[(size_t) i];
        filter.setup(highPass, false, sampleRate, frequency, 0.707, 0.0);
        // Index i gets i + 1 sections: slope 0 runs one section, slope 3 runs four.
        filter.rebuild(i + 1, true);
    }
}

void LowCut::update(int slopeIndex, double frequency) noexcept
{
    slopeIndex = juce::jlimit(0, numSlopes - 1, slopeIndex);
    const auto newSlope = slopeIndex != active;
    if (!newSlope && frequency == cutoff)
        return;

    active = slopeIndex;
    cutoff = frequency;
    current().frequency = frequency;
    current().updateFrequency();
    if (newSlope)
        current().reset();
}
