#pragma once

#include "dsp/ButterworthFilter.h"
#include "plugin/StereoCascade.h"

/** One pass over a stereo block: low cut, crossover, polarity, mode, width and audition,
    with both channels in the lanes of one vector register.

    Every operation and rounding is the one of the per-sample form: the low cut's output
    is stored as a float before the crossover reads it, the mode arithmetic runs in single
    precision and the sum of the bands in double. The low cut and the crossover run as two
    passes over the block: each section's recursion allows a new sample only every few
    cycles, and in one pass the long path from input to output would hold too many
    operations in flight for the processor to overlap the samples. The template arguments
    take the decisions that hold for a whole block out of the loops.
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

/** Runs a block through the low cut's first `numCutSections` sections and the crossover's
    eight sections: `crossover` holds left low-pass 1 and 2, left high-pass 1 and 2, then
    the same for the right channel. */
template <int numCutSections, Split split>
void run(ButterworthFilter& leftCut, ButterworthFilter& rightCut, Biquad* crossover, const Settings& settings,
         float* left, float* right, float* lowLeft, float* lowRight, int length) noexcept
{
    using Lanes = StereoCascade<1>::Lanes;
    using Floats = float __attribute__((vector_size(8)));

    const auto s = settings;
    const Lanes polarity{s.invertLeft ? -1.0 : 1.0, s.invertRight ? -1.0 : 1.0};

    if constexpr (numCutSections > 0)
    {
        StereoCascade<numCutSections> cut;
        auto leftSection = [&](int k) -> Biquad& { return leftCut.section(k); };
        auto rightSection = [&](int k) -> Biquad& { return rightCut.section(k); };
        cut.load(leftSection, rightSection);

        for (int n = 0; n < length; ++n)
        {
            const auto y = cut.process(Lanes{(double) left[n], (double) right[n]});
            left[n] = (float) y[0];
            right[n] = (float) y[1];
        }

        cut.storeState(leftSection, rightSection);
    }

    if constexpr (split == Split::none)
        return;

    StereoCascade<2> lowPass, highPass;
    auto leftLow = [&](int k) -> Biquad& { return crossover[k]; };
    auto rightLow = [&](int k) -> Biquad& { return crossover[4 + k]; };
    auto leftHigh = [&](int k) -> Biquad& { return crossover[2 + k]; };
    auto rightHigh = [&](int k) -> Biquad& { return crossover[6 + k]; };
    lowPass.load(leftLow, rightLow);
    highPass.load(leftHigh, rightHigh);

    for (int n = 0; n < length; ++n)
    {
        const Lanes x{(double) left[n], (double) right[n]};
        const auto low = lowPass.process(x);
        const auto high = highPass.process(x);

        if constexpr (split == Split::meterOnly)
        {
            if (s.storeLowBand)
            {
                lowLeft[n] = (float) low[0];
                lowRight[n] = (float) low[1];
            }
        }
        else
        {
            // The low band in single precision, both channels at once: negating in double
            // and then rounding equals rounding and then negating.
            const auto lows = __builtin_convertvector(low * polarity, Floats);
            const auto swapped = __builtin_shufflevector(lows, lows, 1, 0);
            Floats out;

            switch (s.mode)
            {
                case 0:
                    // m - d on the left and m + d on the right, as (lowR - lowL) · s on the
                    // right is exactly the negated left difference.
                    out = (lows + swapped) * s.midGain - (swapped - lows) * s.sideGain;
                    break;
                case 1:
                    out = (lows + swapped) * 0.5f;
                    break;
                case 2:
                    out = __builtin_shufflevector(lows, lows, 0, 0);
                    break;
                default:
                    out = __builtin_shufflevector(lows, lows, 1, 1);
                    break;
            }

            const auto sum =
                __builtin_convertvector((s.audition ? Lanes{} : high) + __builtin_convertvector(out, Lanes), Floats);
            left[n] = sum[0];
            right[n] = sum[1];

            if (s.storeLowBand)
            {
                lowLeft[n] = out[0];
                lowRight[n] = out[1];
            }
        }
    }

    lowPass.storeState(leftLow, rightLow);
    highPass.storeState(leftHigh, rightHigh);
}

/** `run` for a section count known only at run time. */
template <Split split>
void runWithCut(int numCutSections, ButterworthFilter& leftCut, ButterworthFilter& rightCut, Biquad* crossover,
                const Settings& settings, float* left, float* right, float* lowLeft, float* lowRight,
                int length) noexcept
{
    switch (numCutSections)
    {
        case 0:
            return run<0, split>(leftCut, rightCut, crossover, settings, left, right, lowLeft, lowRight, length);
        case 1:
            return run<1, split>(leftCut, rightCut, crossover, settings, left, right, lowLeft, lowRight, length);
        case 2:
            return run<2, split>(leftCut, rightCut, crossover, settings, left, right, lowLeft, lowRight, length);
        case 3:
            return run<3, split>(leftCut, rightCut, crossover, settings, left, right, lowLeft, lowRight, length);
        default:
            return run<4, split>(leftCut, rightCut, crossover, settings, left, right, lowLeft, lowRight, length);
    }
}
} // namespace StereoChain
