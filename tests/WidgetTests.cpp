/*
 * Checks the plugin's custom widgets by building them against the default theme, sizing them, and
 * then reading pixels, bounds, parameter values and gesture counts. Pixel tests draw a component
 * into an image with snapshot and compare colours channel by channel. Interaction tests place
 * widgets in a DesktopWindow and feed mouse and key events through its peer, so JUCE dispatches
 * them as it would real input. Tests that wait on timers or asynchronous updates turn the message
 * loop with runMessageLoopUntil until a condition holds. Parameter tests observe the processor's
 * state both directly and through GestureCounter.
 */
#include "OrvoBinary.h"
#include "TestSupport.h"
#include "framework/CorvaneLookAndFeel.h"
#include "framework/ModalWindow.h"
#include "framework/ParameterLabelSlider.h"
#include "plugin/ParameterIds.h"
#include "plugin/Sublane2AudioProcessor.h"
#include "tools/DesktopSupport.h"
#include "uilib/ColourIds.h"
#include "uilib/IconButton.h"
#include "uilib/Panel.h"
#include "uilib/ParameterChoiceButtons.h"
#include "uilib/TooltipPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <thread>

using testing_support::runMessageLoopUntil;

namespace
{
// The default theme's colours, read from the look-and-feel's table.
struct Theme
{
    // Loads the theme once at construction, so every colour lookup afterwards reads the same
    // table.
    Theme() { lookAndFeel.loadTheme("Default"); }
    // Resolves the id through the look-and-feel, which is also what the widgets under test use
    // when they paint, so expected and drawn colours come from one source.
    juce::Colour operator()(int colourId) const { return lookAndFeel.findColour(colourId); }

    corvane::CorvaneLookAndFeel lookAndFeel;
};

// Renders at scale 1 and clips to the component, so a pixel's coordinates in the image equal its
// local coordinates in the component.
juce::Image snapshot(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

// Passes only when each of the four channels, alpha included, differs by at most tolerance. For
// example, with tolerance 1 a red of 0x7f still matches 0x80. On failure it prints both colours
// for the test log.
testing::AssertionResult sameColour(juce::Colour actual, juce::Colour expected, int tolerance = 0)
{
    const auto close = [tolerance](juce::uint8 a, juce::uint8 b) { return std::abs((int) a - (int) b) <= tolerance; };
    if (close(actual.getRed(), expected.getRed()) && close(actual.getGreen(), expected.getGreen()) &&
        close(actual.getBlue(), expected.getBlue()) && close(actual.getAlpha(), expected.getAlpha()))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual.toDisplayString(true) << " is not " << expected.toDisplayString(true);
}

// Builds a left-button press with a click count of one, whose event and originator are both the
// given component. This lets a test call mouseDown directly on a component that has no desktop
// peer.
juce::MouseEvent mouseEventAt(juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
            juce::MouseInputSource::defaultPressure,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            &component,
            &component,
            now,
            position,
            now,
            1,
            false};
}

/** A window on the (virtual) desktop, driven through its peer with the events the display
    would deliver to it: moves, leaves and button presses of the main mouse source, which
    JUCE dispatches as it dispatches a user's. The display's own pointer is parked away from
    every window first, so that it sends nothing in between. */
class DesktopWindow
{
public:
    // Moves the display pointer to (1250, 1000), which lies outside every window these tests open
    // at (100, 100). Real pointer motion therefore cannot send events between the synthetic ones.
    DesktopWindow(juce::LookAndFeel& lookAndFeel, int width, int height)
    {
        EXPECT_TRUE(desktop_support::ignoreXErrorsAsJuceDoes());
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition({1250.0f, 1000.0f});
        root.setLookAndFeel(&lookAndFeel);
        root.setBounds(100, 100, width, height);
        root.addToDesktop(0);
        root.setVisible(true);
    }

    // Detaches the look-and-feel before the caller's Theme or look-and-feel object is destroyed.
    ~DesktopWindow()
    {
        root.removeFromDesktop();
        root.setLookAndFeel(nullptr);
    }

    /** Moves the mouse onto `local` of `target`; true if the window then reports `under`
        (by default `target`) as the component under the mouse. */
    bool moveTo(juce::Component& target, juce::Point<int> local, juce::Component* under = nullptr)
    {
        // Converts the target's local point into root coordinates, because the peer takes
        // positions relative to the window.
        send(root.getLocalPoint(&target, local).toFloat(), {});
        return componentUnderMouse() == (under != nullptr ? under : &target);
    }

    /** Moves the mouse out of the window; true if no component is under it then. */
    bool moveOutside()
    {
        // (-50, -50) in root coordinates lies outside the window on both axes.
        send({-50.0f, -50.0f}, {});
        return componentUnderMouse() == nullptr;
    }

    /** Presses and releases `buttons` `count` times at `local` of `target`. */
    void click(juce::Component& target, juce::Point<int> local,
               juce::ModifierKeys buttons = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), int count = 1)
    {
        // Asserts from inside the helper, which stops only this call; the calling test continues.
        ASSERT_TRUE(moveTo(target, local));
        for (int i = 0; i < count; ++i)
        {
            press(target, local, buttons);
            release(target, local);
            // Each send adds 10 ms and each click adds 30 more, so successive presses stay close
            // enough for JUCE to raise the click count.
            eventTime += 30; // close enough in time and place to count as a multiple click
        }
        // A gap of a whole second keeps the next click call from merging with this one.
        eventTime += 1000; // the next click is a new one
    }

    // A press is a mouse event with button modifiers set. JUCE treats the change from no buttons
    // to some buttons as a button going down.
    void press(juce::Component& target, juce::Point<int> local, juce::ModifierKeys buttons)
    {
        send(root.getLocalPoint(&target, local).toFloat(), buttons);
    }

    void release(juce::Component& target, juce::Point<int> local)
    {
        // Sending empty modifiers releases every button that is down.
        send(root.getLocalPoint(&target, local).toFloat(), {});
    }

    // Reads from the main mouse source, the same source the peer's events drive.
    static juce::Component* componentUnderMouse()
    {
        return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    }

    // Public so tests can add children to it directly. It is the window's only top-level
    // component.
    juce::Component root;

private:
    // All movement, presses and releases go through here, with an event time that increases by 10
    // ms per event so JUCE sees them in order.
    void send(juce::Point<float> position, juce::ModifierKeys buttons)
    {
        auto* peer = root.getPeer();
        ASSERT_NE(peer, nullptr);
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               eventTime);
        eventTime += 10;
    }

    // Starts at the current wall-clock time, so the synthetic events are not dated far from JUCE's
    // own timestamps.
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

// Right button alone, used to trigger popup-menu clicks.
const auto rightButton = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);

/** Counts the change gestures a parameter reports to the host. */
struct GestureCounter final : juce::AudioProcessorParameter::Listener
{
    // Registers on construction and unregisters in the destructor, so the counter must not outlive
    // the parameter.
    explicit GestureCounter(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~GestureCounter() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float) override {}
    // Counts starts and ends separately, so a test can check that every gesture that began also
    // ended.
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    // Atomic because the parameter can call its listeners on whichever thread changes the value,
    // including a host thread.
    std::atomic<int> begins{0}, ends{0};
};

// Returns the slider's first Label child, which is its value text box, or null if it has none.
// Tests search again after makeTextBoxEditable in case the box was rebuilt.
juce::Label* findValueBox(juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}

/** The bounds of the shape itself, without the control points of its curves. */
juce::Rectangle<float> flattenedBounds(const juce::Path& path)
{
    // Starts from the widest possible extremes so that the first segment sets all four edges.
    float left = std::numeric_limits<float>::max(), top = left, right = -left, bottom = -left;
    // A tolerance of 0.01 follows curves closely, so the result is the drawn outline rather than
    // the control-point box that getBounds gives.
    juce::PathFlatteningIterator segments(path, {}, 0.01f);
    while (segments.next())
    {
        left = std::min({left, segments.x1, segments.x2});
        right = std::max({right, segments.x1, segments.x2});
        top = std::min({top, segments.y1, segments.y2});
        bottom = std::max({bottom, segments.y1, segments.y2});
    }
    return juce::Rectangle<float>::leftTopRightBottom(left, top, right, bottom);
}

// Returns the index of the single toggled-on button, -1 if none is on, or -2 if more than one is.
// For example, on, off, on gives 0 after the first and then -2.
int litButton(const orvo::ParameterChoiceButtons& row)
{
    int lit = -1;
    for (int i = 0; i < row.buttons.size(); ++i)
        if (row.buttons[i]->getToggleState())
            lit = lit == -1 ? i : -2; // -2: more than one
    return lit;
}
} // namespace

// --- Panels ---

TEST(Panel, NamedPanelDrawsItsTitleAndSeparatorBetweenTheMargins)
{
    // Tests a title at (20, 10, 410, 30) with a 19 px font, and a one-pixel separator on row 42
    // from x 20 through 409. Rows 41 and 43, and columns 19 and 410, must show only background.
    Theme theme;
    orvo::Panel panel;
    panel.setLookAndFeel(&theme.lookAndFeel);
    panel.setName("Low Width");
    panel.setBounds(0, 0, 430, 200);

    EXPECT_EQ(panel.titleLabel.getText(), "Low Width");
    EXPECT_EQ(panel.titleLabel.getBounds(), juce::Rectangle<int>(20, 10, 410, 30));
    EXPECT_FLOAT_EQ(panel.titleLabel.getFont().getHeight(), 19.0f);
    EXPECT_EQ(panel.titleLabel.getJustificationType(), juce::Justification(juce::Justification::topLeft));

    const auto image = snapshot(panel);
    for (const auto x : {20, 200, 409})
        EXPECT_TRUE(sameColour(image.getPixelAt(x, 42), theme(orvo::textColourId))) << x;
    for (const auto x : {19, 410})
        EXPECT_TRUE(sameColour(image.getPixelAt(x, 42), theme(orvo::Panel::backgroundColourId))) << x;
    EXPECT_TRUE(sameColour(image.getPixelAt(200, 41), theme(orvo::Panel::backgroundColourId)));
    EXPECT_TRUE(sameColour(image.getPixelAt(200, 43), theme(orvo::Panel::backgroundColourId)));

    // Renaming must update the title label too, not just the first name set.
    panel.setName("Low Cut");
    EXPECT_EQ(panel.titleLabel.getText(), "Low Cut");
    // Cleared before the Theme goes out of scope, because the panel would otherwise keep a pointer
    // to a destroyed look-and-feel.
    panel.setLookAndFeel(nullptr);
}

TEST(Panel, UnnamedPanelShowsOnlyItsBackground)
{
    Theme theme;
    orvo::Panel panel;
    panel.setLookAndFeel(&theme.lookAndFeel);
    panel.setBounds(0, 0, 430, 200);

    EXPECT_TRUE(panel.titleLabel.getText().isEmpty());
    const auto image = snapshot(panel);
    const auto body = theme(orvo::Panel::backgroundColourId);
    // Counts every pixel inside the outer one-pixel ring that differs from the body colour.
    // Without a name, neither text nor separator should appear.
    int others = 0;
    for (int y = 1; y < 199; ++y)
        for (int x = 1; x < 429; ++x)
            others += image.getPixelAt(x, y) != body ? 1 : 0;
    EXPECT_EQ(others, 0);
    panel.setLookAndFeel(nullptr);
}

TEST(Panel, DisablingRedrawsTheCachedSeparatorInTheDisabledTextColour)
{
    Theme theme;
    juce::Component parent;
    parent.setLookAndFeel(&theme.lookAndFeel);
    parent.setBounds(0, 0, 430, 200);
    orvo::Panel panel;
    panel.setName("Low Cut");
    parent.addAndMakeVisible(panel);
    // The panel is drawn through its parent so that its cached image, rather than a fresh paint,
    // provides the pixels.
    panel.setBounds(parent.getLocalBounds());

    // Drawn through the parent, the panel comes from its cached image.
    EXPECT_TRUE(sameColour(snapshot(parent).getPixelAt(100, 42), theme(orvo::textColourId)));
    // Changing the enabled state must invalidate the cache. Otherwise the separator would keep the
    // old text colour.
    panel.setEnabled(false);
    EXPECT_TRUE(sameColour(snapshot(parent).getPixelAt(100, 42), theme(orvo::disabledTextColourId)));
    panel.setEnabled(true);
    EXPECT_TRUE(sameColour(snapshot(parent).getPixelAt(100, 42), theme(orvo::textColourId)));
    parent.setLookAndFeel(nullptr);
}

TEST(TooltipPanel, ShowsTheTooltipOfTheComponentUnderTheMouse)
{
    Theme theme;
    DesktopWindow window(theme.lookAndFeel, 400, 200);
    juce::TextButton tipped("tipped");
    const juce::String tip = "Crossover Frequency: The crossover frequency for the low width band";
    tipped.setTooltip(tip);
    juce::Component plain;
    orvo::TooltipPanel panel;
    window.root.addAndMakeVisible(tipped);
    window.root.addAndMakeVisible(plain);
    window.root.addAndMakeVisible(panel);
    tipped.setBounds(10, 10, 100, 40);
    plain.setBounds(150, 10, 100, 40);
    panel.setBounds(0, 170, 400, 30);

    // The label is inset 8 px on each side: 400 - 2 × 8 = 384.
    EXPECT_EQ(panel.tooltipLabel.getBounds(), juce::Rectangle<int>(8, 0, 384, 30));
    EXPECT_TRUE(panel.tooltipLabel.getText().isEmpty());

    ASSERT_TRUE(window.moveTo(tipped, {50, 20}));
    // The panel picks up the text by polling, so the test turns the message loop until the text
    // appears instead of checking once.
    EXPECT_TRUE(runMessageLoopUntil([&] { return panel.tooltipLabel.getText() == tip; }));

    // A component without a tooltip clears the text, so a stale tip does not stay shown over it.
    ASSERT_TRUE(window.moveTo(plain, {50, 20}));
    EXPECT_TRUE(runMessageLoopUntil([&] { return panel.tooltipLabel.getText().isEmpty(); }));

    ASSERT_TRUE(window.moveTo(tipped, {50, 20}));
    EXPECT_TRUE(runMessageLoopUntil([&] { return panel.tooltipLabel.getText() == tip; }));

    // Out of the window the last text stays, however often the panel polls.
    ASSERT_TRUE(window.moveOutside());
    // One explicit poll, then the loop runs for its full limit of 100 because the condition never
    // holds, allowing several timer polls while nothing is under the mouse.
    panel.timerCallback();
    runMessageLoopUntil([] { return false; }, 100); // several polls
    EXPECT_EQ(panel.tooltipLabel.getText(), tip);
}

// --- Buttons ---

TEST(IconButton, IconAndBackgroundTakeTheColoursOfTheButtonsState)
{
    // Each case pairs a state with the colour ids expected for the background and the icon.
    struct Case
    {
        bool enabled, on;
        int backgroundId, iconId;
    };
    const Case cases[] = {
        {true, false, orvo::elementColourId, orvo::textColourId},
        {true, true, orvo::primaryColourId, orvo::highlightedTextColourId},
        {false, false, orvo::disabledElementColourId, orvo::disabledTextColourId},
        {false, true, orvo::disabledElementColourId, orvo::disabledTextColourId},
    };

    Theme theme;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String("enabled ") + (c.enabled ? "yes" : "no") + ", on " + (c.on ? "yes" : "no"));
        orvo::IconButton button(OrvoBinary::check_svg, (size_t) OrvoBinary::check_svgSize);
        button.setLookAndFeel(&theme.lookAndFeel);
        button.setBounds(0, 0, 40, 40);
        button.setEnabled(c.enabled);
        button.setToggleState(c.on, juce::dontSendNotification);

        const auto image = snapshot(button);
        // Inside the outline, outside the icon's area.
        EXPECT_TRUE(sameColour(image.getPixelAt(2, 20), theme(c.backgroundId)));
        EXPECT_TRUE(sameColour(image.getPixelAt(20, 2), theme(c.backgroundId)));

        // Counts only exact matches with the icon colour. More than 20 shows the icon was drawn in
        // that colour, not merely anti-aliased toward it.
        int iconPixels = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                iconPixels += image.getPixelAt(x, y) == theme(c.iconId) ? 1 : 0;
        EXPECT_GT(iconPixels, 20);
        button.setLookAndFeel(nullptr);
    }
}

TEST(IconButton, IconIsCentredInItsAreaAndNeverEnlarged)
{
    Theme theme;
    // Sizes cover a square, a wide short button, and one far larger than the icon, which checks
    // that the icon is not scaled up.
    for (const auto size : {juce::Point<int>(40, 40), juce::Point<int>(90, 30), juce::Point<int>(600, 400)})
    {
        SCOPED_TRACE(size.toString());
        orvo::IconButton button(OrvoBinary::check_svg, (size_t) OrvoBinary::check_svgSize);
        ASSERT_NE(button.icon, nullptr);
        button.setLookAndFeel(&theme.lookAndFeel);
        button.setBounds(0, 0, size.x, size.y);

        // The icon's box (its path's bounds with the curves' control points), scaled down
        // into (5, 5, w - 10, h - 10) with its proportions kept, never up, and centred there;
        // the shape itself, its flattened outline, takes the same scale and offset.
        const auto box = button.icon->getDrawableBounds();
        // Worked example at 40×40 with a 24×24 box: the area is 30×30, the scale is min(1, 30/24)
        // = 1, and left = 5 + (30 - 24) / 2 = 8.
        const auto areaW = (float) size.x - 10.0f, areaH = (float) size.y - 10.0f;
        const auto scale = std::min(1.0f, std::min(areaW / box.getWidth(), areaH / box.getHeight()));
        const auto left = 5.0f + (areaW - box.getWidth() * scale) / 2.0f;
        const auto top = 5.0f + (areaH - box.getHeight() * scale) / 2.0f;
        const auto shape = flattenedBounds(button.icon->getOutlineAsPath());
        const juce::Rectangle<float> expected(left + (shape.getX() - box.getX()) * scale,
                                              top + (shape.getY() - box.getY()) * scale, shape.getWidth() * scale,
                                              shape.getHeight() * scale);

        const auto image = snapshot(button);
        const auto iconColour = theme(orvo::textColourId);
        // Grows a rectangle over every pixel exactly in the icon colour, giving the extent of the
        // solid part of the drawn icon.
        juce::Rectangle<int> drawn;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                if (image.getPixelAt(x, y) == iconColour)
                    drawn = drawn.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                            : drawn.getUnion(juce::Rectangle<int>(x, y, 1, 1));

        // Solid pixels fill the expected rectangle up to its anti-aliased edges.
        EXPECT_TRUE(expected.expanded(0.5f).contains(drawn.toFloat())) << drawn.toString();
        // Each edge may lie up to 2 px inside the expected one, because anti-aliased edge pixels
        // do not exactly match the icon colour.
        EXPECT_NEAR(drawn.getX(), expected.getX(), 2.0);
        EXPECT_NEAR(drawn.getRight(), expected.getRight(), 2.0);
        EXPECT_NEAR(drawn.getY(), expected.getY(), 2.0);
        EXPECT_NEAR(drawn.getBottom(), expected.getBottom(), 2.0);
        button.setLookAndFeel(nullptr);
    }
}

TEST(IconButton, TriggersOnMouseDownAndTakesNoFocus)
{
    Theme theme;
    DesktopWindow window(theme.lookAndFeel, 200, 100);
    orvo::IconButton button(OrvoBinary::folder_svg, (size_t) OrvoBinary::folder_svgSize);
    // With toggling on, a single press must both flip the state and call onClick.
    button.setClickingTogglesState(true);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    window.root.addAndMakeVisible(button);
    button.setBounds(10, 10, 30, 30);

    EXPECT_EQ(button.getName(), "Icon Button");
    EXPECT_FALSE(button.getWantsKeyboardFocus());

    ASSERT_TRUE(window.moveTo(button, {15, 15}));
    // Only the press is sent here, to show the trigger fires on mouse-down, before any release.
    window.press(button, {15, 15}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(button.getToggleState());
    EXPECT_EQ(clicks, 1);
    // The release must neither toggle back nor fire a second click.
    window.release(button, {15, 15});
    EXPECT_TRUE(button.getToggleState());
    EXPECT_EQ(clicks, 1);
    // Clicking must leave focus where it was, so keyboard focus stays with other controls.
    EXPECT_FALSE(button.hasKeyboardFocus(true));
}

TEST(ParameterChoiceButtons, OverlappingCellsAlongTheLongerSide)
{
    Sublane2AudioProcessor processor;

    // 80 is not less than 79: a column.
    orvo::ParameterChoiceButtons column(ParameterIds::slope, processor.parameters, processor.slopeChoices);
    column.setSize(79, 80);
    // Each cell after the first starts one pixel before the previous one ends, so neighbouring
    // outlines share a line. 80 px across four cells gives heights of 20, 21, 21, 21.
    const juce::Rectangle<int> columnCells[] = {{0, 0, 79, 20}, {0, 19, 79, 21}, {0, 39, 79, 21}, {0, 59, 79, 21}};
    ASSERT_EQ(column.buttons.size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(column.buttons[i]->getBounds(), columnCells[i]) << i;
        EXPECT_EQ(column.buttons[i]->getButtonText(), processor.slopeChoices[i]);
        EXPECT_EQ(column.buttons[i]->index, i);
    }

    orvo::ParameterChoiceButtons row(ParameterIds::viewMode, processor.parameters, processor.viewModeChoices);
    row.setSize(120, 20);
    ASSERT_EQ(row.buttons.size(), 2);
    EXPECT_EQ(row.buttons[0]->getBounds(), juce::Rectangle<int>(0, 0, 60, 20));
    // Along a 120 px row, the two cells are 60 and 61 wide and overlap at x 59.
    EXPECT_EQ(row.buttons[1]->getBounds(), juce::Rectangle<int>(59, 0, 61, 20));

    // The parameters' defaults are lit: "24dB" and "Full".
    EXPECT_EQ(litButton(column), 1);
    EXPECT_EQ(litButton(row), 0);

    // A colour set on the row reaches its buttons.
    row.setColour(juce::TextButton::buttonOnColourId, juce::Colours::red);
    for (auto* button : row.buttons)
        EXPECT_EQ(button->findColour(juce::TextButton::buttonOnColourId), juce::Colours::red);
}

TEST(ParameterChoiceButtons, ClicksSetTheParameterOnlyWhenTheyChangeIt)
{
    Sublane2AudioProcessor processor;
    Theme theme;
    DesktopWindow window(theme.lookAndFeel, 300, 100);
    orvo::ParameterChoiceButtons row(ParameterIds::slope, processor.parameters, processor.slopeChoices);
    window.root.addAndMakeVisible(row);
    row.setBounds(10, 10, 240, 20);

    // The raw value stores the choice index as a float, so 1.0 means the second choice.
    auto& slope = *processor.parameters.getParameter(ParameterIds::slope);
    const auto& value = *processor.parameters.getRawParameterValue(ParameterIds::slope);
    GestureCounter gestures(slope);
    int popupClicks = 0;
    for (auto* button : row.buttons)
        button->onPopupMenuClick = [&](orvo::BetterTextButton* b) { popupClicks += b->index == 3 ? 1 : 100; };
    ASSERT_EQ(litButton(row), 1);

    // The lit button: no change, no gesture.
    window.click(*row.buttons[1], {30, 10});
    EXPECT_EQ(gestures.begins, 0);
    EXPECT_EQ(value.load(), 1.0f);
    EXPECT_EQ(litButton(row), 1);

    // A right click on an unlit button neither lights it nor sets the parameter.
    window.click(*row.buttons[3], {30, 10}, rightButton);
    // The right click still reaches the popup callback even though it changes nothing.
    EXPECT_EQ(popupClicks, 1);
    EXPECT_EQ(gestures.begins, 0);
    EXPECT_EQ(value.load(), 1.0f);
    EXPECT_EQ(litButton(row), 1);

    // A left click on an unlit one sets the parameter in one gesture and lights it alone.
    window.click(*row.buttons[0], {30, 10});
    // Exactly one begin and one end: the host sees a single gesture for the change.
    EXPECT_EQ(gestures.begins, 1);
    EXPECT_EQ(gestures.ends, 1);
    EXPECT_EQ(value.load(), 0.0f);
    // Lighting follows the parameter asynchronously, so the loop turns until button 0 is lit
    // alone.
    EXPECT_TRUE(runMessageLoopUntil([&] { return litButton(row) == 0; }));

    // Clicking the newly lit button does not switch it off.
    window.click(*row.buttons[0], {30, 10});
    EXPECT_EQ(gestures.begins, 1);
    EXPECT_EQ(litButton(row), 0);
}

TEST(ParameterChoiceButtons, SelectionFollowsTheParameterFromAnotherThread)
{
    Sublane2AudioProcessor processor;
    orvo::ParameterChoiceButtons row(ParameterIds::slope, processor.parameters, processor.slopeChoices);
    row.setSize(240, 20);
    auto& slope = *processor.parameters.getParameter(ParameterIds::slope);

    struct Case
    {
        float value;
        int lit;
    };
    // Values between choices pick the nearest index: 1.6 lights 2 and 0.4 lights 0. The last case
    // moves back from 3 to 2.
    for (const auto c : {Case{1.6f, 2}, Case{0.4f, 0}, Case{3.0f, 3}, Case{2.0f, 2}})
    {
        SCOPED_TRACE(c.value);
        const auto before = litButton(row);
        // Sets the value from a separate thread, as a host automation thread would, then joins so
        // the change is complete before checking.
        std::thread host([&] { slope.setValueNotifyingHost(slope.convertTo0to1(c.value)); });
        host.join();

        // The buttons change on the message thread only, when its loop turns.
        EXPECT_EQ(litButton(row), before);
        EXPECT_TRUE(runMessageLoopUntil([&] { return litButton(row) == c.lit; }));
        // The atomic selected index must agree with the lit button once the update has run.
        EXPECT_EQ(row.selectedIndex.load(), c.lit);
    }
}

// --- Parameter sliders ---

TEST(ParameterLabelSlider, KnobIsBuiltAsAVerticalDragRotaryWithItsCaptionAndValueBelow)
{
    Sublane2AudioProcessor processor;
    Theme theme;
    corvane::ParameterLabelSlider knob("XOver", ParameterIds::frequency, processor.parameters);
    knob.setLookAndFeel(&theme.lookAndFeel);
    knob.setBounds(0, 0, 60, 95);

    EXPECT_EQ(knob.label.getText(), "XOver");
    EXPECT_EQ(knob.label.getJustificationType(), juce::Justification(juce::Justification::centred));
    EXPECT_EQ(knob.slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ(knob.slider.getNumDecimalPlacesToDisplay(), 3);
    // Velocity settings only take effect once velocity mode is swapped on, since the mode itself
    // is off by default.
    EXPECT_DOUBLE_EQ(knob.slider.getVelocitySensitivity(), 2.0);
    EXPECT_EQ(knob.slider.getVelocityThreshold(), 1);
    EXPECT_DOUBLE_EQ(knob.slider.getVelocityOffset(), 0.001);
    EXPECT_TRUE(knob.slider.getVelocityModeIsSwappable());
    EXPECT_FALSE(knob.slider.getVelocityBasedMode());
    EXPECT_EQ(knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_FALSE(knob.slider.isTextBoxEditable());

    // The parameter's range and texts.
    EXPECT_DOUBLE_EQ(knob.slider.getMinimum(), 20.0);
    EXPECT_DOUBLE_EQ(knob.slider.getMaximum(), 2000.0);
    // Range and value text come from the parameter: 20 to 2000 Hz, with 80 shown as "80Hz".
    EXPECT_EQ(knob.slider.getTextFromValue(80.0), "80Hz");

    EXPECT_EQ(knob.slider.getBounds(), juce::Rectangle<int>(0, 0, 60, 95));
    // The caption sits at y 68 to 83 and the value box at y 80 to 95, so the two overlap by 3 px.
    EXPECT_EQ(knob.label.getBounds(), juce::Rectangle<int>(0, 68, 60, 15));
    auto* valueBox = findValueBox(knob.slider);
    ASSERT_NE(valueBox, nullptr);
    EXPECT_EQ(valueBox->getBounds(), juce::Rectangle<int>(0, 80, 60, 15));

    // Making the box editable can rebuild the value box, so it is looked up again and must keep
    // the same bounds.
    knob.makeTextBoxEditable();
    EXPECT_TRUE(knob.slider.isTextBoxEditable());
    valueBox = findValueBox(knob.slider);
    ASSERT_NE(valueBox, nullptr);
    EXPECT_EQ(valueBox->getBounds(), juce::Rectangle<int>(0, 80, 60, 15));

    // Colours set on the knob reach its parts.
    knob.setColour(juce::Slider::thumbColourId, juce::Colours::red);
    EXPECT_EQ(knob.slider.findColour(juce::Slider::thumbColourId), juce::Colours::red);
    // The label only has to carry the colour as a specified value; its displayed text colour is
    // not checked.
    EXPECT_TRUE(knob.label.isColourSpecified(juce::Slider::thumbColourId));
    knob.setLookAndFeel(nullptr);
}

TEST(ParameterLabelSlider, HorizontalStylesPutTheCaptionLeftAndTheValueRight)
{
    Sublane2AudioProcessor processor;
    corvane::ParameterLabelSlider knob("Width", ParameterIds::width, processor.parameters);
    knob.slider.setSliderStyle(juce::Slider::LinearHorizontal);
    // The value box is laid out when makeTextBoxEditable runs, so after changing style it must be
    // called again for the box to move to the right.
    knob.makeTextBoxEditable(); // lays the value box out again for the new style
    knob.setBounds(0, 0, 300, 30);

    // The caption takes a fixed 85 px on the left and the slider gets the remaining 300 - 85 =
    // 215.
    EXPECT_EQ(knob.label.getBounds(), juce::Rectangle<int>(0, 0, 85, 30));
    EXPECT_EQ(knob.slider.getBounds(), juce::Rectangle<int>(85, 0, 215, 30));
    EXPECT_EQ(knob.label.getJustificationType(), juce::Justification(juce::Justification::centredRight));
    EXPECT_EQ(knob.slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ(knob.slider.getTextBoxWidth(), 41);
    EXPECT_EQ(knob.slider.getTextBoxHeight(), 17);
}

TEST(ParameterLabelSlider, ValueBoxTakesTypedValuesOnlyOnceEditableWithCommaOrPoint)
{
    Sublane2AudioProcessor processor;
    Theme theme;
    DesktopWindow window(theme.lookAndFeel, 200, 150);
    corvane::ParameterLabelSlider knob("XOver", ParameterIds::frequency, processor.parameters);
    window.root.addAndMakeVisible(knob);
    knob.setBounds(20, 20, 60, 95);
    const auto& value = *processor.parameters.getRawParameterValue(ParameterIds::frequency);

    // Before makeTextBoxEditable, clicking the value box must not open an editor.
    window.click(*findValueBox(knob.slider), {30, 7});
    EXPECT_FALSE(findValueBox(knob.slider)->isBeingEdited());

    knob.makeTextBoxEditable();

    // Opens the box with a click, replaces its whole text by sending each character through the
    // peer, and commits with return.
    const auto type = [&](const juce::String& text)
    {
        auto* valueBox = findValueBox(knob.slider);
        window.click(*valueBox, {30, 7});
        ASSERT_TRUE(valueBox->isBeingEdited());
        auto* editor = valueBox->getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->hasKeyboardFocus(true));

        auto* peer = window.root.getPeer();
        editor->selectAll();
        for (const auto character : text)
            peer->handleKeyPress(juce::KeyPress(character, {}, character));
        peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
        // The editor reports the return key through a message of its own.
        EXPECT_TRUE(runMessageLoopUntil([&] { return !valueBox->isBeingEdited(); }));
    };

    // Without the comma the number would end at 1500.
    ASSERT_EQ(juce::String("1500,5").getFloatValue(), 1500.0f);

    type("1500,5");
    const auto typedWithComma = value.load();
    EXPECT_NEAR(typedWithComma, 1500.5f, 0.01f);

    type("80");
    EXPECT_NEAR(value.load(), 80.0f, 0.01f);

    type("1500.5");
    // The point form must produce exactly the value the comma form did.
    EXPECT_EQ(value.load(), typedWithComma);
}

TEST(ParameterLabelSlider, DoubleClickReturnsToTheDefault)
{
    Sublane2AudioProcessor processor;
    Theme theme;
    DesktopWindow window(theme.lookAndFeel, 200, 150);
    corvane::ParameterLabelSlider knob("XOver", ParameterIds::frequency, processor.parameters);
    window.root.addAndMakeVisible(knob);
    knob.setBounds(20, 20, 60, 95);

    auto& frequency = *processor.parameters.getParameter(ParameterIds::frequency);
    // Moving away from the 80 Hz default first, so that a return to it is visible.
    frequency.setValueNotifyingHost(frequency.convertTo0to1(1000.0f));
    EXPECT_NEAR(knob.slider.getValue(), 1000.0, 0.01);

    GestureCounter gestures(frequency);
    // Two clicks 30 ms apart on the knob's face count as one double click.
    window.click(knob.slider, {30, 33}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 2);
    EXPECT_NEAR(processor.parameters.getRawParameterValue(ParameterIds::frequency)->load(), 80.0f, 0.01f);
    EXPECT_GE(gestures.begins, 1);
    // Resetting may span one or more gestures, but every gesture begun must also end.
    EXPECT_EQ(gestures.begins, gestures.ends);
}

TEST(ParameterLabelSlider, TooltipReachesTheTooltipPanelFromKnobAndCaption)
{
    Sublane2AudioProcessor processor;
    Theme theme;
    DesktopWindow window(theme.lookAndFeel, 400, 200);
    corvane::ParameterLabelSlider knob("XOver", ParameterIds::frequency, processor.parameters);
    corvane::ParameterLabelSlider bar("Width", ParameterIds::width, processor.parameters);
    bar.slider.setSliderStyle(juce::Slider::LinearHorizontal);
    orvo::TooltipPanel panel;
    window.root.addAndMakeVisible(knob);
    window.root.addAndMakeVisible(bar);
    window.root.addAndMakeVisible(panel);
    knob.setBounds(10, 10, 60, 95);
    bar.setBounds(100, 10, 250, 30);
    panel.setBounds(0, 170, 400, 30);

    const juce::String knobTip = "Crossover Frequency: The crossover frequency for the low width band";
    const juce::String barTip = "Stereo Width";
    knob.setTooltip(knobTip);
    bar.setTooltip(barTip);
    // The tooltip is passed to the slider and caption and not kept on the knob itself, which is
    // why its own tooltip stays empty.
    EXPECT_TRUE(knob.getTooltip().isEmpty());

    ASSERT_TRUE(window.moveTo(knob.slider, {30, 33}));
    EXPECT_TRUE(runMessageLoopUntil([&] { return panel.tooltipLabel.getText() == knobTip; }));

    // Hovering over the caption shows the same tip as hovering over the slider.
    ASSERT_TRUE(window.moveTo(bar.label, {40, 15}));
    EXPECT_TRUE(runMessageLoopUntil([&] { return panel.tooltipLabel.getText() == barTip; }));

    auto* valueBox = findValueBox(knob.slider);
    // The value box is a child of the slider and must show the knob's tip too.
    ASSERT_TRUE(window.moveTo(*valueBox, {30, 7}));
    EXPECT_TRUE(runMessageLoopUntil([&] { return panel.tooltipLabel.getText() == knobTip; }));
}

// --- Modal windows ---

namespace
{
struct BeepCountingLookAndFeel final : corvane::CorvaneLookAndFeel
{
    // Counts alert sounds instead of playing them, so a test can tell a beep from a close.
    void playAlertSound() override { ++beeps; }
    int beeps = 0;
};
} // namespace

TEST(ModalWindow, OutsideClicksHideOrBeepAndTheBoxKeepsItsLeftAndTopEdges)
{
    struct Case
    {
        juce::Point<float> position;
        bool inside;
    };
    // contentBounds (100, 50, 200, 150): x from 100 up to 300, y from 50 up to 200.
    const Case cases[] = {
        {{100.0f, 50.0f}, true},   {{299.5f, 199.5f}, true}, {{200.0f, 120.0f}, true}, {{300.0f, 120.0f}, false},
        {{200.0f, 200.0f}, false}, {{99.5f, 120.0f}, false}, {{200.0f, 49.5f}, false}, {{10.0f, 10.0f}, false},
    };

    BeepCountingLookAndFeel lookAndFeel;
    // Runs every position twice: once with closing on outside clicks, once with beeping instead.
    for (const auto closes : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.position.toString() + (closes ? " closing" : " beeping"));
            corvane::ModalWindow window;
            window.setLookAndFeel(&lookAndFeel);
            window.closesOnOutsideClick = closes;
            window.setBounds(0, 0, 400, 300);
            window.setVisible(true);
            window.contentBounds = {100, 50, 200, 150};
            lookAndFeel.beeps = 0;

            // Calls mouseDown directly with a synthetic event, so no desktop peer is needed.
            window.mouseDown(mouseEventAt(window, c.position));
            // Only an outside click with closing enabled hides the window; an inside click never
            // does.
            EXPECT_EQ(window.isVisible(), c.inside || !closes);
            // Exactly one beep, and only for an outside click while closing is off.
            EXPECT_EQ(lookAndFeel.beeps, c.inside || closes ? 0 : 1);
            window.setLookAndFeel(nullptr);
        }
}

TEST(ModalWindow, ClicksOnTheBackdropOfAWindowOnTheDesktop)
{
    BeepCountingLookAndFeel lookAndFeel;
    lookAndFeel.loadTheme("Default");
    DesktopWindow editor(lookAndFeel, 400, 300);
    corvane::ModalWindow dialog;
    editor.root.addAndMakeVisible(dialog);
    dialog.setBounds(editor.root.getLocalBounds());
    dialog.contentBounds = {100, 50, 200, 150};
    // The panel is placed exactly on the content box, so clicks on it land inside.
    dialog.panel.setBounds(dialog.contentBounds);

    EXPECT_EQ(dialog.panel.getName(), "Modal Window");
    EXPECT_EQ(dialog.panel.titleLabel.getText(), "Modal Window");

    // Inside the box (on the panel) nothing closes.
    editor.click(dialog.panel, {100, 100});
    EXPECT_TRUE(dialog.isVisible());

    dialog.closesOnOutsideClick = false;
    // (50, 50) is on the backdrop, outside the box, so with closing off the click only beeps.
    editor.click(dialog, {50, 50});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(lookAndFeel.beeps, 1);

    dialog.closesOnOutsideClick = true;
    editor.click(dialog, {50, 50});
    EXPECT_FALSE(dialog.isVisible());
    // The closing click hides the dialog without a second beep.
    EXPECT_EQ(lookAndFeel.beeps, 1);
}

TEST(ModalWindow, BackdropDarkensWhatIsBelowAndThePanelDrawsOnTop)
{
    Theme theme;
    juce::Component editor;
    editor.setLookAndFeel(&theme.lookAndFeel);
    editor.setBounds(0, 0, 400, 300);
    // A plain white layer under the dialog, so the darkening can be checked against a known
    // colour.
    struct White final : juce::Component // what the editor shows under the dialog
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::white); }
    } white;
    editor.addAndMakeVisible(white);
    white.setBounds(editor.getLocalBounds());
    corvane::ModalWindow dialog;
    editor.addAndMakeVisible(dialog);
    dialog.setBounds(editor.getLocalBounds());
    dialog.contentBounds = {100, 50, 200, 150};
    dialog.panel.setBounds(dialog.contentBounds);

    const auto image = snapshot(editor);
    // Outside the box the pixel must be white overlaid with the backdrop colour, with one step of
    // tolerance for rounding in the blend.
    EXPECT_TRUE(sameColour(image.getPixelAt(50, 50), juce::Colours::white.overlaidWith(juce::Colour(0xbb000000)), 1));
    // Inside the box the panel draws above the backdrop, so its background shows with no
    // darkening.
    EXPECT_TRUE(sameColour(image.getPixelAt(150, 150), theme(orvo::Panel::backgroundColourId)));
    editor.setLookAndFeel(nullptr);
}
