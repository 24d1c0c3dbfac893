#include "dsp/AnalyserFeed.h"

AnalyserFeed::AnalyserFeed() = default;

void AnalyserFeed::write(const float* samples, int numSamples) noexcept
{
    for (int n = 0; n < numSamples; ++n)
    {
        if (fifoFill == fftSize)
        {
            if (!blockReady.load(std::memory_order_acquire))
            {
                std::copy(sampleFifo.begin(), sampleFifo.end(), fftBuffer.begin());
                std::fill(fftBuffer.begin() + fftSize, fftBuffer.end(), 0.0f);
                blockReady.store(true, std::memory_order_release);
            }

            fifoFill = 0;
        }

        sampleFifo[(size_t) fifoFill++] = samples[n];
    }
}
