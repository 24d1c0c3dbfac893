// A host's state block, any bytes: restoring it never crashes, and what the plug-in saves
// afterwards restores in another instance to the same parameters.
#include "FuzzSupport.h"
#include "plugin/Sublane2AudioProcessor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_support::prepareProcess();
    // Kept to the end of the run, as JUCE is.
    static auto& processor = *new Sublane2AudioProcessor();

    processor.setStateInformation(data, (int) size);
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);

    // A second instance, in whatever state the last input left it: the saved block sets
    // every parameter.
    // Kept to the end of the run, as JUCE is.
    static auto& second = *new Sublane2AudioProcessor();
    auto& fresh = second;
    fresh.setStateInformation(saved.getData(), (int) saved.getSize());

    fuzz_support::expectSameParameters(processor, fresh, "the saved state restores to other parameters");
    fuzz_support::dispatchPending();
    return 0;
}

// Seeds: the state of each factory preset, written by the plug-in itself, when the run is
// started with SUBLANE_FUZZ_WRITE_SEEDS naming a folder.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const auto seeds = juce::SystemStats::getEnvironmentVariable("SUBLANE_FUZZ_WRITE_SEEDS", {});
    if (seeds.isEmpty())
        return 0;

    fuzz_support::prepareProcess();
    Sublane2AudioProcessor processor;
    const juce::File folder(seeds);
    folder.createDirectory();
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        processor.setCurrentProgram(i);
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        folder.getChildFile("state-" + juce::String(i)).replaceWithData(block.getData(), block.getSize());
    }
    std::_Exit(0); // files written; nothing else to tidy
}
