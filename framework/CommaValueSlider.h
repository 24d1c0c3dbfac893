#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** A slider that also takes a decimal comma in typed values: "1,5" reads as "1.5". */
class CommaValueSlider final : public juce::Slider
{
public:
    CommaValueSlider();
    ~CommaValueSlider() override;

    double getValueFromText(const juce::String& text) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CommaValueSlider)
};
} // namespace corvane
