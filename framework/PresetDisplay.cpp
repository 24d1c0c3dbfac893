/*
 * Paints the name, author, categories and description of a stored copy of a preset at fixed
 * offsets. It repaints whenever a new preset is set.
 */
#include "framework/PresetDisplay.h"

#include "uilib/ColourIds.h"

namespace corvane
{
PresetDisplay::PresetDisplay() = default;

PresetDisplay::~PresetDisplay() = default;

void PresetDisplay::setPreset(const Preset& newPreset)
{
    preset = newPreset;
    repaint();
}

void PresetDisplay::paint(juce::Graphics& g)
{
    // With an empty name, as in a default Preset before any setPreset, nothing is drawn, not even
    // the background.
    if (preset.name.isEmpty())
        return;

    g.fillAll(findColour(orvo::backgroundColourId));

    const auto primary = findColour(orvo::primaryColourId);
    const auto highlighted = findColour(orvo::highlightedTextColourId);
    const auto text = findColour(orvo::textColourId);

    g.setColour(primary);
    g.drawSingleLineText(preset.name, 10, 20);
    g.setColour(highlighted);
    g.drawSingleLineText("by " + preset.author, 10, 35);
    g.setColour(text);
    g.drawSingleLineText("Categories", 10, 65);
    g.setColour(highlighted);
    g.drawSingleLineText(preset.categories.joinIntoString(", "), 10, 80);
    g.setColour(text);
    g.drawSingleLineText("Description", 10, 110);

    if (preset.description.isNotEmpty())
    {
        g.setColour(highlighted);
        // The description wraps within the width less a 10-pixel margin on each side, starting at
        // y 125.
        g.drawMultiLineText(preset.description, 10, 125, getWidth() - 20, juce::Justification::left);
    }
}
} // namespace corvane
