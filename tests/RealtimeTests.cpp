// Processing under fire: an audio thread runs blocks while other threads change
// parameters, restore states and read the displays' feeds. Built with RealtimeSanitizer,
// any allocation, lock or other blocking call inside the audio callback aborts the test;
// built with ThreadSanitizer, any data race does.
#include "plugin/Sublane2AudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#if defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#define SUBLANE_NONBLOCKING [[clang::nonblocking]]
#endif
#endif
#ifndef SUBLANE_NONBLOCKING
#define SUBLANE_NONBLOCKING
#endif

namespace
{
const juce::String automatable[] = {"enable", "frequency",   "slope",     "midmode",  "width",   "frequencycut",
                                    "phase",  "enablewidth", "enablecut", "viewmode", "audition"};

// The host's audio callback: everything in here must be real-time safe.
void audioCallback(Sublane2AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                   const juce::String* automatedId, float automatedValue) SUBLANE_NONBLOCKING
{
    // Host automation reaches the processor's listener on the audio thread.
    if (automatedId != nullptr)
        processor.parameterChanged(*automatedId, automatedValue);

    processor.processBlock(buffer, midi);
}

struct Stress
{
    Sublane2AudioProcessor processor;
    std::atomic<bool> running{true};
    std::atomic<int> blocksDone{0};

    void audio(int channels, int blockSize)
    {
        juce::AudioBuffer<float> buffer(channels, blockSize * 2);
        juce::MidiBuffer midi;
        juce::Random random(1);

        for (int block = 0; running.load() || block < 200; ++block)
        {
            // Blocks of varying length, some longer than announced.
            const auto length = 1 + random.nextInt(blockSize * 2 - 1);
            juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), channels, 0, length);
            for (int c = 0; c < channels; ++c)
                for (int n = 0; n < length; ++n)
                    view.setSample(c, n, random.nextFloat() * 2.0f - 1.0f);

            const auto* id = block % 3 == 0 ? &automatable[random.nextInt(11)] : nullptr;
            audioCallback(processor, view, midi, id, random.nextFloat() * 3.0f);

            for (int c = 0; c < channels; ++c)
                for (int n = 0; n < length; ++n)
                    ASSERT_TRUE(std::isfinite(view.getSample(c, n)));
            ++blocksDone;
        }
    }

    void controls(int seed)
    {
        juce::Random random(seed);
        juce::MemoryBlock saved;
        while (running.load())
        {
            auto* p = processor.parameters.getParameter(automatable[random.nextInt(11)]);
            p->setValueNotifyingHost(random.nextFloat());

            if (random.nextInt(20) == 0)
                processor.getStateInformation(saved);
            if (random.nextInt(20) == 0 && saved.getSize() > 0)
                processor.setStateInformation(saved.getData(), (int) saved.getSize());
        }
    }

    void displays()
    {
        juce::Array<juce::Point<float>> points;
        int writeIndex = 0;
        ButterworthFilter lowCut;
        double sink = 0.0;

        while (running.load())
        {
            processor.goniometerFeed.copyScaledPoints(points, writeIndex);
            sink += processor.correlationFeed.getCorrelation();
            if (processor.analyserFeed.isBlockReady())
            {
                sink += processor.analyserFeed.getBlock()[100];
                processor.analyserFeed.releaseBlock();
            }
            processor.designLowCut(lowCut);
            sink += lowCut.getMagnitude(100.0) + processor.getCrossoverDesign().lowPass.b0;
        }
        // Everything the displays read is finite: audio, correlation, magnitudes, coefficients.
        EXPECT_TRUE(std::isfinite(sink));
    }

    void run(int channels)
    {
        const juce::AudioChannelSet set =
            channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(set);
        layout.outputBuses.add(set);
        ASSERT_TRUE(processor.setBusesLayout(layout));
        processor.prepareToPlay(48000.0, 256);
        processor.setDisplaysActive(true);

        std::thread audioThread([this, channels] { audio(channels, 256); });
        std::thread controlThread([this] { controls(2); });
        std::thread displayThread([this] { displays(); });

        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        running = false;
        audioThread.join();
        controlThread.join();
        displayThread.join();
        EXPECT_GT(blocksDone.load(), 200);
    }
};
} // namespace

TEST(Realtime, StereoProcessingWhileEverythingElseChanges)
{
    Stress().run(2);
}

TEST(Realtime, MonoProcessingWhileEverythingElseChanges)
{
    Stress().run(1);
}

TEST(Realtime, EveryConfigurationInTurn)
{
    // Each combination of the switches and modes, one after another on one audio thread.
    Sublane2AudioProcessor processor;
    processor.prepareToPlay(96000.0, 32);
    processor.setDisplaysActive(true);
    juce::AudioBuffer<float> buffer(2, 32);
    juce::MidiBuffer midi;

    auto set = [&](const char* id, float v)
    {
        auto* p = processor.parameters.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(v));
    };

    for (int combination = 0; combination < 1024; ++combination)
    {
        set("enablewidth", (float) (combination & 1));
        set("enablecut", (float) ((combination >> 1) & 1));
        set("viewmode", (float) ((combination >> 2) & 1));
        set("audition", (float) ((combination >> 3) & 1));
        set("midmode", (float) ((combination >> 4) & 3));
        set("phase", (float) ((combination >> 6) & 3));
        set("slope", (float) ((combination >> 8) & 3));
        set("frequency", 20.0f + (float) combination);
        set("frequencycut", 2000.0f - (float) combination);

        for (int n = 0; n < 32; ++n)
            buffer.setSample(n & 1, n, 0.5f);
        audioCallback(processor, buffer, midi, nullptr, 0.0f);
    }
    SUCCEED();
}
