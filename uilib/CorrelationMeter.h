#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
/** The phase-correlation meter, from -1 (out of phase) to +1 (in phase). */
class CorrelationMeter : public juce::Component
{
public:
    enum ColourIds
    {
        inPhaseColourId = 0x2000040,
        outOfPhaseColourId = 0x2000041,
        middleColourId = 0x2000042,
        lineColourId = 0x2000043,
        backgroundColourId = 0x2000044
    };
};
} // namespace orvo
