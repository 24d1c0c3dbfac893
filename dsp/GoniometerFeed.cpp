#include "dsp/GoniometerFeed.h"

#include <algorithm>

void GoniometerFeed::prepare(double newSampleRate)
{
    const juce::SpinLock::ScopedLockType sl(lock);
    sampleRate = newSampleRate;

    const auto size = (int) newSampleRate;
    points.clearQuick();
    points.insertMultiple(0, {}, size);
    scaledPoints = points;
    writeIndex = 0;
    holdSamples = (int) (0.0 * newSampleRate);

    // The ring restarts from zeros, whose magnitude never raises the maximum.
    magnitudes.assign((size_t) size, 0.0f);
    groupMaximum = 0.0f;
    numGroups = (size + groupSize - 1) / groupSize;
    maxQueue.assign((size_t) numGroups + 1, {});
    queueHead = queueSize = 0;
    groupsCompleted = 0;
}

inline void GoniometerFeed::pushGroupMaximum(float value) noexcept
{
    const auto capacity = maxQueue.size();
    auto wrap = [capacity](size_t index) { return index >= capacity ? index - capacity : index; };

    while (queueSize > 0 && maxQueue[wrap(queueHead + queueSize - 1)].value <= value)
        --queueSize;

    maxQueue[wrap(queueHead + queueSize)] = {groupsCompleted++, value};
    ++queueSize;

    // Keep the groups other than the one written next, which is scanned directly.
    while (queueSize > 0 && maxQueue[queueHead].serial + (juce::uint64) numGroups <= groupsCompleted)
    {
        queueHead = wrap(queueHead + 1);
        --queueSize;
    }
}

float GoniometerFeed::ringMaximum() const noexcept
{
    if (magnitudes.empty())
        return 0.0f;

    auto m = queueSize > 0 ? maxQueue[queueHead].value : 0.0f;

    const auto groupStart = writeIndex / groupSize * groupSize;
    const auto groupEnd = juce::jmin(groupStart + groupSize, (int) magnitudes.size());
    for (int i = groupStart; i < groupEnd; ++i)
        m = juce::jmax(m, magnitudes[(size_t) i]);

    return m;
}

void GoniometerFeed::write(const float* left, const float* right, int numSamples) noexcept
{
    const juce::SpinLock::ScopedTryLockType sl(lock);

    if (!sl.isLocked() || points.isEmpty())
        return;

    const auto m = ringMaximum();

    if (m >= peak)
    {
        peak = m;
        samplesSincePeak = 0;
    }
    else if (peak > 0.0f)
    {
        if (samplesSincePeak > holdSamples)
            peak = (float) (peak - numSamples / sampleRate * decayPerSecond);

        if (peak > 2.0f)
            peak = 0.0f;
    }

    if (peak < 0.0f)
        peak = 0.0f;

    const auto scale = peak != 0.0f ? 1.0f / peak : 1.0f;
    auto* ring = points.getRawDataPointer();
    auto* scaledRing = scaledPoints.getRawDataPointer();
    auto* magnitude = magnitudes.data();
    const auto ringSize = points.size();

    // Runs up to the end of the group being written.
    for (int n = 0; n < numSamples;)
    {
        const auto groupEnd = juce::jmin(ringSize, (writeIndex / groupSize + 1) * groupSize);
        const auto run = juce::jmin(numSamples - n, groupEnd - writeIndex);
        auto runMaximum = groupMaximum;

        for (int i = 0; i < run; ++i)
        {
            const auto p = toPoint(left[n + i], right[n + i]);
            const auto position = writeIndex + i;
            ring[position] = p;
            scaledRing[position] = p * scale;
            magnitude[position] = juce::jmax(std::abs(p.x), std::abs(p.y));
            runMaximum = juce::jmax(runMaximum, magnitude[position]);
        }

        n += run;
        writeIndex += run;
        groupMaximum = runMaximum;

        if (writeIndex == groupEnd)
        {
            pushGroupMaximum(groupMaximum);
            groupMaximum = 0.0f;
            if (writeIndex == ringSize)
                writeIndex = 0;
        }
    }

    samplesSincePeak =
        (int) juce::jmin((juce::int64) std::numeric_limits<int>::max(), (juce::int64) samplesSincePeak + numSamples);
}

void GoniometerFeed::copyScaledPoints(juce::Array<juce::Point<float>>& dest, int& destWriteIndex) const
{
    // The audio thread skips its block while the lock is held, so the copy holds it for the
    // copying alone: `dest` is sized outside it, which allocates only after a change of rate,
    // and sized again should a preparation come in between.
    for (;;)
    {
        const auto size = getRingSize();
        dest.resize(size);

        const juce::SpinLock::ScopedLockType sl(lock);
        if (scaledPoints.size() == size)
        {
            std::copy(scaledPoints.begin(), scaledPoints.end(), dest.begin());
            destWriteIndex = writeIndex;
            return;
        }
    }
}

float GoniometerFeed::getPeak() const
{
    const juce::SpinLock::ScopedLockType sl(lock);
    return peak;
}

int GoniometerFeed::getRingSize() const
{
    const juce::SpinLock::ScopedLockType sl(lock);
    return points.size();
}
