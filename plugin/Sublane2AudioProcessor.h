#pragma once

#include "framework/CorvaneProcessor.h"
#include "plugin/SublanePresetUpdater.h"

/** The plug-in's processor: the eleven parameters, the signal chain and the meter feeds. */
class Sublane2AudioProcessor final : public corvane::CorvaneProcessor
{
public:
    Sublane2AudioProcessor();
    ~Sublane2AudioProcessor() override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::StringArray slopeChoices{"12dB", "24dB", "36dB", "48dB"};
    const juce::StringArray midModeChoices{"Stereo", "Mid", "Left", "Right"};
    const juce::StringArray phaseChoices{"None", "Left", "Right", "Both"};
    const juce::StringArray viewModeChoices{"Full", "Low"};

private:
    static BusesProperties makeBuses();

    SublanePresetUpdater presetUpdater;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Sublane2AudioProcessor)
};
