#include "uilib/OrvoLibLookAndFeel.h"

#include "OrvoBinary.h"

namespace orvo
{
OrvoLibLookAndFeel::OrvoLibLookAndFeel()
    : typeface(juce::Typeface::createSystemTypefaceFor(OrvoBinary::NunitoSemiBold_ttf,
                                                       (size_t) OrvoBinary::NunitoSemiBold_ttfSize))
{
}

OrvoLibLookAndFeel::~OrvoLibLookAndFeel() = default;

juce::Font OrvoLibLookAndFeel::getThemeFont(float size) const
{
    // The family name only tags the font: getTypefaceForFont ignores it.
    return juce::Font("Orvo Theme Font", "Regular", 1.6f * size).withExtraKerningFactor(-0.027f);
}

juce::Typeface::Ptr OrvoLibLookAndFeel::getTypefaceForFont(const juce::Font&)
{
    return typeface;
}

void OrvoLibLookAndFeel::drawPanelBackground(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Component& panel)
{
    g.setColour(panel.findColour(Panel::outlineColourId));
    g.fillRect(bounds);
    g.setColour(panel.findColour(Panel::backgroundColourId));
    g.fillRect(bounds.getX() + 1, bounds.getY() + 1, juce::jmax(0, bounds.getWidth() - 2),
               juce::jmax(0, bounds.getHeight() - 2));
}
} // namespace orvo
