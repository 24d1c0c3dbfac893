#pragma once

#include "framework/Toast.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** The stack of toasts over a dimmed editor, oldest first, visible while any exists.

    Hosts call into the processor on threads of their own, and some of those calls raise
    toasts, so `show` may be called from any thread: it logs at once, and a toast raised
    off the message thread is added there shortly after. Everything else runs on the
    message thread. Toasts raised while no editor is open wait here and appear when the
    next editor adds the manager.
*/
class ToastManager final : public juce::Component, public juce::ChangeListener, private juce::AsyncUpdater
{
public:
    ToastManager();
    ~ToastManager() override;

    /** Logs the message and adds a toast of the given kind (0 error, 1 success, 2 notice).
        [any thread] */
    void show(const juce::String& message, int kind, bool dismissable);

    /** Removes and deletes one toast; an invalid index changes nothing. */
    void removeToast(int index);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    juce::OwnedArray<Toast> toasts;

private:
    struct Pending
    {
        juce::String message;
        int kind;
        bool dismissable;
    };

    void handleAsyncUpdate() override;
    void addToast(const juce::String& message, int kind, bool dismissable);
    void layoutToasts();
    /** Whether no sibling of the same always-on-top kind lies above this layer. */
    [[nodiscard]] bool isFrontmostOfItsKind(const juce::Component& parent) const;

    juce::CriticalSection pendingLock;
    std::vector<Pending> pending; // raised off the message thread, not yet added

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToastManager)
};
} // namespace corvane
