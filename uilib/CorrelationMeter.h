#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CorrelationFeed;

namespace orvo
{
/** The phase-correlation meter, from -1 (out of phase) to +1 (in phase): a marker over a
    bar coloured from the out-of-phase to the in-phase colour. It repaints every 33 ms and
    reads the feed's published value as it paints. A disabled meter shows only its labels,
    darker. [message thread]
*/
class CorrelationMeter final : public juce::Component, public juce::Timer, public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        inPhaseColourId = 0x2000040,
        outOfPhaseColourId = 0x2000041,
        middleColourId = 0x2000042,
        lineColourId = 0x2000043,
        backgroundColourId = 0x2000044
    };

    /** Reads `feedToShow`, which must outlive the meter; null shows a correlation of 0. */
    explicit CorrelationMeter(const CorrelationFeed* feedToShow);
    ~CorrelationMeter() override;

    void paint(juce::Graphics& g) override;

    /** Repaints; the 33 ms tick. */
    void timerCallback() override;

private:
    const CorrelationFeed* feed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorrelationMeter)
};
} // namespace orvo
