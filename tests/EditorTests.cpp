// The plug-in's own editor as the processor creates it: where every control sits and what
// its tooltip says, which controls are enabled for which parameters (set from another
// thread, as a host's automation arrives), and a few pixels only the real editor has.
#include "TestSupport.h"
#include "framework/CorvaneLookAndFeel.h"
#include "framework/Folders.h"
#include "framework/Settings.h"
#include "plugin/Sublane2AudioProcessorEditor.h"
#include "tools/DesktopSupport.h"
#include "uilib/ColourIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

using testing_support::runMessageLoopUntil;

namespace
{
/** The processor without the toast its construction raises here (the tests install no
    factory presets), which would cover the editor. */
struct Fixture
{
    Fixture()
    {
        while (!processor.toastManager.toasts.isEmpty())
            processor.toastManager.removeToast(0);
    }

    // Takes the value in the parameter's own units, so rows can pass a bool or a choice index;
    // convertTo0to1 maps it to the normalised value that setValueNotifyingHost expects. The id
    // must name a parameter of this processor.
    void set(const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    // The editor comes from the processor's own factory method; the cast gives null when it is
    // another editor type, which is why tests check the result before use. Callers keep the
    // pointer in a local declared after the Fixture, so the editor is destroyed before the
    // processor it refers to.
    std::unique_ptr<Sublane2AudioProcessorEditor> openEditor()
    {
        return std::unique_ptr<Sublane2AudioProcessorEditor>(
            dynamic_cast<Sublane2AudioProcessorEditor*>(processor.createEditor()));
    }

    // Declared as the only member and constructed before the constructor body, so its construction
    // toasts already exist when the body removes them.
    Sublane2AudioProcessor processor;
};

/** A home and a system data folder of the test's own, the factory folder holding one
    preset so that a new processor raises no toast and logs nothing; the previous folders
    come back afterwards. */
struct TestHome : testing_support::TemporaryHome
{
    TestHome() : TemporaryHome("sublane-editor")
    {
        // Placed under the temporary root's system data folder, where a new processor looks for
        // factory presets.
        const auto preset = root.getChildFile("system/Audio/Presets/Corvane/Sublane 2/Warm.vpre");
        // createDirectory also makes every missing parent folder of the preset.
        preset.getParentDirectory().createDirectory();
        // A minimal preset document; it only has to be found so that construction raises no toast
        // and logs nothing.
        EXPECT_TRUE(preset.replaceWithText("<?xml version=\"1.0\"?>\n<sublane2 author=\"Tester\"/>\n"));
    }

    /** The lines of the log file, none when it does not exist. */
    static juce::StringArray logLines()
    {
        juce::StringArray lines;
        // A missing log file loads as an empty string, which gives zero lines.
        lines.addLines(corvane::Folders::getLogFile().loadFileAsString());
        // Drops the empty entry a trailing newline leaves, so counts compare with the expected
        // lines alone.
        lines.removeEmptyStrings();
        return lines;
    }
};

/** An editor on the desktop inside a window of the host's, which is the editor's bounds
    through its scale; clicks go through the window's peer as the display sends them. */
struct HostWindow final : juce::Component
{
    explicit HostWindow(juce::Component& e) : editor(e)
    {
        EXPECT_TRUE(desktop_support::ignoreXErrorsAsJuceDoes());
        // The real pointer is parked at a screen point away from the window, so its position does
        // not reach the window as stray mouse events.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition({1270.0f, 1015.0f});
        addAndMakeVisible(editor);
        // The window is the editor's local bounds mapped through its transform, moved to (20, 20)
        // on screen. At scale 1.5, 652 x 503 maps to 978 x 754.5, whose smallest integer container
        // is 978 x 755.
        setBounds(getLocalArea(&editor, editor.getLocalBounds()) + juce::Point<int>(20, 20));
        addToDesktop(0);
        setVisible(true);
        // click() uses the peer, so the constructor waits until the window has one and is showing.
        EXPECT_TRUE(runMessageLoopUntil([this] { return getPeer() != nullptr && isShowing(); }));
    }

    ~HostWindow() override
    {
        // Taken off the desktop first; the editor is then only detached, not deleted, because the
        // test owns it and destroys it after this window.
        removeFromDesktop();
        removeChildComponent(&editor);
    }

    void click(juce::Component& target)
    {
        // The target's centre is mapped into window coordinates through the editor's scale, so the
        // click lands on the same control at any scale.
        const auto position = getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
        // Move, press, release in turn; each event gets a timestamp 300 ms after the previous one,
        // so times only increase.
        for (const auto buttons :
             {juce::ModifierKeys(), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
            getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, eventTime += 300);
    }

    juce::Component& editor;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

juce::String tooltipOf(juce::Component& component)
{
    auto* client = dynamic_cast<juce::SettableTooltipClient*>(&component);
    // Components that cannot carry a tooltip yield a placeholder, which keeps the trace readable
    // instead of empty.
    return client != nullptr ? client->getTooltip() : "<no tooltip>";
}
} // namespace

TEST(Editor, EveryControlInItsPlaceWithItsTooltip)
{
    Fixture fixture;
    auto editor = fixture.openEditor();
    ASSERT_NE(editor, nullptr);
    // The unscaled editor size; every bounds below is in the coordinates of the component's
    // parent.
    EXPECT_EQ(editor->getWidth(), 652);
    EXPECT_EQ(editor->getHeight(), 503);

    struct Row
    {
        juce::Component& component;
        juce::Rectangle<int> bounds;
        const char* tooltip; // nullptr where the control carries none of its own
    };
    auto& e = *editor;
    // Inner sliders and labels sit inside their 60 x 95 wrappers, so they appear at (0, 0) and (0,
    // 68), while the wrappers carry the editor positions.
    const Row rows[] = {
        {e.widthPanel, {0, 287, 430, 186}, nullptr},
        {e.cutPanel, {430, 287, 222, 186}, nullptr},
        {e.goniometer, {25, 45, 159, 159}, "Goniometer: A Lissajous figure showing the phase difference of the signal"},
        {e.correlationMeter,
         {20, 220, 169, 33},
         "Correlation: The phase correlation. -1 is out of phase, +1 is in phase (mono), and the centre is wide "
         "stereo"},
        {e.filterGraph,
         {206, 38, 440, 247},
         "Graph: Shows the low cut filter slope in blue, and the width crossover in grey"},
        {e.crossoverSlider.slider,
         {0, 0, 60, 95},
         "Crossover Frequency: The crossover frequency for the low width band"},
        {e.crossoverSlider.label,
         {0, 68, 60, 15},
         "Crossover Frequency: The crossover frequency for the low width band"},
        {e.widthSlider.slider,
         {0, 0, 60, 95},
         "Width: The width of the signal when in stereo mode. 0% is mono, and 100% is the original signal"},
        {e.cutoffSlider.label, {0, 68, 60, 15}, "Cutoff Frequency: The cutoff frequency for the low cut filter"},
        {e.crossoverSlider, {23, 355, 60, 95}, nullptr},
        {e.widthSlider, {220, 355, 60, 95}, nullptr},
        {e.cutoffSlider, {454, 355, 60, 95}, nullptr},
        {e.slopeLabel, {539, 345, 79, 30}, nullptr},
        {e.slopeButtons, {539, 375, 79, 80}, nullptr},
        {e.modeLabel, {109, 345, 79, 30}, nullptr},
        {e.midModeButtons, {109, 375, 79, 80}, nullptr},
        {e.phaseLabel, {312, 345, 79, 30}, nullptr},
        {e.phaseButtons, {312, 375, 79, 80}, nullptr},
        {e.auditionButton, {354, 302, 25, 20}, "Audition the low width section"},
        {e.enableWidthButton, {384, 302, 25, 20}, "Enable the width section"},
        {e.enableCutButton, {607, 302, 25, 20}, "Enable the cut section"},
        {e.viewLabel, {20, 260, 34, 20}, nullptr},
        {e.viewModeButtons, {70, 260, 120, 20}, nullptr},
    };
    for (const auto& row : rows)
    {
        // The trace names the component and its tooltip, so a failed bounds check says which row
        // it came from.
        SCOPED_TRACE(row.component.getName() + " " + tooltipOf(row.component));
        EXPECT_EQ(row.component.getBounds(), row.bounds);
        // Rows without a tooltip of their own check only bounds and visibility.
        if (row.tooltip != nullptr)
        {
            EXPECT_EQ(tooltipOf(row.component), row.tooltip);
        }
        EXPECT_TRUE(row.component.isVisible());
    }

    // Button n of a group carries the text of the parameter's n-th choice (typos included).
    const std::pair<orvo::ParameterChoiceButtons*, juce::StringArray> groups[] = {
        {&e.midModeButtons,
         {"Stereo: The low frequencies are in stereo with an adjustable width",
          "Mid: The low frequencies are mono, mixing the left and right channels",
          "Left: The low frequencies are mono, using the left channel only",
          "Right: The low frequencies are mono, using the right channel only"}},
        {&e.phaseButtons,
         {"None: No phase filp", "Left: Invert the phase of the left channel",
          "Right: Invert the phase of the right channel", "Both: Invert the phase of the both channels"}},
        {&e.slopeButtons,
         {"12dB: The low cut filter uses a soft 12dB slope", "24dB: The low cut filter uses a medium 24dB slope",
          "36dB: The low cut filter uses a steep 36dB slope", "48dB: The low cut filter uses a very steep 48dB slope"}},
        {&e.viewModeButtons,
         {"Full: The Gonio and Correlation meters show the full spectrum",
          "Low: The Gonio and Correlation meters show the low signal only"}},
    };
    for (const auto& [group, tooltips] : groups)
    {
        // Counts must match before indexing; ASSERT stops the test instead of reading past the end
        // of either list.
        ASSERT_EQ(group->buttons.size(), tooltips.size());
        for (int i = 0; i < tooltips.size(); ++i)
            EXPECT_EQ(group->buttons[i]->getTooltip(), tooltips[i]);
    }

    // The panels' titles come from their component names, the other captions from label text.
    EXPECT_EQ(e.widthPanel.getName(), "Low Width");
    EXPECT_EQ(e.cutPanel.getName(), "Low Cut");
    EXPECT_EQ(e.slopeLabel.getText(), "Slope");
    EXPECT_EQ(e.modeLabel.getText(), "Mode");
    EXPECT_EQ(e.phaseLabel.getText(), "Flip Phase");
    EXPECT_EQ(e.viewLabel.getText(), "View");
    EXPECT_EQ(e.crossoverSlider.label.getText(), "Freq");
    EXPECT_EQ(e.widthSlider.label.getText(), "Width");
    EXPECT_EQ(e.cutoffSlider.label.getText(), "Cutoff");
}

TEST(Editor, EnabledStatesFollowParametersChangedOnAnotherThread)
{
    // Each row: the switches, then which controls are enabled (E enable, W width section,
    // C cut section, A audition, S mode Stereo).
    struct Row
    {
        const char* what;
        // Five switch inputs followed by nine expected states, in the order the rows list them.
        bool e, w, c, a, stereo;
        bool meters, widthControls, widthSlider, cutPanel, cutControls, slopeButtons, graph, showCut, showWidth;
    };
    // For example, "audition" leaves the cut panel and cutoff disabled but the slope buttons
    // enabled; "mode Mid" disables only the width slider; "plug-in off" disables everything.
    const Row rows[] = {
        {"everything on", true, true, true, false, true, true, true, true, true, true, true, true, true, true},
        {"plug-in off", false, true, true, false, true, false, false, false, false, false, false, false, false, false},
        {"mode Mid", true, true, true, false, false, true, true, false, true, true, true, true, true, true},
        {"audition", true, true, true, true, true, true, true, true, false, false, true, true, true, true},
        {"both sections off", true, false, false, false, true, true, false, false, true, false, false, false, false,
         false},
        {"cut section only", true, false, true, false, true, true, false, false, true, true, true, true, true, false},
        {"width section only", true, true, false, false, true, true, true, true, true, false, false, true, false, true},
        {"audition, cut off", true, true, false, true, false, true, true, false, false, false, false, true, false,
         true},
    };

    Fixture fixture;
    auto editor = fixture.openEditor();
    auto& e = *editor;

    for (const auto& row : rows)
    {
        // Each row's switches are set on top of the previous row's values, so rows depend on
        // running in order.
        SCOPED_TRACE(row.what);
        // From a host thread, as automation arrives; the editor catches up on the message thread.
        std::thread host(
            [&]
            {
                fixture.set("enable", row.e);
                fixture.set("enablewidth", row.w);
                fixture.set("enablecut", row.c);
                fixture.set("audition", row.a);
                // Mode index 0 is Stereo and 1 is Mid; the other modes are not used here.
                fixture.set("midmode", row.stereo ? 0.0f : 1.0f);
            });
        // Joined before waiting, so all five parameter changes are made before the editor is
        // polled.
        host.join();
        // Polls only a few states that span the groups, so the wait ends once the editor has
        // caught up; the full checks follow. ASSERT stops the loop when a row never settles.
        ASSERT_TRUE(runMessageLoopUntil(
            [&]
            {
                return e.filterGraph.showCut == row.showCut && e.goniometer.isEnabled() == row.meters &&
                       e.widthSlider.isEnabled() == row.widthSlider && e.cutoffSlider.isEnabled() == row.cutControls &&
                       e.filterGraph.isEnabled() == row.graph;
            }));

        // Everything tied to the plug-in's main switch follows the same expected value.
        for (auto* c : {(juce::Component*) &e.goniometer, (juce::Component*) &e.correlationMeter,
                        (juce::Component*) &e.viewLabel, (juce::Component*) &e.viewModeButtons,
                        (juce::Component*) &e.widthPanel, (juce::Component*) &e.enableWidthButton})
            EXPECT_EQ(c->isEnabled(), row.meters) << c->getName();
        // The width section's controls other than the width slider, which also depends on the
        // mode.
        for (auto* c : {(juce::Component*) &e.crossoverSlider, (juce::Component*) &e.midModeButtons,
                        (juce::Component*) &e.modeLabel, (juce::Component*) &e.phaseButtons,
                        (juce::Component*) &e.phaseLabel, (juce::Component*) &e.auditionButton})
            EXPECT_EQ(c->isEnabled(), row.widthControls);
        EXPECT_EQ(e.widthSlider.isEnabled(), row.widthSlider);
        EXPECT_EQ(e.cutPanel.isEnabled(), row.cutPanel);
        // The cut switch follows the panel, so the section can still be switched back on while its
        // controls are off.
        EXPECT_EQ(e.enableCutButton.isEnabled(), row.cutPanel);
        EXPECT_EQ(e.cutoffSlider.isEnabled(), row.cutControls);
        EXPECT_EQ(e.slopeLabel.isEnabled(), row.cutControls);
        EXPECT_EQ(e.slopeButtons.isEnabled(), row.slopeButtons);
        EXPECT_EQ(e.filterGraph.isEnabled(), row.graph);
        EXPECT_EQ(e.filterGraph.showCut, row.showCut);
        EXPECT_EQ(e.filterGraph.showWidth, row.showWidth);

        // The switches show their parameters too (JUCE's attachments).
        EXPECT_TRUE(runMessageLoopUntil([&] { return e.auditionButton.getToggleState() == row.a; }));
        // The audition switch is awaited separately because its attachment may update after the
        // enabled states settle; the other two switches are then read directly.
        EXPECT_EQ(e.enableWidthButton.getToggleState(), row.w);
        EXPECT_EQ(e.enableCutButton.getToggleState(), row.c);
    }
}

TEST(Editor, OpenedWithTheCutSectionOffItsControlsAreDisabledAtOnce)
{
    Fixture fixture;
    // Set before the editor exists, so only the editor's construction can produce the disabled
    // state.
    fixture.set("enablecut", 0.0f);
    auto editor = fixture.openEditor();

    // Before the message loop has run at all.
    EXPECT_FALSE(editor->cutoffSlider.isEnabled());
    EXPECT_FALSE(editor->slopeLabel.isEnabled());
    EXPECT_FALSE(editor->slopeButtons.isEnabled());
    // The panel and its switch stay enabled, so the user can still turn the section back on.
    EXPECT_TRUE(editor->cutPanel.isEnabled());
    EXPECT_TRUE(editor->enableCutButton.isEnabled());
    EXPECT_FALSE(editor->enableCutButton.getToggleState());
    EXPECT_FALSE(editor->filterGraph.showCut);
}

TEST(Editor, DrawnWithThePanelsLinesAndTheLitSwitches)
{
    Fixture fixture;
    fixture.set("enablewidth", 1.0f);
    fixture.set("enablecut", 0.0f);
    auto editor = fixture.openEditor();
    // A snapshot at scale 1, so pixel coordinates equal editor coordinates.
    const auto image = editor->createComponentSnapshot(editor->getLocalBounds());

    // A separately loaded Default theme supplies the expected colours; the editor is expected to
    // be using the same theme.
    corvane::CorvaneLookAndFeel theme;
    theme.loadTheme("Default");
    const auto text = theme.findColour(orvo::textColourId), primary = theme.findColour(orvo::primaryColourId),
               element = theme.findColour(orvo::elementColourId);

    // "Low Width" draws its title's line from x = 20 to 410 at y = 287 + 42, "Low Cut" from
    // 430 + 20 to 430 + 202.
    for (const auto x : {20, 200, 409})
        EXPECT_EQ(image.getPixelAt(x, 329).getARGB(), text.getARGB()) << x;
    // The pixels just outside 20 to 409 differ, so the line neither starts early nor runs on.
    EXPECT_NE(image.getPixelAt(19, 329).getARGB(), text.getARGB());
    EXPECT_NE(image.getPixelAt(410, 329).getARGB(), text.getARGB());
    // x = 451 lies inside the cut panel's line from 450 to 632.
    EXPECT_EQ(image.getPixelAt(451, 329).getARGB(), text.getARGB());

    // The width section's switch is lit in the accent colour, the cut section's is not.
    EXPECT_EQ(image.getPixelAt(384 + 3, 302 + 3).getARGB(), primary.getARGB());
    // Three pixels into the switch's 25 x 20 bounds, clear of its edge.
    EXPECT_EQ(image.getPixelAt(607 + 3, 302 + 3).getARGB(), element.getARGB());

    // The background of the editor in the theme's background colour, between the meters.
    EXPECT_EQ(image.getPixelAt(195, 150).getARGB(), theme.findColour(orvo::backgroundColourId).getARGB());
}

TEST(Editor, AComboBoxMenuOpensInsideThePluginWindow)
{
    ASSERT_TRUE(desktop_support::ignoreXErrorsAsJuceDoes());
    Fixture fixture;
    auto editor = fixture.openEditor();
    // A combo box of the test's own, placed at editor coordinates 250 to 370 by 100 to 124.
    juce::ComboBox box;
    box.addItemList({"Default", "Light", "Neon"}, 1);
    editor->addAndMakeVisible(box);
    box.setBounds(250, 100, 120, 24);

    // The real pointer is parked away first, so it sends no events into the window.
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition({1250.0f, 1000.0f});
    editor->setTopLeftPosition(100, 100);
    editor->addToDesktop(0);
    editor->setVisible(true);

    juce::int64 time = juce::Time::currentTimeMillis();
    // (300, 112) lies inside the box; move, press and release open its menu.
    for (const auto buttons :
         {juce::ModifierKeys(), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
        editor->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {300.0f, 112.0f}, buttons,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time += 10);

    // The menu is found among the editor's children, which only holds when it opens inside the
    // editor instead of on the desktop.
    auto menuWindow = [&]() -> juce::Component*
    {
        for (auto* child : editor->getChildren())
            if (child->getName() == "menu" && child->isVisible())
                return child;
        return nullptr;
    };
    ASSERT_TRUE(runMessageLoopUntil([&] { return menuWindow() != nullptr; }));
    EXPECT_FALSE(menuWindow()->isOnDesktop());
    EXPECT_TRUE(editor->getLocalBounds().contains(menuWindow()->getBounds()));

    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissal is asynchronous, so the test waits until the menu child is gone.
    EXPECT_TRUE(runMessageLoopUntil([&] { return menuWindow() == nullptr; }));
    // Detached before the box goes out of scope, then the editor leaves the desktop.
    editor->removeChildComponent(&box);
    editor->removeFromDesktop();
}

namespace
{
/** A host around some plug-in instances: an audio thread processes every instance block by
    block, and a host thread automates every parameter, saves and restores states, changes
    programs and asks for program names that do not exist, which raises error toasts off the
    message thread, besides toasts it raises itself. */
struct StormingHost
{
    explicit StormingHost(int numInstances)
    {
        for (int i = 0; i < numInstances; ++i)
        {
            // Stored by pointer, so each Fixture keeps its address while the vector grows; both
            // threads hold references to them.
            auto& fixture = *fixtures.emplace_back(std::make_unique<Fixture>());
            // Prepared with 64-sample blocks, matching the buffer the audio thread passes.
            fixture.processor.prepareToPlay(48000.0, 64);
        }

        host = std::thread(
            [this]
            {
                // A fixed seed makes the sequence of host actions repeat from run to run.
                juce::Random random(9);
                for (int round = 0; running.load(); ++round)
                {
                    for (auto& fixture : fixtures)
                    {
                        auto& processor = fixture->processor;
                        // Every parameter gets a random normalised value on every round, from this
                        // thread rather than the message thread.
                        for (auto* parameter : processor.getParameters())
                            parameter->setValueNotifyingHost(random.nextFloat());

                        // About one round in ten per instance saves the state and restores it at
                        // once.
                        if (random.nextInt(10) == 0)
                        {
                            juce::MemoryBlock state;
                            processor.getStateInformation(state);
                            processor.setStateInformation(state.getData(), (int) state.getSize());
                        }
                        if (random.nextInt(20) == 0)
                            processor.setCurrentProgram(random.nextInt(processor.getNumPrograms() + 1));
                        if (random.nextInt(40) == 0)
                            (void) processor.getProgramName(-1 - random.nextInt(100));
                        if (random.nextInt(40) == 0)
                            processor.toastManager.show("Raised by the host " + juce::String(round),
                                                        corvane::Toast::notice, true);
                    }
                    // A short pause between rounds, so the message thread gets time while the host
                    // keeps changing things.
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                }
            });

        audio = std::thread(
            [this]
            {
                juce::AudioBuffer<float> buffer(2, 64);
                juce::MidiBuffer midi;
                juce::Random random(10);
                while (running.load())
                {
                    for (auto& fixture : fixtures)
                    {
                        // Fresh noise from -0.5 to 0.5 every block, since processBlock works on
                        // the buffer in place.
                        for (int c = 0; c < 2; ++c)
                            for (int n = 0; n < 64; ++n)
                                buffer.setSample(c, n, random.nextFloat() - 0.5f);
                        fixture->processor.processBlock(buffer, midi);
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                }
            });
    }

    ~StormingHost()
    {
        // Both loops check running on every pass, so clearing it and joining stops the threads
        // before the fixtures they use are destroyed.
        running = false;
        host.join();
        audio.join();
    }

    /** The user dismisses what has piled up; the toasts raised so far were shown. */
    void dismissToasts()
    {
        // Removes from the front until empty, however many toasts are queued.
        for (auto& fixture : fixtures)
            while (!fixture->processor.toastManager.toasts.isEmpty())
                fixture->processor.toastManager.removeToast(0);
    }

    std::vector<std::unique_ptr<Fixture>> fixtures;
    std::atomic<bool> running{true};
    std::thread host, audio;
};

bool isSharedLookAndFeelGone()
{
    // The default look-and-feel is a CorvaneLookAndFeel only while some editor holds the shared
    // one.
    return dynamic_cast<corvane::CorvaneLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()) == nullptr;
}
} // namespace

TEST(EditorStress, FiveHundredEditorsOpenedAndClosedWhileAHostAutomatesRestoresAndProcesses)
{
    // Nothing may race (ThreadSanitizer), leak (LeakSanitizer) or crash; the one shared
    // look-and-feel goes with each editor, the last one open.
    StormingHost storm(1);
    auto& fixture = *storm.fixtures.front();

    for (int cycle = 0; cycle < 500; ++cycle)
    {
        // Declared outside the editor's scope, so it can be checked after the editor is destroyed.
        juce::WeakReference<juce::LookAndFeel> shared;
        {
            auto editor = fixture.openEditor();
            ASSERT_NE(editor, nullptr);
            shared = &editor->getSharedLookAndFeel();
            // A predicate that is never true just runs the message loop up to the given limit,
            // letting queued updates reach the editor.
            runMessageLoopUntil([] { return false; }, 2);
            // Every 25th cycle paints the editor and clears the toasts that have piled up in the
            // meantime.
            if (cycle % 25 == 0)
            {
                EXPECT_TRUE(editor->createComponentSnapshot(editor->getLocalBounds()).isValid());
                storm.dismissToasts();
            }
        }
        // Each cycle closes the only open editor, so the shared look-and-feel must be gone by
        // then.
        ASSERT_EQ(shared.get(), nullptr) << cycle;
        ASSERT_TRUE(isSharedLookAndFeelGone()) << cycle;
    }
}

TEST(EditorStress, EightInstancesEditorsClosedInRandomOrderAndReopened)
{
    StormingHost storm(8);
    std::vector<std::unique_ptr<Sublane2AudioProcessorEditor>> editors(storm.fixtures.size());
    // Opens editors only for empty slots, so editors still open keep their objects.
    const auto openAll = [&]
    {
        for (size_t i = 0; i < editors.size(); ++i)
            if (editors[i] == nullptr)
                editors[i] = storm.fixtures[i]->openEditor();
    };
    openAll();
    // Kept across all rounds; the final check needs it to have died at a round that closed every
    // editor.
    const juce::WeakReference<juce::LookAndFeel> first(&editors.front()->getSharedLookAndFeel());

    juce::Random random(11);
    for (int round = 0; round < 30; ++round)
    {
        const auto* shared = &editors.front()->getSharedLookAndFeel();
        for (const auto& editor : editors)
            ASSERT_EQ(&editor->getSharedLookAndFeel(), shared);

        // Some of them, or all in the last rounds, close in a random order; the look-and-feel
        // lives as long as one editor is open.
        std::vector<size_t> order(editors.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::shuffle(order.begin(), order.end(), std::mt19937(random.nextInt()));
        // Rounds 4, 9, 14, 19, 24 and 29 close all eight editors; the other rounds close between 1
        // and 7, so at least one stays open.
        const auto closing = round % 5 == 4 ? order.size() : (size_t) random.nextInt({1, (int) order.size()});
        // Taken from an editor open before the closing starts, while the shared look-and-feel
        // still exists.
        const juce::WeakReference<juce::LookAndFeel> before(&editors.front()->getSharedLookAndFeel());
        for (size_t n = 0; n < closing; ++n)
        {
            editors[order[n]].reset();
            runMessageLoopUntil([] { return false; }, 1);
            // True only for the close that leaves no editor open, the only point where the
            // look-and-feel may go.
            const auto last = n + 1 == order.size();
            ASSERT_EQ(before.get() == nullptr, last) << round << " " << n;
            ASSERT_EQ(isSharedLookAndFeelGone(), last);
        }

        // After a full close, reopening creates a new shared look-and-feel.
        openAll();
        runMessageLoopUntil([] { return false; }, 10);
        // A randomly chosen editor is painted at its full unscaled size.
        EXPECT_TRUE(editors[(size_t) random.nextInt((int) editors.size())]
                        ->createComponentSnapshot({0, 0, 652, 503})
                        .isValid());
        storm.dismissToasts();
    }
    // Round 4 closes every editor, so the first shared look-and-feel has been destroyed by the
    // end.
    EXPECT_EQ(first.get(), nullptr) << "made afresh after all were closed";

    editors.clear();
    EXPECT_TRUE(isSharedLookAndFeelGone());
}

TEST(EditorSettings, HostileSettingsFilesLeaveAUsableEditorWithTheDefaultsAndOnlyTheThemesLogLines)
{
    // ASSERT inside the lambda returns only from the lambda; the case loop checks HasFatalFailure
    // afterwards.
    const auto writeText = [](const juce::String& text)
    {
        const auto file = corvane::Folders::getSettingsFile();
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(file.replaceWithText(text));
    };
    // Builds the PROPERTIES and VALUE layout that juce::PropertiesFile writes, one element per
    // name and value in the order given.
    const auto values = [](std::initializer_list<std::pair<const char*, juce::String>> entries)
    {
        juce::XmlElement xml("PROPERTIES");
        for (const auto& [name, value] : entries)
        {
            auto* element = xml.createNewChildElement("VALUE");
            element->setAttribute("name", name);
            element->setAttribute("val", value);
        }
        return xml.toString();
    };
    // trimEnd drops the last newline, so fromLines gives 27 lines instead of 27 plus an empty one.
    const auto unknownTheme = juce::StringArray::fromLines(
        juce::String::repeatedString("Unable to find the theme colours section in theme file\n", 27).trimEnd());

    struct Case
    {
        const char* what;
        std::function<void()> write;
        float scale;
        juce::String theme;
        juce::uint32 background; // "background.background" of the theme, or yellow for no theme
        juce::StringArray log;
        bool setAside = false; // text JUCE's reader could run past is put aside unread, with a line
    };
    const Case cases[] = {
        {"not XML",
         [&] { writeText("scale = 1.5\ntheme = Light\n\x01\x02 {]"); },
         1.0f,
         "Default",
         0xff171b1f,
         {},
         true},
        {"truncated XML",
         [&] {
             // Cutting 30 characters from the end leaves the document unclosed.
             writeText(values({{"scale", "1.5"}, {"theme", "Light"}}).dropLastCharacters(30));
         },
         1.0f,
         "Default",
         0xff171b1f,
         {},
         true},
        {"a huge file",
         [&]
         {
             // Padding of 20,000,000 characters comes before the real values, which must still be
             // read.
             writeText(values({{"padding", juce::String::repeatedString("0123456789", 2'000'000)},
                               {"scale", "1.5"},
                               {"theme", "Light"}}));
         },
         1.5f,
         "Light",
         0xffd1d1d1,
         {"Unable to find the  colour 'flock.predator' section in theme file",
          "Unable to find the  colour 'pianoroll.blackrow' section in theme file",
          "Unable to find the  colour 'pianoroll.whiterow' section in theme file"}},
        {"keys twice, the last one read",
         [&] {
             // Each key appears twice; the expected scale and theme are the later values.
             writeText(values({{"scale", "1.5"}, {"theme", "Light"}, {"scale", "0.75"}, {"theme", "Default"}}));
         },
         0.75f,
         "Default",
         0xff171b1f,
         {}},
        {"a theme name of 10,000 characters",
         [&] {
             // 2,500 repeats of a four-letter name give 10,000 characters.
             writeText(values({{"theme", juce::String::repeatedString("Neon", 2500)}}));
         },
         1.0f, juce::String::repeatedString("Neon", 2500), 0xffffff00, unknownTheme},
        {"a theme name in another case",
         [&] {
             // The name differs from a known theme only in case, and the expected result treats it
             // as unknown.
             writeText(values({{"scale", "1.25"}, {"theme", "neon"}}));
         },
         1.25f, "neon", 0xffffff00, unknownTheme},
        {"the plug-in folder a file",
         [&]
         {
             // A file at the plug-in folder's path, so nothing can be created inside it.
             const auto folder = corvane::Folders::getPluginFolder();
             folder.getParentDirectory().createDirectory();
             ASSERT_TRUE(folder.replaceWithText("not a folder"));
         },
         1.0f,
         "Default",
         0xff171b1f,
         {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case runs in fresh folders, which are replaced by the previous ones when the case
        // ends.
        TestHome home;
        c.write();
        // Stops the test when the case's write failed, since ASSERT inside the lambda could not.
        if (testing::Test::HasFatalFailure())
            return;

        {
            // Processor, editor and window are all destroyed before the log is read, so lines
            // logged while closing count too.
            Fixture fixture;
            auto editor = fixture.openEditor();
            ASSERT_NE(editor, nullptr);
            // Declared after the editor, so the window is destroyed first and releases the editor
            // without deleting it.
            HostWindow window(*editor);

            // Two arguments give a rectangle at the origin, so this checks the unscaled size 652 x
            // 503.
            EXPECT_EQ(editor->getLocalBounds(), juce::Rectangle<int>(652, 503));
            EXPECT_FLOAT_EQ(editor->getTransform().mat00, c.scale);
            // The transform has to scale both axes by the same value.
            EXPECT_FLOAT_EQ(editor->getTransform().mat11, c.scale);
            // The host's window contains the scaled editor, give or take the pixel of JUCE's
            // smallest integer container.
            EXPECT_NEAR(window.getWidth(), 652 * c.scale, 1.0);
            // At scale 0.75, the height 503 becomes 377.25, and the window gets 378, within the
            // allowed pixel.
            EXPECT_NEAR(window.getHeight(), 503 * c.scale, 1.0);
            EXPECT_EQ(editor->getSharedLookAndFeel().themeName, c.theme);
            EXPECT_EQ(editor->getSharedLookAndFeel().findColour(orvo::backgroundColourId).getARGB(), c.background);

            // A click on the cut section's switch turns the section on or off.
            auto* enableCut = fixture.processor.parameters.getRawParameterValue("enablecut");
            // The stored value is a float; 0.5 or above counts as on.
            const auto wasOn = enableCut->load() >= 0.5f;
            ASSERT_EQ(editor->enableCutButton.getToggleState(), wasOn);
            window.click(editor->enableCutButton);
            // The parameter flips first, and the cutoff slider's enabled state then follows it.
            EXPECT_TRUE(runMessageLoopUntil([&] { return (enableCut->load() >= 0.5f) != wasOn; }));
            EXPECT_TRUE(runMessageLoopUntil([&] { return editor->cutoffSlider.isEnabled() != wasOn; }));
            // Keeps the loop running a while, so pending work finishes while the editor is still
            // open.
            runMessageLoopUntil([] { return false; }, 100);
        }

        // The log holds the theme's lines, time-stamped, and nothing else.
        auto expected = c.log;
        if (c.setAside)
        {
            // The unreadable file is put aside under this name, next to the settings file.
            const auto aside = corvane::Folders::getSettingsFile().getSiblingFile("settings.settings.damaged");
            EXPECT_TRUE(aside.existsAsFile());
            // The settings line comes before any theme lines, so it is inserted at the front.
            expected.insert(0, "The settings file could not be read; it was kept as " + aside.getFullPathName() +
                                   " and the default settings apply");
        }
        const auto lines = TestHome::logLines();
        ASSERT_EQ(lines.size(), expected.size()) << lines.joinIntoString("\n");
        // The first 20 characters of each line are its time stamp; only the text after it is
        // compared.
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].substring(20), expected[i]);
    }
}
