#pragma once

#include "uilib/Panel.h"

namespace orvo
{
/** A panel that shows, on one line, the tooltip of the component under the mouse.

    It polls the main mouse source every 33 ms rather than listening to mouse events, so
    every control of the window reaches it without registering anywhere. [message thread]
*/
class TooltipPanel final : public Panel, public juce::Timer
{
public:
    TooltipPanel();
    ~TooltipPanel() override;

    void resizeContent() override;
    void timerCallback() override;

    juce::Label tooltipLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TooltipPanel)
};
} // namespace orvo
