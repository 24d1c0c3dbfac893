// Writes presets for LV2 hosts. Each preset is the plug-in's whole state, stored under the
// key through which JUCE's LV2 wrapper saves and restores it, so a host applying one gets
// the preset's values whatever presets the plug-in finds where it runs. JUCE's own LV2
// presets are program numbers, which mean another preset, or nothing, wherever the preset
// list differs from the one the manifest was written with.
//
//   sublane_make_lv2_presets PLUGIN-URI --factory FACTORY-FOLDER BUNDLE
//       presets.ttl in the built bundle, with every factory preset, named in its manifest
//   sublane_make_lv2_presets PLUGIN-URI --single BUNDLE NAME [ID=VALUE...]
//       a bundle of its own holding one preset: the defaults with the given values
//
// The processor it builds reads and writes the plug-in's folders, so the build runs it in a
// home of its own (sublane-temporary-home).
#include "framework/ParameterText.h"
#include "plugin/Sublane2AudioProcessor.h"

#include <iostream>
#include <set>

namespace
{
const char* const prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";

// Where the factory presets start in the built bundle's manifest, so a second run replaces them.
const char* const manifestMarker = "# Factory presets:";

struct Lv2Preset
{
    juce::String uri, label, comment, state;
};

juce::String quoted(const juce::String& text)
{
    return "\"" +
           text.replace("\\", "\\\\")
               .replace("\"", "\\\"")
               .replace("\n", "\\n")
               .replace("\r", "\\r")
               .replace("\t", "\\t") +
           "\"";
}

/** Lower-case words joined by '-', for preset URIs that stay readable. */
juce::String slug(const juce::String& text)
{
    juce::String result;
    for (const auto c : text.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit(c) && c < 128)
            result << juce::String::charToString(c);
        else if (result.isNotEmpty() && !result.endsWithChar('-'))
            result << "-";
    }
    return result.trimCharactersAtEnd("-");
}

/** The state as JUCE's LV2 wrapper stores it: the state block in JUCE's base-64 form. */
juce::String stateString(Sublane2AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block.toBase64Encoding();
}

/** Declarations for the manifest: enough for a host to list the presets and find the file. */
juce::String manifestEntries(const std::vector<Lv2Preset>& presets, const juce::String& pluginUri)
{
    juce::String text;
    for (const auto& preset : presets)
        text << "<" << preset.uri << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label " << quoted(preset.label) << " ;\n"
             << "\trdfs:seeAlso <presets.ttl> .\n\n";
    return text;
}

juce::String presetFile(const std::vector<Lv2Preset>& presets, const juce::String& pluginUri)
{
    juce::String text(prefixes);
    for (const auto& preset : presets)
    {
        text << "\n<" << preset.uri << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label " << quoted(preset.label) << " ;\n";
        if (preset.comment.isNotEmpty())
            text << "\trdfs:comment " << quoted(preset.comment) << " ;\n";
        text << "\tstate:state [\n"
             << "\t\t<" << pluginUri << ":StateString> " << quoted(preset.state) << "\n"
             << "\t] .\n";
    }
    return text;
}

bool write(const juce::File& file, const juce::String& text)
{
    if (file.replaceWithText(text, false, false, "\n"))
        return true;

    std::cerr << file.getFullPathName() << ": cannot write\n";
    return false;
}

int writeFactoryPresets(const juce::String& pluginUri, const juce::File& factoryFolder, const juce::File& bundle)
{
    const auto manifestFile = bundle.getChildFile("manifest.ttl");
    auto manifest = manifestFile.loadFileAsString();
    if (manifest.isEmpty())
    {
        std::cerr << manifestFile.getFullPathName() << ": no manifest to add the presets to\n";
        return 1;
    }
    if (manifest.contains(manifestMarker))
        manifest = manifest.upToFirstOccurrenceOf(manifestMarker, false, false);

    // JUCE lists the processor's programs here when it finds any. Applied in a host, such
    // a preset is a bare program number, so the manifest step must find no presets.
    if (manifest.contains("pset:Preset") || manifest.contains(pluginUri + ":Program"))
    {
        std::cerr << manifestFile.getFullPathName()
                  << ": lists presets by program number; the manifest step must run where the plug-in finds no "
                     "presets\n";
        return 1;
    }

    Sublane2AudioProcessor processor;
    auto& library = processor.presetManager;
    library.factoryFolder = factoryFolder;
    library.loadPresets();

    // Loading a file leaves the current preset alone: the block records no preset path,
    // which would name a folder on the building machine.
    std::vector<Lv2Preset> presets;
    std::set<juce::String> uris;
    for (const auto& preset : library.getPresets())
    {
        if (!preset.factory || preset.path.isEmpty())
            continue;

        const juce::File file(preset.path);
        if (!library.loadPresetFile(file))
        {
            std::cerr << preset.path << ": not a preset file\n";
            return 1;
        }

        const auto folder = file.getParentDirectory().getRelativePathFrom(factoryFolder);
        const auto uri =
            pluginUri + ":preset/" + (folder == "." ? juce::String() : slug(folder) + "/") + slug(preset.name);
        if (!uris.insert(uri).second)
        {
            std::cerr << preset.path << ": another preset has the URI " << uri << "\n";
            return 1;
        }
        presets.push_back({uri, preset.name, preset.description, stateString(processor)});
    }

    if (presets.empty())
    {
        std::cerr << factoryFolder.getFullPathName() << ": no factory presets\n";
        return 1;
    }

    manifest = manifest.trimEnd() + "\n\n" + manifestMarker + " the plug-in's whole state each, in presets.ttl.\n" +
               prefixes + "\n" + manifestEntries(presets, pluginUri);

    if (!write(bundle.getChildFile("presets.ttl"), presetFile(presets, pluginUri)) || !write(manifestFile, manifest))
        return 1;

    std::cout << presets.size() << " presets in " << bundle.getChildFile("presets.ttl").getFullPathName() << "\n";
    return 0;
}

int writeSinglePreset(const juce::String& pluginUri, const juce::File& bundle, const juce::String& name,
                      const juce::StringArray& settings)
{
    Sublane2AudioProcessor processor;
    for (const auto& setting : settings)
    {
        const auto id = setting.upToFirstOccurrenceOf("=", false, false);
        const auto parsed =
            corvane::ParameterText::parse(processor, id, setting.fromFirstOccurrenceOf("=", false, false));
        if (!setting.containsChar('=') || !parsed.ok)
        {
            std::cerr << setting << ": " << (parsed.ok ? juce::String("expected ID=VALUE") : parsed.error) << "\n";
            return 2;
        }
        auto* parameter = processor.parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(parsed.value));
    }

    const std::vector<Lv2Preset> presets{{pluginUri + ":preset/" + slug(name), name, {}, stateString(processor)}};
    if (!bundle.createDirectory())
    {
        std::cerr << bundle.getFullPathName() << ": cannot create\n";
        return 1;
    }

    return write(bundle.getChildFile("presets.ttl"), presetFile(presets, pluginUri)) &&
                   write(bundle.getChildFile("manifest.ttl"),
                         juce::String(prefixes) + "\n" + manifestEntries(presets, pluginUri))
               ? 0
               : 1;
}
} // namespace

int main(int argc, char** argv)
{
    const juce::StringArray args(argv + 1, argc - 1);
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    juce::ScopedJuceInitialiser_GUI juce;

    if (args.size() == 4 && args[1] == "--factory")
        return writeFactoryPresets(args[0], cwd.getChildFile(args[2]), cwd.getChildFile(args[3]));

    if (args.size() >= 4 && args[1] == "--single")
    {
        juce::StringArray settings;
        for (int i = 4; i < args.size(); ++i)
            settings.add(args[i]);
        return writeSinglePreset(args[0], cwd.getChildFile(args[2]), args[3], settings);
    }

    std::cerr << "usage: sublane_make_lv2_presets PLUGIN-URI --factory FACTORY-FOLDER BUNDLE\n"
                 "       sublane_make_lv2_presets PLUGIN-URI --single BUNDLE NAME [ID=VALUE...]\n";
    return 2;
}
