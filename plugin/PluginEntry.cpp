#include "plugin/Sublane2AudioProcessor.h"

/** The entry point every plug-in format calls to make an instance. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Sublane2AudioProcessor();
}
