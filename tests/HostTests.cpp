// Loads the built VST3 the way a DAW does, through JUCE's own VST3 hosting.
#include "tools/DesktopSupport.h"
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#ifndef SUBLANE_VST3_BINARY_DIR
#error "SUBLANE_VST3_BINARY_DIR must name the folder of the built VST3's binary"
#endif

namespace
{
// Sublane 2.vst3/Contents/x86_64-linux -> Sublane 2.vst3
const juce::String bundlePath =
    juce::File(SUBLANE_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName();

class HostedPlugin : public testing::Test
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile(types, bundlePath);
        EXPECT_EQ(types.size(), 1);
        if (types.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription(*types[0], 48000.0, 512, error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    static juce::AudioProcessorParameter* find(juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName(100) == name)
                return p;
        return nullptr;
    }

    static std::vector<float> values(juce::AudioPluginInstance& instance)
    {
        std::vector<float> v;
        for (auto* p : instance.getParameters())
            v.push_back(p->getValue());
        return v;
    }

    juce::VST3PluginFormat format;
};
} // namespace

TEST_F(HostedPlugin, DescribesItselfAndListsTheElevenParameters)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundlePath);
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types[0]->name, "Sublane 2");
    EXPECT_EQ(types[0]->manufacturerName, "Corvane");
    EXPECT_EQ(types[0]->version, "2.1.4");
    EXPECT_FALSE(types[0]->isInstrument);

    auto instance = load();
    ASSERT_NE(instance, nullptr);

    const char* const names[] = {"Enable",       "XOver Frequency",  "Filter Slope",    "Mid Mode",
                                 "Stereo Width", "Cutoff Frequency", "Polarity Invert", "Enable Width",
                                 "Enable Cut",   "View Mode",        "Audition Width"};
    const char* const texts[] = {"On", "80Hz", "24dB", "Stereo", "100%", "200Hz", "None", "On", "Off", "Full", "Off"};

    // The host may add a bypass parameter of its own after the plug-in's.
    auto& params = instance->getParameters();
    ASSERT_GE(params.size(), 11);
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(params[i]->getName(100), names[i]);
        EXPECT_EQ(params[i]->getCurrentValueAsText(), texts[i]) << names[i];
    }
}

TEST_F(HostedPlugin, ProcessesStereoBlocks)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ(instance->getMainBusNumOutputChannels(), 2);
    EXPECT_EQ(instance->getLatencySamples(), 0);

    instance->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 8; ++block)
    {
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            const auto x = 0.5f * std::sin(0.05f * (float) (block * 512 + n));
            buffer.setSample(0, n, x);
            buffer.setSample(1, n, -x);
        }
        instance->processBlock(buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
                ASSERT_TRUE(std::isfinite(buffer.getSample(c, n)));
    }
    EXPECT_GT(buffer.getMagnitude(0, 512), 0.0f);
    instance->releaseResources();
}

TEST_F(HostedPlugin, MovesItsStateToAnotherInstance)
{
    auto source = load();
    auto target = load();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);

    auto* width = find(*source, "Stereo Width");
    auto* mode = find(*source, "Mid Mode");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(mode, nullptr);
    width->setValueNotifyingHost(0.25f);
    mode->setValueNotifyingHost(1.0f / 3.0f);
    EXPECT_EQ(width->getCurrentValueAsText(), "25%");
    EXPECT_EQ(mode->getCurrentValueAsText(), "Mid");

    juce::MemoryBlock state;
    source->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);

    target->setStateInformation(state.getData(), (int) state.getSize());
    EXPECT_EQ(find(*target, "Stereo Width")->getCurrentValueAsText(), "25%");
    EXPECT_EQ(find(*target, "Mid Mode")->getCurrentValueAsText(), "Mid");

    // The host's view after one more round trip still agrees.
    juce::MemoryBlock again;
    target->getStateInformation(again);
    auto third = load();
    third->setStateInformation(again.getData(), (int) again.getSize());
    EXPECT_EQ(values(*third), values(*source));
}

// ---------------------------------------------------------------------------------------
// The plug-in's editor in a window of the host, on the display the tests run under.

namespace
{
constexpr int editorWidth = 652, editorHeight = 503;

// Theme colours from assets/themes: Default's "background.background", "theme.primary",
// "elements.element" and "theme.warning" (an error toast's bar); Light's and Neon's
// backgrounds.
const juce::Colour defaultBackground(0xff171b1f), defaultPrimary(0xff3470b7), defaultElement(0xff2f3337),
    defaultWarning(0xffe0624c), lightBackground(0xffd1d1d1), neonBackground(0xff111111);

/** A colour under the layer that dims the editor while toasts are shown. */
juce::Colour dimmed(juce::Colour colour)
{
    return colour.overlaidWith(juce::Colour(0xcc000000));
}

// Points in the editor's own coordinates: the background between the goniometer and the
// graph, the left side of the width section's power button (on by default) and of the cut
// section's (off by default), the lower part of the first toast's bar and its "DISMISS".
const juce::Point<int> backgroundPoint(195, 150), widthPowerPoint(387, 312), cutPowerPoint(610, 312),
    toastPoint(300, 64), dismissPoint(602, 45);

/** Runs a program to its end; its output, or an empty string when it fails. */
juce::String run(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command))
        return {};
    const auto output = process.readAllProcessOutput();
    return process.getExitCode() == 0 ? output : juce::String();
}

/** The X server's own figure for a window's size, from xwininfo. */
juce::String xWindowSize(juce::uint64 window)
{
    const auto info = run({"xwininfo", "-id", juce::String(window)});
    const auto field = [&](const char* name)
    { return info.fromFirstOccurrenceOf(name, false, false).upToFirstOccurrenceOf("\n", false, false).trim(); };
    return field("Width:") + "x" + field("Height:");
}

/** How many windows below `window` have the size "WxH", from xwininfo's tree. */
int xDescendantsSized(juce::uint64 window, const juce::String& size)
{
    int count = 0;
    for (const auto& line : juce::StringArray::fromLines(run({"xwininfo", "-tree", "-id", juce::String(window)})))
        if (line.trimStart().startsWith("0x") &&
            line.fromLastOccurrenceOf(")", false, false).trim().upToFirstOccurrenceOf("+", false, false) == size)
            ++count;
    return count;
}

juce::String sizeText(int width, int height)
{
    return juce::String(width) + "x" + juce::String(height);
}

/** What the X server shows in `area` of the screen, captured with ImageMagick's import:
    JUCE cannot snapshot the plug-in's window, which belongs to the plug-in's own copy of
    JUCE. The root window is captured, so a window partly off the screen can be read too. */
juce::Image captureScreen(juce::Rectangle<int> area)
{
    const juce::TemporaryFile file(".png");
    const auto crop = juce::String(area.getWidth()) + "x" + juce::String(area.getHeight()) + "+" +
                      juce::String(area.getX()) + "+" + juce::String(area.getY());
    run({"import", "-window", "root", "-crop", crop, "+repage", "png:" + file.getFile().getFullPathName()});
    return juce::ImageFileFormat::loadFrom(file.getFile());
}

bool near(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3 &&
           std::abs(a.getBlue() - b.getBlue()) <= 3;
}

/** Runs the message loop, which also runs the plug-in's (JUCE's VST3 hosting lends it the
    host's run loop), until `done` holds; false if it never does. */
bool runUntil(const std::function<bool()>& done, int timeoutMilliseconds = 8000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    for (;;)
    {
        const auto slice = juce::Time::getMillisecondCounter() + 40;
        while (juce::Time::getMillisecondCounter() < slice)
            if (!juce::dispatchNextMessageOnSystemQueue(true))
                juce::Thread::sleep(1);
        if (done())
            return true;
        if (juce::Time::getMillisecondCounter() > end)
            return false;
    }
}

/** Colours expected at points of the plug-in's editor, in the editor's own coordinates. */
using Picture = std::vector<std::pair<juce::Point<int>, juce::Colour>>;

/** The hosted editor in a desktop window of its own, as a host shows a plug-in window. */
struct EditorWindow
{
    EditorWindow(juce::AudioPluginInstance& instance, juce::Point<int> position)
        : editor(instance.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition(position);
        editor->addToDesktop(0);
        editor->setVisible(true);
    }

    [[nodiscard]] juce::uint64 windowId() const
    {
        auto* peer = editor != nullptr ? editor->getPeer() : nullptr;
        return peer != nullptr ? (juce::uint64)(juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }

    [[nodiscard]] juce::Rectangle<int> peerBounds() const
    {
        auto* peer = editor != nullptr ? editor->getPeer() : nullptr;
        return peer != nullptr ? peer->getBounds() : juce::Rectangle<int>();
    }

    /** Where a point of the plug-in's editor, shown at `scale`, is on the screen. */
    [[nodiscard]] juce::Point<int> onScreen(juce::Point<int> point, float scale = 1.0f) const
    {
        return peerBounds().getPosition() + (point.toFloat() * scale).roundToInt();
    }

    /** Waits until the screen shows every colour of `picture` at its point of the plug-in's
        editor shown at `scale`; on failure, says what it showed instead. */
    testing::AssertionResult shows(const Picture& picture, float scale = 1.0f) const
    {
        juce::String seen;
        const auto painted = runUntil(
            [&]
            {
                const auto area = peerBounds().getIntersection({0, 0, 1280, 1024});
                const auto image = captureScreen(area);
                seen.clear();
                auto all = image.isValid();
                for (const auto& [point, colour] : picture)
                {
                    const auto at = onScreen(point, scale) - area.getPosition();
                    const auto shown = image.isValid() ? image.getPixelAt(at.x, at.y) : juce::Colour();
                    all = all && near(shown, colour);
                    seen << point.toString() << " shows " << shown.toDisplayString(false) << " for "
                         << colour.toDisplayString(false) << "; ";
                }
                return all;
            });
        if (painted)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "at scale " << scale << ": " << seen;
    }

    /** Clicks a point of the plug-in's window as the user does, through the X server. */
    void click(juce::Point<int> point) const
    {
        const auto at = onScreen(point);
        run({"xdotool", "mousemove", juce::String(at.x), juce::String(at.y), "click", "1"});
        // Away again, so no control is drawn under the mouse.
        run({"xdotool", "mousemove", "1279", "1023"});
    }

    /** The colour the screen shows at a point of the plug-in's editor shown at `scale`. */
    [[nodiscard]] juce::Colour colourAt(juce::Point<int> point, float scale = 1.0f) const
    {
        const auto image = captureScreen({onScreen(point, scale), onScreen(point, scale) + juce::Point<int>(1, 1)});
        return image.isValid() ? image.getPixelAt(0, 0) : juce::Colour();
    }

    /** Dismisses the toast the plug-in raises here (no factory presets are installed for
        the tests) if it is up, as the user does; then the editor is no longer dimmed. */
    testing::AssertionResult dismissToastIfShown() const
    {
        auto isDimmed = false;
        runUntil(
            [&]
            {
                const auto shown = colourAt(backgroundPoint);
                isDimmed = near(shown, dimmed(defaultBackground));
                return isDimmed || near(shown, defaultBackground);
            });
        if (isDimmed)
            click(dismissPoint);
        return shows({{backgroundPoint, defaultBackground}});
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class HostedEditor : public HostedPlugin
{
protected:
    void SetUp() override
    {
        // The plug-in reads its settings from the user's configuration folder; here that
        // is the temporary home the test program made, whatever the environment said.
        const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
        ASSERT_TRUE(home.getFullPathName().contains("sublane-tests"));
        setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
        ASSERT_TRUE(settingsFile().isAChildOf(home));

        ASSERT_TRUE(desktop_support::ignoreXErrorsAsJuceDoes());
        writeSettings();
    }

    void TearDown() override { settingsFile().deleteFile(); }

    static juce::File settingsFile()
    {
        return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
            .getChildFile("Corvane/Sublane 2/settings.settings");
    }

    /** Writes the settings file the plug-in's editors read when they open. The theme is
        always written: a settings object re-read from disk keeps keys the file lacks. */
    static void writeSettings(const juce::String& theme = "Default")
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        settingsFile().deleteFile();
        juce::PropertiesFile settings(settingsFile(), options);
        settings.setValue("theme", theme);
        settings.setValue("scale", 1.0);
        ASSERT_TRUE(settings.save());
    }
};
} // namespace

TEST_F(HostedEditor, OpensAtItsSizeAndAtTheHostsContentScale)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    EditorWindow window(*instance, {0, 0});
    ASSERT_NE(window.editor, nullptr);

    // The toast of the missing factory presets above the dimmed editor.
    ASSERT_TRUE(window.shows({{backgroundPoint, dimmed(defaultBackground)},
                              {widthPowerPoint, dimmed(defaultPrimary)},
                              {toastPoint, defaultWarning}}));

    // The host's window, the window it embeds the plug-in in, and the plug-in's own.
    const auto atScale1 = sizeText(editorWidth, editorHeight);
    EXPECT_EQ(window.editor->getWidth(), editorWidth);
    EXPECT_EQ(window.editor->getHeight(), editorHeight);
    EXPECT_EQ(window.peerBounds(), juce::Rectangle<int>(0, 0, editorWidth, editorHeight));
    EXPECT_EQ(xWindowSize(window.windowId()), atScale1);
    EXPECT_EQ(xDescendantsSized(window.windowId(), atScale1), 2);

    const Picture themed{
        {backgroundPoint, defaultBackground}, {widthPowerPoint, defaultPrimary}, {cutPowerPoint, defaultElement}};
    ASSERT_TRUE(window.dismissToastIfShown());
    EXPECT_TRUE(window.shows(themed));

    // A VST3 host's content scale reaches the editor through JUCE's wrapper, and the host
    // sizes its window from the editor's scaled bounds.
    window.editor->setScaleFactor(2.0f);
    const auto atScale2 = sizeText(2 * editorWidth, 2 * editorHeight);
    EXPECT_TRUE(runUntil([&] { return xDescendantsSized(window.windowId(), atScale2) == 2; }));
    EXPECT_EQ(window.peerBounds(), juce::Rectangle<int>(0, 0, 2 * editorWidth, 2 * editorHeight));
    EXPECT_EQ(xWindowSize(window.windowId()), atScale2);
    EXPECT_TRUE(window.shows(themed, 2.0f));

    window.editor->setScaleFactor(1.0f);
    EXPECT_TRUE(runUntil([&] { return xDescendantsSized(window.windowId(), atScale1) == 2; }));
    EXPECT_EQ(xWindowSize(window.windowId()), atScale1);
    EXPECT_TRUE(window.shows(themed));
}

TEST_F(HostedEditor, ClosesWhileAudioRunsParametersChangeAndAToastIsShown)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 512);

    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    auto& params = instance->getParameters();

    // The host's audio thread, automating one parameter per block as a host's lanes do.
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 512);
            juce::MidiBuffer midi;
            juce::Random random(1);
            for (int block = 0; running; ++block)
            {
                for (int n = 0; n < buffer.getNumSamples(); ++n)
                {
                    const auto x = 0.5f * std::sin(0.01f * (float) (block * 512 + n));
                    buffer.setSample(0, n, x);
                    buffer.setSample(1, n, 0.5f * x);
                }
                params[block % 11]->setValue(random.nextFloat());
                instance->processBlock(buffer, midi);
                if (!std::isfinite(buffer.getMagnitude(0, 512)))
                    finite = false;
                ++blocks;
            }
        });

    // Another host thread moving every parameter, as a control surface does.
    std::thread automation(
        [&]
        {
            juce::Random random(2);
            while (running)
            {
                for (int i = 0; i < 11; ++i)
                    params[i]->setValue(random.nextFloat());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });

    for (int round = 0; round < 4; ++round)
    {
        auto window = std::make_unique<EditorWindow>(*instance, juce::Point<int>(0, 0));
        ASSERT_NE(window->editor, nullptr);
        // The toast stays up (nothing dismisses it): the editor closes under it.
        EXPECT_TRUE(window->shows({{toastPoint, defaultWarning}})) << "round " << round;

        const auto before = blocks.load();
        window.reset();
        EXPECT_TRUE(runUntil([&] { return blocks.load() > before + 10; })) << "the audio thread stopped";
    }

    running = false;
    audio.join();
    automation.join();
    instance->releaseResources();
    EXPECT_TRUE(finite);
}

namespace
{
struct SharingCase
{
    int closedFirst;           // the instance whose editor closes first
    const char* reopenedTheme; // the theme in the settings when it opens again
    juce::Colour reopenedBackground;
};
} // namespace

TEST_F(HostedEditor, TwoInstancesShareTheLookAndFeelClosedInEitherOrder)
{
    std::unique_ptr<juce::AudioPluginInstance> instances[] = {load(), load()};
    ASSERT_NE(instances[0], nullptr);
    ASSERT_NE(instances[1], nullptr);
    const juce::Point<int> positions[] = {{0, 0}, {0, 512}};
    const Picture themed{
        {backgroundPoint, defaultBackground}, {widthPowerPoint, defaultPrimary}, {cutPowerPoint, defaultElement}};

    const SharingCase cases[] = {{0, "Light", lightBackground}, {1, "Neon", neonBackground}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reopenedTheme);
        writeSettings();
        for (auto& instance : instances)
            find(*instance, "Enable Cut")->setValueNotifyingHost(0.0f);

        std::unique_ptr<EditorWindow> windows[2];
        for (int i = 0; i < 2; ++i)
        {
            windows[i] = std::make_unique<EditorWindow>(*instances[i], positions[i]);
            ASSERT_NE(windows[i]->editor, nullptr);
        }
        for (auto& window : windows)
        {
            // Each instance raised its toast once; dismissed, it stays away.
            ASSERT_TRUE(window->dismissToastIfShown());
            EXPECT_TRUE(window->shows(themed));
        }

        // JUCE 7.0.5's VST3 client stops serving the plug-in's messages in every editor
        // when one of several editors on the same host run loop closes (see the disabled
        // test below); an editor opening again attaches them anew. The closed editor is
        // opened again at once, so the other one is seen drawing.
        const auto first = c.closedFirst, other = 1 - c.closedFirst;
        windows[first].reset();
        windows[first] = std::make_unique<EditorWindow>(*instances[first], positions[first]);
        ASSERT_NE(windows[first]->editor, nullptr);
        EXPECT_TRUE(windows[first]->shows(themed));

        // The other editor draws with the look-and-feel it shares: its cut section's power
        // button lights up in the theme's colour.
        find(*instances[other], "Enable Cut")->setValueNotifyingHost(1.0f);
        EXPECT_TRUE(windows[other]->shows({{backgroundPoint, defaultBackground}, {cutPowerPoint, defaultPrimary}}));

        // With no editor left the look-and-feel went with the last one; the next editor
        // makes a fresh one and themes it from the settings.
        windows[other].reset();
        windows[first].reset();
        writeSettings(c.reopenedTheme);
        EditorWindow reopened(*instances[other], {0, 0});
        ASSERT_NE(reopened.editor, nullptr);
        EXPECT_TRUE(reopened.shows({{backgroundPoint, c.reopenedBackground}}));
    }
}

// Fails with JUCE 7.0.5: its VST3 client's event handler keeps the host's run loops in a
// std::multiset and, when an editor closes, erases its run loop by value, which removes
// every editor's registration of the same loop; the other editor stops repainting and its
// timers stop until an editor opens again. Enable once the JUCE in use erases one entry.
TEST_F(HostedEditor, DISABLED_AnEditorKeepsDrawingWhenAnotherCloses)
{
    std::unique_ptr<juce::AudioPluginInstance> instances[] = {load(), load()};
    ASSERT_NE(instances[0], nullptr);
    ASSERT_NE(instances[1], nullptr);
    find(*instances[1], "Enable Cut")->setValueNotifyingHost(0.0f);

    auto first = std::make_unique<EditorWindow>(*instances[0], juce::Point<int>(0, 0));
    EditorWindow second(*instances[1], {0, 512});
    ASSERT_TRUE(first->dismissToastIfShown());
    ASSERT_TRUE(second.dismissToastIfShown());

    first.reset();
    find(*instances[1], "Enable Cut")->setValueNotifyingHost(1.0f);
    EXPECT_TRUE(second.shows({{cutPowerPoint, defaultPrimary}}));
}
