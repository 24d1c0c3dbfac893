// Cost of processBlock per stereo frame at 48 kHz, for the main configurations, with each
// build of the stereo chain's kernel this processor can run.
//
//   sublane_bench [--kernel=generic|avx|avx512|all] [Google Benchmark options]
//
// Without --kernel every supported kernel is measured. A kernel the processor cannot run
// is reported and left out.
#include "plugin/StereoChain.h"
#include "plugin/Sublane2AudioProcessor.h"
#include "tools/ScratchHome.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
enum Configuration
{
    everythingNoDisplays,
    everythingWithDisplays,
    widthOnly,
    cutOnly,
    everythingAutomated, // everything on, no editor, both frequencies moved every block
    // The same moves written straight to the values the engine reads: what following
    // automation costs the engine itself, without JUCE's delivery of each value (range
    // conversion, listeners, their locks), which a host pays on whichever thread it sets it.
    everythingAutomatedValues,
    numConfigurations
};

const char* const configurationNames[] = {
    "everything_no_displays", "everything_with_displays",   "width_only", "cut_only",
    "everything_automated",   "everything_automated_values"};
static_assert(std::size(configurationNames) == numConfigurations);

void processBlocks(benchmark::State& state)
{
    const auto kernel = (StereoChain::Kernel) state.range(0);
    const auto configuration = (Configuration) state.range(1);
    const auto blockSize = (int) state.range(2);

    if (!StereoChain::setKernel(kernel))
    {
        state.SkipWithError("kernel not supported");
        return;
    }

    Sublane2AudioProcessor processor;
    auto parameter = [&](const char* id) { return processor.parameters.getParameter(id); };
    auto set = [&](const char* id, float v) { parameter(id)->setValueNotifyingHost(parameter(id)->convertTo0to1(v)); };

    const bool all = configuration == everythingNoDisplays || configuration == everythingWithDisplays ||
                     configuration == everythingAutomated || configuration == everythingAutomatedValues;
    set("enable", 1.0f);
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

    // Automation as a host sends it: normalised values through the parameters, a new
    // crossover frequency and cutoff before every block.
    auto* frequency = parameter("frequency");
    auto* cutoff = parameter("frequencycut");
    std::vector<float> frequencies, cutoffs;
    for (int i = 0; i < 64; ++i)
    {
        frequencies.push_back(frequency->convertTo0to1(60.0f + 3.0f * (float) i));
        cutoffs.push_back(cutoff->convertTo0to1(120.0f + 2.0f * (float) ((i * 37) % 64)));
    }
    auto* const frequencyValue = processor.parameters.getRawParameterValue("frequency");
    auto* const cutoffValue = processor.parameters.getRawParameterValue("frequencycut");

    // What JUCE's delivery stores for each of those values, as it stores them.
    std::vector<float> frequencyValues, cutoffValues;
    for (size_t i = 0; configuration == everythingAutomatedValues && i < frequencies.size(); ++i)
    {
        frequency->setValueNotifyingHost(frequencies[i]);
        cutoff->setValueNotifyingHost(cutoffs[i]);
        frequencyValues.push_back(frequencyValue->load());
        cutoffValues.push_back(cutoffValue->load());
    }
    size_t step = 0;

    for (auto _ : state)
    {
        if (configuration == everythingAutomated)
        {
            step = (step + 1) % frequencies.size();
            frequency->setValueNotifyingHost(frequencies[step]);
            cutoff->setValueNotifyingHost(cutoffs[step]);
        }
        else if (configuration == everythingAutomatedValues)
        {
            step = (step + 1) % frequencies.size();
            frequencyValue->store(frequencyValues[step]);
            cutoffValue->store(cutoffValues[step]);
        }
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        // The filters keep the repeated block finite; the display takes every block.
        if (processor.analyserFeed.isBlockReady())
            processor.analyserFeed.releaseBlock();
    }

    // Seconds per (frames / 1e9) is nanoseconds per frame.
    state.counters["ns_per_frame"] = benchmark::Counter((double) state.iterations() * blockSize * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    StereoChain::setKernel(StereoChain::getBestKernel());
}

int runBenchmarks(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // Takes --kernel=NAME out of the arguments before Google Benchmark reads them.
    std::string requested = "all";
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i)
    {
        if (i > 0 && std::strncmp(argv[i], "--kernel=", 9) == 0)
            requested = argv[i] + 9;
        else
            arguments.push_back(argv[i]);
    }
    auto numArguments = (int) arguments.size();

    std::string supported;
    bool known = requested == "all";
    for (const auto kernel : StereoChain::allKernels)
    {
        const std::string name = StereoChain::getKernelName(kernel);
        known = known || requested == name;
        if (StereoChain::isKernelSupported(kernel))
            supported += (supported.empty() ? "" : ", ") + name;
    }
    if (!known)
    {
        std::cerr << "unknown kernel " << requested << "; choose generic, avx, avx512 or all\n";
        return 2;
    }
    std::cout << "kernels this processor runs: " << supported << "\n";

    for (const auto kernel : StereoChain::allKernels)
    {
        const std::string name = StereoChain::getKernelName(kernel);
        if (requested != "all" && requested != name)
            continue;
        if (!StereoChain::isKernelSupported(kernel))
        {
            std::cout << "skipped: this processor cannot run the " << name << " kernel\n";
            continue;
        }

        for (int c = 0; c < numConfigurations; ++c)
            for (int blockSize : {32, 128, 512})
                benchmark::RegisterBenchmark(
                    ("process/" + name + "/" + configurationNames[c] + "/" + std::to_string(blockSize)).c_str(),
                    processBlocks)
                    ->Args({(int) kernel, c, blockSize});
    }

    benchmark::Initialize(&numArguments, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // The processors read no preset or setting of the user's.
    const auto home = makeScratchHome("sublane-process-bench");
    const auto status = runBenchmarks(argc, argv);
    home.deleteRecursively();
    return status;
}
