#pragma once

#include "framework/PresetDisplay.h"
#include "framework/PresetManager.h"
#include "framework/PresetTableView.h"
#include "framework/PresetTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** The preset browser over the editor's content area: folder tree, preset table and
    description. Owned hidden by the editor shell; the top bar shows it. The tree is rebuilt
    each time it is shown; the description and the selected row follow every load and save.
    The library tells its listeners on the message thread only, so the callbacks below touch
    the components directly. [message thread] */
class PresetBrowser final : public juce::Component, public PresetManager::Listener
{
public:
    explicit PresetBrowser(PresetManager* presetManager);
    ~PresetBrowser() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    void presetSaved(const Preset& preset) override;
    void presetLoaded(const Preset& preset) override;

    PresetTree presetTree;
    PresetTableView presetTable;
    PresetDisplay presetDisplay;

private:
    /** The description shows the current preset and the table selects its row. */
    void followCurrentPreset();

    PresetManager* presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBrowser)
};
} // namespace corvane
