// The factory presets as LV2 hosts get them: the built bundle read through lilv, each
// preset applied to a fresh instance of the built plug-in by a lilv host, and the values the
// instance then saves compared with loading the same preset file in the plug-in.
#include "plugin/Sublane2AudioProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
const juce::File bundle(SUBLANE_LV2_BUNDLE_DIR);
const juce::File factoryFolder = juce::File(SUBLANE_SOURCE_DIR).getChildFile("presets/factory");

struct HostedPreset
{
    juce::String uri, label, savedState;
};

/** Every preset as the lilv host applied and saved it, or a failure message. */
std::vector<HostedPreset> runHost(juce::String& failure)
{
    // Only the built bundle: LV2_PATH replaces the default search path.
    setenv("LV2_PATH", bundle.getParentDirectory().getFullPathName().toRawUTF8(), 1);

    juce::ChildProcess host;
    if (!host.start(juce::StringArray{SUBLANE_LV2_PRESET_HOST, SUBLANE_LV2_URI}, juce::ChildProcess::wantStdOut))
    {
        failure = "cannot start " SUBLANE_LV2_PRESET_HOST;
        return {};
    }

    const auto output = host.readAllProcessOutput();
    host.waitForProcessToFinish(10000);
    if (host.getExitCode() != 0)
        failure = "the host failed:\n" + output;

    std::vector<HostedPreset> presets;
    for (const auto& line : juce::StringArray::fromLines(output.trimEnd()))
    {
        const auto fields = juce::StringArray::fromTokens(line, "\t", "");
        if (fields.size() == 3)
            presets.push_back({fields[0], fields[1], fields[2]});
        else
            failure = "unreadable line: " + line;
    }
    return presets;
}

std::map<juce::String, float> parameterValues(Sublane2AudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            values[withId->paramID] = processor.parameters.getRawParameterValue(withId->paramID)->load();
    return values;
}

juce::Array<juce::File> factoryPresetFiles()
{
    return factoryFolder.findChildFiles(juce::File::findFiles, true, "*.vpre");
}
} // namespace

TEST(Lv2Presets, BundleListsEveryFactoryPresetInAFileOfItsOwn)
{
    const auto manifest = bundle.getChildFile("manifest.ttl").loadFileAsString();
    const auto presets = bundle.getChildFile("presets.ttl").loadFileAsString();
    ASSERT_TRUE(manifest.contains("rdfs:seeAlso <presets.ttl>"));
    ASSERT_TRUE(presets.isNotEmpty());

    // JUCE's program-number presets carry this key; none may be left in the bundle.
    for (const auto& file : bundle.findChildFiles(juce::File::findFiles, false, "*.ttl"))
        EXPECT_FALSE(file.loadFileAsString().contains(SUBLANE_LV2_URI ":Program")) << file.getFileName();

    const auto files = factoryPresetFiles();
    ASSERT_EQ(files.size(), 17);
    int declared = 0;
    for (const auto& line : juce::StringArray::fromLines(presets))
        declared += line == "\ta pset:Preset ;" ? 1 : 0;
    EXPECT_EQ(declared, files.size());

    for (const auto& file : files)
        EXPECT_TRUE(presets.contains("rdfs:label \"" + file.getFileNameWithoutExtension() + "\" ;"))
            << file.getFileName();
}

TEST(Lv2Presets, HostApplyingAPresetGetsTheValuesOfLoadingIt)
{
    juce::String failure;
    const auto hosted = runHost(failure);
    ASSERT_TRUE(failure.isEmpty()) << failure;

    Sublane2AudioProcessor reference;
    reference.presetManager.factoryFolder = factoryFolder;
    reference.presetManager.loadPresets();

    std::map<juce::String, corvane::Preset> factory;
    for (const auto& preset : reference.presetManager.getPresets())
        if (preset.factory && preset.path.isNotEmpty())
            factory[preset.name] = preset;

    ASSERT_EQ((int) factory.size(), factoryPresetFiles().size());
    ASSERT_EQ(hosted.size(), factory.size());

    Sublane2AudioProcessor defaults;
    const auto defaultValues = parameterValues(defaults);
    int differingFromDefaults = 0;

    for (const auto& preset : hosted)
    {
        SCOPED_TRACE(preset.label.toStdString());
        const auto entry = factory.find(preset.label);
        ASSERT_NE(entry, factory.end()) << "not a factory preset";
        EXPECT_TRUE(preset.uri.startsWith(SUBLANE_LV2_URI ":preset/")) << preset.uri;

        reference.presetManager.loadPreset(entry->second.presetIndex);
        const auto expected = parameterValues(reference);

        // What the instance saved, read back by the plug-in as a host's state.
        juce::MemoryBlock block;
        ASSERT_TRUE(block.fromBase64Encoding(preset.savedState));
        Sublane2AudioProcessor restored;
        restored.setStateInformation(block.getData(), (int) block.getSize());
        const auto applied = parameterValues(restored);

        ASSERT_EQ(applied.size(), 11u);
        for (const auto& [id, value] : expected)
            EXPECT_NEAR(applied.at(id), value, 1.0e-4f * std::max(1.0f, std::abs(value))) << id;

        differingFromDefaults += expected != defaultValues ? 1 : 0;
        factory.erase(entry); // each preset once
    }

    // The comparison means something only where a preset differs from the defaults.
    EXPECT_EQ(differingFromDefaults, (int) hosted.size());
}
