// The save preset dialog and the preset browser inside the plug-in's real editor, driven by
// clicks and typed keys through a window on the desktop, on preset folders of their own.
#include "TestSupport.h"
#include "framework/CorvaneLookAndFeel.h"
#include "plugin/Sublane2AudioProcessorEditor.h"
#include "tools/DesktopSupport.h"
#include "uilib/ColourIds.h"

#include <gtest/gtest.h>

#include <thread>

using testing_support::runMessageLoopUntil;

namespace
{
/** Preset folders in a fresh temporary folder, found by the processors made while it lives:
    the factory folder holds "Initial Patch" (built in), Warm and, with sub-folders, Bass/Deep
    and Bass/Sub/Deeper; the user folder holds Mine and, with sub-folders, Keys/Ep,
    Pads/Soft and Pads/Airy/Air. */
struct PresetFolders : testing_support::TemporaryHome
{
    explicit PresetFolders(bool subFolders) : TemporaryHome("sublane-dialogs")
    {
        write(factory().getChildFile("Warm.vpre"), 150.0f);
        write(user().getChildFile("Mine.vpre"), 300.0f);
        if (subFolders)
        {
            write(factory().getChildFile("Bass/Deep.vpre"), 123.0f, "Bass, Low", "Deep and round");
            write(factory().getChildFile("Bass/Sub/Deeper.vpre"), 60.0f);
            write(user().getChildFile("Keys/Ep.vpre"), 400.0f);
            write(user().getChildFile("Pads/Soft.vpre"), 500.0f);
            write(user().getChildFile("Pads/Airy/Air.vpre"), 600.0f);
        }
    }

    static void write(const juce::File& file, float crossover, const juce::String& categories = "",
                      const juce::String& description = "")
    {
        juce::XmlElement xml("sublane2");
        xml.setAttribute("author", "Tester");
        xml.setAttribute("description", description);
        xml.setAttribute("categories", categories);
        auto* param = xml.createNewChildElement("PARAM");
        param->setAttribute("id", "frequency");
        param->setAttribute("value", crossover);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(file.replaceWithText(xml.toString()));
    }
};

/** The plug-in's editor as the processor creates it, in a window on the desktop. */
struct Fixture
{
    explicit Fixture(bool subFolders = true) : folders(subFolders)
    {
        desktop_support::ignoreXErrorsAsJuceDoes();
        removeToasts();
        editor.reset(dynamic_cast<Sublane2AudioProcessorEditor*>(processor.createEditor()));
        editor->setTopLeftPosition(100, 100);
        editor->addToDesktop(0);
        editor->setVisible(true);
        // The display's own pointer is parked away from the window, so that it sends nothing.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition({1250.0f, 1000.0f});
        runMessageLoopUntil([this] { return editor->isShowing() && editor->getPeer() != nullptr; });
    }

    void removeToasts()
    {
        while (!processor.toastManager.toasts.isEmpty())
            processor.toastManager.removeToast(0);
    }

    /** A press and release of the button at a point of `target`, through the window's peer. */
    void click(juce::Component& target, juce::Point<int> local,
               juce::ModifierKeys button = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        const auto position = editor->getLocalPoint(&target, local).toFloat();
        send(position, {});
        send(position, button);
        send(position, {});
    }

    void send(juce::Point<float> position, juce::ModifierKeys buttons)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE(peer, nullptr);
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               eventTime);
        eventTime += 300; // never a double click
    }

    void press(const juce::KeyPress& key) { editor->getPeer()->handleKeyPress(key); }

    /** Types into the text editor, which takes the keyboard focus first, key by key. */
    void type(juce::TextEditor& target, const juce::String& text)
    {
        target.grabKeyboardFocus();
        ASSERT_TRUE(runMessageLoopUntil([&] { return target.hasKeyboardFocus(false); }));
        for (const auto character : text)
            press(juce::KeyPress((int) character, juce::ModifierKeys(), character));
    }

    float crossover() const { return processor.parameters.getRawParameterValue("frequency")->load(); }

    PresetFolders folders;
    Sublane2AudioProcessor processor;
    std::unique_ptr<Sublane2AudioProcessorEditor> editor;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

juce::StringArray namesOf(const juce::Array<corvane::Preset>& presets)
{
    juce::StringArray names;
    for (const auto& preset : presets)
        names.add(preset.name);
    return names;
}

juce::String selectedName(const corvane::PresetTableView& view)
{
    const auto row = view.table.getSelectedRow();
    return juce::isPositiveAndBelow(row, view.rows.size()) ? view.rows[row].name : "<none>";
}

/** The item of the folder with that name among the items the tree shows. */
juce::TreeViewItem* findFolder(juce::TreeViewItem& item, const juce::String& name)
{
    if (const auto* folder = dynamic_cast<corvane::PresetTreeItem*>(&item);
        folder != nullptr && folder->getNode()["folder_name"].toString() == name)
        return &item;
    for (int i = 0; i < item.getNumSubItems(); ++i)
        if (auto* found = findFolder(*item.getSubItem(i), name))
            return found;
    return nullptr;
}

/** Clicks the folder's row in the tree, on its name or on its open/close button. */
void clickFolder(Fixture& f, const juce::String& name, bool onOpenButton = false)
{
    auto& tree = f.editor->presetBrowser.presetTree.treeView;
    auto* item = findFolder(*tree.getRootItem(), name);
    ASSERT_NE(item, nullptr) << name;
    ASSERT_TRUE(runMessageLoopUntil([&] { return tree.getItemComponent(item) != nullptr; })) << name;
    const auto position = item->getItemPosition(true);
    const auto y = position.getY() + item->getItemHeight() / 2;
    const auto x = onOpenButton ? position.getX() - tree.getIndentSize() / 2 : position.getX() + 40;
    f.click(tree, {x, y});
}

void clickRow(Fixture& f, int row,
              juce::ModifierKeys button = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
{
    auto& table = f.editor->presetBrowser.presetTable.table;
    f.click(table, table.getRowPosition(row, true).getCentre().withX(40), button);
}

juce::Component* findMenuWindow(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == "menu" && child->isVisible())
            return child;
    return nullptr;
}

struct CountingBeeps final : corvane::CorvaneLookAndFeel
{
    void playAlertSound() override { ++beeps; }
    int beeps = 0;
};
} // namespace

//==============================================================================
TEST(SavePresetDialog, TypedCharactersOutsideTheAllowedSetsAreRefused)
{
    Fixture f;
    auto& dialog = f.editor->savePresetModal;
    dialog.setVisible(true);
    ASSERT_TRUE(dialog.isShowing());

    struct Case
    {
        juce::TextEditor& editor;
        juce::String typed, kept;
    };
    const Case cases[] = {
        {dialog.nameEditor, "Bass 1 (soft)", "Bass 1 (soft)"},
        {dialog.nameEditor, "Bass-1", "Bass1"},
        {dialog.nameEditor, "Under_Score 0123456789 abcdefghijklmnoXY", "Under_Score 0123456789 abcdefghijklmnoXY"},
        {dialog.nameEditor, "Forty characters are the most a name hasX", "Forty characters are the most a name has"},
        {dialog.categoriesEditor, "Pad, Keys", "Pad,Keys"},
        {dialog.categoriesEditor, "Lead2,Bass_3", "Lead,Bass"},
        {dialog.authorEditor, "Nia (Reed)-2", "Nia (Reed)2"},
        {dialog.descriptionEditor, "Anything: goes, even - this!", "Anything: goes, even - this!"},
    };
    for (const auto& c : cases)
    {
        c.editor.clear();
        f.type(c.editor, c.typed);
        EXPECT_EQ(c.editor.getText(), c.kept) << c.typed;
    }
    EXPECT_EQ(juce::String("Forty characters are the most a name has").length(), 40);

    // Cancel hides the dialog; showing it again clears all but the author.
    f.type(dialog.nameEditor, "x");
    f.click(dialog.cancelButton, {75, 10});
    EXPECT_FALSE(dialog.isVisible());
    dialog.setVisible(true);
    EXPECT_EQ(dialog.nameEditor.getText(), "");
    EXPECT_EQ(dialog.categoriesEditor.getText(), "");
    EXPECT_EQ(dialog.descriptionEditor.getText(), "");
    EXPECT_EQ(dialog.authorEditor.getText(), "Nia (Reed)2");
}

TEST(SavePresetDialog, SaveOpensTheFileDialogAndItsCompletionListsAndSelectsTheNewPreset)
{
    Fixture f;
    auto& library = f.processor.presetManager;
    auto& dialog = f.editor->savePresetModal;

    juce::File suggested;
    std::function<void(const juce::File&)> complete;
    library.fileDialogOverride = [&](const juce::File& file, std::function<void(const juce::File&)> done)
    {
        suggested = file;
        complete = std::move(done);
    };

    dialog.setVisible(true);
    f.click(dialog.saveButton, {75, 10});
    ASSERT_TRUE(complete != nullptr);
    EXPECT_EQ(suggested, f.folders.user()) << "an empty name opens the dialog in the user folder itself";

    // A cancelled file dialog leaves the dialog open with its texts.
    f.type(dialog.nameEditor, "Night Bass");
    complete(juce::File());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.nameEditor.getText(), "Night Bass");

    f.type(dialog.categoriesEditor, "Pad, Keys");
    f.type(dialog.descriptionEditor, "Low and slow ");
    f.type(dialog.authorEditor, "Nia");
    complete = nullptr;
    f.click(dialog.saveButton, {75, 10});
    ASSERT_TRUE(complete != nullptr);
    const auto written = f.folders.user().getChildFile("Night Bass.vpre");
    EXPECT_EQ(suggested, written);

    complete(suggested);
    EXPECT_TRUE(written.existsAsFile());
    EXPECT_TRUE(runMessageLoopUntil([&] { return !dialog.isVisible(); })) << "the shell closes it after the save";
    ASSERT_EQ(f.processor.toastManager.toasts.size(), 1);
    EXPECT_EQ(f.processor.toastManager.toasts[0]->message, "Preset saved");
    f.removeToasts();

    // The browser lists the new preset in the user folder, selected, and describes it.
    auto& browser = f.editor->presetBrowser;
    browser.setVisible(true);
    clickFolder(f, "User");
    EXPECT_TRUE(namesOf(browser.presetTable.rows).contains("Night Bass"));
    EXPECT_EQ(selectedName(browser.presetTable), "Night Bass");
    const auto shown = browser.presetDisplay.getPreset();
    EXPECT_EQ(shown.name, "Night Bass");
    EXPECT_EQ(shown.author, "Nia");
    EXPECT_EQ(shown.description, "Low and slow "); // as typed, not trimmed
    EXPECT_EQ(shown.categories, juce::StringArray({"Keys", "Pad"}));
}

TEST(SavePresetDialog, PanelAtItsPlaceOrCentredInALowWindowAndAnOutsideClickOnlyBeeps)
{
    Fixture f;
    auto& dialog = f.editor->savePresetModal;
    CountingBeeps lookAndFeel;
    dialog.setLookAndFeel(&lookAndFeel);
    dialog.setVisible(true);
    EXPECT_EQ(dialog.panel.getName(), "Save Preset");

    // 380 x 270, 170 left of the middle and 100 from the top of the 652 x 503 editor.
    EXPECT_EQ(dialog.panel.getBounds(), juce::Rectangle<int>(156, 100, 380, 270));
    EXPECT_EQ(dialog.nameEditor.getBounds(), juce::Rectangle<int>(176, 190, 340, 20));
    EXPECT_EQ(dialog.authorEditor.getBounds(), juce::Rectangle<int>(356, 290, 160, 20));
    EXPECT_EQ(dialog.saveButton.getBounds(), juce::Rectangle<int>(366, 330, 150, 20));

    // Clicks on the backdrop beep and leave it open; one on the panel does nothing.
    f.click(dialog, {20, 60});
    f.click(dialog, {640, 490});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(lookAndFeel.beeps, 2);
    f.click(dialog, {160, 104});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(lookAndFeel.beeps, 2);

    // 360 pixels high: centred both ways.
    dialog.setSize(652, 360);
    EXPECT_EQ(dialog.panel.getBounds(), juce::Rectangle<int>(136, 45, 380, 270));
    EXPECT_EQ(dialog.cancelButton.getBounds(), juce::Rectangle<int>(156, 275, 150, 20));
    EXPECT_EQ(dialog.saveButton.getBounds(), juce::Rectangle<int>(346, 275, 150, 20));

    dialog.setLookAndFeel(nullptr);
}

TEST(SavePresetDialog, UserFolderThatCannotBeCreatedClosesTheDialogWithItsToast)
{
    Fixture f(false);
    // A file stands where the maker's folder above the user folder should be.
    const auto maker = f.folders.user().getParentDirectory();
    ASSERT_TRUE(maker.deleteRecursively());
    ASSERT_TRUE(maker.replaceWithText("not a folder"));

    auto& dialog = f.editor->savePresetModal;
    dialog.setVisible(true);
    EXPECT_FALSE(dialog.isVisible());

    auto& toasts = f.processor.toastManager;
    ASSERT_EQ(toasts.toasts.size(), 1);
    EXPECT_TRUE(toasts.toasts[0]->message.startsWith("Unable to create user preset folder: "));
    EXPECT_EQ(toasts.toasts[0]->kind, 0);
    EXPECT_TRUE(toasts.isShowing());
    EXPECT_FALSE(f.folders.user().exists());
}

//==============================================================================
TEST(PresetBrowser, OpeningSelectsTheFactoryFolderAndListsAllItsPresetsInTheLibrarysOrder)
{
    Fixture f;
    auto& browser = f.editor->presetBrowser;
    browser.setVisible(true);

    const juce::StringArray factory{"Initial Patch", "Warm", "Deep", "Deeper"};
    EXPECT_EQ(namesOf(browser.presetTable.rows), factory);
    EXPECT_EQ(browser.presetTable.getNumRows(), 4);
    auto* selected = dynamic_cast<corvane::PresetTreeItem*>(browser.presetTree.treeView.getSelectedItem(0));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->getNode()["folder_name"].toString(), "Factory");
    EXPECT_EQ(selectedName(browser.presetTable), "Initial Patch") << "the current preset";
    EXPECT_EQ(browser.presetDisplay.getPreset().name, "Initial Patch");
    EXPECT_TRUE(browser.presetTree.treeView.areOpenCloseButtonsVisible());

    // A header click neither sorts nor reorders.
    auto& header = browser.presetTable.table.getHeader();
    for (const auto column : {0, 1})
    {
        f.click(header, header.getColumnPosition(column).getCentre());
        EXPECT_EQ(header.getSortColumnId(), 0);
        EXPECT_EQ(namesOf(browser.presetTable.rows), factory);
    }

    // In the 652-pixel editor the side columns are 150; from 700 pixels on they are 200.
    const auto height = 503 - 38 - 30;
    EXPECT_EQ(browser.getBounds(), juce::Rectangle<int>(0, 38, 652, height));
    EXPECT_EQ(browser.presetTree.getBounds(), juce::Rectangle<int>(10, 10, 130, height - 20));
    EXPECT_EQ(browser.presetTable.getBounds(), juce::Rectangle<int>(145, 0, 357, height));
    EXPECT_EQ(browser.presetDisplay.getBounds(), juce::Rectangle<int>(507, 5, 140, height - 10));
    EXPECT_EQ(header.getColumnWidth(corvane::PresetTableView::nameColumn), 140) << "narrow table";
    EXPECT_EQ(header.getColumnWidth(corvane::PresetTableView::authorColumn), 70);

    browser.setSize(700, height);
    EXPECT_EQ(browser.presetTree.getBounds(), juce::Rectangle<int>(10, 10, 180, height - 20));
    EXPECT_EQ(browser.presetTable.getBounds(), juce::Rectangle<int>(195, 0, 305, height));
    EXPECT_EQ(browser.presetDisplay.getBounds(), juce::Rectangle<int>(505, 5, 190, height - 10));
    browser.setSize(699, height);
    EXPECT_EQ(browser.presetTree.getBounds(), juce::Rectangle<int>(10, 10, 130, height - 20));
}

TEST(PresetBrowser, UserSubFolderListsItsOwnAndDeeperPresetsAndTheSelectionFollowsLoads)
{
    Fixture f;
    auto& browser = f.editor->presetBrowser;
    auto& library = f.processor.presetManager;
    browser.setVisible(true);

    clickFolder(f, "User", true); // opens it
    clickFolder(f, "Pads");
    EXPECT_EQ(namesOf(browser.presetTable.rows), juce::StringArray({"Soft", "Air"}));
    EXPECT_EQ(selectedName(browser.presetTable), "<none>");

    // Loads from elsewhere (the top bar) move the selection, or clear it outside the folder.
    const auto indexOf = [&](const juce::String& name)
    {
        for (const auto& preset : library.getPresets())
            if (preset.name == name)
                return preset.presetIndex;
        return -1;
    };
    library.loadPreset(indexOf("Air"));
    EXPECT_EQ(selectedName(browser.presetTable), "Air");
    EXPECT_EQ(browser.presetDisplay.getPreset().name, "Air");
    library.loadPreset(indexOf("Warm"));
    EXPECT_EQ(selectedName(browser.presetTable), "<none>");
    EXPECT_EQ(browser.presetDisplay.getPreset().name, "Warm");
    EXPECT_EQ(namesOf(browser.presetTable.rows), juce::StringArray({"Soft", "Air"})) << "rows stay";

    // Hidden and shown again: rebuilt, on the factory folder.
    browser.setVisible(false);
    browser.setVisible(true);
    EXPECT_EQ(namesOf(browser.presetTable.rows), juce::StringArray({"Initial Patch", "Warm", "Deep", "Deeper"}));
    EXPECT_EQ(selectedName(browser.presetTable), "Warm");
}

TEST(PresetBrowser, NoOpenCloseButtonsWithoutSubFolders)
{
    Fixture f(false);
    auto& browser = f.editor->presetBrowser;
    browser.setVisible(true);
    EXPECT_FALSE(browser.presetTree.treeView.areOpenCloseButtonsVisible());
    auto* root = browser.presetTree.treeView.getRootItem();
    ASSERT_EQ(root->getNumSubItems(), 2);
    EXPECT_FALSE(root->getSubItem(0)->mightContainSubItems());
    EXPECT_FALSE(root->getSubItem(1)->mightContainSubItems());
    EXPECT_EQ(namesOf(browser.presetTable.rows), juce::StringArray({"Initial Patch", "Warm"}));
}

TEST(PresetBrowser, ClickOnARowLoadsItAndThePopUpRevealsItsFile)
{
    Fixture f;
    auto& browser = f.editor->presetBrowser;
    browser.setVisible(true);
    ASSERT_EQ(browser.presetTable.rows[2].name, "Deep");

    clickRow(f, 2);
    EXPECT_EQ(f.processor.presetManager.getCurrentPreset().name, "Deep");
    EXPECT_FLOAT_EQ(f.crossover(), 123.0f);
    EXPECT_EQ(selectedName(browser.presetTable), "Deep");
    EXPECT_EQ(browser.presetDisplay.getPreset().description, "Deep and round");

    // The selected row is filled with the theme's primary colour, right past the last column.
    auto& table = browser.presetTable.table;
    const auto picture = table.createComponentSnapshot(table.getLocalBounds(), true, 1.0f);
    const auto& lookAndFeel = f.editor->getSharedLookAndFeel();
    const auto pixel = [&](int row)
    { return picture.getPixelAt(table.getWidth() - 20, table.getRowPosition(row, true).getCentreY()); };
    EXPECT_EQ(pixel(2), lookAndFeel.findColour(orvo::primaryColourId));
    EXPECT_EQ(pixel(1), lookAndFeel.findColour(orvo::backgroundColourId));

    juce::Array<juce::File> revealed;
    browser.presetTable.revealFile = [&](const juce::File& file) { revealed.add(file); };

    // A right click offers "Reveal location" and loads nothing.
    clickRow(f, 1, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE(runMessageLoopUntil([&] { return findMenuWindow(*f.editor) != nullptr; }));
    EXPECT_EQ(f.processor.presetManager.getCurrentPreset().name, "Deep");
    f.press(juce::KeyPress(juce::KeyPress::downKey));
    f.press(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(runMessageLoopUntil([&] { return !revealed.isEmpty(); }));
    EXPECT_EQ(revealed, juce::Array<juce::File>({f.folders.factory().getChildFile("Warm.vpre")}));
    EXPECT_FLOAT_EQ(f.crossover(), 123.0f);
    // The list box selected the right-clicked row; the selection still shows what is loaded.
    EXPECT_EQ(selectedName(browser.presetTable), "Deep");
}

// The library tells its listeners on the message thread: a host's program change on a
// thread of its own reaches the open browser there. Touching the table or the description
// on the host's thread would race the paints the message loop runs meanwhile.
TEST(PresetBrowser, ProgramChangeFromAHostThreadReachesTheOpenBrowserOnTheMessageThread)
{
    Fixture f;
    auto& browser = f.editor->presetBrowser;
    browser.setVisible(true);
    ASSERT_EQ(browser.presetTable.rows[3].name, "Deeper");

    std::thread host([&] { f.processor.setCurrentProgram(3); });
    const auto followed = runMessageLoopUntil(
        [&]
        {
            browser.repaint();
            return browser.presetDisplay.getPreset().name == "Deeper" && selectedName(browser.presetTable) == "Deeper";
        });
    host.join();
    EXPECT_TRUE(followed);
    EXPECT_FLOAT_EQ(f.crossover(), 60.0f);
}
