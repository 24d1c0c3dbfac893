/*
 * Drives ToastManager inside a small editor-like parent. show adds a Toast row, logs its message
 * and stacks the rows from the top. A click in a toast's right-hand strip dismisses it through the
 * message loop, and the rows below move up. The manager stays hidden while it has no toasts or no
 * parent, and rows shown from other threads appear only once the message loop runs. The drawing
 * tests read pixels from snapshots to check each kind's bar colour, its text colour and how long
 * messages are cut.
 */
#include "TestSupport.h"
#include "framework/CorvaneLookAndFeel.h"
#include "framework/ToastManager.h"
#include "uilib/ColourIds.h"

#include <gtest/gtest.h>

#include <thread>

using corvane::Toast;
using corvane::ToastManager;
using testing_support::CapturingLogger;

namespace
{
// An editor-sized parent with the theme's colours, as the editor shell provides them.
struct Editor
{
    // Toasts take their colours from the look-and-feel, so a theme must be loaded before they
    // draw; a width of 652 gives toasts 632 = 652 - 2 * 10 at x = 10.
    Editor()
    {
        lookAndFeel.loadTheme("Default");
        parent.setLookAndFeel(&lookAndFeel);
        parent.setSize(652, 400);
    }
    // Detaches the look-and-feel before the members are destroyed, as JUCE requires of a
    // look-and-feel still set on a component.
    ~Editor() { parent.setLookAndFeel(nullptr); }

    void add(ToastManager& manager)
    {
        // addChildComponent leaves the manager hidden until it has toasts; the bounds, set after
        // adding, make it cover the whole parent.
        parent.addChildComponent(manager);
        manager.setBounds(parent.getLocalBounds());
    }

    corvane::CorvaneLookAndFeel lookAndFeel;
    juce::Component parent;
};

void click(juce::Component& component, float x)
{
    // A press at (x, 10) in the component's own coordinates, handed straight to mouseDown with no
    // peer or hit test; y = 10 lies inside any 50-high toast.
    const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {x, 10.0f}, {}, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(), {x, 10.0f},
                                 juce::Time::getCurrentTime(), 1, false);
    component.mouseDown(event);
}
} // namespace

TEST(Toasts, StackFromTheTopAndMoveUpWhenOneIsDismissed)
{
    Editor editor;
    ToastManager manager;
    editor.add(manager);
    EXPECT_FALSE(manager.isVisible());

    CapturingLogger log;
    manager.show("first", Toast::notice, true);
    manager.show("second", Toast::success, true);
    manager.show("third", Toast::notice, true);

    EXPECT_TRUE(manager.isVisible());
    ASSERT_EQ(manager.toasts.size(), 3);
    // Rows are 50 high with a 10-pixel gap, starting at y = 20: the third sits at 20 + 2 * 60 =
    // 140.
    EXPECT_EQ(manager.toasts[0]->getBounds(), juce::Rectangle<int>(10, 20, 632, 50));
    EXPECT_EQ(manager.toasts[1]->getBounds(), juce::Rectangle<int>(10, 80, 632, 50));
    EXPECT_EQ(manager.toasts[2]->getBounds(), juce::Rectangle<int>(10, 140, 632, 50));

    // The "DISMISS" area starts right of W - 70.
    click(*manager.toasts[0], 632 - 70);
    // Dismissal is posted rather than done inside mouseDown, so pending messages are flushed
    // before checking that x = 562 removed nothing; x = 563 is the first column that dismisses.
    manager.toasts[0]->dispatchPendingMessages();
    EXPECT_EQ(manager.toasts.size(), 3);

    click(*manager.toasts[0], 632 - 69);
    // The removal waits for the message loop; the two remaining rows then take the first two
    // slots.
    testing_support::runMessageLoopUntil([&] { return manager.toasts.size() == 2; });
    ASSERT_EQ(manager.toasts.size(), 2);
    EXPECT_EQ(manager.toasts[0]->message, "second");
    EXPECT_EQ(manager.toasts[0]->getY(), 20);
    EXPECT_EQ(manager.toasts[1]->getY(), 80);

    manager.removeToast(5); // nothing
    manager.removeToast(0);
    manager.removeToast(0);
    // Removing the last toast hides the manager again.
    EXPECT_FALSE(manager.isVisible());
}

TEST(Toasts, AnErrorIsLoggedAndShownInTheWarningColour)
{
    Editor editor;
    ToastManager manager;
    editor.add(manager);

    CapturingLogger log;
    manager.show("Invalid preset index: 12", Toast::error, true);
    manager.show("Preset saved", Toast::success, true);
    // Errors are logged with an "ERROR: " prefix, other kinds as their bare message.
    EXPECT_EQ(log.getLines(), juce::StringArray({"ERROR: Invalid preset index: 12", "Preset saved"}));

    const auto image = manager.toasts[0]->createComponentSnapshot(manager.toasts[0]->getLocalBounds());
    // (300, 45) is near the bottom of the bar, clear of text; with Default, error draws
    // theme.warning and success draws theme.primary.
    EXPECT_EQ(image.getPixelAt(300, 45).getARGB(), 0xFFE0624C);
    const auto success = manager.toasts[1]->createComponentSnapshot(manager.toasts[1]->getLocalBounds());
    EXPECT_EQ(success.getPixelAt(300, 45).getARGB(), 0xFF3470B7);

    // A toast that cannot be dismissed ignores clicks anywhere.
    manager.show("stays", Toast::notice, false);
    // x = 630 lies inside the strip that would dismiss a dismissable toast.
    click(*manager.toasts[2], 630);
    manager.toasts[2]->dispatchPendingMessages();
    EXPECT_EQ(manager.toasts.size(), 3);
}

TEST(Toasts, WaitWithoutAnEditorAndAppearWithTheNextOne)
{
    ToastManager manager;
    CapturingLogger log;
    // With no parent the toast is kept, and the manager stays hidden.
    manager.show("No factory presets found! Please reinstall the plugin.", Toast::error, true);
    EXPECT_EQ(manager.toasts.size(), 1);
    EXPECT_FALSE(manager.isVisible());

    Editor editor;
    editor.add(manager);
    // Adding the manager to a sized parent lays out and shows the waiting toast.
    EXPECT_TRUE(manager.isVisible());
    EXPECT_EQ(manager.toasts[0]->getBounds(), juce::Rectangle<int>(10, 20, 632, 50));
    // Detached explicitly because the editor, declared later, is destroyed before the manager.
    editor.parent.removeChildComponent(&manager);
}

TEST(Toasts, RaisedBetweenTwoEditorsOfTheSameSizeTheyAppearInTheSecond)
{
    ToastManager manager;
    CapturingLogger log;
    {
        Editor first;
        first.add(manager);
        first.parent.removeChildComponent(&manager);
    }

    // Raised while no editor is open; the next editor gives the manager the very bounds
    // it had, so no resize follows.
    manager.show("Preset saved", Toast::success, true);
    Editor second;
    second.add(manager);

    EXPECT_TRUE(manager.isVisible());
    ASSERT_EQ(manager.toasts.size(), 1);
    // Nothing is resized here, so placing and showing the waiting row must not depend on a resize.
    EXPECT_EQ(manager.toasts[0]->getParentComponent(), &manager);
    EXPECT_TRUE(manager.toasts[0]->isVisible());
    EXPECT_EQ(manager.toasts[0]->getBounds(), juce::Rectangle<int>(10, 20, 632, 50));
    second.parent.removeChildComponent(&manager);
}

TEST(Toasts, ShowFromOtherThreadsLogsAtOnceAndAddsOnTheMessageThread)
{
    Editor editor;
    ToastManager manager;
    editor.add(manager);
    CapturingLogger log;

    std::vector<std::thread> hosts;
    for (int t = 0; t < 4; ++t)
        hosts.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 25; ++i)
                    manager.show("from host thread " + juce::String(t), Toast::notice, true);
            });
    for (auto& host : hosts)
        host.join();

    // show logs at once on the calling thread: 4 threads times 25 calls gives 100 lines before any
    // message is handled.
    EXPECT_EQ(log.getLines().size(), 100);
    EXPECT_TRUE(manager.toasts.isEmpty()); // the components are made on the message thread

    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return manager.toasts.size() == 100; }));
    EXPECT_TRUE(manager.isVisible());
    // The hundredth row sits at 20 + 60 * 99 = 5960, so rows keep stacking past the parent's
    // 400-pixel height.
    EXPECT_EQ(manager.toasts[99]->getY(), 20 + 60 * 99);
}

TEST(Toasts, EachKindDrawsInItsThemesColourWithWhiteTextAndDismiss)
{
    // Bar colours come from the theme's own keys: warning, accent and panel.
    struct Kind
    {
        int kind;
        const char* themeKey;
    };
    // Combined with three themes and two dismiss settings, this gives 18 snapshots.
    const Kind kinds[] = {
        {Toast::error, "theme.warning"}, {Toast::success, "theme.primary"}, {Toast::notice, "background.panel"}};

    // Text pixels: the text's colour, where glyphs cover them fully.
    auto countText = [](const juce::Image& image, juce::Rectangle<int> area, juce::Colour text)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt(x, y).getARGB() == text.getARGB() ? 1 : 0;
        return count;
    };
    auto onlyBar = [](const juce::Image& image, juce::Rectangle<int> area, juce::Colour bar)
    {
        // True only if every pixel in the area is exactly the bar colour, so any stray glyph or
        // edge fails it.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getARGB() != bar.getARGB())
                    return false;
        return true;
    };

    for (const auto* theme : {"Default", "Light", "Neon"})
        for (const auto& kind : kinds)
            for (const auto dismissable : {true, false})
            {
                SCOPED_TRACE(testing::Message() << theme << ", kind " << kind.kind << ", dismissable " << dismissable);
                Editor editor;
                editor.lookAndFeel.loadTheme(theme);
                ToastManager manager;
                editor.add(manager);
                CapturingLogger log;
                manager.show("Preset saved", kind.kind, dismissable);

                auto& toast = *manager.toasts[0];
                const auto w = toast.getWidth(), h = toast.getHeight();
                const auto image = toast.createComponentSnapshot(toast.getLocalBounds());
                // The bar colour is read back through the theme key. With Light, notice uses
                // background.panel 0xFFE1E1E1, whose perceived brightness is about 0.88, so the
                // text checks expect text.text instead of white.
                const auto bar = editor.lookAndFeel.getThemeColour(kind.themeKey);

                // White text, but on a pale bar (perceived brightness above 0.75), where white
                // cannot be read, the theme's own text colour.
                const auto text = bar.getPerceivedBrightness() > 0.75f ? editor.lookAndFeel.getThemeColour("text.text")
                                                                       : juce::Colour(0xffffffff);

                // The bar, away from the texts; its rounded corners leave the very corner empty.
                EXPECT_EQ(image.getPixelAt(w / 2, h - 4).getARGB(), bar.getARGB());
                EXPECT_EQ(image.getPixelAt(2, h / 2).getARGB(), bar.getARGB());
                // At the outermost corner pixels, alpha below 0x80 shows the rounding.
                EXPECT_LT(image.getPixelAt(0, 0).getAlpha(), 0x80);
                EXPECT_LT(image.getPixelAt(w - 1, h - 1).getAlpha(), 0x80);

                // The message at the top left, "DISMISS" centred in its 60-pixel box.
                EXPECT_GT(countText(image, {5, 5, 100, 18}, text), 10);
                // Below the message line and left of the dismiss column, only the bar is drawn,
                // down to the bottom edge.
                EXPECT_TRUE(onlyBar(image, {5, 30, w - 80, h - 30}, bar));
                // For a 632 x 50 toast, the DISMISS box covers x 562 to 621 and y 17 to 32.
                if (dismissable)
                    EXPECT_GT(countText(image, {w - 70, h / 2 - 8, 60, 16}, text), 10);
                else
                    EXPECT_TRUE(onlyBar(image, {w - 75, 6, 70, h - 12}, bar));
                // The columns from W - 9 to W - 6 stay plain bar in every case, beyond the DISMISS
                // box.
                EXPECT_TRUE(onlyBar(image, {w - 9, 6, 4, h - 12}, bar));

                editor.parent.removeChildComponent(&manager);
            }
}

TEST(Toasts, ALongMessageEndsInAnEllipsisWithinItsArea)
{
    // The message is cut with an ellipsis at the right edge of (5, 5, W - 10, H - 10):
    // three dots on the baseline, and no text at all beyond the area.
    Editor editor;
    ToastManager manager;
    editor.add(manager);
    CapturingLogger log;
    // 200 characters, far wider than the toast; not dismissable, so no DISMISS text near the right
    // edge can be mistaken for the dots.
    manager.show(juce::String::repeatedString("Wide Pads ", 20), Toast::notice, false);
    auto& toast = *manager.toasts[0];
    const auto image = toast.createComponentSnapshot(toast.getLocalBounds());
    const auto w = toast.getWidth();

    auto whiteRows = [&](int x0, int x1)
    {
        // Collects the rows that have any pixel brighter than 0.8 between x0 and x1; the Default
        // notice bar is dark, so only text passes.
        juce::SparseSet<int> rows;
        for (int y = 0; y < toast.getHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                if (image.getPixelAt(x, y).getBrightness() > 0.8f)
                    rows.addRange({y, y + 1});
        return rows;
    };

    // Nothing bright in the last five columns: the text stops at W - 5.
    EXPECT_TRUE(whiteRows(w - 5, w).isEmpty());
    // Letters fill the line's height; the dots at its end sit low, in a few rows only.
    const auto letters = whiteRows(5, 200), dots = whiteRows(w - 16, w - 5);
    ASSERT_FALSE(dots.isEmpty());
    EXPECT_GE(letters.getTotalRange().getLength(), 8);
    EXPECT_LE(dots.getTotalRange().getLength(), 4);
    // The dots start no more than five rows above the letters' lowest row, so they sit on the
    // baseline.
    EXPECT_GE(dots.getTotalRange().getStart(), letters.getTotalRange().getEnd() - 5);
}
