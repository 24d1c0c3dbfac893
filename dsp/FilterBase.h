#pragma once

#include "dsp/Biquad.h"

#include <juce_core/juce_core.h>

namespace drennic
{
/** A filter built from second-order sections. The design fields are set directly and
    then applied with the matching update function. */
class FilterBase
{
public:
    virtual ~FilterBase() = default;

    /** Runs one sample through the filter. [audio thread] */
    virtual double processSample(double x) noexcept = 0;
    virtual void setSampleRate(double newSampleRate) = 0;
    virtual void setup(int newType, bool newUseBandwidth, double newSampleRate, double newFrequency, double newQ,
                       double newGain) = 0;
    virtual void updateFrequency() noexcept = 0;
    virtual void updateQ() noexcept = 0;
    virtual void updateGain() noexcept = 0;
    virtual void updateType() noexcept = 0;
    virtual void refreshGain() noexcept = 0;
    /** Magnitude response at a frequency. */
    [[nodiscard]] virtual double getMagnitude(double frequencyHz) = 0;

    int type = lowPass;
    double frequency = 1000.0;
    double sampleRate = 44100.0;
    double q = 0.70710678118654752440;
    double gain = 0.0;
    bool useBandwidth = false;
};
} // namespace drennic
