#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace corvane
{
class PresetTree;

/** One folder of the preset tree; its sub-items are the node's sub-folders, built when it
    opens and dropped when it closes. */
class PresetTreeItem final : public juce::TreeViewItem
{
public:
    PresetTreeItem(juce::ValueTree folderNode, PresetTree* owner);

    /** Takes another node for this item and rebuilds its sub-items if it is open. */
    void setNode(juce::ValueTree newNode);

    bool mightContainSubItems() override;
    void itemOpennessChanged(bool isNowOpen) override;
    void paintItem(juce::Graphics& g, int width, int height) override;
    void itemSelectionChanged(bool isNowSelected) override;

    [[nodiscard]] const juce::ValueTree& getNode() const noexcept { return node; }
    [[nodiscard]] bool hasSubFolders() const noexcept { return subFolders; }

private:
    void rebuildSubItems();

    juce::ValueTree node;
    PresetTree* tree;
    bool subFolders = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetTreeItem)
};

/** The folder tree of the preset browser: the factory and user folders and their
    sub-folders. Selecting a folder reports its node. [message thread] */
class PresetTree final : public juce::Component
{
public:
    PresetTree();
    ~PresetTree() override;

    /** Shows the library's tree: opens the root, selects the factory folder (which reports
        it) and shows open/close buttons only where a top-level folder has sub-folders. */
    void setTree(juce::ValueTree newTree);

    void resized() override;

    /** Receives the node of a folder when it becomes selected. */
    std::function<void(juce::ValueTree)> folderSelected = [](juce::ValueTree) {};

    juce::ValueTree presetTree;
    juce::TreeView treeView;
    std::unique_ptr<PresetTreeItem> rootItem;

    /** The folder icon, white, drawn by every item. */
    std::unique_ptr<juce::Drawable> folderIcon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetTree)
};
} // namespace corvane
