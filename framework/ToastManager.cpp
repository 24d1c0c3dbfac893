#include "framework/ToastManager.h"

namespace corvane
{
ToastManager::ToastManager() = default;

ToastManager::~ToastManager()
{
    cancelPendingUpdate();
}

void ToastManager::show(const juce::String& message, int kind, bool dismissable)
{
    juce::Logger::writeToLog(kind == Toast::error ? "ERROR: " + message : message);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        addToast(message, kind, dismissable);
        return;
    }

    {
        const juce::ScopedLock sl(pendingLock);
        pending.push_back({message, kind, dismissable});
    }
    triggerAsyncUpdate();
}

void ToastManager::handleAsyncUpdate()
{
    std::vector<Pending> raised;
    {
        const juce::ScopedLock sl(pendingLock);
        raised.swap(pending);
    }

    for (const auto& toast : raised)
        addToast(toast.message, toast.kind, toast.dismissable);
}

void ToastManager::addToast(const juce::String& message, int kind, bool dismissable)
{
    toasts.add(new Toast(message, kind, dismissable))->addChangeListener(this);

    if (getParentComponent() != nullptr)
        layoutToasts();
}

void ToastManager::removeToast(int index)
{
    if (!juce::isPositiveAndBelow(index, toasts.size()))
        return;

    toasts.remove(index);

    if (getParentComponent() != nullptr)
        layoutToasts();
}

void ToastManager::layoutToasts()
{
    for (int i = 0; i < toasts.size(); ++i)
    {
        auto* toast = toasts.getUnchecked(i);
        addAndMakeVisible(toast);
        toast->setBounds(10, 20 + 60 * i, getWidth() - 20, 50);
    }

    setVisible(!toasts.isEmpty());
    toFront(false);
}

void ToastManager::paint(juce::Graphics& g)
{
    // Reordering the parent's children in the middle of its paint makes JUCE paint this
    // layer twice, dimming the editor twice: a layer found below a sibling (other than one
    // kept always on top) comes to the front right after the paint instead.
    if (auto* parent = getParentComponent(); parent != nullptr && !isFrontmostOfItsKind(*parent))
        juce::MessageManager::callAsync(
            [safe = juce::Component::SafePointer<ToastManager>(this)]
            {
                if (safe != nullptr)
                    safe->toFront(false);
            });

    g.fillAll(juce::Colour(0xcc000000));
}

bool ToastManager::isFrontmostOfItsKind(const juce::Component& parent) const
{
    for (int i = parent.getNumChildComponents(); --i >= 0;)
        if (auto* child = parent.getChildComponent(i); child->isAlwaysOnTop() == isAlwaysOnTop())
            return child == this;
    return true;
}

void ToastManager::resized()
{
    if (getParentComponent() != nullptr)
        layoutToasts();
}

void ToastManager::parentHierarchyChanged()
{
    // A new editor may give the same bounds as the last one, and then no resize follows:
    // toasts raised while no editor was open must appear all the same.
    if (getParentComponent() != nullptr)
        layoutToasts();
}

void ToastManager::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    for (int i = toasts.size(); --i >= 0;)
        if (toasts.getUnchecked(i) == source)
            removeToast(i);
}
} // namespace corvane
