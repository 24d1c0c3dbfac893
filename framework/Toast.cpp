#include "framework/Toast.h"

#include "uilib/OrvoLibLookAndFeel.h"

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

    // The interface's font at height 16, taken from the look-and-feel rather than through
    // JUCE's typeface cache, which may hold another face for a plain font.
    g.setColour(findColour(textColourId));
    if (auto* lookAndFeel = dynamic_cast<orvo::OrvoLibLookAndFeel*>(&getLookAndFeel()))
        g.setFont(lookAndFeel->getThemeFont(10.0f));
    else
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
