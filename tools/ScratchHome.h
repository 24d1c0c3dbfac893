#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <string>

/** A new folder in the temporary folder, named after `name`, made by the system under a
    name of its choosing: programs and tests run side by side, and a name checked first and
    made then could be taken by two. */
inline juce::File makeTemporaryFolder(const char* name)
{
    auto path = juce::File::getSpecialLocation(juce::File::tempDirectory)
                    .getChildFile(juce::String(name) + "-XXXXXX")
                    .getFullPathName()
                    .toStdString();
    if (mkdtemp(path.data()) == nullptr)
    {
        std::perror("cannot make a temporary folder");
        std::abort();
    }
    return juce::File(juce::String(path));
}

/** For the programs that make the plug-in's processor outside a host (benchmarks, the
    gallery, the fuzz targets): a home and data folders of their own, so that they never
    read the user's presets and settings nor write the user's log.

    Makes a new temporary folder named after `name` with "home" and "system" in it, and
    points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and SUBLANE_SYSTEM_DATA_DIR there. The
    factory folder is made where an installation puts it, holding a copy of
    `factoryPresets` when that is given.
    Returns the folder; the caller removes it. */
inline juce::File makeScratchHome(const char* name, const juce::File& factoryPresets = {})
{
    const auto root = makeTemporaryFolder(name);
    const auto home = root.getChildFile("home");
    const auto system = root.getChildFile("system");
    home.createDirectory();
    system.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", home.getChildFile(".local/share").getFullPathName().toRawUTF8(), 1);
    setenv("SUBLANE_SYSTEM_DATA_DIR", system.getFullPathName().toRawUTF8(), 1);

    const auto factory = system.getChildFile("Audio/Presets/Corvane/Sublane 2");
    factory.createDirectory();
    if (factoryPresets != juce::File())
        factoryPresets.copyDirectoryTo(factory);
    return root;
}
