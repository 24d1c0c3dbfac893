#pragma once

#include "framework/Preset.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane
{
/** The table of the presets in the selected folder: name, author and categories, in the
    order of the library's tree (it never sorts). A click loads; a pop-up click offers to
    show the file on the desktop. Takes no keyboard focus. [message thread] */
class PresetTableView final : public juce::Component, public juce::TableListBoxModel
{
public:
    enum ColumnIds
    {
        nameColumn = 2,
        authorColumn = 3,
        categoriesColumn = 4
    };

    PresetTableView();
    ~PresetTableView() override;

    /** Lists the presets of a folder node and of its sub-folders, depth first. */
    void setTree(const juce::ValueTree& folderNode);
    /** Selects the first row of that preset without scrolling, or none if it is not listed;
        the selection stays there until the next call, whatever the mouse selects. */
    void selectPreset(int presetIndex);

    void resized() override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked(int rowNumber, int columnId, const juce::MouseEvent& event) override;
    void selectedRowsChanged(int lastRowSelected) override;

    /** Receives the preset index of a clicked row. */
    std::function<void(int)> presetClicked = [](int) {};

    /** Shows a file in the system's file browser; replaceable so that tests open nothing. */
    std::function<void(const juce::File&)> revealFile = [](const juce::File& file) { file.revealToUser(); };

    juce::TableListBox table;
    juce::Array<Preset> rows;

private:
    void addPresetsOf(const juce::ValueTree& node);
    [[nodiscard]] int rowOf(int presetIndex) const;

    // The preset the selection shows: the list box selects a row on any mouse press (a
    // pop-up click, a press beside the columns), which loads nothing.
    int shownPreset = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetTableView)
};
} // namespace corvane
