#pragma once

#include "framework/ModalWindow.h"
#include "framework/PresetManager.h"
#include "framework/ToastManager.h"

namespace corvane
{
/** The "Save Preset" dialog: name, author, categories and description of a new preset,
    then the file dialog. Owned hidden by the editor shell; the top bar shows it. */
class SavePresetModal final : public ModalWindow, public juce::Button::Listener, public juce::ChangeBroadcaster
{
public:
    SavePresetModal(PresetManager* presetManager, ToastManager* toastManager);
    ~SavePresetModal() override;

    void buttonClicked(juce::Button* button) override;

private:
    PresetManager* presetManager;
    ToastManager* toastManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SavePresetModal)
};
} // namespace corvane
