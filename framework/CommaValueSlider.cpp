/*
 * Accepts a typed decimal comma by turning every comma into a point before juce::Slider parses the
 * text.
 */
#include "framework/CommaValueSlider.h"

namespace corvane
{
CommaValueSlider::CommaValueSlider() = default;

CommaValueSlider::~CommaValueSlider() = default;

double CommaValueSlider::getValueFromText(const juce::String& text)
{
    return juce::Slider::getValueFromText(text.replaceCharacter(',', '.'));
}
} // namespace corvane
