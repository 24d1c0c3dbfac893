/*
 * Shows the library's folder tree in a TreeView, with one PresetTreeItem per folder node and
 * preset nodes left out. Items build their child items only while open and drop them on closing.
 * setTree reuses the root item by giving it the new node, and selecting an item sends its node to
 * folderSelected. Every item paints with the icon and colours of its owning PresetTree.
 */
#include "framework/PresetTree.h"

#include "OrvoBinary.h"
#include "uilib/ColourIds.h"

namespace corvane
{
namespace
{
    // Any node that is not a "preset" counts as a folder, including the root "presets" node.
    bool isFolder(const juce::ValueTree& node)
    {
        return !node.hasType("preset");
    }

    bool hasFolderChild(const juce::ValueTree& node)
    {
        for (const auto& child : node)
            if (isFolder(child))
                return true;
        return false;
    }
} // namespace

// subFolders is worked out from the node here and in setNode, and decides whether the item offers
// to open; the "f_factory" folder starts open.
PresetTreeItem::PresetTreeItem(juce::ValueTree folderNode, PresetTree* owner)
    : node(std::move(folderNode)), tree(owner), subFolders(hasFolderChild(node))
{
    if (node.hasType("f_factory"))
        setOpen(true);
}

void PresetTreeItem::setNode(juce::ValueTree newNode)
{
    node = std::move(newNode);
    subFolders = hasFolderChild(node);

    // Old sub-items are built on the previous node's children, so they are dropped before the new
    // node's are built.
    clearSubItems();
    if (isOpen())
        rebuildSubItems();
}

bool PresetTreeItem::mightContainSubItems()
{
    return subFolders;
}

void PresetTreeItem::itemOpennessChanged(bool isNowOpen)
{
    if (isNowOpen)
        rebuildSubItems();
    else
        clearSubItems();
}

void PresetTreeItem::rebuildSubItems()
{
    clearSubItems();
    for (const auto& child : node)
        if (isFolder(child))
            addSubItem(new PresetTreeItem(child, tree));
}

void PresetTreeItem::paintItem(juce::Graphics& g, int width, int height)
{
    if (tree->folderIcon != nullptr)
    {
        // The icon fills a square of height minus 10 pixels at (5, 5), e.g. 20 by 20 for a
        // 30-pixel row, 0 below 10; the text starts at height + 4, past the icon's slot.
        const auto side = (float) juce::jmax(0, height - 10);
        tree->folderIcon->drawWithin(g, {5.0f, 5.0f, side, side}, juce::RectanglePlacement::centred, 1.0f);
    }

    auto name = node["folder_name"].toString();
    if (name.isEmpty())
        name = node["name"].toString();

    g.setColour(tree->findColour(orvo::highlightedTextColourId));
    g.drawText(name, height + 4, 0, width - height - 4, height, juce::Justification::centredLeft, true);
}

void PresetTreeItem::itemSelectionChanged(bool isNowSelected)
{
    // Deselection is not reported; only the newly selected folder is.
    if (isNowSelected)
        tree->folderSelected(node);
}

//==============================================================================
PresetTree::PresetTree()
{
    folderIcon = juce::Drawable::createFromImageData(OrvoBinary::folder_svg, (size_t) OrvoBinary::folder_svgSize);
    if (folderIcon != nullptr)
        folderIcon->replaceColour(juce::Colours::black, juce::Colours::white);

    treeView.setRootItemVisible(false);
    treeView.setDefaultOpenness(false);
    addAndMakeVisible(treeView);
}

PresetTree::~PresetTree()
{
    // The root item is owned by rootItem, which is destroyed before treeView, so the view must let
    // go of it first.
    treeView.setRootItem(nullptr);
}

void PresetTree::setTree(juce::ValueTree newTree)
{
    presetTree = std::move(newTree);

    if (rootItem != nullptr)
        rootItem->setNode(presetTree);
    else
        rootItem = std::make_unique<PresetTreeItem>(presetTree, this);

    treeView.setRootItem(rootItem.get());
    rootItem->setOpen(true);

    // Selecting the first top-level folder reports it through itemSelectionChanged, so
    // folderSelected hears of it on every setTree.
    if (auto* first = rootItem->getSubItem(0))
        first->setSelected(true, true);

    // The first two top-level items are read as the factory and user folders; with fewer, the
    // buttons keep their previous visibility.
    if (rootItem->getNumSubItems() >= 2)
    {
        const auto* factory = dynamic_cast<PresetTreeItem*>(rootItem->getSubItem(0));
        const auto* user = dynamic_cast<PresetTreeItem*>(rootItem->getSubItem(1));
        treeView.setOpenCloseButtonsVisible(factory->hasSubFolders() || user->hasSubFolders());
    }
}

void PresetTree::resized()
{
    treeView.setBounds(getLocalBounds());
}
} // namespace corvane
