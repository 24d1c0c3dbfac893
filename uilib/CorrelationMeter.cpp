#include "uilib/CorrelationMeter.h"

#include "dsp/CorrelationFeed.h"

#include <cmath>

namespace orvo
{
CorrelationMeter::CorrelationMeter(const CorrelationFeed* feedToShow) : feed(feedToShow)
{
    setOpaque(true);
    startTimer(33);
}

CorrelationMeter::~CorrelationMeter() = default;

void CorrelationMeter::timerCallback()
{
    repaint();
}

void CorrelationMeter::paint(juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll(findColour(backgroundColourId));

    if (isEnabled())
    {
        juce::ColourGradient gradient(findColour(outOfPhaseColourId), 0.0f, 0.0f, findColour(inPhaseColourId),
                                      (float) w, 0.0f, false);
        gradient.addColour(0.5, findColour(middleColourId));
        g.setGradientFill(gradient);
        g.fillRect(0, 2, w, 10);

        g.setColour(findColour(lineColourId));
        g.drawLine((float) w / 2.0f, 2.0f, (float) w / 2.0f, 12.0f);

        // A single float the audio thread publishes; read without a lock. A value that is not
        // a number (from a non-finite input) has no place on the scale and shows no marker.
        const auto correlation = feed != nullptr ? feed->getCorrelation() : 0.0f;
        if (std::isfinite(correlation))
        {
            const auto clamped = juce::jlimit(-1.0f, 1.0f, correlation);
            const auto x = (int) ((float) (w - 2) * (clamped + 1.0f) / 2.0f);
            g.drawRect(x, 0, 2, 14, 1);
        }
    }
    else
    {
        g.setColour(findColour(lineColourId).darker(0.4f));
    }

    const juce::Rectangle<int> area(0, 0, w, h);
    g.drawText("-1", area, juce::Justification::bottomLeft, true);
    g.drawText("Correlation", area, juce::Justification::centredBottom, true);
    g.drawText("+1", area, juce::Justification::bottomRight, true);
}
} // namespace orvo
