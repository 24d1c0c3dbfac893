#pragma once

#include "framework/PresetUpdater.h"

/** The product's state updater: every state so far is current, so it changes nothing. */
class SublanePresetUpdater final : public corvane::PresetUpdater
{
public:
    juce::ValueTree update(juce::ValueTree state) override;
};
