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

juce::Point<float> GoniometerFeed::toPoint(float left, float right) noexcept
{
    constexpr float sqrtHalf = 0.70710678118654752440f;
    return {(right - left) * sqrtHalf, -(left + right) * sqrtHalf};
}

void GoniometerFeed::pushMagnitude(float value) noexcept
{
    const auto capacity = maxQueue.size();
    const auto serial = pointsWritten++;

    while (queueSize > 0 && maxQueue[(queueHead + queueSize - 1) % capacity].value <= value)
        --queueSize;

    maxQueue[(queueHead + queueSize) % capacity] = {serial, value};
    ++queueSize;

    // Drop what has left the ring.
    const auto ringSize = (juce::uint64) points.size();
    while (maxQueue[queueHead].serial + ringSize <= serial)
    {
        queueHead = (queueHead + 1) % capacity;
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
