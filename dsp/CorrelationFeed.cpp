#include "dsp/CorrelationFeed.h"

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

        for (int i = 0; i < run; ++i)
        {
            auto l = left[n + i];
            auto r = right[n + i];
            l = std::abs(l) < 0.0001f ? 0.0f : l;
            r = std::abs(r) < 0.0001f ? 0.0f : r;
            pairs[writeIndex + i] = {l, r};
            lr += l * r;
            ll += l * l;
            rr += r * r;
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
