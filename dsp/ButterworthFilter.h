#pragma once

#include "dsp/FilterBase.h"

/** A Butterworth filter of even order 2 to 20: a cascade of second-order sections whose
    Q values come from the Butterworth pole angles.

    `rebuild` replaces the sections and so allocates; `getMagnitude` and `rebuild` are
    kept apart by `lock`. Processing takes no lock, so the owner must not rebuild while
    another thread processes.
*/
class ButterworthFilter final : public drennic::FilterBase
{
public:
    static constexpr int maxSections = 10;

    ButterworthFilter();

    double processSample(double x) noexcept override;
    void setSampleRate(double newSampleRate) override;
    void setup(int newType, bool newUseBandwidth, double newSampleRate, double newFrequency, double newQ,
               double newGain) override;
    void updateFrequency() noexcept override;
    void updateQ() noexcept override {}
    void updateGain() noexcept override;
    void updateType() noexcept override;
    void refreshGain() noexcept override { updateGain(); }
    [[nodiscard]] double getMagnitude(double frequencyHz) override;

    /** Builds `newNumSections` fresh sections, unless the count is unchanged and `force`
        is false. Counts are limited to 1 to `maxSections`. */
    void rebuild(int newNumSections, bool force);

    /** Clears the memory of every section, keeping the coefficients. [audio thread] */
    void reset() noexcept;

    [[nodiscard]] int getNumSections() const noexcept { return numSections; }
    [[nodiscard]] const Biquad& getSection(int index) const noexcept { return *sections.getUnchecked(index); }
    /** The Q of section k in a cascade of n sections, as stored (32-bit). */
    [[nodiscard]] float getTableQ(int numSectionsInCascade, int k) const noexcept
    {
        return qTable.getReference(numSectionsInCascade - 1)[k];
    }

private:
    template <typename Apply> void forEachSection(Apply&& apply) noexcept
    {
        // Sections of one frequency and rate share the angle their coefficients start from.
        const Biquad* angleOf = nullptr;
        Biquad::Angle angle{};
        for (auto* section : sections)
        {
            apply(*section);
            if (angleOf == nullptr || section->frequency != angleOf->frequency ||
                section->sampleRate != angleOf->sampleRate)
            {
                angleOf = section;
                angle = section->getAngle();
            }
            section->calculateCoefficients(angle);
        }
    }

    juce::CriticalSection lock;
    int numSections = 1;
    juce::OwnedArray<Biquad> sections;
    juce::Array<juce::Array<float>> qTable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ButterworthFilter)
};
