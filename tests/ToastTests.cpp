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
    Editor()
    {
        lookAndFeel.loadTheme("Default");
        parent.setLookAndFeel(&lookAndFeel);
        parent.setSize(652, 400);
    }
    ~Editor() { parent.setLookAndFeel(nullptr); }

    void add(ToastManager& manager)
    {
        parent.addChildComponent(manager);
        manager.setBounds(parent.getLocalBounds());
    }

    corvane::CorvaneLookAndFeel lookAndFeel;
    juce::Component parent;
};

void click(juce::Component& component, float x)
{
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
    EXPECT_EQ(manager.toasts[0]->getBounds(), juce::Rectangle<int>(10, 20, 632, 50));
    EXPECT_EQ(manager.toasts[1]->getBounds(), juce::Rectangle<int>(10, 80, 632, 50));
    EXPECT_EQ(manager.toasts[2]->getBounds(), juce::Rectangle<int>(10, 140, 632, 50));

    // The "DISMISS" area starts right of W - 70.
    click(*manager.toasts[0], 632 - 70);
    manager.toasts[0]->dispatchPendingMessages();
    EXPECT_EQ(manager.toasts.size(), 3);

    click(*manager.toasts[0], 632 - 69);
    testing_support::runMessageLoopUntil([&] { return manager.toasts.size() == 2; });
    ASSERT_EQ(manager.toasts.size(), 2);
    EXPECT_EQ(manager.toasts[0]->message, "second");
    EXPECT_EQ(manager.toasts[0]->getY(), 20);
    EXPECT_EQ(manager.toasts[1]->getY(), 80);

    manager.removeToast(5); // nothing
    manager.removeToast(0);
    manager.removeToast(0);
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
    EXPECT_EQ(log.getLines(), juce::StringArray({"ERROR: Invalid preset index: 12", "Preset saved"}));

    const auto image = manager.toasts[0]->createComponentSnapshot(manager.toasts[0]->getLocalBounds());
    EXPECT_EQ(image.getPixelAt(300, 45).getARGB(), 0xFFE0624C);
    const auto success = manager.toasts[1]->createComponentSnapshot(manager.toasts[1]->getLocalBounds());
    EXPECT_EQ(success.getPixelAt(300, 45).getARGB(), 0xFF3470B7);

    // A toast that cannot be dismissed ignores clicks anywhere.
    manager.show("stays", Toast::notice, false);
    click(*manager.toasts[2], 630);
    manager.toasts[2]->dispatchPendingMessages();
    EXPECT_EQ(manager.toasts.size(), 3);
}

TEST(Toasts, WaitWithoutAnEditorAndAppearWithTheNextOne)
{
    ToastManager manager;
    CapturingLogger log;
    manager.show("No factory presets found! Please reinstall the plugin.", Toast::error, true);
    EXPECT_EQ(manager.toasts.size(), 1);
    EXPECT_FALSE(manager.isVisible());

    Editor editor;
    editor.add(manager);
    EXPECT_TRUE(manager.isVisible());
    EXPECT_EQ(manager.toasts[0]->getBounds(), juce::Rectangle<int>(10, 20, 632, 50));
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

    EXPECT_EQ(log.getLines().size(), 100);
    EXPECT_TRUE(manager.toasts.isEmpty()); // the components are made on the message thread

    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return manager.toasts.size() == 100; }));
    EXPECT_TRUE(manager.isVisible());
    EXPECT_EQ(manager.toasts[99]->getY(), 20 + 60 * 99);
}
