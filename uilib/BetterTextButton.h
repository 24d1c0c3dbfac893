#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvo
{
/** A text button for which a popup-menu click (right button, or what the platform treats
    as one) is not a press: it calls `onPopupMenuClick` on mouse down and otherwise
    neither presses nor toggles the button. */
class BetterTextButton final : public juce::TextButton
{
public:
    BetterTextButton();
    ~BetterTextButton() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    /** Called on the mouse-down of a popup-menu click. */
    std::function<void(BetterTextButton*)> onPopupMenuClick = [](BetterTextButton*) {};

    /** Position of the button in its choice row. */
    int index = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BetterTextButton)
};
} // namespace orvo
