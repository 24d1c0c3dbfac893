#pragma once

#include "uilib/BetterTextButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace orvo
{
/** A row (or column) of text buttons bound to one choice parameter, one button per
    choice, exactly one of them lit.

    A click only sets the parameter; which button is lit always follows the parameter.
    Host automation reports changes on the audio thread, where nothing may be posted to
    the message queue (that takes a lock and may allocate), so the listener only stores
    the new choice in an atomic and a 30 Hz timer applies it on the message thread.
*/
class ParameterChoiceButtons final : public juce::Component,
                                     public juce::Button::Listener,
                                     public juce::AudioProcessorValueTreeState::Listener,
                                     public juce::Timer
{
public:
    /** Binds to `parameterID` of `state`; `choices` are the display texts in parameter order. */
    ParameterChoiceButtons(const juce::String& parameterID, juce::AudioProcessorValueTreeState& state,
                           const juce::StringArray& choices);
    ~ParameterChoiceButtons() override;

    void resized() override;
    void colourChanged() override;
    void buttonClicked(juce::Button* button) override;
    /** Stores the new choice and nothing else. [any thread] */
    void parameterChanged(const juce::String& changedParameterID, float newValue) override;
    void timerCallback() override;

    /** Lights the button of `selectedIndex` and unlights the others. [message thread] */
    void updateButtons();

    juce::OwnedArray<BetterTextButton> buttons;
    const juce::String parameterID;
    juce::AudioProcessorValueTreeState& state;
    std::atomic<int> selectedIndex{0};

private:
    static constexpr int noSelection = -1; // until the parameter's value is first read
    int appliedIndex = -1;                 // the selection the buttons show

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ParameterChoiceButtons)
};
} // namespace orvo
