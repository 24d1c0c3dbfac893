#pragma once

#include "framework/CorvaneLogger.h"
#include "framework/PresetManager.h"
#include "framework/PresetUpdater.h"
#include "framework/ToastManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>

namespace corvane
{
/** The audio-processor base the maker's plug-ins share: the parameter state, the
    parameter-creating functions, the hand-over of each audio block to the product, the
    plug-in state the host saves and restores, and the services every instance carries:
    toasts, the preset library (also the host's programs), the settings and the log.
*/
class CorvaneProcessor : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
{
public:
    CorvaneProcessor(const juce::AudioProcessor::BusesProperties& buses, PresetUpdater* updater);
    ~CorvaneProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    using juce::AudioProcessor::processBlock;
    /** Hands the block to `processAudioBlock`. [audio thread] */
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The host's programs are the presets in index order. [any thread] */
    int getNumPrograms() override;
    int getCurrentProgram() override;
    /** Loads the preset, unless a state restore began less than a second ago. */
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    /** Writes the state block under the state lock. [any thread] */
    void getStateInformation(juce::MemoryBlock& destData) override;
    /** Applies a state block under the state lock; foreign blocks change nothing. [any thread] */
    void setStateInformation(const void* data, int sizeInBytes) override;

    void parameterChanged(const juce::String& parameterID, float newValue) override;

    //==============================================================================
    /** Hooks around every capture and application of a state. */
    virtual void aboutToSaveState(bool isPreset, bool isInitialPatch);
    virtual void aboutToLoadState(bool isPreset, bool isInitialPatch);
    virtual void stateSaved(bool isPreset, bool isInitialPatch);
    virtual void stateLoaded(bool isPreset, bool isInitialPatch);

    /** The product's processing of one block. [audio thread] */
    virtual void processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;

    /** The root type of the state tree: the product name lower-cased without spaces. */
    [[nodiscard]] static juce::Identifier getStateType();

    /** Millisecond counter at the start of the last state restore. */
    [[nodiscard]] juce::uint32 getLastStateRestoreTime() const noexcept { return lastStateRestoreTime.load(); }

    /** What a person may type for a parameter besides a number: the texts of a switch or
        choice parameter, index by index, and the unit of a continuous one. */
    struct ParameterTexts
    {
        juce::StringArray valueTexts; // empty for a continuous parameter
        juce::String unit;
    };
    [[nodiscard]] ParameterTexts getParameterTexts(const juce::String& id) const;

    /** Whether a state tree written as the host's block and read again is the same tree. */
    [[nodiscard]] static bool readsBackTheSame(const juce::ValueTree& state);

    /** Gives every "PARAM" child of an incoming state whose value is not a finite number
        (NaN, infinity, an empty or non-numeric text) the parameter's current value, so a
        damaged state or preset leaves that parameter as it was. [any thread] */
    void keepOnlyFiniteValues(juce::ValueTree& state) const;

    /** The lock that keeps state restores, state saves and preset loads apart. */
    [[nodiscard]] juce::CriticalSection& getStateLock() noexcept { return stateLock; }

    juce::AudioProcessorValueTreeState parameters;
    ToastManager toastManager;
    PresetManager presetManager;

protected:
    void addParameterBool(const juce::String& id, const juce::String& name, const juce::String& offText,
                          const juce::String& onText, bool defaultValue, bool listen);
    void addParameterFloat(const juce::String& id, const juce::String& name, float minimum, float maximum,
                           float defaultValue, const juce::String& label, int decimalPlaces, bool listen);
    void addParameterSkew(const juce::String& id, const juce::String& name, float minimum, float maximum,
                          float defaultValue, float skew, const juce::String& label, int decimalPlaces, bool listen);
    void addParameterChoice(const juce::String& id, const juce::String& name, const juce::StringArray& choices,
                            int defaultIndex, bool listen);

    /** Creates the state tree of the product's type with the current version. */
    void createStateTree();

    /** Calls `parameterChanged` once for every parameter with its current value. */
    void pushAllParametersToListener();

    /** The end of the services' construction, once the state tree exists: keeps the
        state as the "Initial Patch" and reports missing factory presets. */
    void completeServices();

    juce::CriticalSection stateLock;

private:
    // Where a damaged settings file was put before JUCE read it; nothing when none was.
    juce::File damagedSettings;

public:
    juce::PropertiesFile settings;
    CorvaneLogger logger;

private:
    void addParameter(const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                      float defaultValue, std::function<juce::String(float, int)> toText, bool listen);

    juce::StringArray listenedParameterIds;
    std::map<juce::String, ParameterTexts> parameterTexts;
    PresetUpdater* presetUpdater = nullptr;
    std::atomic<juce::uint32> lastStateRestoreTime{0};
    std::atomic<bool> stateRestored{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvaneProcessor)
};
} // namespace corvane
