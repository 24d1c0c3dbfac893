// The settings file, any bytes, as an editor reads it when it opens and when the file
// changes: the editor opens at a usable scale within 0.5 to 2 of its size, with the theme it names or the one an
// unknown name gives.
#include "FuzzSupport.h"
#include "framework/CorvaneLookAndFeel.h"
#include "framework/Folders.h"
#include "plugin/Sublane2AudioProcessor.h"
#include "plugin/Sublane2AudioProcessorEditor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_support::prepareProcess(false);
    // Kept to the end of the run, as JUCE is.
    static auto& processor = *new Sublane2AudioProcessor();

    const auto file = corvane::Folders::getSettingsFile();
    file.getParentDirectory().createDirectory();
    if (!file.replaceWithData(data, size))
        fuzz_support::fail("cannot write the settings file");

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        auto& ours = dynamic_cast<Sublane2AudioProcessorEditor&>(*editor);
        // As when the file watcher sees a change: read again, scale and theme applied.
        processor.settings.sendChangeMessage();
        fuzz_support::dispatchPending();

        const auto scale = corvane::CorvaneEditor::readUserScale(processor.settings);
        if (!std::isfinite(scale) || scale < 0.5f || scale > 2.0f)
            fuzz_support::fail("an unusable scale");
        if (ours.getWidth() != 652 || ours.getHeight() != 503)
            fuzz_support::fail("the editor lost its size");
        const auto corner = juce::Point<float>(652.0f, 503.0f).transformedBy(ours.getTransform());
        if (!std::isfinite(corner.x) || corner.x < 0.5f * 652.0f - 1.0f || corner.x > 2.0f * 652.0f + 1.0f)
            fuzz_support::fail("the editor is drawn at an unusable size");

        // The theme the settings name, loaded when it is a built-in one; any other name
        // leaves no theme.
        const auto* lookAndFeel = dynamic_cast<corvane::CorvaneLookAndFeel*>(&ours.getLookAndFeel());
        if (lookAndFeel == nullptr)
            fuzz_support::fail("the editor lost its look-and-feel");
        const auto named = processor.settings.getValue("theme", "Default");
        if (lookAndFeel->themeName != named)
            fuzz_support::fail("the editor shows another theme than the settings name");
        if (corvane::CorvaneLookAndFeel::getThemeDocument(named).isNotEmpty() != lookAndFeel->theme.isObject())
            fuzz_support::fail("a built-in theme was not loaded, or an unknown name gave a theme");
    }

    fuzz_support::dispatchPending();
    while (!processor.toastManager.toasts.isEmpty())
        processor.toastManager.removeToast(0);
    corvane::Folders::getLogFile().deleteFile();
    return 0;
}
