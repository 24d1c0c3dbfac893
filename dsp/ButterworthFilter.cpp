/*
 * Runs a cascade of biquad sections whose Q values come from a table filled once by the
 * constructor, where row n-1 holds the n values for an n-section cascade. setup and the update
 * functions copy design fields into every section and recompute their coefficients. rebuild
 * replaces the sections only when the clamped count changes. processSample passes each section's
 * output to the next, and getMagnitude multiplies the sections' magnitudes under the lock.
 */
#include "dsp/ButterworthFilter.h"

#include <cmath>

ButterworthFilter::ButterworthFilter()
{
    for (int n = 1; n <= maxSections; ++n)
    {
        juce::Array<float> row;
        for (int k = 1; k <= n; ++k)
            row.add((float) (1.0 / (2.0 * std::cos((2.0 * k - 1.0) * juce::MathConstants<double>::pi / (4.0 * n)))));
        qTable.add(row);
    }

    // Forced because numSections already starts at 1, so an unforced call would return with no
    // sections built.
    rebuild(1, true);
}

double ButterworthFilter::processSample(double x) noexcept
{
    for (auto* section : sections)
        x = section->process(x);
    return x;
}

void ButterworthFilter::setSampleRate(double newSampleRate)
{
    sampleRate = newSampleRate;
    rebuild(numSections, false);
}

void ButterworthFilter::setup(int newType, bool newUseBandwidth, double newSampleRate, double newFrequency, double,
                              double newGain)
{
    type = newType;
    useBandwidth = newUseBandwidth;
    sampleRate = newSampleRate;
    frequency = newFrequency;
    q = juce::MathConstants<double>::sqrt2 / 2.0; // the sections take their Q from the table
    gain = newGain;

    rebuild(numSections, false);
    updateType();
    updateFrequency();
    updateGain();
    refreshGain();
}

void ButterworthFilter::updateFrequency() noexcept
{
    forEachSection([this](Biquad& s) { s.frequency = frequency; });
}

void ButterworthFilter::updateGain() noexcept
{
    forEachSection([this](Biquad& s) { s.gain = gain; });
}

void ButterworthFilter::updateType() noexcept
{
    forEachSection([this](Biquad& s) { s.type = type; });
}

void ButterworthFilter::rebuild(int newNumSections, bool force)
{
    // A count of 0 becomes 1 and a count of 15 becomes 10.
    newNumSections = juce::jlimit(1, maxSections, newNumSections);

    if (newNumSections == numSections && !force)
        return;

    const juce::ScopedLock sl(lock);
    numSections = newNumSections;
    sections.clear();

    for (int k = 0; k < numSections; ++k)
    {
        auto* section = sections.add(new Biquad());
        section->type = type;
        section->frequency = frequency;
        section->sampleRate = sampleRate;
        section->gain = gain;
        section->useBandwidth = useBandwidth;
        // Row numSections-1 holds this cascade's values, one per section.
        section->q = qTable.getReference(numSections - 1)[k];
        section->calculateCoefficients();
    }
}

void ButterworthFilter::reset() noexcept
{
    for (auto* section : sections)
        section->reset();
}

double ButterworthFilter::getMagnitude(double frequencyHz)
{
    const juce::ScopedLock sl(lock);
    double magnitude = 1.0;

    for (auto* section : sections)
        magnitude *= section->getMagnitude(frequencyHz);

    return magnitude;
}
