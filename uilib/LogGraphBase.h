#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
/** The frame of a graph with a logarithmic frequency axis: the axis ranges and the plot
    rectangle, 20 pixels inside the bounds on every side. Draws nothing itself.
    [message thread]
*/
class LogGraphBase : public juce::Component, public juce::SettableTooltipClient
{
public:
    LogGraphBase();
    ~LogGraphBase() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Sets the decibel axis, bottom to top; the bottom must lie below the top. */
    void setDecibelRange(int newMinDecibels, int newMaxDecibels) noexcept;
    /** Sets the frequency axis in Hz, left to right; both ends above 0, left below right. */
    void setFrequencyRange(int newMinFrequency, int newMaxFrequency) noexcept;

    [[nodiscard]] int getMinDecibels() const noexcept { return minDecibels; }
    [[nodiscard]] int getMaxDecibels() const noexcept { return maxDecibels; }
    [[nodiscard]] int getMinFrequency() const noexcept { return minFrequency; }
    [[nodiscard]] int getMaxFrequency() const noexcept { return maxFrequency; }
    [[nodiscard]] juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }

    /** The x of a frequency in Hz over the plot, not clamped. */
    [[nodiscard]] double frequencyToX(double frequency) const noexcept;
    /** The y of a decibel value measured from the plot's top edge, not clamped. */
    [[nodiscard]] double decibelsToPlotY(double decibels) const noexcept;

protected:
    int minDecibels = -18;
    int maxDecibels = 18;
    int minFrequency = 17;
    int maxFrequency = 22050;
    juce::Rectangle<int> plotArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LogGraphBase)
};
} // namespace orvo
