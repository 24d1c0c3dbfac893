#include "framework/SavePresetModal.h"

namespace corvane
{
SavePresetModal::SavePresetModal(PresetManager* library, ToastManager* toasts)
    : presetManager(library), toastManager(toasts)
{
}

SavePresetModal::~SavePresetModal() = default;

void SavePresetModal::buttonClicked(juce::Button*) {}
} // namespace corvane
