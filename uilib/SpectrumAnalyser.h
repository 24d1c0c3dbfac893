#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
/** The live spectrum behind the filter graph, on a logarithmic frequency axis. */
class SpectrumAnalyser : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2000000,
        outlineColourId = 0x2000001,
        gridColourId = 0x2000002,
        textColourId = 0x2000003
    };
};
} // namespace orvo
