// A preset file, any bytes, in the user's preset folder: the library scans and loads it
// without crashing and keeps every parameter finite and in range; a preset saved afterwards
// is listed by the next scan and loads to the same parameters.
#include "FuzzSupport.h"
#include "framework/Folders.h"
#include "plugin/Sublane2AudioProcessor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_support::prepareProcess(false);
    // Kept to the end of the run, as JUCE is.
    static auto& processor = *new Sublane2AudioProcessor();
    auto& library = processor.presetManager;

    const auto file = library.userFolder.getChildFile("Fuzzed.vpre");
    const auto saved = library.userFolder.getChildFile("Saved.vpre");
    library.userFolder.createDirectory();
    saved.deleteFile();
    if (!file.replaceWithData(data, size))
        fuzz_support::fail("cannot write the preset file");

    library.loadPresets();
    for (const auto& preset : library.getPresets())
        if (preset.path == file.getFullPathName())
            library.loadPreset(preset.presetIndex);
    library.loadPresetFile(file);
    fuzz_support::expectSameParameters(processor, processor, "the parameters are unreadable");

    if (!library.writePreset(saved, library.createPresetText("Fuzz", "Saved after a fuzzed preset", "Test")))
        fuzz_support::fail("the preset was not saved");

    // Kept to the end of the run, as JUCE is.
    static auto& second = *new Sublane2AudioProcessor();
    second.presetManager.loadPresets();
    bool listed = false;
    for (const auto& preset : second.presetManager.getPresets())
        if (preset.path == saved.getFullPathName())
        {
            listed = true;
            second.presetManager.loadPreset(preset.presetIndex);
        }
    if (!listed)
        fuzz_support::fail("the saved preset is not listed");
    fuzz_support::expectSameParameters(processor, second, "the saved preset loads to other parameters");

    // Toasts and listeners wait for the message thread; the log would grow with every run.
    fuzz_support::dispatchPending();
    while (!processor.toastManager.toasts.isEmpty())
        processor.toastManager.removeToast(0);
    while (!second.toastManager.toasts.isEmpty())
        second.toastManager.removeToast(0);
    corvane::Folders::getLogFile().deleteFile();
    return 0;
}
