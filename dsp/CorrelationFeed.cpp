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
}

void CorrelationFeed::write(const float* left, const float* right, int numSamples) noexcept
{
    const juce::SpinLock::ScopedTryLockType sl(lock);

    if (!sl.isLocked() || window.isEmpty())
        return;

    auto* pairs = window.getRawDataPointer();
    const auto size = window.size();
    auto published = correlation.load(std::memory_order_relaxed);

    for (int n = 0; n < numSamples; ++n)
    {
        auto l = left[n];
        auto r = right[n];
        if (std::abs(l) < 0.0001f)
            l = 0.0f;
        if (std::abs(r) < 0.0001f)
            r = 0.0f;

        // A window left longer than the current one by a change of rate restarts.
        if (writeIndex >= size)
            writeIndex = 0;

        pairs[writeIndex++] = {l, r};

        if (writeIndex == size)
        {
            writeIndex = 0;
            float sumLR = 0.0f, sumLL = 0.0f, sumRR = 0.0f;

            for (int i = 0; i < size; ++i)
            {
                sumLR += pairs[i].x * pairs[i].y;
                sumLL += pairs[i].x * pairs[i].x;
                sumRR += pairs[i].y * pairs[i].y;
            }

            const auto product = sumLL * sumRR;
            smoother.setTargetValue(product > 0.0f ? sumLR / std::sqrt(product) : 1.0f);
        }

        published = smoother.getNextValue();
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
