#include "TestSupport.h"
#include "framework/CorvaneEditor.h"
#include "framework/Settings.h"
#include "plugin/Sublane2AudioProcessor.h"
#include "tools/DesktopSupport.h"
#include "uilib/ColourIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using testing_support::runMessageLoopUntil;

namespace
{
/** The smallest product editor: one content area and a combo box, sized last. */
struct TestEditor final : corvane::CorvaneEditor
{
    static constexpr int width = 400;
    static constexpr int height = 300;

    explicit TestEditor(corvane::CorvaneProcessor& p) : corvane::CorvaneEditor(p)
    {
        box.addItemList({"Stereo", "Mid", "Left", "Right"}, 1);
        box.setSelectedId(1, juce::dontSendNotification);
        addAndMakeVisible(content);
        addAndMakeVisible(box);
        setSize(width, height);
    }

    void layoutContent() override
    {
        content.setBounds(0, topBarHeight, getWidth(), getHeight() - topBarHeight - tooltipPanelHeight);
        box.setBounds(20, 60, 120, 24);
    }

    juce::Component content;
    juce::ComboBox box;
};

/** Holds an editor as JUCE's plug-in wrappers do: its window is the editor's bounds
    through the editor's transform, and, like the LV2 client, it asks the host for a new
    size only when the editor's bounds change. */
struct HostWindow final : juce::Component, private juce::ComponentListener
{
    explicit HostWindow(juce::Component& e) : editor(e)
    {
        addAndMakeVisible(editor);
        editor.addComponentListener(this);
    }

    ~HostWindow() override
    {
        editor.removeComponentListener(this);
        removeChildComponent(&editor);
    }

    juce::Rectangle<int> sizeToContainEditor() const { return getLocalArea(&editor, editor.getLocalBounds()); }

    juce::Component& editor;
    juce::Rectangle<int> requested; // the last size asked of the host

private:
    void componentMovedOrResized(juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            requested = sizeToContainEditor();
    }
};

/** The plug-in's processor without the toast its construction raises here (no factory
    presets are installed for the tests), which would cover the editor. */
struct QuietProcessor
{
    QuietProcessor()
    {
        while (!processor.toastManager.toasts.isEmpty())
            processor.toastManager.removeToast(0);
    }

    Sublane2AudioProcessor processor;
};

/** The size that contains the test editor at that scale, give or take the pixel that
    float arithmetic may add when JUCE takes the smallest integer container. */
testing::AssertionResult showsAtScale(const juce::Rectangle<int>& shown, double scale)
{
    const auto width = TestEditor::width * scale;
    const auto height = TestEditor::height * scale;
    if (shown.getPosition().isOrigin() && std::abs(shown.getWidth() - width) <= 1.0 &&
        std::abs(shown.getHeight() - height) <= 1.0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << shown.toString() << " is not " << width << " x " << height;
}

juce::Rectangle<int> scaledEditor(double scale)
{
    return {0, 0, juce::roundToInt(TestEditor::width * scale), juce::roundToInt(TestEditor::height * scale)};
}

void storeSettings(corvane::CorvaneProcessor& processor, const juce::var& scale, const juce::String& theme)
{
    processor.settings.reload(); // another instance may have written the file since
    processor.settings.setValue("scale", scale);
    processor.settings.setValue("theme", theme);
    ASSERT_TRUE(corvane::Settings::save(processor.settings));
}

juce::Colour pixelAt(juce::Component& component, juce::Point<int> point)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f).getPixelAt(point.x, point.y);
}

/** Drives a window on the desktop through its peer with the main mouse source, as the
    display would; the display's own pointer is parked away from every window first. */
struct DesktopMouse
{
    explicit DesktopMouse(juce::Component& windowToUse) : window(windowToUse)
    {
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition({1250.0f, 1000.0f});
    }

    void click(juce::Component& target, juce::Point<int> local)
    {
        const auto position = window.getLocalPoint(&target, local).toFloat();
        send(position, {});
        send(position, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        send(position, {});
    }

    void send(juce::Point<float> position, juce::ModifierKeys buttons)
    {
        auto* peer = window.getPeer();
        ASSERT_NE(peer, nullptr);
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               eventTime);
        eventTime += 10;
    }

    juce::Component& window;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

juce::Component* findMenuWindow(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == "menu" && child->isVisible())
            return child;
    return nullptr;
}
} // namespace

TEST(EditorShellScale, HostScaleTimesUserScaleAndFollowsTheSettingsFileAtOnce)
{
    QuietProcessor quiet;
    auto& processor = quiet.processor;
    storeSettings(processor, 1.25, "Default");

    TestEditor editor(processor);
    HostWindow host(editor);
    EXPECT_EQ(host.sizeToContainEditor(), scaledEditor(1.25));

    // JUCE's VST3 wrapper passes the host's content scale.
    editor.setScaleFactor(2.0f);
    EXPECT_EQ(host.sizeToContainEditor(), scaledEditor(2.5));
    EXPECT_EQ(editor.getLocalBounds(), scaledEditor(1.0));

    // The settings dialog stores 0.75 and saves; its broadcast re-scales at once, keeping
    // the host's 2.0, and changes the editor's bounds so an LV2 host is asked to resize.
    host.requested = {};
    processor.settings.setValue("scale", 0.75);
    ASSERT_TRUE(corvane::Settings::save(processor.settings));
    EXPECT_TRUE(runMessageLoopUntil([&] { return host.sizeToContainEditor() == scaledEditor(1.5); }));
    EXPECT_EQ(host.requested, scaledEditor(1.5));
    EXPECT_EQ(editor.getLocalBounds(), scaledEditor(1.0));
    EXPECT_EQ(editor.topBar.getBounds(), juce::Rectangle<int>(0, 0, 400, 38));

    // A host value of 0 or less never replaces the host's last one.
    for (const auto ignored : {0.0f, -1.0f, -2.0f})
    {
        editor.setScaleFactor(ignored);
        EXPECT_FLOAT_EQ(editor.getHostScale(), 2.0f);
        EXPECT_EQ(host.sizeToContainEditor(), scaledEditor(1.5));
    }
}

TEST(EditorShellScale, HostileScaleSettingsCountAsOneAndOthersStayWithinHalfToDouble)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"0", 1.0},   {"-0.75", 1.0}, {"abc", 1.0}, {"nan", 1.0}, {"inf", 1.0}, {"-inf", 1.0},  {"1e999", 1.0},
        {"0.6", 0.6}, {"0.2", 0.5},   {"7", 2.0},   {"0.5", 0.5}, {"2", 2.0},   {"1.25", 1.25},
    };

    QuietProcessor quiet;
    auto& processor = quiet.processor;
    processor.settings.removeValue("scale");
    ASSERT_TRUE(corvane::Settings::save(processor.settings));

    TestEditor editor(processor);
    HostWindow host(editor);
    EXPECT_EQ(host.sizeToContainEditor(), scaledEditor(1.0)) << "no setting";

    // Written by hand into the file, then announced as the file watcher would.
    juce::PropertiesFile file(processor.settings.getFile(), corvane::Settings::makeOptions());
    for (const auto& c : cases)
    {
        file.setValue("scale", juce::String(c.text));
        ASSERT_TRUE(file.save());
        processor.settings.sendSynchronousChangeMessage();

        EXPECT_FALSE(editor.getTransform().isSingularity()) << c.text;
        EXPECT_FLOAT_EQ(editor.getTransform().mat00, (float) c.expected) << c.text;
        EXPECT_TRUE(showsAtScale(host.sizeToContainEditor(), c.expected)) << c.text;

        // A new editor reads the same from the file.
        TestEditor opened(processor);
        EXPECT_FLOAT_EQ(opened.getTransform().mat00, (float) c.expected) << c.text;
    }
}

TEST(EditorShellLookAndFeel, SharedByOpenEditorsThenMadeAfreshAndThemed)
{
    QuietProcessor quietFirst, quietSecond;
    auto& first = quietFirst.processor;
    auto& second = quietSecond.processor;
    storeSettings(first, 1.0, "Default");

    auto a = std::make_unique<TestEditor>(first);
    auto b = std::make_unique<TestEditor>(second);
    auto* shared = &a->getSharedLookAndFeel();
    EXPECT_EQ(&b->getSharedLookAndFeel(), shared);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    EXPECT_EQ(&b->box.getLookAndFeel(), shared); // no per-component setting needed

    const juce::WeakReference<juce::LookAndFeel> old(shared);
    a.reset();
    EXPECT_EQ(old.get(), shared);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    EXPECT_EQ(shared->themeName, "Default");

    b.reset();
    EXPECT_EQ(old.get(), nullptr) << "destroyed with the last editor";
    EXPECT_EQ(dynamic_cast<corvane::CorvaneLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    storeSettings(second, 1.0, "Light");
    TestEditor reopened(second);
    auto& fresh = reopened.getSharedLookAndFeel();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &fresh);
    EXPECT_EQ(fresh.themeName, "Light");

    corvane::CorvaneLookAndFeel light;
    light.loadTheme("Light");
    for (const auto id : {(int) orvo::backgroundColourId, (int) orvo::panelColourId, (int) orvo::elementColourId,
                          (int) orvo::primaryColourId, (int) juce::ComboBox::backgroundColourId})
        EXPECT_EQ(fresh.findColour(id), light.findColour(id)) << std::hex << id;

    // The editor itself is filled with the theme's background.
    EXPECT_EQ(pixelAt(reopened, {300, 200}), light.findColour(orvo::backgroundColourId));
}

TEST(EditorShellLayers, DialogsAndToastLayerStayAboveTheProductsContent)
{
    QuietProcessor quiet;
    auto& processor = quiet.processor;
    storeSettings(processor, 1.0, "Default");
    TestEditor editor(processor);
    editor.setVisible(true); // hit tests find only what is visible

    juce::Component late; // added after the first layout
    editor.addAndMakeVisible(late);
    editor.setSize(500, 400);

    const auto order = [&](std::initializer_list<juce::Component*> bottomToTop)
    {
        int last = -1;
        for (auto* c : bottomToTop)
        {
            const auto index = editor.getIndexOfChildComponent(c);
            if (index <= last)
                return testing::AssertionFailure() << "child at " << index << " is not above " << last;
            last = index;
        }
        return testing::AssertionSuccess();
    };
    EXPECT_TRUE(order({&editor.topBar, &editor.tooltipPanel, &editor.content, &editor.box, &late, editor.toastManager,
                       &editor.settingsModal, &editor.savePresetModal, &editor.presetBrowser}));
    EXPECT_TRUE(editor.presetBrowser.isAlwaysOnTop());

    const juce::Rectangle<int> whole(0, 0, 500, 400);
    EXPECT_EQ(editor.topBar.getBounds(), juce::Rectangle<int>(0, 0, 500, 38));
    EXPECT_EQ(editor.tooltipPanel.getBounds(), juce::Rectangle<int>(0, 370, 500, 30));
    EXPECT_EQ(editor.toastManager->getBounds(), whole);
    EXPECT_EQ(editor.settingsModal.getBounds(), whole);
    EXPECT_EQ(editor.savePresetModal.getBounds(), whole);
    EXPECT_EQ(editor.presetBrowser.getBounds(), juce::Rectangle<int>(0, 38, 500, 332));

    // Shown, a dialog covers the top bar and the content; the browser covers the content only.
    auto covers = [&](juce::Component& layer, int x, int y)
    {
        auto* hit = editor.getComponentAt(juce::Point<int>(x, y));
        return hit == &layer || layer.isParentOf(hit);
    };
    EXPECT_FALSE(editor.settingsModal.isVisible());
    editor.settingsModal.setVisible(true);
    EXPECT_TRUE(covers(editor.settingsModal, 300, 200));
    EXPECT_TRUE(covers(editor.settingsModal, 300, 10));
    editor.presetBrowser.setVisible(true);
    EXPECT_TRUE(covers(editor.presetBrowser, 300, 200));
    EXPECT_TRUE(covers(editor.settingsModal, 300, 10));

    // Only the settings dialog closes on a click beside its box.
    EXPECT_TRUE(editor.settingsModal.closesOnOutsideClick);
    EXPECT_FALSE(editor.savePresetModal.closesOnOutsideClick);

    // A save through the preset library closes the save dialog.
    editor.savePresetModal.setVisible(true);
    ASSERT_TRUE(processor.presetManager.checkUserFolder());
    ASSERT_TRUE(processor.presetManager.writePreset(processor.presetManager.getSuggestedPresetFile("Shell Save"),
                                                    processor.presetManager.createPresetText("me", "", "")));
    EXPECT_TRUE(runMessageLoopUntil([&] { return !editor.savePresetModal.isVisible(); }));
}

TEST(EditorShellToasts, ToastRaisedWithoutAnEditorAppearsWhenOneOpensAndStaysWithTheProcessor)
{
    QuietProcessor quiet;
    auto& processor = quiet.processor;
    storeSettings(processor, 1.0, "Default");
    auto& manager = processor.toastManager;
    manager.show("Raised while closed", 2, true);
    ASSERT_EQ(manager.toasts.size(), 1);
    EXPECT_EQ(manager.getParentComponent(), nullptr);

    {
        TestEditor editor(processor);
        EXPECT_EQ(manager.getParentComponent(), &editor);
        EXPECT_TRUE(manager.isVisible());
        EXPECT_EQ(manager.toasts[0]->getBounds(), juce::Rectangle<int>(10, 20, 380, 50));

        EXPECT_GT(editor.getIndexOfChildComponent(editor.toastManager), editor.getIndexOfChildComponent(&editor.box));
    }

    // Detached, not deleted: the toast waits for the next editor.
    EXPECT_EQ(manager.getParentComponent(), nullptr);
    ASSERT_EQ(manager.toasts.size(), 1);

    TestEditor again(processor);
    EXPECT_EQ(manager.getParentComponent(), &again);
    EXPECT_TRUE(manager.isVisible());
}

// Fails while the toast layer moves itself to the front inside its own paint: the editor
// is then painting its children, meets the layer again at its new place and dims twice.
TEST(EditorShellToasts, LayerDimsTheEditorOnceInTheFirstPicture)
{
    QuietProcessor quiet;
    auto& processor = quiet.processor;
    storeSettings(processor, 1.0, "Light"); // light, so a second dimming shows plainly
    processor.toastManager.show("Dims once", 2, true);
    TestEditor editor(processor);

    const auto background = editor.getSharedLookAndFeel().findColour(orvo::backgroundColourId);
    const auto dimmed = background.overlaidWith(juce::Colour(0xcc000000));
    const auto seen = pixelAt(editor, {300, 200});
    EXPECT_NEAR(seen.getRed(), dimmed.getRed(), 1);
    EXPECT_NEAR(seen.getGreen(), dimmed.getGreen(), 1);
    EXPECT_NEAR(seen.getBlue(), dimmed.getBlue(), 1);
}

TEST(EditorShellMenus, ComboBoxMenuOpensInsideTheEditor)
{
    ASSERT_TRUE(desktop_support::ignoreXErrorsAsJuceDoes());
    QuietProcessor quiet;
    auto& processor = quiet.processor;
    storeSettings(processor, 1.0, "Default");

    TestEditor editor(processor);
    DesktopMouse mouse(editor);
    editor.setTopLeftPosition(100, 100);
    editor.addToDesktop(0);
    editor.setVisible(true);

    mouse.click(editor.box, {60, 12});
    EXPECT_TRUE(runMessageLoopUntil([&] { return findMenuWindow(editor) != nullptr; }));

    auto* menu = findMenuWindow(editor);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isOnDesktop());
    EXPECT_TRUE(editor.box.isPopupActive());
    EXPECT_TRUE(editor.getLocalBounds().contains(menu->getBounds()));

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(runMessageLoopUntil([&] { return findMenuWindow(editor) == nullptr && !editor.box.isPopupActive(); }));
    editor.removeFromDesktop();
}
