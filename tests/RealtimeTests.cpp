// Processing under fire: an audio thread runs blocks, with host automation, while other
// threads change parameters, restore states and read the displays' feeds. Built with
// RealtimeSanitizer, any allocation, lock or other blocking call inside the audio callback
// aborts the test; built with ThreadSanitizer, any data race does.
#include "plugin/Sublane2AudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#include <sanitizer/rtsan_interface.h>
#define SUBLANE_REALTIME_SANITIZER 1
#define SUBLANE_NONBLOCKING [[clang::nonblocking]]
#endif
#endif
#ifndef SUBLANE_NONBLOCKING
#define SUBLANE_NONBLOCKING
#endif

namespace
{
const char* const automatable[] = {"enable", "frequency",   "slope",     "midmode",  "width",   "frequencycut",
                                   "phase",  "enablewidth", "enablecut", "viewmode", "audition"};
constexpr int numAutomatable = (int) std::size(automatable);

/** One automation point: a parameter and its new normalised value. */
struct Automation
{
    juce::RangedAudioParameter* parameter;
    float value;
};

Automation automation(Sublane2AudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter(id);
    return {parameter, parameter->convertTo0to1(value)};
}

// Host automation as the plug-in wrappers deliver it on the audio thread: the parameter's
// setValueNotifyingHost, whose listener dispatch calls the processor's parameterChanged.
void automate(Sublane2AudioProcessor& processor, const Automation& point) SUBLANE_NONBLOCKING
{
    {
#if SUBLANE_REALTIME_SANITIZER
        // JUCE's dispatch locks two critical sections of its own: the parameter's
        // listenerLock, held while it calls every listener, and inside it the value tree
        // state's listener mutex for this parameter, held while it calls parameterChanged.
        // The audio thread waits on them only while another thread holds them: while
        // listeners are added or removed (an editor opening or closing) or while the same
        // parameter is being dispatched from another thread. That wait is JUCE's, so the
        // sanitizer overlooks this call alone.
        __rtsan::ScopedDisabler jucesDispatch;
#endif
        point.parameter->setValueNotifyingHost(point.value);
    }

#if SUBLANE_REALTIME_SANITIZER
    // Our listener ran inside the call above; it runs again here, where it is checked.
    processor.parameterChanged(point.parameter->paramID, point.parameter->convertFrom0to1(point.parameter->getValue()));
#else
    juce::ignoreUnused(processor);
#endif
}

// The host's audio callback: everything in here must be real-time safe.
void audioCallback(Sublane2AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                   const Automation* points, int numPoints) SUBLANE_NONBLOCKING
{
    for (int i = 0; i < numPoints; ++i)
        automate(processor, points[i]);

    processor.processBlock(buffer, midi);
}

bool allFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (!std::isfinite(buffer.getSample(c, n)))
                return false;
    return true;
}

bool sameChannel(const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
{
    return std::memcmp(a.getReadPointer(channelA), b.getReadPointer(channelB),
                       sizeof(float) * (size_t) a.getNumSamples()) == 0;
}

void fillWithNoise(juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            buffer.setSample(c, n, random.nextFloat() * 2.0f - 1.0f);
}

void useLayout(Sublane2AudioProcessor& processor, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    ASSERT_TRUE(processor.setBusesLayout(layout));
}

struct Stress
{
    Sublane2AudioProcessor processor;
    std::atomic<bool> running{true}, audioStopped{false};
    std::atomic<int> blocksDone{0}, changesDone{0}, readsDone{0};

    // Changes and reads of the displays during which the audio thread finished blocks.
    std::atomic<int> changesAlongsideAudio{0}, readsAlongsideAudio{0};

    void audio(int channels, int blockSize)
    {
        juce::AudioBuffer<float> buffer(channels, blockSize * 2);
        juce::MidiBuffer midi;
        juce::Random random(1);
        std::vector<juce::RangedAudioParameter*> parameters;
        for (const auto* id : automatable)
            parameters.push_back(processor.parameters.getParameter(id));

        for (int block = 0; running.load(); ++block)
        {
            // Blocks of varying length, some longer than announced.
            const auto length = 1 + random.nextInt(blockSize * 2 - 1);
            juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), channels, 0, length);
            fillWithNoise(view, random);
            const Automation points[] = {{parameters[(size_t) random.nextInt(numAutomatable)], random.nextFloat()}};

            audioCallback(processor, view, midi, points, block % 3 == 0 ? 1 : 0);

            if (!allFinite(view))
            {
                ADD_FAILURE() << "block " << block << " is not finite";
                break;
            }
            ++blocksDone;
        }
        audioStopped = true;
    }

    void controls(int seed)
    {
        juce::Random random(seed);
        juce::MemoryBlock saved;
        while (running.load())
        {
            const auto blocksBefore = blocksDone.load();
            auto* p = processor.parameters.getParameter(automatable[random.nextInt(numAutomatable)]);
            p->setValueNotifyingHost(random.nextFloat());

            if (random.nextInt(20) == 0)
                processor.getStateInformation(saved);
            if (random.nextInt(20) == 0 && saved.getSize() > 0)
                processor.setStateInformation(saved.getData(), (int) saved.getSize());
            changesAlongsideAudio += blocksDone.load() != blocksBefore ? 1 : 0;
            ++changesDone;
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
            const auto blocksBefore = blocksDone.load();
            processor.goniometerFeed.copyScaledPoints(points, writeIndex);
            sink += processor.correlationFeed.getCorrelation();
            if (processor.analyserFeed.isBlockReady())
            {
                sink += processor.analyserFeed.getBlock()[100];
                processor.analyserFeed.releaseBlock();
            }
            processor.designLowCut(lowCut);
            sink += lowCut.getMagnitude(100.0) + processor.getCrossoverDesign().lowPass.b0;
            readsAlongsideAudio += blocksDone.load() != blocksBefore ? 1 : 0;
            ++readsDone;
        }
        // Everything the displays read is finite: audio, correlation, magnitudes, coefficients.
        EXPECT_TRUE(std::isfinite(sink));
    }

    void run(int channels)
    {
        ASSERT_NO_FATAL_FAILURE(useLayout(processor, channels));
        processor.prepareToPlay(48000.0, 256);
        processor.setDisplaysActive(true);

        std::thread audioThread([this, channels] { audio(channels, 256); });
        std::thread controlThread([this] { controls(2); });
        std::thread displayThread([this] { displays(); });

        // Until every thread has done a good share of work, however fast this machine is,
        // or the audio thread has stopped on a failure. A thread that stalls (a deadlock is
        // what this test hunts) fails the test after a generous while instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!audioStopped && !(blocksDone >= 20000 && changesDone >= 2000 && readsDone >= 500))
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                ADD_FAILURE() << "no progress: " << blocksDone << " blocks, " << changesDone << " changes, "
                              << readsDone << " reads";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }

        running = false;
        audioThread.join();
        controlThread.join();
        displayThread.join();

        // The audio thread really processed while the others changed and read.
        EXPECT_GT(changesAlongsideAudio.load(), 0);
        EXPECT_GT(readsAlongsideAudio.load(), 0);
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
    // Each combination of the switches and modes, one after another on one audio thread,
    // set by host automation inside the audio callback.
    Sublane2AudioProcessor processor;
    processor.prepareToPlay(96000.0, 32);
    processor.setDisplaysActive(true);
    juce::AudioBuffer<float> input(2, 32), buffer(2, 32);
    juce::MidiBuffer midi;
    juce::Random random(3);

    for (int combination = 0; combination < 1024; ++combination)
    {
        const auto widthOn = (combination & 1) != 0, cutOn = ((combination >> 1) & 1) != 0;
        const auto auditionOn = ((combination >> 3) & 1) != 0;
        const auto mode = (combination >> 4) & 3;
        const Automation points[] = {automation(processor, "enablewidth", (float) widthOn),
                                     automation(processor, "enablecut", (float) cutOn),
                                     automation(processor, "viewmode", (float) ((combination >> 2) & 1)),
                                     automation(processor, "audition", (float) auditionOn),
                                     automation(processor, "midmode", (float) mode),
                                     automation(processor, "phase", (float) ((combination >> 6) & 3)),
                                     automation(processor, "slope", (float) ((combination >> 8) & 3)),
                                     automation(processor, "frequency", 20.0f + (float) combination),
                                     automation(processor, "frequencycut", 2000.0f - (float) combination)};

        fillWithNoise(input, random);
        buffer.makeCopyOf(input);
        audioCallback(processor, buffer, midi, points, (int) std::size(points));

        SCOPED_TRACE(testing::Message() << "combination " << combination);
        ASSERT_TRUE(allFinite(buffer));

        // What each configuration must do to the audio, whatever its filters hold.
        if (!widthOn && (!cutOn || auditionOn))
        {
            // Nothing but the meters runs; audition bypasses the low cut.
            EXPECT_TRUE(sameChannel(buffer, 0, input, 0) && sameChannel(buffer, 1, input, 1));
        }
        else if (!widthOn)
        {
            EXPECT_FALSE(sameChannel(buffer, 0, input, 0) || sameChannel(buffer, 1, input, 1));
        }
        else if (auditionOn && mode != 0)
        {
            // The low band alone, folded to mono from the mid, the left or the right channel.
            EXPECT_TRUE(sameChannel(buffer, 0, buffer, 1));
        }
    }
}

TEST(Realtime, BlocksBeforePrepareToPlay)
{
    // Some hosts process a block before preparing the processor; it too must come back
    // without allocating or waiting, in mono and stereo.
    for (const auto channels : {2, 1})
    {
        SCOPED_TRACE(testing::Message() << channels << " channels");
        Sublane2AudioProcessor processor;
        ASSERT_NO_FATAL_FAILURE(useLayout(processor, channels));
        processor.setDisplaysActive(true);

        juce::AudioBuffer<float> buffer(channels, 1500);
        juce::MidiBuffer midi;
        juce::Random random(4);
        fillWithNoise(buffer, random);
        const Automation points[] = {automation(processor, "enablecut", 1.0f), automation(processor, "viewmode", 1.0f)};

        audioCallback(processor, buffer, midi, points, (int) std::size(points));
        EXPECT_TRUE(allFinite(buffer));
    }
}
