/*
 * Passes every saved state through unchanged, applying no conversion.
 */
#include "plugin/SublanePresetUpdater.h"

juce::ValueTree SublanePresetUpdater::update(juce::ValueTree state)
{
    return state;
}
