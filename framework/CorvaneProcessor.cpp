/*
 * Implements the shared processor base: parameters are made through the add functions, each audio
 * block goes to the product's processAudioBlock, and the host's state is saved and restored as a
 * StateBlock of the parameter tree with the version and current preset path added. Construction
 * points the preset manager at the factory and user folders, loads the presets and makes the
 * logger current; the product then creates its state tree and calls completeServices. Saves and
 * restores hold stateLock. A restore records its time so that setCurrentProgram ignores the host's
 * program changes for about a second. The host's programs are the preset manager's presets.
 */
#include "framework/CorvaneProcessor.h"

#include "ProductInfo.h"
#include "framework/FiniteNumber.h"
#include "framework/Folders.h"
#include "framework/Settings.h"
#include "framework/StateBlock.h"

namespace corvane
{
namespace
{
    juce::String formatNumber(float value, int decimalPlaces)
    {
        // With no decimals the value is rounded rather than cut, so 2.6 shows as "3".
        if (decimalPlaces == 0)
            return juce::String(juce::roundToInt(value));

        return juce::String(value, decimalPlaces);
    }
} // namespace

// The member order puts damagedSettings before settings, so a damaged settings file is set aside
// before the PropertiesFile reads the same path.
CorvaneProcessor::CorvaneProcessor(const juce::AudioProcessor::BusesProperties& buses, PresetUpdater* updater)
    : juce::AudioProcessor(buses), parameters(*this, nullptr), presetManager(*this, parameters, &toastManager, updater),
      damagedSettings(Settings::setAsideIfDamaged(Folders::getSettingsFile())),
      settings(Folders::getSettingsFile(), Settings::makeOptions()), presetUpdater(updater)
{
    // Both folders must be set before loadPresets, which reads them.
    presetManager.factoryFolder = Folders::getFactoryPresetFolder();
    presetManager.userFolder = Folders::getUserPresetFolder();
    presetManager.loadPresets();
    presetManager.followPresetPath({}); // the first entry

    CorvaneLogger::makeCurrent(logger);

    // An empty File means the settings file was read as it was, so nothing is logged.
    if (damagedSettings != juce::File())
        logger.logMessage("The settings file could not be read; it was kept as " + damagedSettings.getFullPathName() +
                          " and the default settings apply");
}

CorvaneProcessor::~CorvaneProcessor()
{
    // Every instance logs to the same file, so another live instance's logger takes over.
    CorvaneLogger::release(logger);

    // Only ids registered with listen set are in the list, and each appears once, so each listener
    // is removed exactly once.
    for (const auto& id : listenedParameterIds)
        parameters.removeParameterListener(id, this);
}

const juce::String CorvaneProcessor::getName() const
{
    return product::name;
}

juce::Identifier CorvaneProcessor::getStateType()
{
    // For a product named "A B" the type is "ab"; setStateInformation compares a block's root tag
    // with it, ignoring case.
    return juce::String(product::name).toLowerCase().removeCharacters(" ");
}

bool CorvaneProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto& input = layouts.getMainInputChannelSet();
    // Only layouts whose main input matches the main output are accepted; mono in with stereo out
    // is refused, and so is a disabled bus on both sides.
    return input == layouts.getMainOutputChannelSet() && !input.isDisabled();
}

void CorvaneProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processAudioBlock(buffer, midi);
}

void CorvaneProcessor::parameterChanged(const juce::String&, float) {}

void CorvaneProcessor::aboutToSaveState(bool, bool) {}
void CorvaneProcessor::aboutToLoadState(bool, bool) {}
void CorvaneProcessor::stateSaved(bool, bool) {}
void CorvaneProcessor::stateLoaded(bool, bool) {}

//==============================================================================
void CorvaneProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock(stateLock);

    // Without a valid tree, destData is left as the host passed it.
    if (!parameters.state.isValid())
        return;

    aboutToSaveState(false, false);

    // The bookkeeping goes on the copy being saved: the live tree is only ever changed
    // under the parameter state's own lock, which preset saves copy it under.
    auto state = parameters.copyState();
    // The version and preset path exist only in the saved copy; setStateInformation takes the path
    // off again before the tree goes live.
    state.setProperty("version", product::version, nullptr);
    state.setProperty("preset_path", presetManager.getCurrentPreset().path, nullptr);

    if (auto xml = state.createXml())
        StateBlock::write(*xml, destData);

    stateSaved(false, false);
}

void CorvaneProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const juce::ScopedLock lock(stateLock);
    // The time and flag are set before the block is read, so a foreign or unreadable block still
    // holds off setCurrentProgram for a second.
    lastStateRestoreTime = juce::Time::getMillisecondCounter();
    stateRestored = true;

    const auto xml = StateBlock::read(data, sizeInBytes);

    // A block that fails to read or whose root tag is not the state type returns here, before any
    // hook or change.
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(getStateType().toString()))
        return;

    aboutToLoadState(false, false);

    // The incoming tree is checked by readsBackTheSame before the preset updater or value repair
    // changes it.
    auto tree = juce::ValueTree::fromXml(*xml);

    // A state that would not read back the same once saved is refused, or the host's next
    // save would quietly lose it.
    if (!readsBackTheSame(tree))
        return;

    if (presetUpdater != nullptr)
        presetUpdater->update(tree);

    // Taken off before the tree goes live, so nothing writes the live tree afterwards.
    const auto presetPath = tree["preset_path"].toString();
    tree.removeProperty("preset_path", nullptr);
    // A value that is not finite becomes the parameter's current value before replaceState, so the
    // parameter keeps that value.
    keepOnlyFiniteValues(tree);
    parameters.replaceState(tree);

    // The preset that was current when the state was saved becomes current again.
    presetManager.followPresetPath(presetPath);

    stateLoaded(false, false);
}

bool CorvaneProcessor::readsBackTheSame(const juce::ValueTree& state)
{
    // Round-trips the tree through the same write and read the host's block uses. It is false when
    // the tree cannot become XML, when the written block cannot be read back, or when the result
    // differs in any property or child.
    const auto written = state.createXml();
    if (written == nullptr)
        return false;

    juce::MemoryBlock block;
    StateBlock::write(*written, block);
    const auto again = StateBlock::read(block.getData(), (int) block.getSize());
    return again != nullptr && juce::ValueTree::fromXml(*again).isEquivalentTo(state);
}

void CorvaneProcessor::keepOnlyFiniteValues(juce::ValueTree& state) const
{
    // Only direct children are checked: a PARAM child with no "value" property is skipped.
    for (auto child : state)
    {
        if (!child.hasType("PARAM") || !child.hasProperty("value"))
            continue;

        // A child whose id names no parameter has no current value to fall back on and is left
        // unchanged.
        const auto* value = parameters.getRawParameterValue(child["id"].toString());
        // For example a value of "nan", "" or "abc" is replaced by the live value, while "0.5" or
        // a finite number stays.
        if (value != nullptr && !readFiniteNumber(child["value"]))
            child.setProperty("value", value->load(), nullptr);
    }
}

//==============================================================================
int CorvaneProcessor::getNumPrograms()
{
    return presetManager.getNumPresets();
}

int CorvaneProcessor::getCurrentProgram()
{
    return presetManager.getCurrentPreset().presetIndex;
}

void CorvaneProcessor::setCurrentProgram(int index)
{
    // Hosts send the program they remember right after restoring a state; the restored
    // values win.
    const auto now = juce::Time::getMillisecondCounter();
    // The counter is unsigned, so the subtraction still holds across its wrap. Restored at 5000
    // and asked at 5800 gives 800, which is ignored; asked at 6100 gives 1100, and the preset
    // loads.
    if (stateRestored && now - lastStateRestoreTime.load() <= 999)
        return;

    presetManager.loadPreset(index);
}

const juce::String CorvaneProcessor::getProgramName(int index)
{
    return presetManager.getPresetByIndex(index).name;
}

void CorvaneProcessor::completeServices()
{
    // Must run after the state tree exists, since the initial state is captured from it.
    presetManager.captureInitialState();

    if (!presetManager.hasFactoryPresets())
        toastManager.show("No factory presets found! Please reinstall the plugin.", Toast::error, true);
}

//==============================================================================
void CorvaneProcessor::createStateTree()
{
    // Replaces any earlier tree; the version property matches the one getStateInformation writes.
    parameters.state = juce::ValueTree(getStateType());
    parameters.state.setProperty("version", product::version, nullptr);
}

void CorvaneProcessor::pushAllParametersToListener()
{
    // Only parameters with an id get a call, whether or not they were added with listen set.
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            parameterChanged(withId->paramID, parameters.getRawParameterValue(withId->paramID)->load());
}

void CorvaneProcessor::addParameter(const juce::String& id, const juce::String& name,
                                    juce::NormalisableRange<float> range, float defaultValue,
                                    std::function<juce::String(float, int)> toText, bool listen)
{
    // Every parameter is continuous and automatable, whatever kind of value it holds; the text
    // function gives its displayed text.
    const auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes()
                                .withStringFromValueFunction(std::move(toText))
                                .withMeta(false)
                                .withAutomatable(true)
                                .withDiscrete(false)
                                .withCategory(juce::AudioProcessorParameter::genericParameter)
                                .withBoolean(false);

    parameters.createAndAddParameter(std::make_unique<juce::AudioProcessorValueTreeState::Parameter>(
        juce::ParameterID{id, 1}, name, range, defaultValue, attributes));

    if (listen)
    {
        parameters.addParameterListener(id, this);
        // addIfNotAlreadyThere keeps an id once, so the destructor removes its listener once even
        // when an id is registered twice.
        listenedParameterIds.addIfNotAlreadyThere(id);
    }
}

void CorvaneProcessor::addParameterBool(const juce::String& id, const juce::String& name, const juce::String& offText,
                                        const juce::String& onText, bool defaultValue, bool listen)
{
    addParameter(
        id, name, {0.0f, 1.0f}, defaultValue ? 1.0f : 0.0f,
        [offText, onText](float value, int) { return juce::roundToInt(value) != 0 ? onText : offText; }, listen);
    parameterTexts[id] = {{offText, onText}, {}};
}

void CorvaneProcessor::addParameterFloat(const juce::String& id, const juce::String& name, float minimum, float maximum,
                                         float defaultValue, const juce::String& label, int decimalPlaces, bool listen)
{
    // A skew of 1 keeps the range linear.
    addParameterSkew(id, name, minimum, maximum, defaultValue, 1.0f, label, decimalPlaces, listen);
}

void CorvaneProcessor::addParameterSkew(const juce::String& id, const juce::String& name, float minimum, float maximum,
                                        float defaultValue, float skew, const juce::String& label, int decimalPlaces,
                                        bool listen)
{
    addParameter(
        id, name, {minimum, maximum, 0.0f, skew}, defaultValue,
        [label, decimalPlaces](float value, int) { return formatNumber(value, decimalPlaces) + label; }, listen);
    parameterTexts[id] = {{}, label};
}

void CorvaneProcessor::addParameterChoice(const juce::String& id, const juce::String& name,
                                          const juce::StringArray& choices, int defaultIndex, bool listen)
{
    addParameter(
        id, name, {0.0f, (float) (choices.size() - 1)}, (float) defaultIndex,
        [choices](float value, int) { return choices[juce::roundToInt(value)]; }, listen);
    parameterTexts[id] = {choices, {}};
}

CorvaneProcessor::ParameterTexts CorvaneProcessor::getParameterTexts(const juce::String& id) const
{
    const auto found = parameterTexts.find(id);
    // An unknown id gives empty texts and an empty unit.
    return found != parameterTexts.end() ? found->second : ParameterTexts{};
}
} // namespace corvane
