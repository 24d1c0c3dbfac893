/*
 * Runs the plug-in's audio path and rebuilds filter designs for the display. The constructor
 * registers the parameters and caches their atomics in raw; prepareChain designs the low cut and
 * the crossover for a sample rate and sizes the low-band scratch buffer. Each enabled block
 * redesigns only what changed and gathers its settings into block once. It then splits the buffer
 * into chunks, which pass through the stereo chain or the scalar low cut before reaching the
 * display feeds. designLowCut and getCrossoverDesign are const and build their designs from the
 * same parameters into objects the caller holds.
 */
#include "plugin/Sublane2AudioProcessor.h"

#include "plugin/ParameterIds.h"
#include "plugin/StereoChain.h"
#include "plugin/Sublane2AudioProcessorEditor.h"

namespace
{
// 1/√2, the Q of a second-order Butterworth section, used by the crossover's sections and by the
// display's low cut.
constexpr double butterworthQ = 0.70710678;

bool isOn(float value) noexcept
{
    // Rounds before comparing, so a value of 0.4 counts as off and 0.6 as on.
    return juce::roundToInt(value) != 0;
}

} // namespace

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

    // Aggregate initialisation fills raw by position, so this order must follow its members.
    // midMode is not cached here; parameterChanged and prepareChain track it.
    raw = {parameters.getRawParameterValue(id::enable),       parameters.getRawParameterValue(id::frequency),
           parameters.getRawParameterValue(id::slope),        parameters.getRawParameterValue(id::width),
           parameters.getRawParameterValue(id::frequencyCut), parameters.getRawParameterValue(id::phase),
           parameters.getRawParameterValue(id::enableWidth),  parameters.getRawParameterValue(id::enableCut),
           parameters.getRawParameterValue(id::viewMode),     parameters.getRawParameterValue(id::audition)};

    createStateTree();
    completeServices();
    pushAllParametersToListener();

    // Some hosts send blocks before prepareToPlay; until then the chain runs at the feeds'
    // default rate.
    prepareChain(44100.0, defaultBlockSize);
}

Sublane2AudioProcessor::~Sublane2AudioProcessor() = default;

bool Sublane2AudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto& input = layouts.getMainInputChannelSet();
    const auto& output = layouts.getMainOutputChannelSet();
    // Only matching mono or stereo layouts pass: mono in with stereo out, or a disabled input, is
    // refused.
    return !input.isDisabled() && input == output && input.size() <= 2;
}

//==============================================================================
void Sublane2AudioProcessor::setCrossoverSection(Biquad& section, int type, double frequency,
                                                 double sampleRate) noexcept
{
    // Only the fields are set; the caller computes the coefficients afterwards.
    section.sampleRate = sampleRate;
    section.type = type;
    section.frequency = frequency;
    section.q = butterworthQ;
    section.gain = 0.0;
    section.useBandwidth = false;
}

void Sublane2AudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    goniometerFeed.prepare(sampleRate);
    correlationFeed.prepare(sampleRate);
    analyserFeed.prepare(sampleRate);

    prepareChain(sampleRate, maximumExpectedSamplesPerBlock);
}

void Sublane2AudioProcessor::prepareChain(double sampleRate, int maximumBlockSize)
{
    // Kept in an atomic, because getCrossoverDesign and designLowCut read it from the message
    // thread.
    currentSampleRate = sampleRate;

    // Read once for both channels: another thread may move the slope meanwhile, and the
    // two channels' cascades must have the same number of sections.
    appliedCutoff = raw.frequencyCut->load();
    // Clamped to the four cascades, so a stored slope of 5 selects index 3.
    const auto slope = juce::jlimit(0, LowCut::numSlopes - 1, juce::roundToInt(raw.slope->load()));
    lowCut.prepare(sampleRate, appliedCutoff, slope);

    // The crossover keeps its memory across a prepare.
    appliedCrossoverFrequency = raw.frequency->load();
    designCrossover(appliedCrossoverFrequency, sampleRate);

    StereoChain::clearMemory(stereoLanes.cut);
    updateLowCutLanes();

    // Read here as well, because parameterChanged only stores later changes.
    midModeIndex = juce::roundToInt(parameters.getRawParameterValue(ParameterIds::midMode)->load());

    // Hosts may send longer blocks than announced; those are processed in pieces of this size.
    lowBand.setSize(2, maximumBlockSize > 0 ? maximumBlockSize : defaultBlockSize);
    lowBand.clear();
}

void Sublane2AudioProcessor::parameterChanged(const juce::String& parameterID, float newValue)
{
    // The filters follow "frequency", "frequencycut" and "slope" at the next block.
    if (parameterID == ParameterIds::midMode)
        midModeIndex.store(juce::roundToInt(newValue), std::memory_order_relaxed);
}

void Sublane2AudioProcessor::designCrossover(double frequency, double sampleRate) noexcept
{
    // Both stages of both channels share the low-pass design, and the high-pass one; the
    // two designs share their angle.
    setCrossoverSection(crossoverLowPass, lowPass, frequency, sampleRate);
    setCrossoverSection(crossoverHighPass, highPass, frequency, sampleRate);
    const auto angle = crossoverLowPass.getAngle();
    crossoverLowPass.calculateCoefficients(angle);
    crossoverHighPass.calculateCoefficients(angle);
    // Copies the coefficients into the lanes and leaves the crossover's memory there as it was, so
    // a new frequency does not reset it.
    StereoChain::setCrossover(stereoLanes.crossover, crossoverLowPass, crossoverHighPass);
}

void Sublane2AudioProcessor::applyFilterParameters() noexcept
{
    const auto frequency = raw.frequency->load();
    const auto cutoff = raw.frequencyCut->load();
    const auto slope = juce::jlimit(0, LowCut::numSlopes - 1, juce::roundToInt(raw.slope->load()));

    // Exact comparison: any change of the stored value redesigns, and an unchanged value costs
    // nothing per block.
    if (frequency != appliedCrossoverFrequency)
    {
        designCrossover(frequency, currentSampleRate.load(std::memory_order_relaxed));
        appliedCrossoverFrequency = frequency;
    }

    const auto slopeChanged = slope != lowCut.getSlope();
    if (!slopeChanged && cutoff == appliedCutoff)
        return;

    // One design of the new cascade, for both channels. A new slope starts from cleared
    // memory, in the stereo lanes as in the sections.
    lowCut.update(slope, cutoff);
    appliedCutoff = cutoff;
    if (slopeChanged)
        StereoChain::clearMemory(stereoLanes.cut);
    updateLowCutLanes();
}

void Sublane2AudioProcessor::updateLowCutLanes() noexcept
{
    auto& filter = lowCut.current();
    // Pointers past the cascade's section count stay null; setLowCut reads only the first
    // getNumSections().
    const Biquad* sections[StereoChain::LowCutLanes::maxSections]{};
    for (int k = 0; k < filter.getNumSections(); ++k)
        sections[k] = &filter.getSection(k);

    StereoChain::setLowCut(stereoLanes.cut, sections, filter.getNumSections());
}

//==============================================================================
void Sublane2AudioProcessor::processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // With "enable" off the block passes untouched: no filter memory moves on and no display feed
    // is written.
    if (!isOn(raw.enable->load()))
        return;

    applyFilterParameters();

    // Width runs from 0 to 1. Since 1 + width never exceeds 2 in that range, midGain is 0.5 and
    // the side gain is width / 2, so 60 % gives 0.3.
    const auto width = raw.width->load() / 100.0f;
    // Polarity index 1 inverts left, 2 inverts right and 3 inverts both, as the settings below
    // decode it.
    const auto phase = juce::roundToInt(raw.phase->load());
    const auto midGain = 1.0f / juce::jmax(2.0f, 1.0f + width);
    block.displays = displaysActive.load(std::memory_order_relaxed);
    block.width = isOn(raw.enableWidth->load());
    block.cut = isOn(raw.enableCut->load());
    block.lowView = isOn(raw.viewMode->load());
    // The fields follow Settings' order. The low band is stored only when the low view is on and
    // the displays are active.
    block.chain = {phase == 1 || phase == 3,
                   phase == 2 || phase == 3,
                   isOn(raw.audition->load()),
                   block.lowView && block.displays,
                   midModeIndex.load(std::memory_order_relaxed),
                   midGain,
                   width * midGain};

    const auto chunkLength = lowBand.getNumSamples();
    jassert(chunkLength > 0); // sized from construction on
    for (int start = 0; start < buffer.getNumSamples(); start += chunkLength)
        processChunk(buffer, start, juce::jmin(chunkLength, buffer.getNumSamples() - start));
}

void Sublane2AudioProcessor::processChunk(juce::AudioBuffer<float>& buffer, int start, int length) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto stereo = numChannels == 2;
    // Audition bypasses the low cut. Otherwise the cut runs on at most two channels, limited by
    // the inputs and the buffer, so a stereo buffer with one input channel cuts only channel 0,
    // through cutChannel.
    const auto cutChannels =
        block.cut && !block.chain.audition ? juce::jmin(2, getTotalNumInputChannels(), numChannels) : 0;
    auto* lowLeft = lowBand.getWritePointer(0);
    auto* lowRight = lowBand.getWritePointer(1);

    if (stereo)
    {
        using StereoChain::Split;
        // Width takes priority. Otherwise the low view runs the crossover for the meters only, and
        // an empty chunk runs nothing.
        const auto split = block.width ? Split::width : block.lowView && length > 0 ? Split::meterOnly : Split::none;
        StereoChain::Block chain{};
        // The vector low cut runs only when both channels are cut; a single cut channel takes the
        // scalar path.
        chain.numCutSections = cutChannels == 2 ? lowCut.current().getNumSections() : 0;
        if (cutChannels == 1)
            cutChannel(buffer, start, length);

        if (chain.numCutSections == 0 && split == Split::none)
            return writeFeeds(buffer, start, length);

        chain.cut = &stereoLanes.cut;
        chain.crossover = &stereoLanes.crossover;
        chain.split = split;
        chain.settings = block.chain;
        chain.left = buffer.getWritePointer(0, start);
        chain.right = buffer.getWritePointer(1, start);
        // For each chunk the low band is written from the start of the scratch buffer, and
        // writeFeeds reads it back from that same start.
        chain.lowLeft = lowLeft;
        chain.lowRight = lowRight;
        chain.length = length;
        StereoChain::process(chain);
    }
    else
    {
        // Mono layouts run only the scalar low cut; crossover, width and polarity are not applied.
        if (cutChannels > 0)
            cutChannel(buffer, start, length);
    }

    writeFeeds(buffer, start, length);
}

void Sublane2AudioProcessor::cutChannel(juce::AudioBuffer<float>& buffer, int start, int length) noexcept
{
    auto& filter = lowCut.current();
    auto* x = buffer.getWritePointer(0, start);
    // Uses the cascade's own section memory, which is separate from the stereo lanes' memory. Each
    // sample goes through as a double and is rounded back to float.
    for (int n = 0; n < length; ++n)
        x[n] = (float) filter.processSample((double) x[n]);
}

void Sublane2AudioProcessor::writeFeeds(const juce::AudioBuffer<float>& buffer, int start, int length) noexcept
{
    if (!block.displays || buffer.getNumChannels() < 1)
        return;

    analyserFeed.write(buffer.getReadPointer(0, start), length);

    if (buffer.getNumChannels() == 2)
    {
        // In the low view the meters read the crossover's low band instead of the output.
        const auto* left = block.lowView ? lowBand.getReadPointer(0) : buffer.getReadPointer(0, start);
        const auto* right = block.lowView ? lowBand.getReadPointer(1) : buffer.getReadPointer(1, start);
        goniometerFeed.write(left, right, length);
        correlationFeed.write(left, right, length);
    }
}

//==============================================================================
void Sublane2AudioProcessor::designLowCut(ButterworthFilter& dest) const
{
    // Reads the parameters afresh instead of the audio thread's applied values, so it may differ
    // from the running cascade until the next block applies them.
    dest.setup(highPass, false, currentSampleRate.load(), raw.frequencyCut->load(), butterworthQ, 0.0);

    // Sections take the sample rate only when they are built, and a rebuild to the same
    // count keeps them, so they are always built anew.
    dest.rebuild(juce::jlimit(0, LowCut::numSlopes - 1, juce::roundToInt(raw.slope->load())) + 1, true);
}

Sublane2AudioProcessor::CrossoverDesign Sublane2AudioProcessor::getCrossoverDesign() const
{
    // A fresh pair built from the current parameters. Each design computes its own coefficients
    // here, and the audio path's sections are not read.
    CrossoverDesign design{};
    design.sampleRate = currentSampleRate.load();
    const auto frequency = (double) raw.frequency->load();
    setCrossoverSection(design.lowPass, lowPass, frequency, design.sampleRate);
    setCrossoverSection(design.highPass, highPass, frequency, design.sampleRate);
    design.lowPass.calculateCoefficients();
    design.highPass.calculateCoefficients();
    return design;
}

juce::AudioProcessorEditor* Sublane2AudioProcessor::createEditor()
{
    return new Sublane2AudioProcessorEditor(*this);
}
