#include "framework/ParameterLabelSlider.h"

namespace corvane
{
ParameterLabelSlider::ParameterLabelSlider(const juce::String& labelText, const juce::String& parameterID,
                                           juce::AudioProcessorValueTreeState& state)
{
    addAndMakeVisible(label);
    label.setText(labelText, juce::dontSendNotification);
    label.setBufferedToImage(true);

    addAndMakeVisible(slider);

    // The attachment gives the slider the parameter's range, texts and default, and reports
    // drags as gestures. It is JUCE's own: when a host automates the parameter on the audio
    // thread, it posts the update to the message thread from there, and is used as it is.
    if (state.getParameter(parameterID) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(state, parameterID, slider);

    slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    slider.setNumDecimalPlacesToDisplay(3);
    // Velocity mode stays off; holding control, alt or command while dragging switches to it.
    slider.setVelocityModeParameters(2.0, 1, 0.001, true, juce::ModifierKeys::ctrlAltCommandModifiers);
    slider.setBufferedToImage(true);

    updateTextBox();
}

ParameterLabelSlider::~ParameterLabelSlider() = default;

void ParameterLabelSlider::makeTextBoxEditable()
{
    editable = true;
    updateTextBox();
}

void ParameterLabelSlider::setTooltip(const juce::String& newTooltip)
{
    // The tooltip panel shows the tooltip of the innermost component under the mouse, so
    // the parts carry it, not the composite. The value box, a child of the slider, takes
    // the slider's tooltip only when it is made; it gets it here too.
    label.setTooltip(newTooltip);
    slider.setTooltip(newTooltip);

    for (auto* child : slider.getChildren())
        if (auto* valueBox = dynamic_cast<juce::Label*>(child))
            valueBox->setTooltip(newTooltip);
}

void ParameterLabelSlider::resized()
{
    if (isHorizontalStyle())
    {
        slider.setBounds(labelWidth, 0, getWidth() - labelWidth, getHeight());
        label.setBounds(0, 0, labelWidth, getHeight());
    }
    else
    {
        slider.setBounds(0, 0, getWidth(), getHeight());
        label.setBounds(0, 68, getWidth(), 15);
    }
}

void ParameterLabelSlider::colourChanged()
{
    copyAllExplicitColoursTo(slider);
    copyAllExplicitColoursTo(label);
}

bool ParameterLabelSlider::isHorizontalStyle() const noexcept
{
    const auto style = slider.getSliderStyle();
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar ||
           style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}

void ParameterLabelSlider::updateTextBox()
{
    // For knobs the look-and-feel narrows the 500-pixel box to the component, makes it 15
    // high and puts it at y = 80.
    if (isHorizontalStyle())
    {
        slider.setTextBoxStyle(juce::Slider::TextBoxRight, !editable, 41, 17);
        label.setJustificationType(juce::Justification::centredRight);
    }
    else
    {
        slider.setTextBoxStyle(juce::Slider::TextBoxBelow, !editable, 500, 20);
        label.setJustificationType(juce::Justification::centred);
    }
}
} // namespace corvane
