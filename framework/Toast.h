#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** One message bar of the toast layer, coloured by its kind. A click on its "DISMISS"
    area reports the dismissal as a change message to the toast manager. */
class Toast final : public juce::Component, public juce::ChangeBroadcaster
{
public:
    enum Kind
    {
        error = 0,
        success = 1,
        notice = 2
    };

    enum ColourIds
    {
        errorColourId = 0x2000020,
        successColourId = 0x2000021,
        noticeColourId = 0x2000022,
        textColourId = 0x2000023
    };

    Toast(const juce::String& message, int kind, bool dismissable);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;

    const juce::String message;
    const int kind;
    const bool dismissable;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Toast)
};
} // namespace corvane
