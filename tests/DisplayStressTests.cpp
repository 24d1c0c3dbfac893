// The displays beside a running audio thread, as in a host: they paint at full rate while
// the audio thread processes small blocks, another thread automates the frequencies and the
// slope, and the host stops the audio, prepares the processor at another sample rate (from
// a thread of its own) and starts again, over and over. Built with ThreadSanitizer, any data
// race fails the test, and with AddressSanitizer any read past a buffer.
#include "TestSupport.h"
#include "framework/CorvaneLookAndFeel.h"
#include "plugin/FilterGraph.h"
#include "plugin/Sublane2AudioProcessor.h"
#include "uilib/CorrelationMeter.h"
#include "uilib/GonioMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** The host's side: an audio thread it can stop and start, and the preparation between. */
class Host
{
public:
    explicit Host(Sublane2AudioProcessor& p) : processor(p) {}
    ~Host() { stop(); }

    void start()
    {
        running = true;
        audio = std::thread(
            [this]
            {
                juce::AudioBuffer<float> buffer(2, 2 * maximumBlock);
                juce::MidiBuffer midi;
                juce::Random random(7);
                while (running.load())
                {
                    const auto length = 1 + random.nextInt(blockSize.load());
                    juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, 0, length);
                    for (int n = 0; n < length; ++n)
                    {
                        // A wide, loud mix: noise on both sides with a shared part.
                        const auto shared = random.nextFloat() - 0.5f;
                        view.setSample(0, n, shared + 0.5f * (random.nextFloat() - 0.5f));
                        view.setSample(1, n, shared - 0.5f * (random.nextFloat() - 0.5f));
                    }
                    processor.processBlock(view, midi);
                    ++blocks;
                }
            });
    }

    void stop()
    {
        running = false;
        if (audio.joinable())
            audio.join();
    }

    /** Stops the audio, prepares at the new rate from a thread that is neither the audio
        nor the message thread, and starts again. */
    void restartAt(double sampleRate, int newBlockSize)
    {
        stop();
        blockSize = newBlockSize;
        std::thread([&] { processor.prepareToPlay(sampleRate, newBlockSize); }).join();
        start();
    }

    static constexpr int maximumBlock = 512;
    std::atomic<int> blocks{0};

private:
    Sublane2AudioProcessor& processor;
    std::thread audio;
    std::atomic<bool> running{false};
    std::atomic<int> blockSize{32};
};
} // namespace

TEST(DisplayStress, PaintingWhileAudioRunsAndTheRateChanges)
{
    corvane::CorvaneLookAndFeel lookAndFeel;
    lookAndFeel.loadTheme("Default");
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);

    Sublane2AudioProcessor processor;
    auto setParameter = [&](const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    };
    setParameter("enablecut", 1.0f);
    setParameter("viewmode", 1.0f);
    processor.setDisplaysActive(true);

    // Made before the processor is prepared: they show empty feeds until audio arrives.
    {
        FilterGraph graph(processor);
        orvo::GonioMeter goniometer(&processor.goniometerFeed);
        orvo::CorrelationMeter correlation(&processor.correlationFeed);
        graph.setSize(430, 220);
        goniometer.setSize(200, 200);
        correlation.setSize(200, 40);

        Host host(processor);
        host.restartAt(48000.0, 32);

        std::atomic<bool> automating{true};
        std::thread automation(
            [&]
            {
                juce::Random random(11);
                while (automating.load())
                {
                    setParameter("frequency", 20.0f + 1980.0f * random.nextFloat());
                    setParameter("frequencycut", 20.0f + 1980.0f * random.nextFloat());
                    setParameter("slope", (float) random.nextInt(4));
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            });

        const double rates[] = {44100.0, 192000.0, 22050.0, 96000.0, 48000.0};
        const int blockSizes[] = {32, 1, 512, 64, 17};
        int paints = 0;
        for (int round = 0; round < 40; ++round)
        {
            if (round % 4 == 3)
                host.restartAt(rates[(round / 4) % 5], blockSizes[(round / 4) % 5]);

            // The displays' timers run in the message loop; each picture is a full paint.
            testing_support::runMessageLoopUntil([] { return false; }, 5);
            for (auto* display : std::initializer_list<juce::Component*>{&graph, &goniometer, &correlation})
            {
                const auto image = display->createComponentSnapshot(display->getLocalBounds());
                ASSERT_TRUE(image.isValid());
                ++paints;
            }
        }

        automating = false;
        automation.join();
        host.stop();
        EXPECT_GT(host.blocks.load(), 100);
        EXPECT_EQ(paints, 120);
        EXPECT_TRUE(std::isfinite(processor.correlationFeed.getCorrelation()));
    }

    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
