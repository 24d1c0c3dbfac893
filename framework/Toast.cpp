#include "framework/Toast.h"

namespace corvane
{
Toast::Toast(const juce::String& text, int toastKind, bool canDismiss)
    : message(text), kind(toastKind), dismissable(canDismiss)
{
}

void Toast::paint(juce::Graphics& g)
{
    const auto barColourId = kind == error ? errorColourId : kind == success ? successColourId : noticeColourId;
    g.setColour(findColour(barColourId));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 5.0f);

    // A plain font takes the look-and-feel's typeface, the interface's one.
    g.setColour(findColour(textColourId));
    g.setFont(juce::Font(16.0f));
    g.drawText(message, juce::Rectangle<int>(5, 5, juce::jmax(0, getWidth() - 10), juce::jmax(0, getHeight() - 10)),
               juce::Justification::topLeft, true);

    if (dismissable)
        g.drawText("DISMISS", juce::Rectangle<int>(getWidth() - 70, 0, 60, getHeight()), juce::Justification::centred,
                   false);
}

void Toast::mouseDown(const juce::MouseEvent& event)
{
    if (dismissable && juce::roundToInt(event.position.x) > getWidth() - 70)
        sendChangeMessage();
}
} // namespace corvane
