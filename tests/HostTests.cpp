// Loads the built VST3 the way a DAW does, through JUCE's own VST3 hosting.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#ifndef SUBLANE_VST3_BINARY_DIR
#error "SUBLANE_VST3_BINARY_DIR must name the folder of the built VST3's binary"
#endif

namespace
{
// Sublane 2.vst3/Contents/x86_64-linux -> Sublane 2.vst3
const juce::String bundlePath =
    juce::File(SUBLANE_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName();

class HostedPlugin : public testing::Test
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile(types, bundlePath);
        EXPECT_EQ(types.size(), 1);
        if (types.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription(*types[0], 48000.0, 512, error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    static juce::AudioProcessorParameter* find(juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName(100) == name)
                return p;
        return nullptr;
    }

    static std::vector<float> values(juce::AudioPluginInstance& instance)
    {
        std::vector<float> v;
        for (auto* p : instance.getParameters())
            v.push_back(p->getValue());
        return v;
    }

    juce::VST3PluginFormat format;
};
} // namespace

TEST_F(HostedPlugin, DescribesItselfAndListsTheElevenParameters)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundlePath);
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types[0]->name, "Sublane 2");
    EXPECT_EQ(types[0]->manufacturerName, "Corvane");
    EXPECT_EQ(types[0]->version, "2.1.4");
    EXPECT_FALSE(types[0]->isInstrument);

    auto instance = load();
    ASSERT_NE(instance, nullptr);

    const char* const names[] = {"Enable",       "XOver Frequency",  "Filter Slope",    "Mid Mode",
                                 "Stereo Width", "Cutoff Frequency", "Polarity Invert", "Enable Width",
                                 "Enable Cut",   "View Mode",        "Audition Width"};
    const char* const texts[] = {"On", "80Hz", "24dB", "Stereo", "100%", "200Hz", "None", "On", "Off", "Full", "Off"};

    // The host may add a bypass parameter of its own after the plug-in's.
    auto& params = instance->getParameters();
    ASSERT_GE(params.size(), 11);
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(params[i]->getName(100), names[i]);
        EXPECT_EQ(params[i]->getCurrentValueAsText(), texts[i]) << names[i];
    }
}

TEST_F(HostedPlugin, ProcessesStereoBlocks)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ(instance->getMainBusNumOutputChannels(), 2);
    EXPECT_EQ(instance->getLatencySamples(), 0);

    instance->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 8; ++block)
    {
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            const auto x = 0.5f * std::sin(0.05f * (float) (block * 512 + n));
            buffer.setSample(0, n, x);
            buffer.setSample(1, n, -x);
        }
        instance->processBlock(buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
                ASSERT_TRUE(std::isfinite(buffer.getSample(c, n)));
    }
    EXPECT_GT(buffer.getMagnitude(0, 512), 0.0f);
    instance->releaseResources();
}

TEST_F(HostedPlugin, MovesItsStateToAnotherInstance)
{
    auto source = load();
    auto target = load();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);

    auto* width = find(*source, "Stereo Width");
    auto* mode = find(*source, "Mid Mode");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(mode, nullptr);
    width->setValueNotifyingHost(0.25f);
    mode->setValueNotifyingHost(1.0f / 3.0f);
    EXPECT_EQ(width->getCurrentValueAsText(), "25%");
    EXPECT_EQ(mode->getCurrentValueAsText(), "Mid");

    juce::MemoryBlock state;
    source->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);

    target->setStateInformation(state.getData(), (int) state.getSize());
    EXPECT_EQ(find(*target, "Stereo Width")->getCurrentValueAsText(), "25%");
    EXPECT_EQ(find(*target, "Mid Mode")->getCurrentValueAsText(), "Mid");

    // The host's view after one more round trip still agrees.
    juce::MemoryBlock again;
    target->getStateInformation(again);
    auto third = load();
    third->setStateInformation(again.getData(), (int) again.getSize());
    EXPECT_EQ(values(*third), values(*source));
}
