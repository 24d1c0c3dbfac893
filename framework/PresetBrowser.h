#pragma once

#include "framework/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** The preset browser over the editor's content area: folder tree, preset table and
    description. Owned hidden by the editor shell; the top bar shows it. */
class PresetBrowser final : public juce::Component, public PresetManager::Listener
{
public:
    explicit PresetBrowser(PresetManager* presetManager);
    ~PresetBrowser() override;

private:
    PresetManager* presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBrowser)
};
} // namespace corvane
