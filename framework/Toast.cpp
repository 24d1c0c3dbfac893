#include "framework/Toast.h"

#include "uilib/ColourIds.h"
#include "uilib/OrvoLibLookAndFeel.h"

#include <cmath>

namespace corvane
{
namespace
{
    // The least difference of perceived brightness between bar and text that stays legible.
    constexpr float paleBarContrast = 0.25f;
} // namespace

Toast::Toast(const juce::String& text, int toastKind, bool canDismiss)
    : message(text), kind(toastKind), dismissable(canDismiss)
{
}

void Toast::paint(juce::Graphics& g)
{
    const auto barColourId = kind == error ? errorColourId : kind == success ? successColourId : noticeColourId;
    const auto bar = findColour(barColourId);
    g.setColour(bar);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 5.0f);

    // White text cannot be read on a pale bar (the light theme's notices take its pale
    // panel colour): such a bar takes the theme's own text colour instead.
    auto text = findColour(textColourId);
    if (std::abs(bar.getPerceivedBrightness() - text.getPerceivedBrightness()) < paleBarContrast)
        text = findColour(orvo::textColourId);

    // The interface's font at height 16, taken from the look-and-feel rather than through
    // JUCE's typeface cache, which may hold another face for a plain font.
    g.setColour(text);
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
