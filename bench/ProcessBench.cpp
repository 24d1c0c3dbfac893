// Cost of processBlock per stereo frame at 48 kHz, for the main configurations.
#include "plugin/Sublane2AudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
enum Configuration
{
    everythingWithDisplays,
    everythingNoDisplays,
    widthOnly,
    cutOnly,
    disabled
};

void processBlocks(benchmark::State& state)
{
    const auto configuration = (Configuration) state.range(0);
    const auto blockSize = (int) state.range(1);

    Sublane2AudioProcessor processor;
    auto set = [&](const char* id, float v)
    {
        auto* p = processor.parameters.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(v));
    };

    const bool all = configuration == everythingWithDisplays || configuration == everythingNoDisplays;
    set("enable", configuration == disabled ? 0.0f : 1.0f);
    set("enablecut", all || configuration == cutOnly ? 1.0f : 0.0f);
    set("slope", 3.0f);
    set("enablewidth", all || configuration == widthOnly ? 1.0f : 0.0f);
    set("width", 60.0f);
    set("viewmode", all ? 1.0f : 0.0f);
    processor.prepareToPlay(48000.0, blockSize);
    processor.setDisplaysActive(configuration == everythingWithDisplays);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::Random random(1);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < blockSize; ++n)
            buffer.setSample(c, n, random.nextFloat() - 0.5f);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        // The filters keep the repeated block finite; the display takes every block.
        if (processor.analyserFeed.isBlockReady())
            processor.analyserFeed.releaseBlock();
    }

    // Seconds per (frames / 1e9) is nanoseconds per frame.
    state.counters["ns_per_frame"] = benchmark::Counter((double) state.iterations() * blockSize * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const char* const names[] = {"everything_with_displays", "everything_no_displays", "width_only", "cut_only",
                             "disabled"};
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    for (int c = everythingWithDisplays; c <= disabled; ++c)
        for (int blockSize : {32, 512})
            benchmark::RegisterBenchmark((std::string("process/") + names[c] + "/" + std::to_string(blockSize)).c_str(),
                                         processBlocks)
                ->Args({c, blockSize});

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
