// Writes the factory presets from their list: the plug-in's own state, with the values the
// list sets, saved as the plug-in saves presets. Run after editing the list:
//
//   sublane_make_factory_presets presets/factory-presets.json presets/factory
#include "framework/ParameterText.h"
#include "plugin/Sublane2AudioProcessor.h"

#include <iostream>

int main(int argc, char** argv)
{
    // Exit status 2 means a bad command line and 1 means the list could not be used or a file
    // could not be written; 0 is returned only after every entry has been saved.
    if (argc != 3)
    {
        std::cerr << "usage: sublane_make_factory_presets LIST.json OUTPUT-FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    // Both paths are resolved against the working directory. A list that does not parse to a JSON
    // array is rejected below, before any processor is built.
    const auto list = juce::JSON::parse(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);

    if (!list.isArray())
    {
        std::cerr << argv[1] << ": not a JSON list of presets\n";
        return 1;
    }

    Sublane2AudioProcessor processor;
    // The state of a freshly built processor is kept here and restored before each entry, so no
    // entry inherits values set by the entry before it.
    const auto defaults = processor.parameters.copyState();

    for (const auto& entry : *list.getArray())
    {
        // A copy is handed over so that the snapshot stays untouched for the entries that follow.
        processor.parameters.replaceState(defaults.createCopy());

        // An entry with no "set" object is saved with the default values only.
        if (auto* values = entry["set"].getDynamicObject())
            for (const auto& [id, text] : values->getProperties())
            {
                const auto parsed = corvane::ParameterText::parse(processor, id.toString(), text.toString());
                // The first value that does not parse stops the run with status 1 and names the
                // entry. Files written for earlier entries stay in place.
                if (!parsed.ok)
                {
                    std::cerr << entry["name"].toString() << ": " << parsed.error << "\n";
                    return 1;
                }
                auto* parameter = processor.parameters.getParameter(id.toString());
                // Parsed values are in the parameter's own units; convertTo0to1 maps them into the
                // normalised range that setValueNotifyingHost takes.
                parameter->setValueNotifyingHost(parameter->convertTo0to1(parsed.value));
            }

        // Example: folder "Bass" and name "Tight" give OUTPUT-FOLDER/Bass/Tight.vpre.
        const auto file =
            output.getChildFile(entry["folder"].toString()).getChildFile(entry["name"].toString() + ".vpre");
        file.getParentDirectory().createDirectory();
        const auto text = processor.presetManager.createPresetText("Corvane", entry["description"].toString(),
                                                                   entry["categories"].toString());

        if (!file.replaceWithText(text))
        {
            std::cerr << file.getFullPathName() << ": cannot write\n";
            return 1;
        }
    }

    return 0;
}
