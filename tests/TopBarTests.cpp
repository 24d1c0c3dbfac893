// The top bar and the settings dialog inside the plug-in's real editor, driven as a user
// drives them: real mouse events through a window's peer, keys for the menus, and the host
// reaching in from threads of its own.
#include "TestSupport.h"
#include "framework/Settings.h"
#include "plugin/Sublane2AudioProcessorEditor.h"
#include "tools/DesktopSupport.h"
#include "uilib/ColourIds.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using testing_support::CapturingLogger;
using testing_support::runMessageLoopUntil;

namespace
{
/** A home and a system data folder of the test's own, the factory folder made. */
struct TestFolders : testing_support::TemporaryHome
{
    TestFolders() : TemporaryHome("sublane-topbar") { factory().createDirectory(); }

    /** A preset file as the plug-in writes them, setting the width. */
    static void writePreset(const juce::File& file, float width)
    {
        juce::XmlElement xml("sublane2");
        xml.setAttribute("version", "2.1.4");
        xml.setAttribute("author", "Tester");
        xml.setAttribute("description", "");
        xml.setAttribute("categories", "");
        auto* param = xml.createNewChildElement("PARAM");
        param->setAttribute("id", "width");
        param->setAttribute("value", width);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(file.replaceWithText(xml.toString()));
    }
};

/** The plug-in's processor without the toasts its construction may raise. */
struct Quiet
{
    Quiet()
    {
        while (!processor.toastManager.toasts.isEmpty())
            processor.toastManager.removeToast(0);
    }

    std::unique_ptr<Sublane2AudioProcessorEditor> openEditor()
    {
        return std::unique_ptr<Sublane2AudioProcessorEditor>(
            dynamic_cast<Sublane2AudioProcessorEditor*>(processor.createEditor()));
    }

    Sublane2AudioProcessor processor;
};

/** The host's window around an editor, on the desktop: sized, as JUCE's wrappers size it,
    to the editor's bounds through its scale. Mouse events and keys go through its peer, as
    the display sends them; the display's own pointer is parked away from every window. */
struct Window final : juce::Component, private juce::ComponentListener
{
    Window(juce::Component& e, juce::Point<int> position) : editor(e)
    {
        EXPECT_TRUE(desktop_support::ignoreXErrorsAsJuceDoes());
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition({1270.0f, 1015.0f});
        addAndMakeVisible(editor);
        editor.addComponentListener(this);
        setBounds(getLocalArea(&editor, editor.getLocalBounds()) + position);
        addToDesktop(0);
        setVisible(true);
        EXPECT_TRUE(runMessageLoopUntil([this] { return getPeer() != nullptr && isShowing(); }));
    }

    ~Window() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor.removeComponentListener(this);
        removeFromDesktop();
        removeChildComponent(&editor);
    }

    [[nodiscard]] juce::Rectangle<int> editorArea() const { return getLocalArea(&editor, editor.getLocalBounds()); }

    void click(juce::Component& target, juce::Point<int> local)
    {
        const auto position = getLocalPoint(&target, local).toFloat();
        send(position, {});
        send(position, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        send(position, {});
    }

    void click(juce::Component& target) { click(target, target.getLocalBounds().getCentre()); }

    void send(juce::Point<float> position, juce::ModifierKeys buttons)
    {
        getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    eventTime);
        eventTime += 10;
    }

    void press(int keyCode) { getPeer()->handleKeyPress(juce::KeyPress(keyCode)); }

    /** Opens the combo box's menu with a click and picks an item with keys, as a user
        would: `keys` are pressed in the open menu, then return. */
    testing::AssertionResult choose(juce::ComboBox& box, const std::vector<int>& keys)
    {
        click(box);
        if (!runMessageLoopUntil([&] { return box.isPopupActive() && countMenus() == 1; }))
            return testing::AssertionFailure() << "no menu";
        for (const auto key : keys)
        {
            const auto before = countMenus();
            press(key);
            if (key == juce::KeyPress::rightKey && !runMessageLoopUntil([&] { return countMenus() == before + 1; }))
                return testing::AssertionFailure() << "no sub-menu";
        }
        press(juce::KeyPress::returnKey);
        if (!runMessageLoopUntil([&] { return !box.isPopupActive() && countMenus() == 0; }))
            return testing::AssertionFailure() << "the menu stays open";
        return testing::AssertionSuccess();
    }

    /** Menus open inside the editor, not on the desktop. */
    int countMenus() const
    {
        int menus = 0;
        for (auto* child : editor.getChildren())
            menus += child->getName() == "menu" && child->isVisible() ? 1 : 0;
        return menus;
    }

    juce::Component& editor;
    juce::int64 eventTime = juce::Time::currentTimeMillis();

private:
    void componentMovedOrResized(juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            setSize(editorArea().getWidth(), editorArea().getHeight());
    }
};

void setParameter(juce::AudioProcessorValueTreeState& parameters, const char* id, float value)
{
    auto* parameter = parameters.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

float getParameter(juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    return parameters.getRawParameterValue(id)->load();
}

/** The menu as text: "name=id" items, "-" separators, "name>[...]" sub-menus. */
juce::String describe(const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            parts.add("-");
        else if (item.subMenu != nullptr)
            parts.add(item.text + ">[" + describe(*item.subMenu) + "]");
        else
            parts.add(item.text + "=" + juce::String(item.itemID));
    }
    return parts.joinIntoString("|");
}

void storeSettings(corvane::CorvaneProcessor& processor, const juce::var& scale, const juce::String& theme)
{
    processor.settings.reload();
    processor.settings.setValue("scale", scale);
    processor.settings.setValue("theme", theme);
    ASSERT_TRUE(corvane::Settings::save(processor.settings));
}

constexpr int editorWidth = Sublane2AudioProcessorEditor::editorWidth;
constexpr int editorHeight = Sublane2AudioProcessorEditor::editorHeight;
} // namespace

TEST(TopBar, ControlsInTheirPlacesWithTheirTooltipsAndTheNameInTheThemeColour)
{
    TestFolders folders;
    Quiet quiet;
    storeSettings(quiet.processor, 1.0, "Light");
    auto editor = quiet.openEditor();
    auto& bar = editor->topBar;
    ASSERT_EQ(bar.getBounds(), juce::Rectangle<int>(0, 0, editorWidth, 38));

    // A row of 368 pixels (items and margins) centred in 652, the selector 150 wide below
    // 700; the bypass switch 40 from the right edge; all 20 high at y = (38 - 20) / 2.
    struct Row
    {
        juce::Component& component;
        juce::Rectangle<int> bounds;
        const char* tooltip;
    };
    const Row rows[] = {
        {bar.browserButton, {142, 9, 25, 20}, "Open the preset browser"},
        {bar.presetSelector, {172, 9, 150, 20}, "Select a preset"},
        {bar.previousButton, {333, 9, 25, 20}, "Previous preset"},
        {bar.nextButton, {359, 9, 25, 20}, "Next preset"},
        {bar.saveButton, {385, 9, 25, 20}, "Save the current state as a preset"},
        {bar.manualButton, {422, 9, 25, 20}, "Open the user manual"},
        {bar.updateButton, {448, 9, 25, 20}, "Check for updates"},
        {bar.settingsButton, {485, 9, 25, 20}, "Open the plugin settings"},
        {bar.bypassButton, {612, 9, 25, 20}, "Bypass the processing"},
        {bar.nameLabel, {20, 0, 136, 38}, ""},
        {bar.background, {0, 0, 652, 38}, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.tooltip);
        EXPECT_EQ(row.component.getBounds(), row.bounds);
        EXPECT_TRUE(row.component.isVisible());
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(&row.component))
        {
            EXPECT_EQ(client->getTooltip(), row.tooltip);
        }
    }
    EXPECT_EQ(bar.getIndexOfChildComponent(&bar.background), 0) << "behind everything";
    EXPECT_EQ(bar.nameLabel.getText(), "Sublane 2");
    EXPECT_EQ(bar.nameLabel.findColour(juce::Label::textColourId), juce::Colour(0xff222222)); // "text.pluginname"

    // From 700 pixels on, the selector is 183 wide: the row is 401, centred in 800.
    bar.setSize(800, 38);
    EXPECT_EQ(bar.presetSelector.getBounds(), juce::Rectangle<int>(229, 9, 183, 20));
    EXPECT_EQ(bar.bypassButton.getBounds(), juce::Rectangle<int>(760, 9, 25, 20));
}

TEST(TopBarArrows, EnabledByThePlaceInTheListAndNextOnTheLastButOneReachesTheEnd)
{
    struct Case
    {
        const char* name;
        juce::StringArray factoryPresets; // besides "Initial Patch"
        int current;
        bool pressNext;
        int expectedCurrent;
        bool previousEnabled, nextEnabled;
    };
    const Case cases[] = {
        {"one preset", {}, 0, false, 0, false, false},
        {"first of several", {"A", "B", "C"}, 0, false, 0, false, true},
        {"next on the last but one", {"A", "B", "C"}, 2, true, 3, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestFolders folders;
        for (const auto& name : c.factoryPresets)
            TestFolders::writePreset(folders.factory().getChildFile(name + ".vpre"), 10.0f);
        Quiet quiet;
        auto& presets = quiet.processor.presetManager;
        ASSERT_EQ(presets.getNumPresets(), c.factoryPresets.size() + 1);
        presets.loadPreset(c.current);

        auto editor = quiet.openEditor();
        Window window(*editor, {40, 40});
        auto& bar = editor->topBar;
        if (c.pressNext)
            window.click(bar.nextButton);

        EXPECT_EQ(presets.getCurrentPreset().presetIndex, c.expectedCurrent);
        EXPECT_EQ(bar.presetSelector.getSelectedId(), c.expectedCurrent + 1);
        EXPECT_EQ(bar.presetSelector.getText(), presets.getCurrentPreset().name);
        EXPECT_EQ(bar.previousButton.isEnabled(), c.previousEnabled);
        EXPECT_EQ(bar.nextButton.isEnabled(), c.nextEnabled);
    }
}

TEST(TopBarSelector, MenuFollowsThePresetTreeAndAnItemInTheUserSubMenuLoadsItsPreset)
{
    TestFolders folders;
    TestFolders::writePreset(folders.factory().getChildFile("Bass A.vpre"), 11.0f);
    TestFolders::writePreset(folders.factory().getChildFile("Keys/Rhodes.vpre"), 12.0f);
    TestFolders::writePreset(folders.user().getChildFile("Mine B.vpre"), 14.0f);
    TestFolders::writePreset(folders.user().getChildFile("Mine A.vpre"), 13.0f);
    TestFolders::writePreset(folders.user().getChildFile("Sub/Deep.vpre"), 15.0f);
    Quiet quiet;
    auto editor = quiet.openEditor();
    auto& selector = editor->topBar.presetSelector;

    // Indices: Initial Patch 0, Bass A 1, Rhodes 2 (in Keys), Mine A 3, Mine B 4, Deep 5 (in Sub).
    EXPECT_EQ(describe(*selector.getRootMenu()),
              "Initial Patch=1|Bass A=2|Keys>[Rhodes=3]|-|User>[Mine A=4|Mine B=5|Sub>[Deep=6]]");
    EXPECT_EQ(selector.getText(), "Initial Patch");

    // Up from nothing lands on the last item, "User"; right opens it on "Mine A".
    Window window(*editor, {40, 40});
    ASSERT_TRUE(window.choose(selector, {juce::KeyPress::upKey, juce::KeyPress::rightKey, juce::KeyPress::downKey}));
    ASSERT_TRUE(runMessageLoopUntil([&] { return quiet.processor.presetManager.getCurrentPreset().name == "Mine B"; }));
    EXPECT_EQ(quiet.processor.presetManager.getCurrentPreset().presetIndex, 4);
    EXPECT_FLOAT_EQ(getParameter(quiet.processor.parameters, "width"), 14.0f);
    EXPECT_EQ(selector.getSelectedId(), 5);
    EXPECT_EQ(selector.getText(), "Mine B");
    EXPECT_TRUE(editor->topBar.previousButton.isEnabled());
    EXPECT_TRUE(editor->topBar.nextButton.isEnabled());
}

TEST(TopBarSelector, AfterASaveListsAndShowsTheNewPreset)
{
    TestFolders folders;
    TestFolders::writePreset(folders.factory().getChildFile("A.vpre"), 10.0f);
    Quiet quiet;
    auto& presets = quiet.processor.presetManager;
    auto editor = quiet.openEditor();
    auto& selector = editor->topBar.presetSelector;
    EXPECT_EQ(describe(*selector.getRootMenu()), "Initial Patch=1|A=2|-|User>[]");

    // The completion of the save dialog, once the user has chosen the file.
    ASSERT_TRUE(presets.checkUserFolder());
    ASSERT_TRUE(presets.writePreset(presets.getSuggestedPresetFile("Fresh"), presets.createPresetText("me", "", "")));
    EXPECT_TRUE(runMessageLoopUntil([&] { return selector.getText() == "Fresh"; }));
    EXPECT_EQ(describe(*selector.getRootMenu()), "Initial Patch=1|A=2|-|User>[Fresh=3]");
    EXPECT_EQ(selector.getSelectedId(), 3);
    EXPECT_FALSE(editor->topBar.nextButton.isEnabled());
}

TEST(TopBarBrowser, SettingsClosesTheBrowserAndClearsItsToggleWhileTheArrowsLeaveItOpen)
{
    TestFolders folders;
    for (auto* name : {"A", "B"})
        TestFolders::writePreset(folders.factory().getChildFile(juce::String(name) + ".vpre"), 10.0f);
    Quiet quiet;
    auto editor = quiet.openEditor();
    auto& bar = editor->topBar;
    Window window(*editor, {40, 40});

    window.click(bar.browserButton);
    EXPECT_TRUE(editor->presetBrowser.isVisible());
    EXPECT_TRUE(bar.browserButton.getToggleState());

    window.click(bar.nextButton);
    window.click(bar.previousButton);
    EXPECT_EQ(quiet.processor.presetManager.getCurrentPreset().presetIndex, 0);
    EXPECT_TRUE(editor->presetBrowser.isVisible());
    EXPECT_TRUE(bar.browserButton.getToggleState());

    window.click(bar.settingsButton);
    EXPECT_FALSE(editor->presetBrowser.isVisible());
    EXPECT_FALSE(bar.browserButton.getToggleState());
    EXPECT_TRUE(editor->settingsModal.isVisible());

    // A click beside the dialog's box closes it; the browser button opens the browser again.
    window.click(*editor, {10, 480});
    EXPECT_FALSE(editor->settingsModal.isVisible());
    window.click(bar.browserButton);
    EXPECT_TRUE(editor->presetBrowser.isVisible());
}

TEST(TopBarBypass, FollowsEnableSetByTheHostAndSetsItWhenClicked)
{
    TestFolders folders;
    Quiet quiet;
    auto& parameters = quiet.processor.parameters;
    auto editor = quiet.openEditor();
    auto& bypass = editor->topBar.bypassButton;
    EXPECT_TRUE(bypass.getToggleState()) << "lit while processing";

    for (const auto value : {0.0f, 1.0f})
    {
        std::thread host([&] { setParameter(parameters, "enable", value); });
        host.join();
        EXPECT_TRUE(runMessageLoopUntil([&] { return bypass.getToggleState() == (value != 0.0f); })) << value;
    }

    // The host's changes leave the preset browser open; the user's click closes it, as
    // every button but the browser's and the arrows' does.
    Window window(*editor, {40, 40});
    window.click(editor->topBar.browserButton);
    std::thread host([&] { setParameter(parameters, "enable", 0.0f); });
    host.join();
    EXPECT_TRUE(runMessageLoopUntil([&] { return !bypass.getToggleState(); }));
    EXPECT_TRUE(editor->presetBrowser.isVisible());

    window.click(bypass);
    EXPECT_TRUE(bypass.getToggleState());
    EXPECT_EQ(getParameter(parameters, "enable"), 1.0f);
    EXPECT_FALSE(editor->presetBrowser.isVisible());
    EXPECT_FALSE(editor->topBar.browserButton.getToggleState());
}

// Also run in the ThreadSanitizer build: the host's thread loads the preset while the
// message thread runs; only the message thread may touch the bar.
TEST(TopBarSelector, ProgramChangeFromAHostThreadUpdatesTheSelector)
{
    TestFolders folders;
    for (auto* name : {"A", "B", "C"})
        TestFolders::writePreset(folders.factory().getChildFile(juce::String(name) + ".vpre"), 10.0f);
    Quiet quiet;
    auto editor = quiet.openEditor();
    auto& bar = editor->topBar;

    std::thread host([&] { quiet.processor.setCurrentProgram(3); });
    EXPECT_TRUE(runMessageLoopUntil([&] { return bar.presetSelector.getSelectedId() == 4; }));
    host.join();
    EXPECT_EQ(bar.presetSelector.getText(), "C");
    EXPECT_TRUE(bar.previousButton.isEnabled());
    EXPECT_FALSE(bar.nextButton.isEnabled());
}

TEST(TopBarManual, MissingRaisesTwoToastsAndPresentIsOpened)
{
    TestFolders folders;
    Quiet quiet;
    auto editor = quiet.openEditor();
    auto& bar = editor->topBar;
    juce::Array<juce::File> opened;
    bar.openFile = [&](const juce::File& file)
    {
        opened.add(file);
        return true;
    };
    Window window(*editor, {40, 40});

    const auto manual = folders.root.getChildFile("system/Corvane/Sublane 2/Sublane 2 Manual 2.1.4.pdf");
    window.click(bar.manualButton);
    // The notice names the first place looked at, in the common application data folder.
    const auto firstPlace = juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory)
                                .getChildFile("Corvane/Sublane 2/Sublane 2 Manual 2.1.4.pdf");
    auto& toasts = quiet.processor.toastManager.toasts;
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts[0]->message, "Sorry, we can't find the manual. Please reinstall the plugin.");
    EXPECT_EQ(toasts[0]->kind, 0);
    EXPECT_EQ(toasts[1]->message, firstPlace.getFullPathName());
    EXPECT_EQ(toasts[1]->kind, 2);
    EXPECT_TRUE(toasts[0]->dismissable && toasts[1]->dismissable);
    EXPECT_TRUE(opened.isEmpty());

    // Dismissed as a user does, at the right end of the top toast, twice.
    for (int left = 2; left > 0; --left)
    {
        window.click(*toasts[0], {toasts[0]->getWidth() - 35, 25});
        EXPECT_TRUE(runMessageLoopUntil([&] { return toasts.size() == left - 1; }));
    }

    ASSERT_TRUE(manual.getParentDirectory().createDirectory());
    ASSERT_TRUE(manual.replaceWithText("%PDF-1.4"));
    window.click(bar.manualButton);
    EXPECT_EQ(opened, juce::Array<juce::File>({manual}));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST(TopBarUpdate, StaysDisabledAndItsAddressNamesTheProductAndVersion)
{
    TestFolders folders;
    Quiet quiet;
    auto editor = quiet.openEditor();
    auto& bar = editor->topBar;
    juce::StringArray opened;
    bar.openAddress = [&](const juce::URL& url)
    {
        opened.add(url.toString(true));
        return true;
    };
    Window window(*editor, {40, 40});

    EXPECT_FALSE(bar.updateButton.isEnabled());
    window.click(bar.updateButton);
    EXPECT_TRUE(opened.isEmpty());

    // Were an update announced, the button would open the site's page for this product.
    bar.updateAvailable = true;
    bar.sendChangeMessage();
    EXPECT_TRUE(runMessageLoopUntil([&] { return bar.updateButton.isEnabled(); }));
    window.click(bar.updateButton);
    EXPECT_EQ(opened, juce::StringArray("https://corvane.audio/sublane?pluginversion=2.1.4"));
}

TEST(SettingsDialog, MassiveStoresTwoKeepsTheDialogOpenAndDoublesTheEditor)
{
    TestFolders folders;
    Quiet quiet;
    auto& settings = quiet.processor.settings;
    auto editor = quiet.openEditor();
    auto& dialog = editor->settingsModal;
    juce::Array<juce::File> revealed;
    dialog.revealFile = [&](const juce::File& file) { revealed.add(file); };
    Window window(*editor, {0, 0});
    ASSERT_EQ(window.editorArea(), juce::Rectangle<int>(0, 0, editorWidth, editorHeight));

    window.click(editor->topBar.settingsButton);
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.panel.getName(), "Settings");
    EXPECT_EQ(dialog.versionLabel.getText(), "v2.1.4");
    EXPECT_EQ(dialog.scaleSelector.getText(), "Normal") << "no setting: 1.0";
    // The box: 380 x 145 at (652 / 2 - 170, 100).
    EXPECT_EQ(dialog.panel.getBounds(), juce::Rectangle<int>(156, 100, 380, 145));
    EXPECT_EQ(dialog.scaleSelector.getBounds(), juce::Rectangle<int>(366, 170, 150, 20));

    // "Massive" is the last item; up from nothing lands on it.
    ASSERT_TRUE(window.choose(dialog.scaleSelector, {juce::KeyPress::upKey}));
    EXPECT_TRUE(runMessageLoopUntil([&] { return editor->getTransform().mat00 == 2.0f; }));
    EXPECT_EQ(window.editorArea(), juce::Rectangle<int>(0, 0, 2 * editorWidth, 2 * editorHeight));
    EXPECT_EQ(editor->getLocalBounds(), juce::Rectangle<int>(0, 0, editorWidth, editorHeight));
    EXPECT_TRUE(dialog.isVisible());

    juce::PropertiesFile onDisk(settings.getFile(), corvane::Settings::makeOptions());
    EXPECT_EQ(onDisk.getDoubleValue("scale", 0.0), 2.0);

    window.click(dialog.logButton);
    EXPECT_EQ(revealed, juce::Array<juce::File>({folders.root.getChildFile("home/.config/Corvane/Sublane 2/log.log")}));
}

TEST(SettingsDialog, StoredSizeOfNoItemSelectsNothingAndStillScales)
{
    TestFolders folders;
    Quiet quiet;
    storeSettings(quiet.processor, 0.6, "Default");
    auto editor = quiet.openEditor();
    EXPECT_EQ(editor->settingsModal.scaleSelector.getSelectedId(), 0);
    EXPECT_EQ(editor->settingsModal.scaleSelector.getText(), "");
    EXPECT_FLOAT_EQ(editor->getTransform().mat00, 0.6f);
}

TEST(SettingsDialog, TwoEditorsFollowEachOtherWithinAboutASecond)
{
    TestFolders folders;
    Quiet first, second;
    auto a = first.openEditor();
    auto b = second.openEditor();
    Window windowA(*a, {0, 0});
    Window windowB(*b, {700, 0});

    const struct
    {
        Window& choosing;
        Sublane2AudioProcessorEditor& other;
        int downPresses; // from nothing, down lands on the first item
        int expectedId;
        float expectedScale;
    } steps[] = {{windowA, *b, 4, 4, 1.25f}, {windowB, *a, 1, 1, 0.5f}};

    for (const auto& step : steps)
    {
        auto& editor = dynamic_cast<Sublane2AudioProcessorEditor&>(step.choosing.editor);
        step.choosing.click(editor.topBar.settingsButton);
        ASSERT_TRUE(step.choosing.choose(editor.settingsModal.scaleSelector,
                                         std::vector<int>(size_t(step.downPresses), juce::KeyPress::downKey)));

        EXPECT_TRUE(runMessageLoopUntil(
            [&]
            {
                return step.other.settingsModal.scaleSelector.getSelectedId() == step.expectedId &&
                       step.other.getTransform().mat00 == step.expectedScale;
            },
            2500))
            << step.expectedScale;
        EXPECT_EQ(editor.getTransform().mat00, step.expectedScale);
    }
}

TEST(SettingsDialog, HandEditedFileShowsAndDeletingItFiresTheWatcherOnce)
{
    TestFolders folders;
    Quiet quiet;
    storeSettings(quiet.processor, 1.0, "Default");
    auto editor = quiet.openEditor();

    // Edited by hand: a new size and theme show within about a second.
    {
        juce::PropertiesFile byHand(quiet.processor.settings.getFile(), corvane::Settings::makeOptions());
        byHand.setValue("scale", "1.5");
        byHand.setValue("theme", "Light");
        ASSERT_TRUE(byHand.save());
    }
    EXPECT_TRUE(runMessageLoopUntil([&] { return editor->getTransform().mat00 == 1.5f; }, 2500));
    EXPECT_EQ(editor->getSharedLookAndFeel().themeName, "Light");
    EXPECT_EQ(editor->settingsModal.scaleSelector.getText(), "Bigger");

    struct Counter final : juce::ChangeListener
    {
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;
    auto& watcher = editor->settingsModal.fileListener;
    watcher.addChangeListener(&counter);

    ASSERT_TRUE(quiet.processor.settings.getFile().deleteFile());
    EXPECT_TRUE(runMessageLoopUntil([&] { return counter.count == 1; }, 2500));
    // Two more polls find the file still missing.
    runMessageLoopUntil([] { return false; }, 2 * corvane::FileListener::pollMilliseconds + 200);
    EXPECT_EQ(counter.count, 1);
    watcher.removeChangeListener(&counter);
}

// A settings file that holds another size and cannot be written: the chosen size stays
// applied while the plug-in is loaded, and the log says why it will not persist. File
// permissions do not stop root, so the file sits at the system's path-length limit: it can
// be read, but JUCE writes through a temporary file beside it whose longer name the system
// refuses, whoever runs the tests.
TEST(SettingsDialog, UnwritableSettingsFileKeepsTheChosenSizeAppliedAndLogsWhy)
{
    TestFolders folders;
    const juce::String settingsPath = "/.config/Corvane/Sublane 2/settings.settings";
    constexpr int longestPath = 4095; // PATH_MAX less its terminating zero
    auto home = folders.root.getChildFile("home");
    auto remaining = longestPath - 3 - settingsPath.length() - home.getFullPathName().length();
    while (remaining > 250)
    {
        home = home.getChildFile(juce::String::repeatedString("d", 200));
        remaining -= 201;
    }
    home = home.getChildFile(juce::String::repeatedString("d", remaining - 1));
    folders.remember("HOME", home);
    const auto file = juce::File(home.getFullPathName() + settingsPath);
    ASSERT_EQ(file.getFullPathName().length(), longestPath - 3); // "_temp" and a number do not fit
    {
        // Written in place, as only a stream straight into the file can.
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        juce::XmlElement properties("PROPERTIES");
        auto* value = properties.createNewChildElement("VALUE");
        value->setAttribute("name", "scale");
        value->setAttribute("val", "1.0");
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(stream.openedOk());
        properties.writeTo(stream);
    }

    Quiet quiet;
    auto& settings = quiet.processor.settings;
    ASSERT_EQ(settings.getFile(), file);
    CapturingLogger log;
    auto editor = quiet.openEditor();
    EXPECT_FLOAT_EQ(editor->getTransform().mat00, 1.0f);
    {
        Window window(*editor, {0, 0});
        window.click(editor->topBar.settingsButton);
        ASSERT_TRUE(window.choose(editor->settingsModal.scaleSelector, {juce::KeyPress::upKey}));
        EXPECT_TRUE(runMessageLoopUntil([&] { return editor->getTransform().mat00 == 2.0f; }));
    }

    // The settings' own broadcast has reached the editor, which did not read the old size back.
    settings.dispatchPendingMessages();
    EXPECT_FLOAT_EQ(editor->getTransform().mat00, 2.0f);
    EXPECT_EQ(editor->settingsModal.scaleSelector.getText(), "Massive");
    EXPECT_EQ(log.getLines(),
              juce::StringArray({"Unable to save the custom settings...", "   ...Settings file has write access",
                                 "   ...Parent folder has write access"}));
    juce::PropertiesFile onDisk(file, corvane::Settings::makeOptions());
    EXPECT_EQ(onDisk.getDoubleValue("scale", 0.0), 1.0);

    // While the plug-in stays loaded, a new editor opens at the chosen size.
    editor.reset();
    editor = quiet.openEditor();
    EXPECT_FLOAT_EQ(editor->getTransform().mat00, 2.0f);
    EXPECT_EQ(editor->settingsModal.scaleSelector.getText(), "Massive");
}
