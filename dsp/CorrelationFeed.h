#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>

/** Phase correlation of the stereo signal over windows of about 10 ms, smoothed over half
    a second. The meter only reads the published value. */
class CorrelationFeed final
{
public:
    /** Sizes the window and restarts the smoothing at +1. [message thread, audio stopped] */
    void prepare(double newSampleRate);

    /** Adds a block of pairs; does nothing while the feed is being prepared. [audio thread] */
    void write(const float* left, const float* right, int numSamples) noexcept;

    /** The smoothed correlation, -1 to +1. [any thread] */
    [[nodiscard]] float getCorrelation() const noexcept { return correlation.load(std::memory_order_relaxed); }

    [[nodiscard]] int getWindowSize() const;
    /** The pairs of the window, as far as the current one has got. [audio stopped] */
    [[nodiscard]] const juce::Array<juce::Point<float>>& getWindow() const noexcept { return window; }
    [[nodiscard]] int getRampLengthInSamples() const;

private:
    void restartWindow() noexcept;

    double sampleRate = 44100.0;
    juce::SpinLock lock;
    juce::Array<juce::Point<float>> window;
    int writeIndex = 0;
    float sumLR = 0.0f, sumLL = 0.0f, sumRR = 0.0f; // over the window so far
    std::atomic<float> correlation{0.0f};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother;
    int rampLength = 0;
};
