#include "dsp/CorrelationFeed.h"

#include <cstring>
#include <type_traits>

namespace
{
using Floats = float __attribute__((vector_size(16)));
using Bits = int __attribute__((vector_size(16)));

constexpr float gateLevel = 0.0001f;

/** A sample below the gate counts as silence: +0, as the comparison gives it. */
float gate(float x) noexcept
{
    return std::abs(x) < gateLevel ? 0.0f : x;
}

Floats gate(Floats x) noexcept
{
    const Bits noSign = Bits{} + 0x7fffffff;
    const auto magnitude = (Floats) ((Bits) x & noSign);
    return (Floats) ((Bits) x & ~(magnitude < gateLevel));
}
} // namespace

void CorrelationFeed::prepare(double newSampleRate)
{
    const juce::SpinLock::ScopedLockType sl(lock);
    sampleRate = newSampleRate;

    rampLength = (int) std::floor(0.5 * newSampleRate);
    smoother.reset(rampLength);
    smoother.setCurrentAndTargetValue(1.0f);

    // 0.01f is slightly below 0.01 and the product is taken in double precision, so
    // 44.1 kHz gives 440 pairs, not 441.
    window.clearQuick();
    window.insertMultiple(0, {}, (int) (0.01f * newSampleRate));

    // The window is all zeros again, whose products add nothing.
    sumLR = sumLL = sumRR = 0.0f;
}

void CorrelationFeed::restartWindow() noexcept
{
    writeIndex = 0;
    sumLR = sumLL = sumRR = 0.0f;
}

void CorrelationFeed::write(const float* left, const float* right, int numSamples) noexcept
{
    const juce::SpinLock::ScopedTryLockType sl(lock);

    if (!sl.isLocked() || window.isEmpty())
        return;

    auto* pairs = window.getRawDataPointer();
    const auto size = window.size();
    auto published = correlation.load(std::memory_order_relaxed);

    // A window left longer than the current one by a change of rate restarts.
    if (writeIndex >= size)
        restartWindow();

    // Runs up to the end of the window. The sums grow as the pairs arrive, in the order
    // of the window, so they equal the sums over the completed window.
    for (int n = 0; n < numSamples;)
    {
        const auto run = juce::jmin(numSamples - n, size - writeIndex);

        // The smoothed value moves on by one step per pair. The target changes only at
        // the end of a window, which is the end of a run, before that pair's step.
        const auto completesWindow = writeIndex + run == size;
        const auto steps = completesWindow ? run - 1 : run;

        // Locals, which the pair stores cannot alias, so they stay in registers.
        auto lr = sumLR, ll = sumLL, rr = sumRR;
        auto ramp = smoother;
        auto* const pairsOut = pairs + writeIndex;
        const auto* const l = left + n;
        const auto* const r = right + n;

        // Four pairs at a time: gated and multiplied together, then added one by one, in
        // order, so the sums are those of the pair-by-pair rule. The ramp's chain of steps
        // runs alongside the sums' chains.
        int i = 0;
        for (; i + 4 <= run; i += 4)
        {
            Floats left4, right4;
            std::memcpy(&left4, l + i, sizeof(left4));
            std::memcpy(&right4, r + i, sizeof(right4));
            left4 = gate(left4);
            right4 = gate(right4);

            static_assert(sizeof(juce::Point<float>) == 2 * sizeof(float) &&
                          std::is_trivially_copyable_v<juce::Point<float>>);
            const Floats first = __builtin_shufflevector(left4, right4, 0, 4, 1, 5);
            const Floats second = __builtin_shufflevector(left4, right4, 2, 6, 3, 7);
            std::memcpy(static_cast<void*>(pairsOut + i), &first, sizeof(first));
            std::memcpy(static_cast<void*>(pairsOut + i + 2), &second, sizeof(second));

            const Floats products = left4 * right4, leftSquares = left4 * left4, rightSquares = right4 * right4;
            for (int k = 0; k < 4; ++k)
            {
                lr += products[k];
                ll += leftSquares[k];
                rr += rightSquares[k];
                if (i + k < steps)
                    published = ramp.getNextValue();
            }
        }

        for (; i < run; ++i)
        {
            const auto gatedLeft = gate(l[i]), gatedRight = gate(r[i]);
            pairsOut[i] = {gatedLeft, gatedRight};
            lr += gatedLeft * gatedRight;
            ll += gatedLeft * gatedLeft;
            rr += gatedRight * gatedRight;
            if (i < steps)
                published = ramp.getNextValue();
        }

        sumLR = lr, sumLL = ll, sumRR = rr;
        smoother = ramp;

        n += run;
        writeIndex += run;

        if (completesWindow)
        {
            const auto product = sumLL * sumRR;
            smoother.setTargetValue(product > 0.0f ? sumLR / std::sqrt(product) : 1.0f);
            restartWindow();
            published = smoother.getNextValue();
        }
    }

    correlation.store(published, std::memory_order_relaxed);
}

int CorrelationFeed::getWindowSize() const
{
    return window.size();
}

int CorrelationFeed::getRampLengthInSamples() const
{
    return rampLength;
}
