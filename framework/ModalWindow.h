#pragma once

#include "uilib/Panel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** The base of the in-window dialogs: a translucent dark backdrop over the whole editor
    with one framed panel in it. Derived dialogs set `contentBounds` in their layout and
    give `panel` those bounds. A click on the backdrop outside `contentBounds` hides the
    window, or only beeps when `closesOnOutsideClick` is cleared. Shown and hidden with
    `setVisible`. */
class ModalWindow : public juce::Component
{
public:
    ModalWindow();
    ~ModalWindow() override;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;

    bool closesOnOutsideClick = true;
    juce::String title = "Modal Window";
    juce::Rectangle<int> contentBounds;
    int headerHeight = 50;
    int margin = 20;
    orvo::Panel panel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModalWindow)
};
} // namespace corvane
