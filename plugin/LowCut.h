#pragma once

#include "dsp/ButterworthFilter.h"

#include <array>

/** The low cut of one channel: a Butterworth high-pass prepared at each of the four
    slopes. A slope change only selects another cascade and clears its memory, so it
    never builds or frees sections while the audio thread runs them.
*/
class LowCut final
{
public:
    static constexpr int numSlopes = 4;

    /** Designs all four cascades with fresh memory. [audio stopped] */
    void prepare(double sampleRate, double frequency, int slopeIndex);

    /** Moves the cutoff of the running cascade; its memory is kept. [audio thread] */
    void setFrequency(double frequency) noexcept;

    /** Switches to another slope, which starts from cleared memory; the same slope
        changes nothing. [audio thread] */
    void selectSlope(int slopeIndex) noexcept;

    [[nodiscard]] int getSlope() const noexcept { return active; }
    [[nodiscard]] ButterworthFilter& current() noexcept { return filters[(size_t) active]; }

private:
    std::array<ButterworthFilter, numSlopes> filters;
    int active = 0;
    double cutoff = 200.0;
};
