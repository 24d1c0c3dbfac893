#pragma once

#include "tools/ScratchHome.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace juce
{
// JUCE's own step of the message loop on Linux, which runDispatchLoopUntil uses where
// modal loops are allowed.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace testing_support
{
/** Collects what is logged, from any thread, while it is JUCE's current logger. */
struct CapturingLogger final : juce::Logger
{
    CapturingLogger() { juce::Logger::setCurrentLogger(this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger(nullptr); }

    void logMessage(const juce::String& message) override
    {
        const juce::ScopedLock sl(lock);
        lines.add(message);
    }

    juce::StringArray getLines() const
    {
        const juce::ScopedLock sl(lock);
        return lines;
    }

    juce::CriticalSection lock;
    juce::StringArray lines;
};

/** Removes a folder and everything in it with the standard library: JUCE's own walk makes
    every name a string, and some tests leave names in other encodings that no JUCE string
    can hold. */
inline void removeFolder(const juce::File& folder)
{
    std::error_code error;
    std::filesystem::remove_all(folder.getFullPathName().toStdString(), error);
}

using ::makeTemporaryFolder;

/** A home and a system data folder of the test's own, in a new temporary folder, where the
    processors made while it lives find their presets, settings and log; the previous
    environment comes back and the folder goes afterwards. */
struct TemporaryHome
{
    explicit TemporaryHome(const char* name = "sublane-test") : root(makeTemporaryFolder(name))
    {
        remember("HOME", root.getChildFile("home"));
        remember("SUBLANE_SYSTEM_DATA_DIR", root.getChildFile("system"));
    }

    ~TemporaryHome()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            setenv(it->first.toRawUTF8(), it->second.toRawUTF8(), 1);
        removeFolder(root);
    }

    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    /** Points the environment variable at `value`, made when missing, until the end. */
    void remember(const char* name, const juce::File& value)
    {
        saved.emplace_back(name, juce::SystemStats::getEnvironmentVariable(name, {}));
        value.createDirectory();
        setenv(name, value.getFullPathName().toRawUTF8(), 1);
    }

    juce::File factory() const { return root.getChildFile("system/Audio/Presets/Corvane/Sublane 2"); }
    juce::File user() const { return root.getChildFile("home/.config/Audio/Presets/Corvane/Sublane 2"); }

    const juce::File root;
    std::vector<std::pair<juce::String, juce::String>> saved;
};

/** Runs `body` in a child process that has dropped to the unprivileged user "nobody",
    where file permissions apply; the child's exit code is the result. */
inline int runAsNobody(const std::function<int()>& body)
{
    const auto* nobody = getpwnam("nobody");
    if (nobody == nullptr)
        return -1;

    const auto pid = fork();
    if (pid == 0)
    {
        if (getuid() == 0 && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
            _exit(99);
        _exit(body());
    }

    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

/** Runs the message loop until `done` holds or the time is up; returns `done()`. */
inline bool runMessageLoopUntil(const std::function<bool()>& done, int timeoutMilliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (!done() && juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    return done();
}
} // namespace testing_support
