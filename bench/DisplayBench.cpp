// The message thread's cost of the displays per frame: each display's timer work and a
// paint with the software renderer, at the editor's sizes, with the feeds filled by the
// processor at 48 and 192 kHz, at scale 1 and 2. Between frames (outside the timing) the
// processor runs one frame's worth of audio, so the analyser has a block to transform as
// often as it would in use.
#include "framework/CorvaneLookAndFeel.h"
#include "plugin/FilterGraph.h"
#include "plugin/Sublane2AudioProcessor.h"
#include "tools/ScratchHome.h"
#include "uilib/CorrelationMeter.h"
#include "uilib/GonioMeter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Each value is the benchmark's first argument and the index of its name in displayNames; main
// registers every value from filterGraph to allThree, so the two must keep the same order, and
// allThree must stay last.
enum Display
{
    filterGraph,
    goniometer,
    correlationMeter,
    allThree
};

const char* const displayNames[] = {"filter_graph", "goniometer", "correlation_meter", "all_three"};

// Each benchmark run builds its own processor and displays, so no run sees another run's feeds or
// state.
void paintFrames(benchmark::State& state)
{
    const auto which = (Display) state.range(0);
    const auto sampleRate = (double) state.range(1);
    const auto scale = (int) state.range(2);

    // Declared outside the inner scope so it outlives every component made inside it; the default
    // is cleared only after those components are gone.
    corvane::CorvaneLookAndFeel lookAndFeel;
    lookAndFeel.loadTheme("Default");
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    {
        Sublane2AudioProcessor processor;
        // Takes plain parameter values and normalises them with convertTo0to1, so 60 means a width
        // of 60 in the parameter's own range.
        auto set = [&](const char* id, float value)
        {
            auto* parameter = processor.parameters.getParameter(id);
            parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
        };
        set("enablecut", 1.0f);
        set("enablewidth", 1.0f);
        set("width", 60.0f);
        // The 512-sample maximum matches the chunk size in runAudio, so no processBlock call gets
        // more than it was prepared for.
        processor.prepareToPlay(sampleRate, 512);
        processor.setDisplaysActive(true);

        // At the plug-in editor's sizes.
        FilterGraph graph(processor);
        graph.setBounds(206, 38, 440, 247);
        orvo::GonioMeter gonio(&processor.goniometerFeed);
        gonio.setBounds(25, 45, 159, 159);
        orvo::CorrelationMeter correlation(&processor.correlationFeed);
        correlation.setBounds(20, 220, 169, 33);

        // Entries line up by index with images, which is how each display finds its own image in
        // the timed loop.
        std::vector<juce::Component*> displays;
        if (which == filterGraph || which == allThree)
            displays.push_back(&graph);
        if (which == goniometer || which == allThree)
            displays.push_back(&gonio);
        if (which == correlationMeter || which == allThree)
            displays.push_back(&correlation);

        std::vector<juce::Image> images;
        for (auto* display : displays)
            images.emplace_back(juce::Image::RGB, display->getWidth() * scale, display->getHeight() * scale, false,
                                juce::SoftwareImageType());

        // One frame of a 30 Hz display: a wide stereo mix with a sine in the low end.
        const auto frameLength = (int) (sampleRate / 30.0);
        // One frame at 30 Hz: 48000 / 30 = 1600 samples, or 6400 at 192 kHz.
        juce::AudioBuffer<float> audio(2, frameLength);
        juce::MidiBuffer midi;
        // A fixed seed gives every run the same noise.
        juce::Random random(5);
        // Carried across calls, so the 80 Hz sine runs on without a jump at each frame's start.
        double phase = 0.0;
        auto runAudio = [&]
        {
            for (int n = 0; n < frameLength; ++n)
            {
                const auto low = 0.5f * (float) std::sin(phase);
                phase += juce::MathConstants<double>::twoPi * 80.0 / sampleRate;
                // The sine is the same on both channels and the noise is drawn per channel, within
                // ±0.15.
                audio.setSample(0, n, low + 0.3f * (random.nextFloat() - 0.5f));
                audio.setSample(1, n, low + 0.3f * (random.nextFloat() - 0.5f));
            }
            // Splits the frame into blocks of at most 512: 1600 samples go as 512, 512, 512 and
            // 64.
            for (int start = 0; start < frameLength; start += 512)
            {
                // The block points into audio's own channels at start, so processing writes back
                // into the frame.
                juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), 2, start,
                                               juce::jmin(512, frameLength - start));
                processor.processBlock(block, midi);
            }
        };

        // Five untimed frames fill the feeds before measuring; at 48 kHz the 2048-sample analyser
        // block fills about once every 1.3 frames.
        for (int warm = 0; warm < 5; ++warm)
            runAudio();

        for (auto _ : state)
        {
            // The audio stays out of the measured time; only the displays' work is timed.
            state.PauseTiming();
            runAudio();
            state.ResumeTiming();

            for (size_t i = 0; i < displays.size(); ++i)
            {
                // The timer work is called directly, since the benchmark runs no message loop to
                // fire it; a display that is not a juce::Timer is only painted.
                if (auto* timer = dynamic_cast<juce::Timer*>(displays[i]))
                    timer->timerCallback();
                juce::Graphics g(images[i]);
                // The component keeps painting in its own coordinates, and the scale maps them
                // onto the larger image at scale 2.
                g.addTransform(juce::AffineTransform::scale((float) scale));
                displays[i]->paintEntireComponent(g, false);
            }
        }
    }
    // Cleared after the inner scope has destroyed every component that used the look and feel.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // Set up before JUCE starts and deleted only after the initialiser's scope has closed.
    const auto home = makeScratchHome("sublane-display-bench");
    {
        juce::ScopedJuceInitialiser_GUI juce;

        // 4 displays × 2 rates × 2 scales makes 16 benchmarks, named like
        // frame/goniometer/192kHz/scale2.
        for (int display = filterGraph; display <= allThree; ++display)
            for (const auto rate : {48000, 192000})
                for (const auto scale : {1, 2})
                    benchmark::RegisterBenchmark((std::string("frame/") + displayNames[display] + "/" +
                                                  std::to_string(rate / 1000) + "kHz/scale" + std::to_string(scale))
                                                     .c_str(),
                                                 paintFrames)
                        ->Args({display, rate, scale})
                        ->Unit(benchmark::kMicrosecond);

        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    home.deleteRecursively();
    return 0;
}
