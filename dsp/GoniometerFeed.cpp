/*
 * Keeps the last second of stereo pairs as rotated points in a ring, with a copy scaled by 1/peak
 * for the display. write first updates the peak from ringMaximum, which joins the front of a
 * monotonic queue of completed-group maxima with a scan of the group being written. It then stores
 * the block in runs that stop at group ends, pushing each finished group's maximum. The audio
 * thread only try-locks while the display copies under the full lock, and prepare resizes the
 * arrays that write uses, so audio must be stopped.
 */
#include "dsp/GoniometerFeed.h"

#include <algorithm>
#include <cstring>

void GoniometerFeed::prepare(double newSampleRate)
{
    const juce::SpinLock::ScopedLockType sl(lock);
    sampleRate = newSampleRate;

    // One point per sample: 48 kHz gives 48000 points.
    const auto size = (int) newSampleRate;
    points.clearQuick();
    points.insertMultiple(0, {}, size);
    scaledPoints = points;
    writeIndex = 0;
    holdSamples = (int) (0.0 * newSampleRate);

    // The ring restarts from zeros, whose magnitude never raises the maximum.
    groupMaximum = 0.0f;
    // Rounded up: 44100 points make 2757 groups, the last one only 4 positions long.
    numGroups = (size + groupSize - 1) / groupSize;
    // After trimming at most numGroups-1 entries remain, so the one push made before trimming
    // never exceeds this capacity.
    maxQueue.assign((size_t) numGroups + 1, {});
    queueHead = queueSize = 0;
    groupsCompleted = 0;
}

inline void GoniometerFeed::pushGroupMaximum(float value) noexcept
{
    const auto capacity = maxQueue.size();
    auto wrap = [capacity](size_t index) { return index >= capacity ? index - capacity : index; };

    // Older entries not above the new value can never be the maximum again, so values stay
    // strictly decreasing from head to tail.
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
    if (points.isEmpty())
        return 0.0f;

    auto m = queueSize > 0 ? maxQueue[queueHead].value : 0.0f;

    // At writeIndex 37 this scans positions 32 to 47, including the older points not yet
    // overwritten; the last group stops at the ring's end.
    const auto groupStart = writeIndex / groupSize * groupSize;
    const auto groupEnd = juce::jmin(groupStart + groupSize, points.size());
    for (int i = groupStart; i < groupEnd; ++i)
    {
        const auto& p = points.getReference(i);
        m = juce::jmax(m, juce::jmax(std::abs(p.x), std::abs(p.y)));
    }

    return m;
}

void GoniometerFeed::write(const float* left, const float* right, int numSamples) noexcept
{
    const juce::SpinLock::ScopedTryLockType sl(lock);

    if (!sl.isLocked() || points.isEmpty())
        return;

    // The peak comes from the ring as it was before this block, so the new points raise it only on
    // the next call.
    const auto m = ringMaximum();

    if (m >= peak)
    {
        peak = m;
        samplesSincePeak = 0;
    }
    else if (peak > 0.0f)
    {
        // A linear fall: a 512-sample block at 48 kHz takes about 0.0107 off the peak.
        if (samplesSincePeak > holdSamples)
            peak = (float) (peak - numSamples / sampleRate * decayPerSecond);

        if (peak > 2.0f)
            peak = 0.0f;
    }

    if (peak < 0.0f)
        peak = 0.0f;

    // A zero peak scales by 1 rather than dividing by zero.
    const auto scale = peak != 0.0f ? 1.0f / peak : 1.0f;
    auto* ring = points.getRawDataPointer();
    auto* scaledRing = scaledPoints.getRawDataPointer();
    const auto ringSize = points.size();

    // Runs up to the end of the group being written.
    for (int n = 0; n < numSamples;)
    {
        const auto groupEnd = juce::jmin(ringSize, (writeIndex / groupSize + 1) * groupSize);
        const auto run = juce::jmin(numSamples - n, groupEnd - writeIndex);
        groupMaximum = juce::jmax(
            groupMaximum, writePoints(left + n, right + n, ring + writeIndex, scaledRing + writeIndex, run, scale));
        n += run;
        writeIndex += run;

        // The ring's length need not be a multiple of groupSize, so a group also ends at the
        // ring's end, where writing wraps to 0.
        if (writeIndex == groupEnd)
        {
            pushGroupMaximum(groupMaximum);
            groupMaximum = 0.0f;
            if (writeIndex == ringSize)
                writeIndex = 0;
        }
    }

    // Capped at the int maximum, so long runs of blocks cannot overflow the count.
    samplesSincePeak =
        (int) juce::jmin((juce::int64) std::numeric_limits<int>::max(), (juce::int64) samplesSincePeak + numSamples);
}

float GoniometerFeed::writePoints(const float* left, const float* right, juce::Point<float>* ring,
                                  juce::Point<float>* scaledRing, int count, float scale) noexcept
{
    using Floats = float __attribute__((vector_size(16)));
    using Bits = int __attribute__((vector_size(16)));
    constexpr float sqrtHalf = 0.70710678118654752440f;

    // Four pairs at a time, each coordinate computed as toPoint does; magnitudes are never
    // negative, so the maximum starts from zero.
    Floats maximum{};
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Floats l, r;
        std::memcpy(&l, left + i, sizeof(l));
        std::memcpy(&r, right + i, sizeof(r));
        const Floats x = (r - l) * sqrtHalf;
        const Floats y = -(l + r) * sqrtHalf;

        const Floats first = __builtin_shufflevector(x, y, 0, 4, 1, 5);
        const Floats second = __builtin_shufflevector(x, y, 2, 6, 3, 7);
        const Floats scaledFirst = first * scale, scaledSecond = second * scale;
        std::memcpy(static_cast<void*>(ring + i), &first, sizeof(first));
        std::memcpy(static_cast<void*>(ring + i + 2), &second, sizeof(second));
        std::memcpy(static_cast<void*>(scaledRing + i), &scaledFirst, sizeof(scaledFirst));
        std::memcpy(static_cast<void*>(scaledRing + i + 2), &scaledSecond, sizeof(scaledSecond));

        // Clearing the sign bit gives each lane's absolute value.
        const Bits noSign = Bits{} + 0x7fffffff;
        const auto ax = (Floats) ((Bits) x & noSign), ay = (Floats) ((Bits) y & noSign);
        const Floats magnitude = ax < ay ? ay : ax;
        maximum = maximum < magnitude ? magnitude : maximum;
    }

    auto result = juce::jmax(juce::jmax(maximum[0], maximum[1]), juce::jmax(maximum[2], maximum[3]));
    for (; i < count; ++i)
    {
        const auto p = toPoint(left[i], right[i]);
        ring[i] = p;
        scaledRing[i] = p * scale;
        result = juce::jmax(result, juce::jmax(std::abs(p.x), std::abs(p.y)));
    }
    return result;
}

void GoniometerFeed::copyScaledPoints(juce::Array<juce::Point<float>>& dest, int& destWriteIndex) const
{
    // The audio thread skips its block while the lock is held, so the copy holds it for the
    // copying alone: `dest` is sized outside it, which allocates only after a change of rate,
    // and sized again should a preparation come in between.
    for (;;)
    {
        // The size is read under the lock but dest is resized outside it; the loop repeats if a
        // preparation changed the size in the meantime.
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
