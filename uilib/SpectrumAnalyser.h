#pragma once

#include "dsp/AnalyserFeed.h"
#include "uilib/LogGraphBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
/** The live spectrum of a feed as a filled curve over a frequency and decibel grid, on a
    logarithmic frequency axis.

    The transform and the smoothing run in `paint`, once per block the feed hands over and
    never while the analyser is disabled (a waiting block then stays for later). The
    smoothed levels stay in the feed, so a new analyser carries on where the last one
    stopped. Repaints itself at 30 Hz. [message thread]
*/
class SpectrumAnalyser : public LogGraphBase, public juce::Timer
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2000000,
        outlineColourId = 0x2000001,
        gridColourId = 0x2000002,
        textColourId = 0x2000003
    };

    /** Shows the given feed, which must outlive the analyser (without one, only the grid).
        Ranges -18..18 dB and 17..22050 Hz. */
    explicit SpectrumAnalyser(AnalyserFeed* feedToShow);
    ~SpectrumAnalyser() override;

    void paint(juce::Graphics& g) override;
    void timerCallback() override;

    /** Draws on top of the analyser at the end of every paint, also while disabled. */
    virtual void paintOverlay(juce::Graphics& g);

protected:
    AnalyserFeed* feed;

private:
    void paintGrid(juce::Graphics& g, juce::Colour grid) const;
    void paintLabels(juce::Graphics& g) const;
    /** Turns the waiting block into levels and hands the buffer back. */
    void takeBlock() noexcept;
    void paintSpectrum(juce::Graphics& g, juce::Colour fill);
    [[nodiscard]] float clampedX(double frequency) const noexcept;

    juce::Path spectrumPath; // kept between paints so its storage is reused

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SpectrumAnalyser)
};
} // namespace orvo
