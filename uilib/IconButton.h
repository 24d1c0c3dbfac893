#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orvo
{
/** A square button showing one single-colour SVG icon on the generic button background.
    The icon is drawn in the button's text colour for its state: black in the SVG is
    replaced by that colour. Triggers on mouse down and takes no keyboard focus. */
class IconButton final : public juce::Button
{
public:
    /** The icon's SVG bytes and their size, parsed once here. */
    IconButton(const void* svgData, size_t svgSize);
    ~IconButton() override;

    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    std::unique_ptr<juce::Drawable> icon;

private:
    // The icon recoloured for the last colour drawn, so painting copies it only when the
    // colour changes.
    std::unique_ptr<juce::Drawable> colouredIcon;
    juce::Colour colouredIconColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IconButton)
};
} // namespace orvo
