#include "uilib/TooltipPanel.h"

namespace orvo
{
TooltipPanel::TooltipPanel()
{
    addAndMakeVisible(tooltipLabel);
    startTimer(33);
}

TooltipPanel::~TooltipPanel() = default;

void TooltipPanel::resizeContent()
{
    tooltipLabel.setBounds(8, 0, getWidth() - 16, getHeight());
}

void TooltipPanel::timerCallback()
{
    // Outside every window there is no component: the last text stays.
    auto* component = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    if (component == nullptr)
        return;

    // Setting the same text again does not repaint the label.
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(component))
        tooltipLabel.setText(client->getTooltip(), juce::dontSendNotification);
    else
        tooltipLabel.setText({}, juce::dontSendNotification);
}
} // namespace orvo
