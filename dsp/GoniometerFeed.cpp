#include "dsp/GoniometerFeed.h"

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
    maxQueue.assign((size_t) size + 1, {});
    queueHead = queueSize = 0;
    pointsWritten = 0;
}

inline void GoniometerFeed::pushMagnitude(float value) noexcept
{
    const auto capacity = maxQueue.size();
    const auto serial = pointsWritten++;
    auto wrap = [capacity](size_t index) { return index >= capacity ? index - capacity : index; };

    while (queueSize > 0 && maxQueue[wrap(queueHead + queueSize - 1)].value <= value)
        --queueSize;

    maxQueue[wrap(queueHead + queueSize)] = {serial, value};
    ++queueSize;

    // Drop what has left the ring.
    const auto ringSize = (juce::uint64) points.size();
    while (maxQueue[queueHead].serial + ringSize <= serial)
    {
        queueHead = wrap(queueHead + 1);
        --queueSize;
    }
}

float GoniometerFeed::ringMaximum() const noexcept
{
    return queueSize > 0 ? maxQueue[queueHead].value : 0.0f;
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
    const auto ringSize = points.size();

    for (int n = 0; n < numSamples; ++n)
    {
        const auto p = toPoint(left[n], right[n]);
        ring[writeIndex] = p;
        scaledRing[writeIndex] = p * scale;
        pushMagnitude(juce::jmax(std::abs(p.x), std::abs(p.y)));
        if (samplesSincePeak < std::numeric_limits<int>::max())
            ++samplesSincePeak;

        if (++writeIndex >= ringSize)
            writeIndex = 0;
    }
}

void GoniometerFeed::copyScaledPoints(juce::Array<juce::Point<float>>& dest, int& destWriteIndex) const
{
    const juce::SpinLock::ScopedLockType sl(lock);
    dest = scaledPoints;
    destWriteIndex = writeIndex;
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
