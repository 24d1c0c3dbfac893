#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

#ifdef SUBLANE_SYMBOLIZER
// Sanitizer builds: reports name functions and lines only with the symbolizer of the
// compiler's own version, which need not be the one on PATH. A runtime calls only its own
// hook; options set in the environment still apply on top.
extern "C" const char* __asan_default_options()
{
    return "external_symbolizer_path=" SUBLANE_SYMBOLIZER;
}
extern "C" const char* __ubsan_default_options()
{
    return "external_symbolizer_path=" SUBLANE_SYMBOLIZER;
}
extern "C" const char* __tsan_default_options()
{
    return "external_symbolizer_path=" SUBLANE_SYMBOLIZER;
}
extern "C" const char* __rtsan_default_options()
{
    return "external_symbolizer_path=" SUBLANE_SYMBOLIZER;
}
#endif

// Every test runs with JUCE's message manager in place, as inside a host, and with the
// user's and the system's data folders moved into a fresh temporary folder, so no test
// reads or writes the real ones.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);

    const auto root = testing_support::makeTemporaryFolder("sublane-tests");
    const auto home = root.getChildFile("home");
    const auto system = root.getChildFile("system");
    home.createDirectory();
    system.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("SUBLANE_SYSTEM_DATA_DIR", system.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    testing_support::removeFolder(root);
    return result;
}
