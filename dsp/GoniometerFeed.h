#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The last second of stereo sample pairs as goniometer points, scaled to the display's
    peak.

    The audio thread writes a block under a try-lock and skips the block when the display
    is copying: a block of points less is invisible, waiting would not be. The peak is the
    largest coordinate in the ring. The ring is cut into groups of `groupSize` positions:
    the groups other than the one being written are the last completed groups, whose
    maxima a running maximum keeps, and the group being written is scanned directly from
    its points. The cost per sample does not depend on the ring's length, the running
    maximum does its data-dependent work once per group rather than once per sample, and
    the points are made four at a time: a maximum is the same in any order.
*/
class GoniometerFeed final
{
public:
    /** Sizes the ring to one second at the new rate. [message thread, audio stopped] */
    void prepare(double newSampleRate);

    /** Adds a block of pairs; does nothing while the display holds the feed. [audio thread] */
    void write(const float* left, const float* right, int numSamples) noexcept;

    /** Copies the scaled ring and the next write position, the oldest point's; allocates
        only when the ring's size differs from `dest`'s. [message thread] */
    void copyScaledPoints(juce::Array<juce::Point<float>>& dest, int& destWriteIndex) const;

    [[nodiscard]] float getPeak() const;
    [[nodiscard]] int getRingSize() const;

    /** The display point of a sample pair: the pair turned by 225 degrees. */
    [[nodiscard]] static juce::Point<float> toPoint(float left, float right) noexcept
    {
        constexpr float sqrtHalf = 0.70710678118654752440f;
        return {(right - left) * sqrtHalf, -(left + right) * sqrtHalf};
    }

    const float decayPerSecond = 1.0f;

private:
    static constexpr int groupSize = 16;

    struct MaxEntry
    {
        juce::uint64 serial;
        float value;
    };

    void pushGroupMaximum(float value) noexcept;
    [[nodiscard]] float ringMaximum() const noexcept;

    /** Writes `count` points and their scaled copies; returns the largest coordinate. */
    static float writePoints(const float* left, const float* right, juce::Point<float>* ring,
                             juce::Point<float>* scaledRing, int count, float scale) noexcept;

    juce::Array<juce::Point<float>> points, scaledPoints;
    int writeIndex = 0;
    double sampleRate = 44100.0;
    float peak = 0.0f;
    int samplesSincePeak = 0;
    int holdSamples = 0;
    mutable juce::SpinLock lock;

    // The largest coordinate of the points written so far in the group being written.
    float groupMaximum = 0.0f;

    // Monotonic queue over the maxima of the completed groups: decreasing values, oldest
    // first. A circular buffer sized to the number of groups, so pushing never allocates.
    std::vector<MaxEntry> maxQueue;
    size_t queueHead = 0, queueSize = 0;
    juce::uint64 groupsCompleted = 0;
    int numGroups = 0;
};
