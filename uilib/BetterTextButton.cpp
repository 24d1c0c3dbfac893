/*
 * Keeps popup-menu clicks out of press handling: mouse down goes to the callback, and drag and up
 * are dropped.
 */
#include "uilib/BetterTextButton.h"

namespace orvo
{
BetterTextButton::BetterTextButton() = default;

BetterTextButton::~BetterTextButton() = default;

void BetterTextButton::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
    {
        if (onPopupMenuClick != nullptr)
            onPopupMenuClick(this);
        // Skipping the base here means drag and up must skip it too, or the base would get a
        // release with no press.
        return;
    }

    juce::TextButton::mouseDown(event);
}

void BetterTextButton::mouseDrag(const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu())
        juce::TextButton::mouseDrag(event);
}

void BetterTextButton::mouseUp(const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu())
        juce::TextButton::mouseUp(event);
}
} // namespace orvo
