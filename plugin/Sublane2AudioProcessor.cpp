#include "plugin/Sublane2AudioProcessor.h"

#include "plugin/ParameterIds.h"

juce::AudioProcessor::BusesProperties Sublane2AudioProcessor::makeBuses()
{
    return BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

Sublane2AudioProcessor::Sublane2AudioProcessor() : corvane::CorvaneProcessor(makeBuses(), &presetUpdater)
{
    namespace id = ParameterIds;

    addParameterBool(id::enable, "Enable", "Off", "On", true, true);
    addParameterSkew(id::frequency, "XOver Frequency", 20.0f, 2000.0f, 80.0f, 0.5f, "Hz", 0, true);
    addParameterChoice(id::slope, "Filter Slope", slopeChoices, 1, true);
    addParameterChoice(id::midMode, "Mid Mode", midModeChoices, 0, true);
    addParameterFloat(id::width, "Stereo Width", 0.0f, 100.0f, 100.0f, "%", 0, true);
    addParameterSkew(id::frequencyCut, "Cutoff Frequency", 20.0f, 2000.0f, 200.0f, 0.5f, "Hz", 0, true);
    addParameterChoice(id::phase, "Polarity Invert", phaseChoices, 0, false);
    addParameterBool(id::enableWidth, "Enable Width", "Off", "On", true, true);
    addParameterBool(id::enableCut, "Enable Cut", "Off", "On", false, true);
    addParameterBool(id::viewMode, "View Mode", viewModeChoices[0], viewModeChoices[1], false, false);
    addParameterBool(id::audition, "Audition Width", "Off", "On", false, true);

    createStateTree();
    pushAllParametersToListener();
}

Sublane2AudioProcessor::~Sublane2AudioProcessor() = default;

bool Sublane2AudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto& input = layouts.getMainInputChannelSet();
    const auto& output = layouts.getMainOutputChannelSet();
    return !input.isDisabled() && input == output && input.size() <= 2;
}

void Sublane2AudioProcessor::prepareToPlay(double, int) {}

void Sublane2AudioProcessor::processAudioBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

void Sublane2AudioProcessor::parameterChanged(const juce::String&, float) {}

juce::AudioProcessorEditor* Sublane2AudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}
