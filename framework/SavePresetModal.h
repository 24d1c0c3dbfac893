#pragma once

#include "framework/ModalWindow.h"
#include "framework/PresetManager.h"
#include "framework/ToastManager.h"

namespace corvane
{
/** The "Save Preset" dialog: name, author, categories and description of a new preset,
    then the file dialog. Owned hidden by the editor shell; the top bar shows it. Each
    showing checks the user folder (and hides again if it cannot be made) and clears every
    editor but the author's. After a successful save the shell hides it. [message thread] */
class SavePresetModal final : public ModalWindow, public juce::Button::Listener, public juce::ChangeBroadcaster
{
public:
    SavePresetModal(PresetManager* presetManager, ToastManager* toastManager);
    ~SavePresetModal() override;

    void visibilityChanged() override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    juce::TextButton cancelButton, saveButton;
    juce::Label nameLabel, categoriesLabel, descriptionLabel, authorLabel;
    juce::TextEditor nameEditor, categoriesEditor, descriptionEditor, authorEditor;

    PresetManager* presetManager;
    ToastManager* toastManager; // where the library's folder check reports, through the library

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SavePresetModal)
};
} // namespace corvane
