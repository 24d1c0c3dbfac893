#pragma once

#include "dsp/AnalyserFeed.h"
#include "dsp/CorrelationFeed.h"
#include "dsp/GoniometerFeed.h"
#include "framework/CorvaneProcessor.h"
#include "plugin/LowCut.h"
#include "plugin/StereoChain.h"
#include "plugin/SublanePresetUpdater.h"

#include <array>

/** The plug-in's processor: the eleven parameters, the signal chain and the meter feeds.

    Threads: parameter changes may arrive on any thread, the audio thread among them, so
    they never touch the filters directly. The audio thread compares the filter parameters
    with the values it last applied at the start of every block and redesigns its own
    sections there, without locks or allocation. The displays get their filter responses
    from designs made from the same parameter values on their own thread.
*/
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

    /** Whether the audio thread feeds the displays; true while an editor is open. [any thread] */
    void setDisplaysActive(bool active) noexcept { displaysActive.store(active, std::memory_order_relaxed); }

    /** Designs `dest` as the left low cut of the current parameters and sample rate, with
        the coefficients the audio path runs, for its magnitude response. [message thread] */
    void designLowCut(ButterworthFilter& dest) const;

    /** The crossover's stage-1 sections as the audio path uses them for the current
        "frequency", with their sample rate. */
    struct CrossoverDesign
    {
        Biquad lowPass, highPass;
        double sampleRate;
    };
    [[nodiscard]] CrossoverDesign getCrossoverDesign() const;

    const juce::StringArray slopeChoices{"12dB", "24dB", "36dB", "48dB"};
    const juce::StringArray midModeChoices{"Stereo", "Mid", "Left", "Right"};
    const juce::StringArray phaseChoices{"None", "Left", "Right", "Both"};
    const juce::StringArray viewModeChoices{"Full", "Low"};

    GoniometerFeed goniometerFeed;
    CorrelationFeed correlationFeed;
    AnalyserFeed analyserFeed;

private:
    static BusesProperties makeBuses();

    static constexpr int defaultBlockSize = 512;

    /** Sets a crossover section's design fields; the caller computes its coefficients. */
    static void setCrossoverSection(Biquad& section, int type, double frequency, double sampleRate) noexcept;
    /** Designs the filters for a rate and sizes the low-band buffer. [audio stopped] */
    void prepareChain(double sampleRate, int maximumBlockSize);
    /** Brings the filters to the parameters, designing each distinct section once. */
    void applyFilterParameters() noexcept;
    void designCrossover(double frequency, double sampleRate) noexcept;
    void updateLowCutLanes() noexcept;
    void processChunk(juce::AudioBuffer<float>& buffer, int start, int length) noexcept;
    void cutChannel(juce::AudioBuffer<float>& buffer, int start, int length) noexcept;
    void writeFeeds(const juce::AudioBuffer<float>& buffer, int start, int length) noexcept;

    SublanePresetUpdater presetUpdater;

    // One design of each: the low cut serves both channels, and the crossover's low-pass
    // and high-pass sections serve both of its stages on both channels (left low-pass 1
    // and 2, left high-pass 1 and 2, then the same for the right channel).
    LowCut lowCut;
    Biquad crossoverLowPass, crossoverHighPass;

    // What the stereo chain runs on: the coefficients of the sections above and, for a
    // stereo layout, the filters' memory, which the low cut's sections keep only for mono.
    StereoChain::Lanes stereoLanes{};
    std::atomic<int> midModeIndex{0};
    std::atomic<double> currentSampleRate{44100.0};
    std::atomic<bool> displaysActive{false};

    // The values the audio thread's filters were last designed for.
    float appliedCrossoverFrequency = 0.0f, appliedCutoff = 0.0f;

    juce::AudioBuffer<float> lowBand; // the low band for the meters, sized before any block

    struct Parameters
    {
        std::atomic<float>*enable, *frequency, *slope, *width, *frequencyCut, *phase, *enableWidth, *enableCut,
            *viewMode, *audition;
    } raw{};

    // Per-block settings, read once from the parameters.
    struct BlockSettings
    {
        bool width, cut, lowView, displays;
        StereoChain::Settings chain; // polarity, audition, mode and gains for the stereo chain
    } block{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Sublane2AudioProcessor)
};
