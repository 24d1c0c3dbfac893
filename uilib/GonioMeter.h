#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GoniometerFeed;

namespace orvo
{
/** The goniometer: the last second of sample pairs as a cloud of dots that fade with age,
    over the diagonal axes of the left and the right channel and the vertical mono axis.

    Every 33 ms it copies the feed's scaled ring and repaints; each paint rebuilds the whole
    cloud from that copy, oldest point first, so nothing accumulates across frames. Points
    outside the square are dropped. A disabled meter draws the axes and labels darker and no
    dots. [message thread]
*/
class GonioMeter final : public juce::Component, public juce::Timer, public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2000030,
        traceColourId = 0x2000031,
        lineColourId = 0x2000032
    };

    /** Reads `feedToShow`, which must outlive the meter; null shows an empty feed. */
    explicit GonioMeter(const GoniometerFeed* feedToShow);
    ~GonioMeter() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Copies the feed's ring and repaints; the 33 ms tick. */
    void timerCallback() override;

private:
    void drawDots(juce::Graphics& g);

    juce::Array<juce::Point<float>> displayPoints;
    juce::Array<juce::Array<float>> dotGrid; // [column][row]: summed weight of the points
    int readIndex = 0;
    const GoniometerFeed* feed;

    // The lit cells as pixels, drawn with one image draw rather than one fill per cell:
    // the same picture at a fraction of the cost. Sized with the grid.
    juce::Image dots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GonioMeter)
};
} // namespace orvo
