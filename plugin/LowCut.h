#pragma once

#include "dsp/ButterworthFilter.h"

#include <array>

/** The low cut: a Butterworth high-pass prepared at each of the four slopes. Both channels
    run the same design; a mono layout runs these sections, a stereo one keeps each
    channel's memory in the stereo chain. A slope change only selects another cascade and clears its memory, so it
    never builds or frees sections while the audio thread runs them.
*/
class LowCut final
{
public:
    static constexpr int numSlopes = 4;

    /** Designs all four cascades with fresh memory. [audio stopped] */
    void prepare(double sampleRate, double frequency, int slopeIndex);

    /** Runs the cascade of a slope at a cutoff, designing it once for both. A new slope
        starts from cleared memory; a new cutoff alone keeps the memory; the same slope and
        cutoff change nothing. [audio thread] */
    void update(int slopeIndex, double frequency) noexcept;

    [[nodiscard]] int getSlope() const noexcept { return active; }
    [[nodiscard]] ButterworthFilter& current() noexcept { return filters[(size_t) active]; }

private:
    std::array<ButterworthFilter, numSlopes> filters;
    int active = 0;
    double cutoff = 200.0;
};
