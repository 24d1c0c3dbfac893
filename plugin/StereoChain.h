#pragma once

#include "dsp/Biquad.h"

/** A stereo block through low cut, crossover, polarity, mode, width and audition, with
    both channels side by side in vector registers.

    Every operation and rounding is the one of the per-sample form: the low cut's output
    is stored as a float before the crossover reads it, the mode arithmetic runs in single
    precision and the sum of the bands in double. The kernel is compiled twice: for every
    x86-64 processor, and with AVX, where the crossover's low-pass and high-pass sections
    of both channels fill one 256-bit register. The AVX build is used where the processor
    has it; both give the same bits.
*/
namespace StereoChain
{
/** What the crossover is run for in a block. */
enum class Split
{
    none,      // the crossover does not run
    meterOnly, // it runs for the meters; the audio leaves the low cut unchanged
    width      // its low band is re-formed and the bands are summed
};

struct Settings
{
    bool invertLeft, invertRight, audition, storeLowBand;
    int mode;
    float midGain, sideGain;
};

/** One block's work. The sections' coefficients are read and their memory is updated. */
struct Block
{
    static constexpr int maxCutSections = 4;

    Biquad* leftCut[maxCutSections]; // the low cut's sections, channel by channel
    Biquad* rightCut[maxCutSections];
    int numCutSections; // 0 when the low cut does not run
    Biquad* crossover;  // left low-pass 1 and 2, left high-pass 1 and 2, then the right channel's
    Split split;
    Settings settings;
    float *left, *right;       // the audio, processed in place
    float *lowLeft, *lowRight; // the low band for the meters
    int length;
};

/** Runs the block with the best kernel this processor has. [audio thread] */
void process(const Block& block) noexcept;

/** Whether the AVX kernel is used; tests turn it off to check the other. */
[[nodiscard]] bool isWideKernelEnabled() noexcept;
void setWideKernelEnabled(bool enabled) noexcept;

/** The kernels, each from its own compilation of StereoKernel.inl. */
namespace Generic
{
    void process(const Block& block) noexcept;
}
namespace Wide
{
    void process(const Block& block) noexcept;
}
} // namespace StereoChain
