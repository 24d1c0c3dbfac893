#include "plugin/Sublane2AudioProcessor.h"

#include "plugin/ParameterIds.h"
#include "plugin/StereoSection.h"

namespace
{
constexpr double butterworthQ = 0.70710678;

bool isOn(float value) noexcept
{
    return juce::roundToInt(value) != 0;
}

// Both channels' low cut, a fixed number of sections so their memory stays in registers.
template <int numSections>
void runStereoCascade(ButterworthFilter& left, ButterworthFilter& right, float* l, float* r, int length) noexcept
{
    StereoSection sections[numSections];
    for (int k = 0; k < numSections; ++k)
        sections[k].load(left.getSection(k), right.getSection(k));

    for (int n = 0; n < length; ++n)
    {
        StereoSection::Lanes x{(double) l[n], (double) r[n]};
        for (int k = 0; k < numSections; ++k)
            x = sections[k].process(x);
        l[n] = (float) x[0];
        r[n] = (float) x[1];
    }

    for (int k = 0; k < numSections; ++k)
        sections[k].storeState(left.section(k), right.section(k));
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

    raw = {parameters.getRawParameterValue(id::enable),       parameters.getRawParameterValue(id::frequency),
           parameters.getRawParameterValue(id::slope),        parameters.getRawParameterValue(id::width),
           parameters.getRawParameterValue(id::frequencyCut), parameters.getRawParameterValue(id::phase),
           parameters.getRawParameterValue(id::enableWidth),  parameters.getRawParameterValue(id::enableCut),
           parameters.getRawParameterValue(id::viewMode),     parameters.getRawParameterValue(id::audition)};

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

//==============================================================================
void Sublane2AudioProcessor::designCrossoverSection(Biquad& section, int index, double frequency,
                                                    double sampleRate) noexcept
{
    const auto stage = index % 4; // low 1, low 2, high 1, high 2
    section.sampleRate = sampleRate;
    section.type = stage < 2 ? lowPass : highPass;
    section.frequency = frequency;
    section.q = butterworthQ;
    section.gain = 0.0;
    section.useBandwidth = false;
    section.calculateCoefficients();
}

void Sublane2AudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;

    goniometerFeed.prepare(sampleRate);
    correlationFeed.prepare(sampleRate);
    analyserFeed.prepare(sampleRate);

    appliedCutoff = raw.frequencyCut->load();
    for (auto& lowCut : lowCutFilters)
        lowCut.prepare(sampleRate, appliedCutoff, juce::roundToInt(raw.slope->load()));

    // The crossover keeps its memory across a prepare.
    appliedCrossoverFrequency = raw.frequency->load();
    for (int i = 0; i < numCrossoverSections; ++i)
        designCrossoverSection(crossover[(size_t) i], i, appliedCrossoverFrequency, sampleRate);

    midModeIndex = juce::roundToInt(parameters.getRawParameterValue(ParameterIds::midMode)->load());

    // Hosts may send longer blocks than announced; those are processed in pieces of this size.
    lowBand.setSize(2, juce::jmax(1, maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock : 512));
    lowBand.clear();
}

void Sublane2AudioProcessor::parameterChanged(const juce::String& parameterID, float newValue)
{
    // The filters follow "frequency", "frequencycut" and "slope" at the next block.
    if (parameterID == ParameterIds::midMode)
        midModeIndex.store(juce::roundToInt(newValue), std::memory_order_relaxed);
}

void Sublane2AudioProcessor::applyFilterParameters() noexcept
{
    const auto sampleRate = currentSampleRate.load(std::memory_order_relaxed);

    if (const auto frequency = raw.frequency->load(); frequency != appliedCrossoverFrequency)
    {
        appliedCrossoverFrequency = frequency;
        for (int i = 0; i < numCrossoverSections; ++i)
            designCrossoverSection(crossover[(size_t) i], i, frequency, sampleRate);
    }

    const auto slope = juce::roundToInt(raw.slope->load());
    const auto cutoff = raw.frequencyCut->load();

    for (auto& lowCut : lowCutFilters)
    {
        lowCut.selectSlope(slope);
        if (cutoff != appliedCutoff)
            lowCut.setFrequency(cutoff);
    }
    appliedCutoff = cutoff;
}

//==============================================================================
void Sublane2AudioProcessor::processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (!isOn(raw.enable->load()))
        return;

    applyFilterParameters();

    const auto width = raw.width->load() / 100.0f;
    block.displays = displaysActive.load(std::memory_order_relaxed);
    block.width = isOn(raw.enableWidth->load());
    block.cut = isOn(raw.enableCut->load());
    block.lowView = isOn(raw.viewMode->load());
    block.audition = isOn(raw.audition->load());
    block.phase = juce::roundToInt(raw.phase->load());
    block.mode = midModeIndex.load(std::memory_order_relaxed);
    block.midGain = 1.0f / juce::jmax(2.0f, 1.0f + width);
    block.sideGain = width * block.midGain;

    const auto chunkLength = lowBand.getNumSamples();
    for (int start = 0; start < buffer.getNumSamples(); start += chunkLength)
        processChunk(buffer, start, juce::jmin(chunkLength, buffer.getNumSamples() - start));
}

void Sublane2AudioProcessor::processChunk(juce::AudioBuffer<float>& buffer, int start, int length) noexcept
{
    using Lanes = StereoSection::Lanes;
    const auto numChannels = buffer.getNumChannels();

    // Low cut, bypassed while auditioning the low band.
    if (block.cut && !block.audition)
    {
        const auto channels = juce::jmin(2, getTotalNumInputChannels(), numChannels);

        if (channels == 2)
        {
            auto* l = buffer.getWritePointer(0, start);
            auto* r = buffer.getWritePointer(1, start);
            auto& left = lowCutFilters[0].current();
            auto& right = lowCutFilters[1].current();

            switch (left.getNumSections())
            {
                case 1:
                    runStereoCascade<1>(left, right, l, r, length);
                    break;
                case 2:
                    runStereoCascade<2>(left, right, l, r, length);
                    break;
                case 3:
                    runStereoCascade<3>(left, right, l, r, length);
                    break;
                default:
                    runStereoCascade<4>(left, right, l, r, length);
                    break;
            }
        }
        else
        {
            for (int c = 0; c < channels; ++c)
            {
                auto& filter = lowCutFilters[(size_t) c].current();
                auto* x = buffer.getWritePointer(c, start);
                for (int n = 0; n < length; ++n)
                    x[n] = (float) filter.processSample((double) x[n]);
            }
        }
    }

    const auto stereo = numChannels == 2;
    const auto feedLowBand = block.lowView && block.displays;
    auto* lowLeft = lowBand.getWritePointer(0);
    auto* lowRight = lowBand.getWritePointer(1);

    if (stereo && (block.width || (block.lowView && length > 0)))
    {
        StereoSection low1, low2, high1, high2;
        low1.load(crossover[leftLow1], crossover[rightLow1]);
        low2.load(crossover[leftLow2], crossover[rightLow2]);
        high1.load(crossover[leftHigh1], crossover[rightHigh1]);
        high2.load(crossover[leftHigh2], crossover[rightHigh2]);

        auto* l = buffer.getWritePointer(0, start);
        auto* r = buffer.getWritePointer(1, start);

        if (block.width)
        {
            const auto invertLeft = block.phase == 1 || block.phase == 3;
            const auto invertRight = block.phase == 2 || block.phase == 3;
            const auto g = block.midGain, s = block.sideGain;

            for (int n = 0; n < length; ++n)
            {
                const Lanes x{(double) l[n], (double) r[n]};
                const auto low = low2.process(low1.process(x));
                const auto high = high2.process(high1.process(x));

                auto lowL = (float) (invertLeft ? -low[0] : low[0]);
                auto lowR = (float) (invertRight ? -low[1] : low[1]);
                float outL, outR;

                switch (block.mode)
                {
                    case 0:
                    {
                        const auto m = (lowL + lowR) * g;
                        const auto d = (lowR - lowL) * s;
                        outL = m - d;
                        outR = m + d;
                        break;
                    }
                    case 1:
                        outL = outR = (lowL + lowR) * 0.5f;
                        break;
                    case 2:
                        outL = outR = lowL;
                        break;
                    default:
                        outL = outR = lowR;
                        break;
                }

                const auto highL = block.audition ? 0.0 : high[0];
                const auto highR = block.audition ? 0.0 : high[1];
                l[n] = (float) (highL + outL);
                r[n] = (float) (highR + outR);

                if (feedLowBand)
                {
                    lowLeft[n] = outL;
                    lowRight[n] = outR;
                }
            }
        }
        else
        {
            // Only the meters want the low band: the crossover runs, the audio stays as it is.
            for (int n = 0; n < length; ++n)
            {
                const Lanes x{(double) l[n], (double) r[n]};
                const auto low = low2.process(low1.process(x));
                high2.process(high1.process(x));

                if (block.displays)
                {
                    lowLeft[n] = (float) low[0];
                    lowRight[n] = (float) low[1];
                }
            }
        }

        low1.storeState(crossover[leftLow1], crossover[rightLow1]);
        low2.storeState(crossover[leftLow2], crossover[rightLow2]);
        high1.storeState(crossover[leftHigh1], crossover[rightHigh1]);
        high2.storeState(crossover[leftHigh2], crossover[rightHigh2]);
    }

    if (!block.displays || numChannels < 1)
        return;

    analyserFeed.write(buffer.getReadPointer(0, start), length);

    if (stereo)
    {
        const auto* left = block.lowView ? lowLeft : buffer.getReadPointer(0, start);
        const auto* right = block.lowView ? lowRight : buffer.getReadPointer(1, start);
        goniometerFeed.write(left, right, length);
        correlationFeed.write(left, right, length);
    }
}

//==============================================================================
void Sublane2AudioProcessor::designLowCut(ButterworthFilter& dest) const
{
    dest.setup(highPass, false, currentSampleRate.load(), raw.frequencyCut->load(), butterworthQ, 0.0);
    dest.rebuild(juce::jlimit(0, LowCut::numSlopes - 1, juce::roundToInt(raw.slope->load())) + 1, false);
}

Sublane2AudioProcessor::CrossoverDesign Sublane2AudioProcessor::getCrossoverDesign() const
{
    CrossoverDesign design{};
    design.sampleRate = currentSampleRate.load();
    const auto frequency = (double) raw.frequency->load();
    designCrossoverSection(design.lowPass, leftLow1, frequency, design.sampleRate);
    designCrossoverSection(design.highPass, leftHigh1, frequency, design.sampleRate);
    return design;
}

namespace
{
// JUCE's generic editor, feeding the displays while it is open like the product's own.
class GenericEditor final : public juce::GenericAudioProcessorEditor
{
public:
    explicit GenericEditor(Sublane2AudioProcessor& p) : juce::GenericAudioProcessorEditor(p), processor(p)
    {
        processor.setDisplaysActive(true);
    }
    ~GenericEditor() override { processor.setDisplaysActive(false); }

private:
    Sublane2AudioProcessor& processor;
};
} // namespace

juce::AudioProcessorEditor* Sublane2AudioProcessor::createEditor()
{
    return new GenericEditor(*this);
}
