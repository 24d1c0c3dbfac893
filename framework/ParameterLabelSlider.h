#pragma once

#include "framework/CommaValueSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane
{
/** A knob bound to one parameter, with a caption and a value box under it (or, for
    horizontal slider styles, a caption to the left and a value box to the right). The
    value box is read-only until `makeTextBoxEditable`. [message thread] */
class ParameterLabelSlider final : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** `parameterID` must name a parameter of `state`; if it does not, the slider stays unbound. */
    ParameterLabelSlider(const juce::String& labelText, const juce::String& parameterID,
                         juce::AudioProcessorValueTreeState& state);
    ~ParameterLabelSlider() override;

    /** Lets the user type a value into the value box. */
    void makeTextBoxEditable();

    /** Gives the tooltip to the caption and the slider, the components the mouse is over. */
    void setTooltip(const juce::String& newTooltip) override;

    void resized() override;
    void colourChanged() override;

    // Destroyed in reverse order: the attachment before the slider, the slider before the label.
    int labelWidth = 85;
    juce::Label label;
    CommaValueSlider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    bool editable = false;

private:
    [[nodiscard]] bool isHorizontalStyle() const noexcept;
    void updateTextBox();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ParameterLabelSlider)
};
} // namespace corvane
