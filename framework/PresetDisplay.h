#pragma once

#include "framework/Preset.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** The description column of the preset browser: name, author, categories and
    description of the current preset. [message thread] */
class PresetDisplay final : public juce::Component
{
public:
    PresetDisplay();
    ~PresetDisplay() override;

    /** Shows a copy of that preset. */
    void setPreset(const Preset& newPreset);
    [[nodiscard]] const Preset& getPreset() const noexcept { return preset; }

    void paint(juce::Graphics& g) override;

private:
    Preset preset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetDisplay)
};
} // namespace corvane
