#include "uilib/ParameterChoiceButtons.h"

namespace orvo
{
ParameterChoiceButtons::ParameterChoiceButtons(const juce::String& id, juce::AudioProcessorValueTreeState& tree,
                                               const juce::StringArray& choices)
    : parameterID(id), state(tree)
{
    setBufferedToImage(true);
    selectedIndex = noSelection;
    state.addParameterListener(parameterID, this);

    for (int i = 0; i < choices.size(); ++i)
    {
        auto* button = buttons.add(new BetterTextButton());
        button->setBufferedToImage(true);
        button->setButtonText(choices[i]);
        button->index = i;
        addAndMakeVisible(button);
        button->addListener(this);
        button->setClickingTogglesState(true);
    }

    // A host may automate the parameter while this row is being made: a value its listener
    // stored since then is newer than the one read here.
    if (auto* value = state.getRawParameterValue(parameterID))
    {
        auto expected = noSelection;
        selectedIndex.compare_exchange_strong(expected, juce::roundToInt(value->load()));
    }

    updateButtons();
    startTimer(33);
}

ParameterChoiceButtons::~ParameterChoiceButtons()
{
    state.removeParameterListener(parameterID, this);
    stopTimer();
}

void ParameterChoiceButtons::resized()
{
    const auto n = buttons.size();
    if (n == 0)
        return;

    // Neighbours overlap by one pixel so that their outlines fall on the same line.
    const auto horizontal = getHeight() < getWidth();
    const auto cell = (horizontal ? getWidth() : getHeight()) / n;

    for (int i = 0; i < n; ++i)
    {
        const auto overlap = i > 0 ? 1 : 0;
        const auto start = i * cell - overlap;
        const auto length = cell + overlap;

        if (horizontal)
            buttons[i]->setBounds(start, 0, length, getHeight());
        else
            buttons[i]->setBounds(0, start, getWidth(), length);
    }
}

void ParameterChoiceButtons::colourChanged()
{
    for (auto* button : buttons)
        copyAllExplicitColoursTo(*button);
}

void ParameterChoiceButtons::buttonClicked(juce::Button* button)
{
    auto* choice = dynamic_cast<BetterTextButton*>(button);
    auto* parameter = state.getParameter(parameterID);
    if (choice == nullptr || parameter == nullptr)
        return;

    const auto normalised = juce::jlimit(0.0f, 1.0f, parameter->convertTo0to1((float) choice->index));
    if (parameter->getValue() == normalised)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(normalised);
    parameter->endChangeGesture();

    // The listener has already stored the new choice on this thread: show it at once
    // rather than at the next timer tick.
    updateButtons();
}

void ParameterChoiceButtons::parameterChanged(const juce::String&, float newValue)
{
    // No message is posted from here: the timer picks the value up.
    selectedIndex = juce::roundToInt(newValue);
}

void ParameterChoiceButtons::timerCallback()
{
    if (selectedIndex.load() != appliedIndex)
        updateButtons();
}

void ParameterChoiceButtons::updateButtons()
{
    const auto selected = selectedIndex.load();
    appliedIndex = selected;

    // The lit button cannot be switched off by clicking it.
    for (int i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->setToggleState(i == selected, juce::dontSendNotification);
        buttons[i]->setClickingTogglesState(i != selected);
    }
}
} // namespace orvo
