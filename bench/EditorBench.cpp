// The plug-in editor on the message thread: the time from creating it to its first
// complete paint, and the cost of one 30 Hz frame with audio running (the displays' timer
// work and a paint of the whole editor, an upper bound for the regions a host repaints), at
// scale 1 and 2. A frame's cost times 30 is the share of one core the editor takes.
#include "plugin/Sublane2AudioProcessorEditor.h"
#include "tools/ScratchHome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
juce::Image paintWhole(juce::Component& editor, int scale)
{
    juce::Image image(juce::Image::RGB, editor.getWidth() * scale, editor.getHeight() * scale, false,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale((float) scale));
    editor.paintEntireComponent(g, false);
    return image;
}

void openEditor(benchmark::State& state)
{
    const auto scale = (int) state.range(0);
    Sublane2AudioProcessor processor;
    processor.prepareToPlay(48000.0, 512);

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        benchmark::DoNotOptimize(paintWhole(*editor, scale).getPixelAt(0, 0));
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

void frameWithAudio(benchmark::State& state)
{
    const auto scale = (int) state.range(0);
    constexpr double sampleRate = 48000.0;
    Sublane2AudioProcessor processor;
    processor.prepareToPlay(sampleRate, 512);
    std::unique_ptr<juce::AudioProcessorEditor> created(processor.createEditor());
    auto& editor = dynamic_cast<Sublane2AudioProcessorEditor&>(*created);

    juce::AudioBuffer<float> frame(2, (int) sampleRate / 30);
    juce::MidiBuffer midi;
    juce::Random random(2);
    double phase = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int n = 0; n < frame.getNumSamples(); ++n)
        {
            const auto low = 0.5f * (float) std::sin(phase);
            phase += juce::MathConstants<double>::twoPi * 80.0 / sampleRate;
            frame.setSample(0, n, low + 0.3f * (random.nextFloat() - 0.5f));
            frame.setSample(1, n, low + 0.3f * (random.nextFloat() - 0.5f));
        }
        processor.processBlock(frame, midi);
        state.ResumeTiming();

        editor.goniometer.timerCallback();
        editor.correlationMeter.timerCallback();
        benchmark::DoNotOptimize(paintWhole(editor, scale).getPixelAt(0, 0));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const auto home = makeScratchHome("sublane-editor-bench");
    {
        juce::ScopedJuceInitialiser_GUI juce;
        for (const auto scale : {1, 2})
        {
            benchmark::RegisterBenchmark(("editor/open/scale" + std::to_string(scale)).c_str(), openEditor)
                ->Arg(scale)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("editor/frame_with_audio/scale" + std::to_string(scale)).c_str(),
                                         frameWithAudio)
                ->Arg(scale)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    home.deleteRecursively();
    return 0;
}
