/*
 * Lists the presets of one folder node of the library tree as table rows and keeps the table's
 * selection on the preset last passed to selectPreset. setTree flattens the folder and its
 * sub-folders into rows, each built by PresetManager::presetFromTreeNode; paintCell and
 * cellClicked read those rows by row number, and a plain click hands the row's preset index to
 * presetClicked. shownPreset links selectPreset and selectedRowsChanged: any selection the list
 * box makes on its own is put back to that preset's row.
 */
#include "framework/PresetTableView.h"

#include "framework/CorvaneLookAndFeel.h"
#include "framework/PresetManager.h"
#include "uilib/ColourIds.h"

namespace corvane
{
// The table is built with this view as its model, so it asks this object for row counts and
// painting; that is why the destructor detaches the model.
PresetTableView::PresetTableView() : table({}, this)
{
    // Shown in the library's order: no column sorts.
    constexpr auto flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                           juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;
    auto& header = table.getHeader();
    // Widths start at 200, 100 and 100 pixels, each kept between 10 and 200; the ids come from
    // ColumnIds, which paintCell matches on.
    header.addColumn("Name", nameColumn, 200, 10, 200, flags);
    header.addColumn("Author", authorColumn, 100, 10, 200, flags);
    header.addColumn("Categories", categoriesColumn, 100, 10, 200, flags);

    table.setWantsKeyboardFocus(false);
    setWantsKeyboardFocus(false);
    addAndMakeVisible(table);
}

PresetTableView::~PresetTableView()
{
    // Detaches the model so the table, destroyed after this body runs, cannot call back into a
    // half-destroyed object.
    table.setModel(nullptr);
}

void PresetTableView::setTree(const juce::ValueTree& folderNode)
{
    // The old selection is not touched here; rows are rebuilt and updateContent makes the table
    // ask getNumRows again.
    rows.clearQuick();
    addPresetsOf(folderNode);
    table.updateContent();
    table.repaint();
}

void PresetTableView::addPresetsOf(const juce::ValueTree& node)
{
    // Any child not of type "preset" is taken as a folder and walked into, so a sub-folder's
    // presets appear where the sub-folder sits among its siblings.
    for (const auto& child : node)
    {
        if (child.hasType("preset"))
            rows.add(PresetManager::presetFromTreeNode(child));
        else
            addPresetsOf(child);
    }
}

// Linear search; a preset listed twice maps to its first row, and -1 means not in this folder
// (also for index -1).
int PresetTableView::rowOf(int presetIndex) const
{
    for (int row = 0; row < rows.size(); ++row)
        if (rows.getReference(row).presetIndex == presetIndex)
            return row;
    return -1;
}

void PresetTableView::selectPreset(int presetIndex)
{
    shownPreset = presetIndex;
    // selectRow does not scroll and deselects the others; the change it causes reaches
    // selectedRowsChanged, which finds the selection consistent and stops, so the two never loop.
    if (const auto row = rowOf(presetIndex); row >= 0)
        table.selectRow(row, true, true);
    else
        table.deselectAllRows();
}

void PresetTableView::selectedRowsChanged(int)
{
    // Example: shownPreset 5 sits at row 3 and a press on row 7 selects {7}; showsIt is false, so
    // row 3 is selected again, and that change finds {3} and stops.
    const auto row = rowOf(shownPreset);
    const auto selected = table.getSelectedRows();
    const auto showsIt = row >= 0 ? selected.size() == 1 && selected.contains(row) : selected.isEmpty();
    if (!showsIt)
        selectPreset(shownPreset);
}

void PresetTableView::resized()
{
    table.setBounds(getLocalBounds());

    // Narrow tables keep room for the categories; the columns are not widened again.
    if (getWidth() <= 399)
    {
        // At widths up to 399 the name and author take 140 and 70 pixels; widening the view later
        // keeps those widths.
        table.getHeader().setColumnWidth(nameColumn, 140);
        table.getHeader().setColumnWidth(authorColumn, 70);
    }
}

int PresetTableView::getNumRows()
{
    return rows.size();
}

void PresetTableView::paintRowBackground(juce::Graphics& g, int, int, int, bool rowIsSelected)
{
    // Unselected rows are not filled, so the component's background shows through.
    if (rowIsSelected)
        g.fillAll(findColour(orvo::primaryColourId));
}

void PresetTableView::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    // Painting can be asked for a row outside rows; such cells stay empty.
    if (!juce::isPositiveAndBelow(rowNumber, rows.size()))
        return;

    const auto& preset = rows.getReference(rowNumber);
    juce::String text;
    if (columnId == nameColumn)
        text = preset.name;
    else if (columnId == authorColumn)
        text = preset.author;
    else if (columnId == categoriesColumn)
        text = preset.categories.joinIntoString(", ");

    g.setColour(findColour(orvo::highlightedTextColourId));
    // Text is inset 4 pixels and gets an ellipsis when it does not fit; an unknown column id draws
    // empty text.
    g.drawText(text, 4, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void PresetTableView::cellClicked(int rowNumber, int, const juce::MouseEvent& event)
{
    if (!juce::isPositiveAndBelow(rowNumber, rows.size()))
        return;

    // A copy, so the menu item's captured path stays valid even if setTree clears rows before the
    // item is chosen.
    const auto preset = rows[rowNumber];

    if (event.mods.isPopupMenu() || event.mods.isCtrlDown())
    {
        juce::PopupMenu menu;
        // The menu runs asynchronously, so the SafePointer guards against the view being deleted
        // first.
        menu.addItem("Reveal location",
                     [safe = juce::Component::SafePointer<PresetTableView>(this), path = preset.path]
                     {
                         // "Initial Patch" lives in no file.
                         if (safe != nullptr && path.isNotEmpty())
                             safe->revealFile(juce::File(path));
                     });
        // Inside the editor, as the combo boxes' menus, not in a window of its own.
        juce::Component* parent = nullptr;
        // Takes the nearest ancestor marked with editorProperty; with none, parent stays null and
        // the menu opens in its own window.
        for (auto* c = getParentComponent(); c != nullptr && parent == nullptr; c = c->getParentComponent())
            if ((bool) c->getProperties()[CorvaneLookAndFeel::editorProperty])
                parent = c;
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&table).withParentComponent(parent));
        return;
    }

    // Only a plain click loads; the selection moves only when the caller answers with
    // selectPreset, since selectedRowsChanged restores the old one.
    presetClicked(preset.presetIndex);
}
} // namespace corvane
