#pragma once

#include "tools/ScratchHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace fuzz_support
{
/** Stops the run: libFuzzer reports the input that got here. */
[[noreturn]] inline void fail(const char* what)
{
    fprintf(stderr, "FUZZ FAILURE: %s\n", what);
    std::abort();
}

/** JUCE set up once for the whole run, with a home and data folders of the run's own, so a
    target never touches the user's presets, settings or log. The factory bank is copied
    there unless the target asks for an empty one (a scan then reads fewer files). */
inline juce::File prepareProcess(bool withFactoryPresets = true)
{
    static const juce::File root = [withFactoryPresets]
    {
        const auto folder = makeScratchHome(
            "sublane-fuzz",
            withFactoryPresets ? juce::File(SUBLANE_SOURCE_DIR).getChildFile("presets/factory") : juce::File());
        // Never shut down: at exit JUCE's own statics go before a static of ours would.
        static auto* const juce = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused(juce);
        return folder;
    }();
    // Removed when the run ends normally; a crash leaves it for a look.
    static const struct Cleanup
    {
        ~Cleanup() { root.deleteRecursively(); }
    } cleanup;
    return root;
}

/** Delivers what was posted to the message thread, as a host's message loop would. */
inline void dispatchPending()
{
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

/** The parameters of two processors agree, up to the rounding of one more trip through a
    parameter's range, and each is a finite value within its range. */
inline void expectSameParameters(juce::AudioProcessor& a, juce::AudioProcessor& b, const char* what)
{
    const auto& ours = a.getParameters();
    const auto& theirs = b.getParameters();
    if (ours.size() != theirs.size())
        fail("the parameter lists differ");
    for (int i = 0; i < ours.size(); ++i)
    {
        const auto x = ours[i]->getValue(), y = theirs[i]->getValue();
        if (!std::isfinite(x) || x < 0.0f || x > 1.0f || !std::isfinite(y) || y < 0.0f || y > 1.0f)
            fail("a parameter is outside its range");
        if (std::abs(x - y) > 1.0e-6f || ours[i]->getCurrentValueAsText() != theirs[i]->getCurrentValueAsText())
        {
            fprintf(stderr, "%s: %.9g (%s) against %.9g (%s)\n", ours[i]->getName(100).toRawUTF8(), (double) x,
                    ours[i]->getCurrentValueAsText().toRawUTF8(), (double) y,
                    theirs[i]->getCurrentValueAsText().toRawUTF8());
            fail(what);
        }
    }
}

} // namespace fuzz_support
