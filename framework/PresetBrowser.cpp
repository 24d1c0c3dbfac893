/*
 * Lays out the preset browser as three columns and keeps them in step with the preset manager.
 * Choosing a folder in the tree fills the table, and clicking a row loads that preset through the
 * manager. Every load or save the manager reports moves the description and the table's selection
 * to the current preset.
 */
#include "framework/PresetBrowser.h"

#include "uilib/ColourIds.h"

namespace corvane
{
PresetBrowser::PresetBrowser(PresetManager* library) : presetManager(library)
{
    addAndMakeVisible(presetTree);
    addAndMakeVisible(presetTable);
    addAndMakeVisible(presetDisplay);

    presetTree.folderSelected = [this](juce::ValueTree folder)
    {
        presetTable.setTree(folder);
        presetTable.selectPreset(presetManager->getCurrentPreset().presetIndex);
    };

    presetTable.presetClicked = [this](int presetIndex)
    {
        presetManager->loadPreset(presetIndex);
        presetDisplay.setPreset(presetManager->getCurrentPreset());
    };

    setOpaque(true);
    // Registering here and removing in the destructor ties the manager's callbacks to this
    // browser's lifetime.
    presetManager->addListener(this);
}

PresetBrowser::~PresetBrowser()
{
    presetManager->removeListener(this);
}

void PresetBrowser::paint(juce::Graphics& g)
{
    g.fillAll(findColour(orvo::backgroundColourId));

    g.setColour(findColour(orvo::panelColourId));
    // One-pixel dividers sit just right of the tree and the table.
    g.fillRect(presetTree.getRight(), 0, 1, getHeight());
    g.fillRect(presetTable.getRight(), 0, 1, getHeight());
}

void PresetBrowser::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    // The side columns are 150 wide below 700 pixels, otherwise 200. At 800 wide, the tree is 10
    // to 190, the table 195 to 600 and the description 605 to 795.
    const auto side = width < 700 ? 150 : 200;

    presetTree.setBounds(10, 10, side - 20, juce::jmax(0, height - 20));
    presetDisplay.setBounds(width - side + 5, 5, side - 10, juce::jmax(0, height - 10));
    presetTable.setBounds(side - 5, 0, juce::jmax(0, width - 2 * side + 5), height);
}

void PresetBrowser::visibilityChanged()
{
    // Hiding does nothing; only a show rebuilds the tree from the manager's latest list.
    if (!isVisible())
        return;

    presetTree.setTree(presetManager->getPresetTree());
    followCurrentPreset();
}

void PresetBrowser::presetSaved(const Preset&)
{
    followCurrentPreset();
}

void PresetBrowser::presetLoaded(const Preset&)
{
    followCurrentPreset();
}

void PresetBrowser::followCurrentPreset()
{
    const auto current = presetManager->getCurrentPreset();
    presetDisplay.setPreset(current);
    presetTable.selectPreset(current.presetIndex);
}
} // namespace corvane
