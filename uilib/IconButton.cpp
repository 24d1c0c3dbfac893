/*
 * Paints an icon button: first the look-and-feel's button background in the on or off colour, then
 * the SVG recoloured to the state's text colour and fitted inside a 5-pixel margin.
 */
#include "uilib/IconButton.h"

#include "uilib/ColourIds.h"

namespace orvo
{
IconButton::IconButton(const void* svgData, size_t svgSize)
    : juce::Button("Icon Button"), icon(juce::Drawable::createFromImageData(svgData, svgSize))
{
    setTriggeredOnMouseDown(true);
    setWantsKeyboardFocus(false);
}

IconButton::~IconButton() = default;

void IconButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto on = getToggleState();
    getLookAndFeel().drawButtonBackground(
        g, *this, findColour(on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId),
        shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // When the SVG bytes did not parse, only the background shows.
    if (icon == nullptr)
        return;

    const auto colour = findColour(!isEnabled() ? disabledTextColourId : on ? highlightedTextColourId : textColourId);
    // The copy is rebuilt only when the state colour differs from the cached one, as happens on
    // enabling, disabling or toggling.
    if (colouredIcon == nullptr || colouredIconColour != colour)
    {
        colouredIcon = icon->createCopy();
        colouredIcon->replaceColour(juce::Colours::black, colour);
        colouredIconColour = colour;
    }

    const juce::Rectangle<float> area(5.0f, 5.0f, (float) juce::jmax(0, getWidth() - 10),
                                      (float) juce::jmax(0, getHeight() - 10));
    // onlyReduceInSize keeps a small icon at its own size, centred, instead of scaling it up.
    colouredIcon->drawWithin(g, area, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                             1.0f);
}
} // namespace orvo
