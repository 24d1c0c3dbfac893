#include "plugin/FilterGraph.h"

#include "plugin/ParameterIds.h"
#include "uilib/ColourIds.h"

#include <cmath>

namespace
{
double toDecibels(double magnitude) noexcept
{
    return magnitude > 0.0 ? juce::jmax(-100.0, 20.0 * std::log10(magnitude)) : -100.0;
}
} // namespace

FilterGraph::FilterGraph(Sublane2AudioProcessor& processorToShow)
    : orvo::SpectrumAnalyser(&processorToShow.analyserFeed), processor(processorToShow),
      cutoffParameter(*processorToShow.parameters.getRawParameterValue(ParameterIds::frequencyCut)),
      slopeParameter(*processorToShow.parameters.getRawParameterValue(ParameterIds::slope))
{
    setDecibelRange(-18, 18);
    setFrequencyRange(17, 2500);

    // The colours of the look-and-feel in use now, until a parent or a theme change sends
    // another.
    lookAndFeelChanged();
}

FilterGraph::~FilterGraph() = default;

void FilterGraph::lookAndFeelChanged()
{
    cutColour = findColour(orvo::primaryColourId);
    widthColour = findColour(orvo::textColourId);
}

void FilterGraph::parentHierarchyChanged()
{
    // Placed under a parent, the graph draws with that parent's look-and-feel from now on.
    lookAndFeelChanged();
}

bool FilterGraph::CurveInputs::operator==(const CurveInputs& other) const noexcept
{
    return cutoff == other.cutoff && slope == other.slope && crossoverFrequency == other.crossoverFrequency &&
           sampleRate == other.sampleRate && plot == other.plot && minDecibels == other.minDecibels &&
           maxDecibels == other.maxDecibels && minFrequency == other.minFrequency && maxFrequency == other.maxFrequency;
}

float FilterGraph::decibelsToY(double decibels) const noexcept
{
    return (float) decibelsToPlotY(decibels) + (float) plotArea.getY();
}

void FilterGraph::updateCurves()
{
    // The parameters are read before the designs, which read them again: a change in
    // between leaves the inputs stale, and the next paint builds again.
    CurveInputs inputs;
    inputs.cutoff = cutoffParameter.load();
    inputs.slope = slopeParameter.load();
    const auto crossover = processor.getCrossoverDesign();
    inputs.crossoverFrequency = crossover.lowPass.frequency;
    inputs.sampleRate = crossover.sampleRate;
    inputs.plot = plotArea;
    inputs.minDecibels = minDecibels;
    inputs.maxDecibels = maxDecibels;
    inputs.minFrequency = minFrequency;
    inputs.maxFrequency = maxFrequency;

    if (curvesBuilt && inputs == builtFrom)
        return;

    processor.designLowCut(lowCut);

    lowPassCurve.clear();
    highPassCurve.clear();
    cutCurve.clear();

    const auto left = plotArea.getX();
    const auto width = plotArea.getWidth();
    const auto span = std::log10((double) maxFrequency / minFrequency);

    for (int i = left; i < left + width; ++i)
    {
        const auto frequency = minFrequency * std::pow(10.0, (i - left) * span / width);
        const auto x = (float) i;

        // Each band runs through two of these sections in the audio path.
        const auto lowPass = crossover.lowPass.getMagnitude(frequency);
        const auto highPass = crossover.highPass.getMagnitude(frequency);
        const auto lowPassY = decibelsToY(toDecibels(lowPass * lowPass));
        const auto highPassY = decibelsToY(toDecibels(highPass * highPass));
        const auto cutY = decibelsToY(toDecibels(lowCut.getMagnitude(frequency)));

        if (i == left)
        {
            lowPassCurve.startNewSubPath(x, lowPassY);
            highPassCurve.startNewSubPath(x, highPassY);
            cutCurve.startNewSubPath(x, cutY);
        }
        else
        {
            lowPassCurve.lineTo(x, lowPassY);
            highPassCurve.lineTo(x, highPassY);
            cutCurve.lineTo(x, cutY);
        }
    }

    builtFrom = inputs;
    curvesBuilt = true;
}

void FilterGraph::paintOverlay(juce::Graphics& g)
{
    if (!showCut && !showWidth)
        return;

    updateCurves();

    // Curves are clipped at the plot's edges, never clamped to them.
    const juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(plotArea);
    const juce::PathStrokeType stroke(3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    if (showWidth)
    {
        g.setColour(widthColour);
        g.strokePath(lowPassCurve, stroke);
        g.strokePath(highPassCurve, stroke);
    }

    // Last, so the low cut lies over the crossover.
    if (showCut)
    {
        g.setColour(cutColour);
        g.strokePath(cutCurve, stroke);
    }
}
