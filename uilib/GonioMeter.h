#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
/** The goniometer: the last second of sample pairs as a trace of points. */
class GonioMeter : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2000030,
        traceColourId = 0x2000031,
        lineColourId = 0x2000032
    };
};
} // namespace orvo
