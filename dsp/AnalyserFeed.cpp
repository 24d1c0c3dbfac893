/*
 * Gathers the left output into runs of fftSize samples. When the queue is full and another sample
 * arrives, it is copied into the transform buffer with zero padding, but only if the analyser has
 * released the previous block.
 */
#include "dsp/AnalyserFeed.h"

AnalyserFeed::AnalyserFeed() = default;

void AnalyserFeed::write(const float* samples, int numSamples) noexcept
{
    for (int n = 0; n < numSamples;)
    {
        if (fifoFill == fftSize)
        {
            // When the analyser still holds the last block, this one is dropped, but the queue
            // still restarts.
            if (!blockReady.load(std::memory_order_acquire))
            {
                std::copy(sampleFifo.begin(), sampleFifo.end(), fftBuffer.begin());
                std::fill(fftBuffer.begin() + fftSize, fftBuffer.end(), 0.0f);
                blockReady.store(true, std::memory_order_release);
            }

            fifoFill = 0;
        }

        // A full queue is handed over only when the next sample arrives.
        const auto run = juce::jmin(numSamples - n, fftSize - fifoFill);
        std::copy(samples + n, samples + n + run, sampleFifo.begin() + fifoFill);
        fifoFill += run;
        n += run;
    }
}
