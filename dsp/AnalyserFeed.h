#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

/** Blocks of 2048 samples of the left output for the spectrum analyser.

    The hand-over is the `blockReady` flag alone: the audio thread fills `fftBuffer` only
    while the flag is clear and then sets it (release); the analyser reads the buffer only
    after seeing the flag set (acquire) and clears it (release) when done. A block that
    fills while the previous one is untaken is dropped.
*/
class AnalyserFeed final
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;

    AnalyserFeed();

    /** Takes the rate of the coming blocks; the analyser may be reading it meanwhile. [any thread] */
    void prepare(double newSampleRate) noexcept { sampleRate.store(newSampleRate, std::memory_order_relaxed); }

    /** Queues a block of the left output. [audio thread] */
    void write(const float* samples, int numSamples) noexcept;

    /** True when a block waits; its samples are then visible to the caller. [message thread] */
    [[nodiscard]] bool isBlockReady() const noexcept { return blockReady.load(std::memory_order_acquire); }
    /** The waiting block, 2048 samples and 2048 zeros, to transform in place. [message thread] */
    [[nodiscard]] float* getBlock() noexcept { return fftBuffer.data(); }
    /** Hands the buffer back to the audio thread. [message thread] */
    void releaseBlock() noexcept { blockReady.store(false, std::memory_order_release); }

    [[nodiscard]] double getSampleRate() const noexcept { return sampleRate.load(std::memory_order_relaxed); }
    [[nodiscard]] int getFifoFill() const noexcept { return fifoFill; }

    juce::dsp::FFT fft{fftOrder};
    juce::dsp::WindowingFunction<float> window{(size_t) fftSize, juce::dsp::WindowingFunction<float>::blackman, true};
    std::array<float, fftSize> spectrumLevels{};
    const int floorDecibels = -60;
    const int ceilingDecibels = 0;

private:
    std::atomic<double> sampleRate{44100.0};
    std::array<float, fftSize> sampleFifo{};
    std::array<float, 2 * fftSize> fftBuffer{};
    int fifoFill = 0;
    std::atomic<bool> blockReady{false};
};
