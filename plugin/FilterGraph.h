#pragma once

#include "dsp/ButterworthFilter.h"
#include "plugin/Sublane2AudioProcessor.h"
#include "uilib/SpectrumAnalyser.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The low end of the output's spectrum (17 to 2500 Hz, -18 to +18 dB) with the responses
    of the low cut, in the theme's primary colour, and of the crossover's two bands, in its
    text colour.

    The graph holds no filter of the audio path: it asks the processor for designs made
    from the same parameters and sample rate as the audio thread's, so it shows what the
    user hears without ever making the audio thread wait. Designs and curves are remade
    only when the parameters, the sample rate or the plot change; the analyser's 30 Hz
    repaint picks changes up. [message thread]
*/
class FilterGraph final : public orvo::SpectrumAnalyser
{
public:
    explicit FilterGraph(Sublane2AudioProcessor& processorToShow);
    ~FilterGraph() override;

    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    void paintOverlay(juce::Graphics& g) override;

    /** Whether the low cut's curve is drawn; set by the editor from its parameters. */
    bool showCut = true;
    /** Whether the crossover's two curves are drawn; set by the editor from its parameters. */
    bool showWidth = true;

private:
    /** What the curves were last built from; any difference rebuilds them. */
    struct CurveInputs
    {
        float cutoff = 0.0f, slope = 0.0f;
        double crossoverFrequency = 0.0, sampleRate = 0.0;
        juce::Rectangle<int> plot;
        int minDecibels = 0, maxDecibels = 0, minFrequency = 0, maxFrequency = 0;

        bool operator==(const CurveInputs& other) const noexcept;
    };

    void updateCurves();
    [[nodiscard]] float decibelsToY(double decibels) const noexcept;

    Sublane2AudioProcessor& processor;
    std::atomic<float>& cutoffParameter;
    std::atomic<float>& slopeParameter;

    juce::Colour cutColour;
    juce::Colour widthColour;

    ButterworthFilter lowCut; // the display's own copy of the audio path's low cut design
    CurveInputs builtFrom;
    bool curvesBuilt = false;
    juce::Path lowPassCurve, highPassCurve, cutCurve;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterGraph)
};
