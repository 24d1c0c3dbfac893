#pragma once

#include "framework/CorvaneEditor.h"
#include "framework/ParameterLabelSlider.h"
#include "plugin/FilterGraph.h"
#include "plugin/Sublane2AudioProcessor.h"
#include "uilib/CorrelationMeter.h"
#include "uilib/GonioMeter.h"
#include "uilib/IconButton.h"
#include "uilib/Panel.h"
#include "uilib/ParameterChoiceButtons.h"

#include <atomic>
#include <memory>

/** The plug-in's own editor: the meters and the filter graph above, the "Low Width" and
    "Low Cut" sections below, every control bound to its parameter and greyed out while its
    section is off.

    The enabled states follow nine parameters. Their listener may run on the audio thread
    (host automation), where nothing may be posted to the message queue, so it only marks
    the states stale; a 30 Hz timer on the message thread recomputes them, once for any
    number of changes in between. [message thread, but for parameterChanged]
*/
class Sublane2AudioProcessorEditor final : public corvane::CorvaneEditor,
                                           public juce::AudioProcessorValueTreeState::Listener,
                                           private juce::Timer
{
public:
    explicit Sublane2AudioProcessorEditor(Sublane2AudioProcessor& processor);
    ~Sublane2AudioProcessorEditor() override;

    void layoutContent() override;

    /** Marks the enabled states stale. [any thread] */
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    /** Recomputes every control's enabled state and the graph's curves from the
        parameters. [message thread] */
    void updateEnabledStates();

    static constexpr int editorWidth = 652, editorHeight = 503;

    Sublane2AudioProcessor& audioProcessor;
    orvo::GonioMeter goniometer;
    orvo::CorrelationMeter correlationMeter;
    corvane::ParameterLabelSlider crossoverSlider;
    orvo::ParameterChoiceButtons slopeButtons;
    orvo::ParameterChoiceButtons midModeButtons;
    orvo::ParameterChoiceButtons phaseButtons;
    orvo::ParameterChoiceButtons viewModeButtons;
    corvane::ParameterLabelSlider widthSlider;
    corvane::ParameterLabelSlider cutoffSlider;
    FilterGraph filterGraph;
    juce::Label slopeLabel, modeLabel, phaseLabel, viewLabel;
    orvo::IconButton enableWidthButton;
    orvo::IconButton enableCutButton;
    orvo::IconButton auditionButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> enableWidthAttachment, enableCutAttachment,
        auditionAttachment;
    orvo::Panel widthPanel;
    orvo::Panel cutPanel;

private:
    void timerCallback() override;
    bool isOn(const char* parameterID) const;

    std::atomic<bool> statesStale{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Sublane2AudioProcessorEditor)
};
