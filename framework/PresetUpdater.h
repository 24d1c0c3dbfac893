#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane
{
/** Brings a parameter state written by an older version of a product up to date.

    Every state that enters the plug-in passes through `update` right before it is
    applied. Callers apply the tree they passed in, so an updater must edit that tree
    in place; the returned tree is ignored.
*/
class PresetUpdater
{
public:
    virtual ~PresetUpdater() = default;

    /** Edits the freshly parsed state in place. [any thread] */
    virtual juce::ValueTree update(juce::ValueTree state) = 0;
};
} // namespace corvane
